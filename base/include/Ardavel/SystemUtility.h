// Static helpers over the system: debugger output, error texts, module paths and
// the Windows version.
#pragma once

#include "Ardavel/WideString.h"
#include "win32/types.h"

// What `_SystemUtility::getWindowsVersion` answers.
enum TWindowsVersion {
    wvNone = 0,
    wvWin32s = 1,
    wvWindows95 = 2,
    wvWindows98 = 3,
    wvWindowsMe = 4,
    wvWindowsNT4 = 5,
    wvWindows2000 = 6,
    wvWindowsXP = 7,
};

class ARDAVEL_API _SystemUtility {
public:
    static void outputDebugString(const WCHAR* text);
    // The system's text for the thread's last error, or the empty string.
    static _WideString getLastErrorString();
    // Shows the last error's text in a box titled "error" with an OK button.
    static void displayLastError();
    static _WideString getModuleFileName(HMODULE module);
    // The drive and folder of a path, with the trailing separator; the empty
    // string for a path of 260 units or more.
    static _WideString filePath(const WCHAR* path);
    // The folder of "Ardavel.dll", else of the program.
    static _WideString getCurrentDirectory();
    static TWindowsVersion getWindowsVersion();
};
