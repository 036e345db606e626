// Modems installed on the machine, as the registry's device enumeration of the NT
// family lists them: one key per modem below the enumeration key, which holds the
// values a modem list reads (class, class GUID, description, driver, hardware id,
// maker, port, capabilities). The 9x family's enumeration key ("Enum") would sit
// directly below HKEY_LOCAL_MACHINE, where this registry takes loaded hives only,
// so no modem is seeded there.
#pragma once

#include <cstdint>
#include <string>

#include "win32/types.h"

namespace plat {

// The enumeration key below HKEY_LOCAL_MACHINE.
inline constexpr const char* kModemEnumerationKey = "SYSTEM\\ControlSet001\\Enum";
// The modem class's GUID (its "ClassGUID", and the first part of its "Driver" key).
inline constexpr const char* kModemClassGuid = "{4D36E96D-E325-11CE-BFC1-08002BE10318}";

struct ModemSeed {
    // Below the enumeration key: "ROOT\MDMGEN\0000". Its last part numbers the
    // modem's driver key ("{class guid}\0000").
    std::string instanceId = "ROOT\\MDMGEN\\0000";
    std::string portName = "COM3";
    std::string description = "Standard 56000 bps Modem";
    std::string friendlyName;  // empty: the description
    std::string manufacturer = "(Standard Modem Types)";
    std::string hardwareId = "MDMGEN56";
    uint32_t capabilities = 0x1F7;
    uint32_t configFlags = 0;
};

// Writes the modem's key (replacing the values of one with the same instance id).
// ERROR_INVALID_PARAMETER for an instance id with an empty part, or texts with
// line breaks; otherwise what the registry answers.
PLATFORM_API DWORD SeedModem(const ModemSeed& modem);

}  // namespace plat
