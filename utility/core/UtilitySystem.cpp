// CUtility: what the operating system says about itself (its version, error
// texts) and the plain message boxes of the debug helpers.
#include "Utility.h"

// The low word of the packed value holds the major number in its low byte and the minor in its
// high byte, so a low word of 0x0105 gives major 5 and minor 1, which is WinXP. Pairs that match
// no test end as WinUnknown.
TOSVersion CUtility::GetVersion() {
    const DWORD packed = ::GetVersion();
    const DWORD major = LOBYTE(LOWORD(packed));
    const DWORD minor = HIBYTE(LOWORD(packed));
    // The high bit marks the 9x-style platforms.
    if (packed & 0x80000000u) {
        if (major < 4) return Win32s;
        if (major == 4 && minor == 0) return Win95;
        if (major == 4 && minor == 10) return Win98;
        if (major == 4 && minor == 90) return WinMe;
        return WinUnknown;
    }
    if (major == 4) return WinNT;
    if (major == 5 && minor == 0) return Win2000;
    if (major == 5 && minor == 1) return WinXP;
    // Major 6 is taken whatever its minor number, unlike major 5, where the minor decides.
    if (major == 6) return WinVista;
    return WinUnknown;
}

CString CUtility::GetLastErrorString() {
    // Read before anything else, since a later system call could overwrite the thread's error
    // code.
    const DWORD error = ::GetLastError();
    CString text;
    if (error == 0) return text;
    LPTSTR message = nullptr;
    // The system allocates the buffer, so it must go back through LocalFree once copied. Inserts
    // are ignored because no arguments are passed for them.
    DWORD length = ::FormatMessage(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPTSTR>(&message), 0, nullptr);
    if (length > 0 && message) text = message;
    if (message) ::LocalFree(message);
    return text;
}

void CUtility::Debug(LPCTSTR text) { ::MessageBox(nullptr, text, _T("Debug"), MB_OK); }

void CUtility::Debug(LPCTSTR text, LPCTSTR caption) {
    if (text && caption) ::MessageBox(nullptr, text, caption, MB_OK);
}

void CUtility::Debug(int value) {
    CString text;
    text.Format(_T("%d"), value);
    Debug(text);
}

// A null text prints the number alone.
void CUtility::Debug(LPCTSTR text, int value) {
    CString line;
    line.Format(_T("%s%d"), text ? text : _T(""), value);
    Debug(line);
}
