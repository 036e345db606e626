/*
 * Turns the printer's status byte and two parameter records into what the connection test shows,
 * by lookups in two constant tables and plain comparisons; no state is kept between calls. A
 * status leads through the first table to a light, a text key and perhaps an error code. An error
 * code leads through the second to a title key and a name for the log. Diagnose yields further
 * error codes, which go through that same second table.
 */
#include "ConnectionRules.h"

#include <cstring>

#include "MonitorAgentContract.h"

namespace {

struct StatusRow {
    BYTE status;
    CConnectionRules::Light light;
    LPCSTR textKey;
    int error;
};

using R = CConnectionRules;

// Ready is orange, and no row gives green: the test shows green only once the printer's port
// answers. A 0 in the last column leaves the error as it was.
const StatusRow kStatusRows[] = {
    {VQ_WIFI_NONE, R::LIGHT_UNCHANGED, "IDS_WIFI_NOT_CONNECTED", R::WIFI_NOT_CONNECTED},
    {VQ_WIFI_NETWORK_CONFIG, R::LIGHT_RED, "IDS_WIFI_NETWORK_CONFIG_RUNNING", 0},
    {VQ_WIFI_IP_CONFIG, R::LIGHT_ORANGE, "IDS_WIFI_IP_CONFIG_RUNNING", 0},
    {VQ_WIFI_READY, R::LIGHT_ORANGE, "IDS_WIFI_READY", R::WIFI_READY},
    {VQ_WIFI_DISCONNECTED, R::LIGHT_RED, "IDS_WIFI_NETWORK_DISCONNECTED",
     R::WIFI_NETWORK_DISCONNECTED},
    {VQ_WIFI_SYSTEM_ERROR, R::LIGHT_RED, "IDS_WIFI_ERROR_SYSTEM", R::WIFI_ERROR_SYSTEM},
    {VQ_WIFI_ACCESS_POINT_ERROR, R::LIGHT_RED, "IDS_WIFI_ERROR_ACCESS_POINT",
     R::WIFI_ERROR_ACCESS_POINT},
    {VQ_WIFI_AUTO_IP_ERROR, R::LIGHT_RED, "IDS_WIFI_ERROR_AUTO_IP", R::WIFI_ERROR_AUTO_IP},
    {VQ_WIFI_ENCRYPTION_ERROR, R::LIGHT_RED, "IDS_WIFI_ERROR_ENCRYPTION", R::WIFI_ERROR_ENCRYPTION},
};

struct ErrorRow {
    int error;
    LPCSTR titleKey;
    LPCSTR diagnosisName;
};

// Only the four codes that Diagnose finds by itself carry a log name. The others hold an empty
// text rather than null, so the result can be printed with %s.
const ErrorRow kErrorRows[] = {
    {R::WIFI_NOT_CONNECTED, "IDS_WIFI_NOT_CONNECTED", ""},
    {R::WIFI_READY, "IDS_WIFI_READY", ""},
    {R::WIFI_NETWORK_DISCONNECTED, "IDS_WIFI_NETWORK_DISCONNECTED", ""},
    {R::WIFI_ERROR_SYSTEM, "IDS_WIFI_ERROR_SYSTEM", ""},
    {R::WIFI_ERROR_ACCESS_POINT, "IDS_WIFI_ERROR_ACCESS_POINT", ""},
    {R::WIFI_ERROR_AUTO_IP, "IDS_WIFI_ERROR_AUTO_IP", ""},
    {R::WIFI_ERROR_ENCRYPTION, "IDS_WIFI_ERROR_ENCRYPTION", ""},
    {R::WIFI_PARAM_INCONSISTENCY, "IDS_WIFI_PARAM_INCONSISTENCY", ""},
    {R::IP_PARAM_INCONSISTENCY, "IDS_IP_PARAM_INCONSISTENCY", ""},
    {R::SIGNAL_LEVEL_LOW, "IDS_SIGNAL_LEVEL_LOW", ""},
    {R::PRINTER_OFFLINE, "IDS_PRINTER_OFFLINE", ""},
    {R::WIFI_BAD_SSID, "IDS_WIFI_BAD_SSID", "WIFI_BAD_SSID"},
    {R::WIFI_BAD_NETWORKTYPE, "IDS_WIFI_BAD_NETWORKTYPE", "WIFI_BAD_NETWORKTYPE"},
    {R::IP_BAD_SUBNETMASK, "IDS_IP_BAD_SUBNETMASK", "IP_BAD_SUBNETMASK"},
    {R::IP_BAD_ADDRESS, "IDS_IP_BAD_ADDRESS", "IP_BAD_ADDRESS"},
    {R::INSTALL_READY, "IDS_INSTALL_READY", ""},
};

const ErrorRow* FindError(int error) {
    for (const ErrorRow& row : kErrorRows)
        if (row.error == error) return &row;
    return nullptr;
}

// An SSID field up to its first zero, within its 32 bytes.
size_t SsidLength(const char* ssid) { return strnlen(ssid, kGlxSsidSize); }

}  // namespace

