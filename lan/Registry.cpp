/*
 * Reads settings from two places under HKEY_LOCAL_MACHINE: the search duration from a fixed key,
 * and the mail ports from a key named after the product of a loaded library. A missing duration
 * throws, while a missing port falls back to the caller's default. Keys are opened for each call,
 * so a changed value is seen by the next one.
 */
#include "Registry.h"

#include "Trace.h"
#include "Utility.h"

namespace {

const char kLanKey[] = "SOFTWARE\\KOVEL\\Corvane Suite\\Driver\\Trovix\\Lan";

// A key of the local machine opened for reading, closed on every path.
class CReadKey {
public:
    // A failed open leaves m_hKey null, which IsOpen() reports and the destructor skips. Callers
    // check IsOpen() before Read().
    explicit CReadKey(LPCSTR lpszPath) {
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, lpszPath, 0, KEY_READ, &m_hKey) != ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~CReadKey() {
        if (m_hKey) ::RegCloseKey(m_hKey);
    }
    CReadKey(const CReadKey&) = delete;
    CReadKey& operator=(const CReadKey&) = delete;

    BOOL IsOpen() const { return m_hKey != nullptr; }
    // FALSE unless the value is a 32-bit number.
    BOOL Read(LPCSTR lpszValue, DWORD& dwValue) const {
        DWORD type = 0;
        DWORD size = sizeof(dwValue);
        DWORD data = 0;
        // The type has to be checked as well as the size: the text "25" takes three bytes with its
        // terminator, fits the buffer and is read without error, yet is no number. The value goes
        // to a local first, so dwValue changes only on success.
        if (::RegQueryValueExA(m_hKey, lpszValue, nullptr, &type, reinterpret_cast<LPBYTE>(&data),
                               &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof(data))
            return FALSE;
        dwValue = data;
        return TRUE;
    }

private:
    HKEY m_hKey = nullptr;
};

// The product of the utility library loaded in this process; empty when it is
// not loaded.
CString ProductName() {
    const CString library = CUtility::MultiCompilLibrary("Basewerk.dll");
    // GetModuleHandle() neither loads the library nor adds a reference, so there is nothing to
    // free afterwards.
    const HMODULE module = ::GetModuleHandleA(library);
    if (!module) {
        NettroveTrace("GetProductName(%s) : GetModuleHandle() returns NULL. GetLastError() = %d",
                      static_cast<LPCSTR>(library), static_cast<int>(::GetLastError()));
        return CString();
    }
    return CUtility::GetProductName(module);
}

}  // namespace

// Code 2 with the name SearchDuration gives: Unable to query value 'SearchDuration'.
CString CRegistry::CExcept::GetText() const {
    switch (m_dwCode) {
        case 0:
            return "Success";
        case 1:
            return "Unable to open Key '" + m_strName + "'";
        case 2:
            return "Unable to query value '" + m_strName + "'";
        default:
            return "UnknownError";
    }
}

DWORD CRegistry::GetSearchDuration() {
    const CReadKey key(kLanKey);
    // There is no default here: the caller must be ready for CExcept, whose code tells a missing
    // key from an unreadable value.
    if (!key.IsOpen()) throw CExcept(1, kLanKey);
    DWORD seconds = 0;
    if (!key.Read("SearchDuration", seconds)) throw CExcept(2, "SearchDuration");
    return seconds;
}

DWORD CRegistry::GetSMTPPort(DWORD dwDefault) { return GetProductValue("SMTPPort", dwDefault); }

DWORD CRegistry::GetRemoteSMTPPort(DWORD dwDefault) {
    return GetProductValue("RemoteSMTPPort", dwDefault);
}

DWORD CRegistry::GetProductValue(LPCSTR lpszValue, DWORD dwDefault) {
    CString path;
    path.Format("SOFTWARE\\%s", static_cast<LPCSTR>(ProductName()));
    const CReadKey key(path);
    DWORD value = dwDefault;
    // A key that does not open and a value that is absent or not a DWORD both end in the default,
    // without a trace from this method.
    if (!key.IsOpen() || !key.Read(lpszValue, value)) return dwDefault;
    return value;
}
