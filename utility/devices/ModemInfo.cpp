#include "ModemInfo.h"

#include <windows.h>

namespace {

constexpr DWORD kNameChars = 2048;
constexpr DWORD kValueBytes = 2048;

// A key opened for one scope.
struct OpenKey {
    HKEY key = nullptr;
    ~OpenKey() {
        if (key) ::RegCloseKey(key);
    }
};

// A text value read into a 2048-byte buffer (the first text of a list); empty
// when missing.
CString TextValue(HKEY key, LPCTSTR name) {
    BYTE data[kValueBytes + sizeof(TCHAR)] = {};
    DWORD type = 0, size = kValueBytes;
    if (::RegQueryValueEx(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS)
        return CString();
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return CString();
    const auto* text = reinterpret_cast<const TCHAR*>(data);
    int length = 0;
    while (length < int(size / sizeof(TCHAR)) && text[length]) ++length;
    return CString(text, length);
}

// A 32-bit value in decimal; "0" when missing.
CString NumberValue(HKEY key, LPCTSTR name) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0;
    CString text;
    text.Format(_T("%u"), value);
    return text;
}

CDictionary* Describe(HKEY key) {
    auto* modem = new CDictionary();
    modem->Add(_T("Capabilities"), NumberValue(key, _T("Capabilities")));
    for (LPCTSTR name : {_T("Class"), _T("ClassGUID")}) modem->Add(name, TextValue(key, name));
    modem->Add(_T("ConfigFlags"), NumberValue(key, _T("ConfigFlags")));
    for (LPCTSTR name : {_T("DeviceDesc"), _T("Driver"), _T("FriendlyName"), _T("HardwareID"),
                         _T("Mfg"), _T("PortName")})
        modem->Add(name, TextValue(key, name));
    return modem;
}

int ScanKey(const CString& path, CDictionaryArray& modems, int depth) {
    OpenKey key;
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key.key) != ERROR_SUCCESS) return 0;
    int found = 0;
    if (TextValue(key.key, _T("Class")).CompareNoCase(_T("Modem")) == 0) {
        modems.Add(Describe(key.key));
        found = 1;
    }
    // A registry nested deeper than any enumeration is not followed further.
    if (depth >= CModemInfo::kMaxDepth) return found;
    for (DWORD index = 0;; ++index) {
        TCHAR name[kNameChars] = {};
        DWORD length = kNameChars;
        const LONG rc =
            ::RegEnumKeyEx(key.key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) continue;
        CString child;
        child.Format(_T("%s\\%s"), path.GetString(), name);
        found += ScanKey(child, modems, depth + 1);
    }
    return found;
}

}  // namespace

CModemInfo::~CModemInfo() = default;

int CModemInfo::Scan(CDictionaryArray& modems) {
    const DWORD version = ::GetVersion();
    const bool nt = (version & 0x80000000u) == 0;
    if (!nt && LOBYTE(LOWORD(version)) < 4) return -1;
    return ScanKey(nt ? _T("SYSTEM\\ControlSet001\\Enum") : _T("Enum"), modems, 0);
}
