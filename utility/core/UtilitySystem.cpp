// CUtility: what the operating system says about itself.
#include "Utility.h"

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
    if (major == 6) return WinVista;
    return WinUnknown;
}
