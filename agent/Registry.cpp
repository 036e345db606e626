/*
 * Stores the agent's settings as registry values and reads the spooler's port settings. Three
 * basic methods, GetDWORDKey, SetDWORDKey and GetStringKey, open the key, transfer one value and
 * close the key again, so nothing is cached between calls. The named getters and setters sit on
 * top of them and add the value name, a trace on failure and, for some, a default. Results are
 * Win32 error codes, and writes go to the current user's branch only.
 */
#include "Registry.h"

#include <new>
#include <vector>

#include "Trace.h"

// Relative to a root key: the same path is used under HKEY_CURRENT_USER and, as a fallback for
// colours, under HKEY_LOCAL_MACHINE.
const char* const CRegistry::s_szAgentKey = "Software\\Corvane\\Corvane Photo\\VqAgent";

namespace {

// On failure out receives def and the error code is still returned, so a caller content with the
// default may ignore the code. A stored number is reduced to 0 or 1; 5, for example, reads as 1.
DWORD GetBoolean(LPCSTR value, BOOL* out, BOOL def, LPCSTR who) {
    DWORD data = 0;
    DWORD rc = CRegistry::GetDWORDKey(HKEY_CURRENT_USER, CRegistry::s_szAgentKey, value, &data);
    if (rc != ERROR_SUCCESS) {
        Trace("CRegistry::%s() failed. GetLastError() = %d\n", who, rc);
        if (out) *out = def;
        return rc;
    }
    if (out) *out = data != 0 ? 1 : 0;
    return rc;
}

DWORD SetValue(LPCSTR value, DWORD data, LPCSTR who) {
    DWORD rc = CRegistry::SetDWORDKey(CRegistry::s_szAgentKey, value, data);
    if (rc != ERROR_SUCCESS) Trace("CRegistry::%s() failed. GetLastError() = %d\n", who, rc);
    return rc;
}

// The user's colour, else the machine's; the caller's colour stays otherwise.
DWORD GetColor(LPCSTR value, CAgentColor* color, LPCSTR who) {
    DWORD data = 0;
    DWORD rc = CRegistry::GetDWORDKey(HKEY_CURRENT_USER, CRegistry::s_szAgentKey, value, &data);
    // Any failure of the user's value leads here, not just a missing one, and the code returned is
    // then that of the machine's value.
    if (rc != ERROR_SUCCESS)
        rc = CRegistry::GetDWORDKey(HKEY_LOCAL_MACHINE, CRegistry::s_szAgentKey, value, &data);
    if (rc != ERROR_SUCCESS) {
        Trace("CRegistry::%s() failed. GetLastError() = %d\n", who, rc);
        return rc;
    }
    if (color) *color = CAgentColor(data);
    return rc;
}

}  // namespace

DWORD CRegistry::GetDWORDKey(HKEY root, LPCSTR key, LPCSTR value, DWORD* out) {
    HKEY handle = nullptr;
    LONG rc = RegOpenKeyExA(root, key, 0, KEY_READ, &handle);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    DWORD data = 0, size = sizeof data, type = 0;
    // size goes in as 4, the room in data. A longer value fails with ERROR_MORE_DATA, and out is
    // written only on success.
    rc = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(handle);
    if (rc == ERROR_SUCCESS && out) *out = data;
    return static_cast<DWORD>(rc);
}

DWORD CRegistry::SetDWORDKey(LPCSTR key, LPCSTR value, DWORD data) {
    HKEY handle = nullptr;
    // Opens the key or creates it along with any missing parents, so the first setting ever saved
    // needs no preparation.
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &handle, nullptr);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    rc = RegSetValueExA(handle, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                        sizeof data);
    RegCloseKey(handle);
    return static_cast<DWORD>(rc);
}

// Asks for the size, then reads into a buffer one byte larger. out changes only on success and
// takes the text up to the first zero byte. For "LPT1:" stored without a terminator, size is 5 and
// the sixth byte ends the text.
DWORD CRegistry::GetStringKey(HKEY root, LPCSTR key, LPCSTR value, CString& out) {
    HKEY handle = nullptr;
    LONG rc = RegOpenKeyExA(root, key, 0, KEY_READ, &handle);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    DWORD size = 0, type = 0;
    rc = RegQueryValueExA(handle, value, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        std::vector<char> buffer;
        try {
            buffer.assign(static_cast<size_t>(size) + 1, 0);
        } catch (const std::bad_alloc&) {
            // The handle is closed by hand on this early return, as nothing else would release it.
            RegCloseKey(handle);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        rc = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                              &size);
        // The extra zeroed byte ends a text stored without its terminator.
        if (rc == ERROR_SUCCESS) out = buffer.data();
    }
    RegCloseKey(handle);
    return static_cast<DWORD>(rc);
}

