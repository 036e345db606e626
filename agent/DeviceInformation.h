// What the information dialogs show of one printer: its spooler description, its
// information record and status record as read from the device, and the printer
// data the language monitor stored, each with whether it could be read.
#pragma once

#include <afx.h>

#include "DeviceInformationRecord.h"
#include "PrinterInfo.h"
#include "StatusRecord.h"

class CDeviceInformation {
public:
    CPrinterInfo m_printerInfo;
    BOOL m_bPrinterInfoValid = FALSE;
    DeviceInformationRecord m_infoRecord{};
    BOOL m_bInfoRecordValid = FALSE;
    CStatusRecord m_statusRecord;
    BOOL m_bStatusRecordValid = FALSE;
    CString m_strFirmwareVersion;
    CString m_strSerialNumber;
};

// The model a product id stands for; "???" for any other id.
LPCSTR GetModelName(WORD productId);

// A check or resistor character as shown: NUL as a blank, anything outside
// '0'..'z' (bytes from 0x80 included) as '?'.
CHAR FilterCharacter(BYTE value);

// What the information texts say of the agent itself. The application plugs in
// its own answers; without them the product name is empty, the version cannot be
// read and every version-block string is missing.
struct CAgentIdentity {
    using PFN_PRODUCT_NAME = CString (*)();
    using PFN_PRODUCT_VERSION = BOOL (*)(WORD version[4]);
    using PFN_VERSION_STRING = BOOL (*)(LPCSTR key, CString& value);
    static PFN_PRODUCT_NAME s_pfnProductName;
    static PFN_PRODUCT_VERSION s_pfnProductVersion;
    static PFN_VERSION_STRING s_pfnVersionString;
    // The "BkColor" or "TextColor" setting: TRUE with the colour when one is set,
    // FALSE when the interface's default applies.
    using PFN_COLOR_SETTING = BOOL (*)(LPCSTR name, COLORREF* color);
    static PFN_COLOR_SETTING s_pfnColorSetting;

    static CString GetProductName();
    static BOOL GetProductVersion(WORD version[4]);
    // The string, or "???" when it is missing.
    static CString GetVersionString(LPCSTR key);
    // The setting's colour, or the default when none is set.
    static COLORREF GetColorSetting(LPCSTR name, COLORREF defaultColor);
};

// One of the agent's texts by id, formatted printf-style with the arguments when
// there are any ("" for a missing text).
CString LoadText(UINT id);
CString FormatText(UINT id, ...);
