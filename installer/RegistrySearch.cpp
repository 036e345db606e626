// The registry search below the local machine and the earlier product's
// uninstaller found with it.
#include <cstdio>
#include <cstring>

#include "Ostrid.h"
#include "OstridLog.h"

namespace {

// Key paths, value names and texts as the set-up's buffers hold them.
constexpr DWORD kPathSize = 260;

// The matches still to skip: one counter for the whole search.
int g_skip = 0;

class CKey {
public:
    CKey(LPCSTR path, REGSAM access) {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~CKey() {
        if (m_key) RegCloseKey(m_key);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// One value of the key; false past the last. A value whose name or data do not
// fit their buffers is passed over (its text could not match), not the end.
struct CValue {
    char name[kPathSize];
    BYTE data[kPathSize + 1];
    DWORD type;
    bool fits;
};

bool EnumValue(HKEY key, DWORD index, CValue& value) {
    DWORD nameLength = sizeof value.name;
    DWORD dataLength = kPathSize;
    LONG result = RegEnumValueA(key, index, value.name, &nameLength, nullptr, &value.type,
                                value.data, &dataLength);
    if (result == ERROR_NO_MORE_ITEMS) return false;
    value.fits = result == ERROR_SUCCESS;
    if (!value.fits) return result == ERROR_MORE_DATA;
    value.data[dataLength < kPathSize ? dataLength : kPathSize] = 0;  // data not ending in a zero
    return true;
}

int Search(LPCSTR path, LPCSTR name, LPCSTR text, LPSTR out) {
    CKey key(path, KEY_READ);
    if (!key.get()) return 0;
    CValue value{};
    for (DWORD i = 0; EnumValue(key.get(), i, value); ++i) {
        if (!value.fits || !out) continue;
        if (_stricmp(value.name, name) != 0 ||
            _stricmp(reinterpret_cast<const char*>(value.data), text) != 0)
            continue;
        if (g_skip == 0) {
            std::strcpy(out, path);  // the path fits: it was built within kPathSize
            return 1;
        }
        --g_skip;
    }
    char subkey[kPathSize];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof subkey;
        LONG result =
            RegEnumKeyExA(key.get(), i, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) continue;
        char child[kPathSize];
        if (std::snprintf(child, sizeof child, "%s\\%s", path, subkey) >=
            static_cast<int>(sizeof child)) {
            WriteLog("FindKeyValue : key path too long, left out : %s\\%s", path, subkey);
            continue;
        }
        if (Search(child, name, text, out)) return 1;
    }
    return 0;
}

// The first value of the key named exactly so and of that type, as text.
bool GetKeyValueByName(LPCSTR valueName, LPSTR out, LPCSTR keyPath, DWORD type) {
    CKey key(keyPath, KEY_READ);
    if (!key.get()) return false;
    CValue value{};
    for (DWORD i = 0; EnumValue(key.get(), i, value); ++i) {
        if (value.fits && value.type == type && std::strcmp(value.name, valueName) == 0) {
            std::memcpy(out, value.data, kPathSize);
            out[kPathSize - 1] = 0;
            return true;
        }
    }
    return false;
}

// Starts the command line's program and does not wait for it.
bool RunProgram(LPSTR commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

int WINAPI FindKeyValue(LPCSTR keyPath, LPCSTR valueName, LPCSTR valueText, LPSTR foundKeyPath,
                        int skip) {
    g_skip = skip;
    if (!keyPath || !valueName || !valueText) return 0;
    if (std::strlen(keyPath) >= kPathSize) {
        WriteLog("FindKeyValue : key path too long, left out : %s", keyPath);
        return 0;
    }
    return Search(keyPath, valueName, valueText, foundKeyPath);
}

int WINAPI UninstallVESK() {
    char key[kPathSize] = {};
    if (!FindKeyValue("software\\microsoft\\windows\\currentversion\\uninstall", "DisplayName",
                      "Glimora", key, 0))
        return 0;
    char command[kPathSize] = {};
    if (!GetKeyValueByName("UninstallString", command, key, REG_SZ)) return 0;
    RunProgram(command);
    return 1;
}
