/*
 * Lists modems by a depth-first walk of the registry's device enumeration, and writes a dial-up
 * entry through functions looked up in rasapi32.dll at run time. Scan picks the root key for the
 * Windows family and hands it to ScanKey, which calls itself for the subkeys and appends a
 * dictionary for each key whose class is Modem. CreateConnectoid validates the name, reads the
 * default properties as a base, stores the changed entry and then its dial parameters. The two
 * halves share no state, and scope objects release the registry keys and the library on every
 * return path.
 */
#include "ModemInfo.h"

#include <ras.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace {

constexpr DWORD kNameChars = 2048;
constexpr DWORD kValueBytes = 2048;

// A key opened for one scope.
struct OpenKey {
    // Stays null when the open fails, so the destructor then has nothing to close.
    HKEY key = nullptr;
    ~OpenKey() {
        if (key) ::RegCloseKey(key);
    }
};

// A text value read into a 2048-byte buffer (the first text of a list); empty
// when missing.
CString TextValue(HKEY key, LPCTSTR name) {
    // The query is told of kValueBytes only, so the extra character stays zero behind the longest
    // value. A longer value makes the query fail and reads as empty.
    BYTE data[kValueBytes + sizeof(TCHAR)] = {};
    DWORD type = 0, size = kValueBytes;
    if (::RegQueryValueEx(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS)
        return CString();
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return CString();
    const auto* text = reinterpret_cast<const TCHAR*>(data);
    // Counts up to the first zero but never past the bytes returned, so a value stored without a
    // terminator is read correctly too. The list "A", "B" stops at length 1 and gives "A".
    int length = 0;
    while (length < int(size / sizeof(TCHAR)) && text[length]) ++length;
    return CString(text, length);
}

// A 32-bit value in decimal; "0" when missing.
CString NumberValue(HKEY key, LPCTSTR name) {
    // The query may fill this and still be refused for its type, so the value is set back to 0
    // below unless it is a REG_DWORD.
    DWORD value = 0, type = 0, size = sizeof value;
    if (::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0;
    CString text;
    text.Format(_T("%u"), value);
    return text;
}

// The caller takes over the new dictionary; ScanKey puts it into the array. A missing value still
// gets its key, with "0" or an empty text, so each description has the same ten keys.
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
    // A key that cannot be opened counts as no modems, and the walk goes on with its siblings.
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key.key) != ERROR_SUCCESS) return 0;
    int found = 0;
    // A match does not end the descent: the subkeys of a modem's key are searched as well.
    if (TextValue(key.key, _T("Class")).CompareNoCase(_T("Modem")) == 0) {
        modems.Add(Describe(key.key));
        found = 1;
    }
    // A registry nested deeper than any enumeration is not followed further.
    if (depth >= CModemInfo::kMaxDepth) return found;
    // The root has depth 0, so keys at depth 32 are still examined but their subkeys are not.
    for (DWORD index = 0;; ++index) {
        // Each nested call holds its own name buffer, 4 KB in a Unicode build. With 33 levels that
        // is about 132 KB of stack, to be weighed before raising kMaxDepth or kNameChars.
        TCHAR name[kNameChars] = {};
        // Set again for each subkey, because RegEnumKeyEx replaces it with the length of the name
        // it found.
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
    // GetVersion clears the top bit on the NT family and has the major version in its lowest byte.
    // Windows 98, version 4.10, has a low word of 0x0A04, so its major version reads as 4 and the
    // Scan goes on.
    const bool nt = (version & 0x80000000u) == 0;
    if (!nt && LOBYTE(LOWORD(version)) < 4) return -1;
    return ScanKey(nt ? _T("SYSTEM\\ControlSet001\\Enum") : _T("Enum"), modems, 0);
}