DWORD CRegistry::GetOpenOnError(BOOL* value) {
    return GetBoolean("OpenOnError", value, 1, "GetOpenOnError");
}
DWORD CRegistry::SetOpenOnError(BOOL value) {
    return SetValue("OpenOnError", value ? 1 : 0, "SetOpenOnError");
}
DWORD CRegistry::GetOpenWhenPrinting(BOOL* value) {
    return GetBoolean("OpenWhenPrinting", value, 1, "GetOpenWhenPrinting");
}
DWORD CRegistry::SetOpenWhenPrinting(BOOL value) {
    return SetValue("OpenWhenPrinting", value ? 1 : 0, "SetOpenWhenPrinting");
}
DWORD CRegistry::GetUseVqStatusMonitor(BOOL* value) {
    return GetBoolean("UseVqStatusMonitor", value, 0, "GetUseVqStatusMonitor");
}

// Before anything has been stored the count reads as 0, together with an error code.
DWORD CRegistry::GetHowManyReboots(DWORD* count) {
    DWORD rc = GetDWORDKey(HKEY_CURRENT_USER, s_szAgentKey, "Reboot", count);
    if (rc != ERROR_SUCCESS) {
        Trace("CRegistry::GetHowManyReboots() failed. GetLastError() = %d\n", rc);
        if (count) *count = 0;
    }
    return rc;
}
DWORD CRegistry::SetHowManyReboots(DWORD count) {
    return SetValue("Reboot", count, "SetHowManyReboots");
}

DWORD CRegistry::GetBkColor(CAgentColor* color) { return GetColor("BkColor", color, "GetBkColor"); }
DWORD CRegistry::SetBkColor(const CAgentColor& color) {
    return SetValue("BkColor", color.GetValue(), "SetBkColor");
}
DWORD CRegistry::GetTextColor(CAgentColor* color) {
    return GetColor("TextColor", color, "GetTextColor");
}
DWORD CRegistry::SetTextColor(const CAgentColor& color) {
    return SetValue("TextColor", color.GetValue(), "SetTextColor");
}

// The two coordinates count only as a pair: Y is read only after X succeeded, and a failure of
// either gives def as a whole. Without def the caller's pos stays unchanged on failure; with a
// null pos only the code is returned.
DWORD CRegistry::GetWindowPos(POINT* pos, const POINT* def) {
    DWORD x = 0, y = 0;
    DWORD rc = GetDWORDKey(HKEY_CURRENT_USER, s_szAgentKey, "X", &x);
    if (rc == ERROR_SUCCESS) rc = GetDWORDKey(HKEY_CURRENT_USER, s_szAgentKey, "Y", &y);
    if (pos == nullptr) return rc;
    if (rc != ERROR_SUCCESS) {
        Trace("CRegistry::GetWindowPos() failed. GetLastError() = %d\n", rc);
        if (def) *pos = *def;
        return rc;
    }
    // The casts restore negative coordinates, which occur left of or above the primary monitor: -8
    // is stored as 0xFFFFFFF8 and comes back as -8.
    pos->x = static_cast<LONG>(x);
    pos->y = static_cast<LONG>(y);
    return rc;
}

DWORD CRegistry::SetWindowPos(const POINT& pos) {
    DWORD rc = SetValue("X", static_cast<DWORD>(pos.x), "SetWindowPos");
    // Y is written only if X was, so the result is the code of the first write that failed.
    if (rc == ERROR_SUCCESS) rc = SetValue("Y", static_cast<DWORD>(pos.y), "SetWindowPos");
    return rc;
}

DWORD CRegistry::GetPort(LPCSTR printer, CString& port) {
    CString key;
    // A null printer is formatted as empty text, because %s must not receive a null pointer.
    key.Format("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\%s", printer ? printer : "");
    DWORD rc = GetStringKey(HKEY_LOCAL_MACHINE, key, "Port", port);
    if (rc != ERROR_SUCCESS) Trace("CRegistry::GetPort() failed. GetLastError() = %d\n", rc);
    return rc;
}

// Both names become parts of the key path, first the port monitor and then the port it manages.
// address keeps its content on failure.
DWORD CRegistry::GetIpAddresFromPortSettings(LPCSTR monitor, LPCSTR port, CString& address) {
    CString key;
    key.Format("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\%s\\Ports\\%s",
               monitor ? monitor : "", port ? port : "");
    DWORD rc = GetStringKey(HKEY_LOCAL_MACHINE, key, "IPAddress", address);
    if (rc != ERROR_SUCCESS)
        Trace("CRegistry::GetIpAddresFromPortSettings() failed. GetLastError() = %d\n", rc);
    return rc;
}

DWORD CRegistry::GetTcpPortFromPortSettings(LPCSTR monitor, LPCSTR port, DWORD* number, DWORD def) {
    CString key;
    key.Format("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\%s\\Ports\\%s",
               monitor ? monitor : "", port ? port : "");
    DWORD rc = GetDWORDKey(HKEY_LOCAL_MACHINE, key, "PortNumber", number);
    if (rc != ERROR_SUCCESS) {
        Trace("CRegistry::GetTcpPortFromPortSettings() failed. GetLastError() = %d\n", rc);
        // The caller gets a usable number even when the lookup fails, while the returned code
        // still tells that it is the default.
        if (number) *number = def;
    }
    return rc;
}
