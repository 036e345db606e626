// Kept apart from the device's sockets: the registry comes through the platform's
// own headers, which the POSIX socket headers clash with.
#include <windows.h>

#include "DeviceMail.h"

namespace emu {

int HostMailPort(const std::string& keyPath, int fallback) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD value = 0, type = 0, size = sizeof value;
    const LONG rc =
        RegQueryValueExA(key, "SMTPPort", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || value > 65535) return fallback;
    return static_cast<int>(value);
}

}  // namespace emu