namespace {

typedef DWORD(WINAPI* ValidateProc)(LPCWSTR, LPCWSTR);
typedef DWORD(WINAPI* GetPropertiesProc)(LPCWSTR, LPCWSTR, LPRASENTRYW, LPDWORD, LPBYTE, LPDWORD);
typedef DWORD(WINAPI* SetPropertiesProc)(LPCWSTR, LPCWSTR, LPRASENTRYW, DWORD, LPBYTE, DWORD);
typedef DWORD(WINAPI* SetDialParamsProc)(LPCWSTR, LPRASDIALPARAMSW, BOOL);

// Proc cannot be deduced, so each call names it. The result is null when the library lacks the
// function.
template <typename Proc>
Proc Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The dial-up library for one scope.
struct Library {
    // Functions looked up in the module may be called only while this object lives.
    HMODULE module = ::LoadLibrary(_T("rasapi32.dll"));
    ~Library() {
        if (module) ::FreeLibrary(module);
    }
};

// The text in UTF-16, cut to the field.
template <size_t N>
void Put(WCHAR (&field)[N], const CString& text) {
    // One place is kept for the terminator: a field of 5 takes "abcdef" as "abcd".
    const CStringW wide(text);
    const size_t length = std::min<size_t>(static_cast<size_t>(wide.GetLength()), N - 1);
    std::copy_n(wide.GetString(), length, field);
    field[length] = 0;
}

bool Refuse(const CString& text) {
    ::MessageBox(nullptr, text, nullptr, MB_OK);
    return false;
}

// The format must hold exactly one %d, which takes the error code.
bool RefuseWith(const char16_t* format, DWORD error) {
    CString text;
    text.Format(CString(format), int(error));
    return Refuse(text);
}

}  // namespace

bool CModemInfo::CreateConnectoid(LPCTSTR entryName, CDictionary& parameters) {
    const CString modem = parameters.ValueOf(_T("ModemName"));
    const CString phone = parameters.ValueOf(_T("PhoneNumber"));
    const CString user = parameters.ValueOf(_T("UserName"));
    const CString password = parameters.ValueOf(_T("Password"));

    Library ras;
    if (!ras.module) return false;
    auto validate = Lookup<ValidateProc>(ras.module, "RasValidateEntryNameW");
    auto getProperties = Lookup<GetPropertiesProc>(ras.module, "RasGetEntryPropertiesW");
    auto setProperties = Lookup<SetPropertiesProc>(ras.module, "RasSetEntryPropertiesW");
    auto setDialParams = Lookup<SetDialParamsProc>(ras.module, "RasSetEntryDialParamsW");
    // All four functions must be there before anything is written. A missing library or function
    // answers false without a message box.
    if (!validate || !getProperties || !setProperties || !setDialParams) return false;

    const CStringW name(entryName ? entryName : _T(""));
    const DWORD valid = validate(nullptr, name);
    // A name already in use is accepted, which is how an existing entry gets replaced.
    if (valid != ERROR_SUCCESS && valid != ERROR_ALREADY_EXISTS)
        return Refuse(CString(u"Impossible d'activer l'acces reseau a distance"));

    RASENTRYW entry{};
    DWORD size = sizeof entry;
    entry.dwSize = size;
    DWORD deviceSize = 0;
    // This call is made for the sizes it writes back and its result is ignored; the second call
    // decides.
    getProperties(nullptr, u"", &entry, &size, nullptr, &deviceSize);
    entry.dwSize = size;
    if (getProperties(nullptr, u"", &entry, &size, nullptr, &deviceSize) != ERROR_SUCCESS)
        return Refuse(
            CString(u"Impossible de lire les propri\u00e9t\u00e9s par defaut de "
                    u"l'acces r\u00e9seau a distance"));

    // Assigned rather than combined, so the default options are dropped. Fields not set here keep
    // the defaults just read.
    entry.dwfOptions = RASEO_RemoteDefaultGateway;
    Put(entry.szLocalPhoneNumber, phone);
    entry.dwfNetProtocols = RASNP_Ip;
    Put(entry.szDeviceType, CString(RASDT_Modem));
    Put(entry.szDeviceName, modem);
    if (DWORD error = setProperties(nullptr, name, &entry, sizeof entry, nullptr, 0))
        return RefuseWith(
            u" - Impossible de creer le connecto\u00efd pour l'emission SMS. "
            u"Erreur : %d",
            error);

    RASDIALPARAMSW dial{};
    dial.dwSize = sizeof dial;
    Put(dial.szEntryName, CString(name));
    Put(dial.szPhoneNumber, phone);
    Put(dial.szUserName, user);
    Put(dial.szPassword, password);
    // Comes after the entry has been stored, since dial parameters belong to an existing entry.
    // FALSE keeps the password given here instead of removing the stored one.
    if (DWORD error = setDialParams(nullptr, &dial, FALSE))
        return RefuseWith(
            u"Impossible de creer le connecto\u00efd pour l'emission SMS. "
            u"Erreur : %d",
            error);
    return true;
}
