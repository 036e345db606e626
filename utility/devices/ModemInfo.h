// The modems installed on the PC, as the registry's device enumeration lists them,
// and dial-up entries through a modem for sending SMS.
#pragma once

#include "BasewerkApi.h"
#include "DictionaryArray.h"

class BASEWERK_API CModemInfo {
public:
    // The enumeration is walked this many key levels deep at most.
    static constexpr int kMaxDepth = 32;

    CModemInfo() = default;
    CModemInfo(const CModemInfo&) = default;
    virtual ~CModemInfo();

    // Appends one description per modem ("Capabilities", "Class", "ClassGUID",
    // "ConfigFlags", "DeviceDesc", "Driver", "FriendlyName", "HardwareID", "Mfg",
    // "PortName"): the number found, or -1 on Win32s.
    static int Scan(CDictionaryArray& modems);
    // Creates (or replaces) the dial-up entry from "ModemName", "PhoneNumber",
    // "UserName" and "Password"; each failure is shown in a message box, and the
    // answer is false. Texts are cut at the length of their fields.
    static bool CreateConnectoid(LPCTSTR entryName, CDictionary& parameters);
};