CConnectionRules::StatusView CConnectionRules::ViewOfStatus(BYTE status) {
    for (const StatusRow& row : kStatusRows)
        if (row.status == status) return {row.status, row.light, row.textKey, row.error};
    return {VQ_WIFI_NONE, LIGHT_UNCHANGED, nullptr, 0};
}

bool CConnectionRules::EndsStatusWait(BYTE status) {
    return status == VQ_WIFI_READY || status == VQ_WIFI_DISCONNECTED ||
           (status >= VQ_WIFI_SYSTEM_ERROR && status <= VQ_WIFI_ENCRYPTION_ERROR);
}

bool CConnectionRules::IsShown(BYTE status, BYTE lastShown) {
    return status != lastShown && status != VQ_WIFI_NONE && status != VQ_WIFI_ACCESS_POINT_ERROR;
}

LPCSTR CConnectionRules::TitleKey(int error) {
    const ErrorRow* row = FindError(error);
    return row ? row->titleKey : nullptr;
}

// Error 14 gives IDS_WIFI_BAD_SSID and IDS_WIFI_BAD_SSID_EXPLANATION; error 2 has no row and gives
// IDS_NO_INFO and IDS_NO_INFO_EXPLANATION.
void CConnectionRules::DialogKeys(int error, CString& title, CString& explanation) {
    const LPCSTR key = TitleKey(error);
    title = key ? key : "IDS_NO_INFO";
    explanation = title + "_EXPLANATION";
}

LPCSTR CConnectionRules::DiagnosisName(int error) {
    const ErrorRow* row = FindError(error);
    return row ? row->diagnosisName : "";
}

int CConnectionRules::Diagnose(const GlxParam& pc, const GlxParam& printer, bool pcHasAddress,
                               int current) {
    // The lengths are compared first, so memcmp stays within the text on both sides and bytes
    // after the first zero do not count.
    const size_t pcSsid = SsidLength(pc.wifiSSID);
    if (pcSsid != SsidLength(printer.wifiSSID) ||
        std::memcmp(pc.wifiSSID, printer.wifiSSID, pcSsid) != 0)
        return WIFI_BAD_SSID;
    if (pc.networkType != printer.networkType) return WIFI_BAD_NETWORKTYPE;
    if (!pcHasAddress) return current;
    if (std::memcmp(pc.subnetMask, printer.subnetMask, sizeof pc.subnetMask) != 0)
        return IP_BAD_SUBNETMASK;
    for (size_t i = 0; i < sizeof pc.ipAddress; ++i)
        if (pc.subnetMask[i] == 255 && pc.ipAddress[i] != printer.ipAddress[i])
            return IP_BAD_ADDRESS;
    return current;
}
