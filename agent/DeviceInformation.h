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

// One of the agent's texts by id, formatted printf-style with the arguments when
// there are any ("" for a missing text).
CString LoadText(UINT id);
CString FormatText(UINT id, ...);
