// What the connection test makes of the printer's Wi-Fi status (light, running
// text, error), and how its diagnosis names the likely cause when the printer
// does not get ready: the PC's and the printer's parameters compared.
#pragma once

#include <afx.h>

#include "GlxParam.h"

class CConnectionRules {
public:
    // The test's findings; 2, 3 and values outside the table have no title.
    enum ERROR_TYPE {
        NO_CONNECTION_ERROR = 0,
        WIFI_NOT_CONNECTED = 1,
        NOT_USED_2 = 2,
        NOT_USED_3 = 3,
        WIFI_READY = 4,
        WIFI_NETWORK_DISCONNECTED = 5,
        WIFI_ERROR_SYSTEM = 6,
        WIFI_ERROR_ACCESS_POINT = 7,
        WIFI_ERROR_AUTO_IP = 8,
        WIFI_ERROR_ENCRYPTION = 9,
        WIFI_PARAM_INCONSISTENCY = 10,
        IP_PARAM_INCONSISTENCY = 11,
        SIGNAL_LEVEL_LOW = 12,
        PRINTER_OFFLINE = 13,
        WIFI_BAD_SSID = 14,
        WIFI_BAD_NETWORKTYPE = 15,
        IP_BAD_SUBNETMASK = 16,
        IP_BAD_ADDRESS = 17,
        INSTALL_READY = 18,
    };

    enum Light { LIGHT_UNCHANGED, LIGHT_RED, LIGHT_ORANGE, LIGHT_GREEN };

    // What one status read means to the page. A value outside the table counts as
    // status 0 without text, light or error.
    struct StatusView {
        BYTE status;     // the status as counted
        Light light;     // LIGHT_UNCHANGED: the light stays
        LPCSTR textKey;  // the status text's key, or null
        int error;       // the error it sets, 0: the error stays
    };
    static StatusView ViewOfStatus(BYTE status);
    // Statuses after which the printer will not change by itself: 3, 4, 129 to 132.
    static bool EndsStatusWait(BYTE status);
    // A status gets its line in the running text once, when it changes, except
    // "not connected" (0) and the access-point error (130).
    static bool IsShown(BYTE status, BYTE lastShown);

    // The key of an error's title, or null for a value without title.
    static LPCSTR TitleKey(int error);
    // The title and explanation keys the diagnosis dialog shows for an error.
    static void DialogKeys(int error, CString& title, CString& explanation);
    // The name the test logs for an error the diagnosis sets ("WIFI_BAD_SSID"...),
    // empty for any other.
    static LPCSTR DiagnosisName(int error);

    // The first difference between the PC's and the printer's records: SSID texts,
    // network types, subnet masks, then the address octets the mask covers in
    // full. The IP comparisons are skipped when the PC has no address. No
    // difference leaves the current error.
    static int Diagnose(const GlxParam& pc, const GlxParam& printer, bool pcHasAddress,
                        int current);
};
