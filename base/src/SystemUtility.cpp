/*
 * Wraps system calls for debugger output, error texts, module paths and the system version, and
 * hands texts back as `_WideString`. A lookup that fails gives an empty text or `wvNone`. No state
 * is kept here, but the error text depends on the calling thread's last error, so it has to be
 * asked for before another system call replaces it.
 */
#include "Ardavel/SystemUtility.h"

#include "win32/debug.h"
#include "win32/errors.h"
#include "win32/module.h"
#include "win32/system.h"

// Message boxes belong to the window room, which a program may leave out; when it
// is there the box is its, otherwise the text goes to the debugger output.
extern "C" int MessageBoxW(HWND, LPCWSTR, LPCWSTR, UINT) __attribute__((weak));

void _SystemUtility::outputDebugString(const WCHAR* text) {
    if (text) OutputDebugStringW(text);
}

_WideString _SystemUtility::getLastErrorString() {
    WCHAR text[1024];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                             sizeof text / sizeof text[0], nullptr);
    // The count leaves out the terminating zero, so a usable n is at most 1023 and text[n] stays
    // inside the array.
    if (n == 0 || n >= sizeof text / sizeof text[0]) return _WideString();
    text[n] = 0;
    return _WideString(text);
}

void _SystemUtility::displayLastError() {
    _WideString text = getLastErrorString();
    const WCHAR* shown = text.getData() ? text.getData() : u"";
    // A weak symbol that nothing defines has a null address, so this test must come before the
    // call.
    if (MessageBoxW) {
        MessageBoxW(nullptr, shown, u"error", 0 /* MB_OK */);
    } else {
        OutputDebugStringW(u"error: ");
        OutputDebugStringW(shown);
    }
}

_WideString _SystemUtility::getModuleFileName(HMODULE module) {
    WCHAR path[256] = {};
    DWORD n = GetModuleFileNameW(module, path, 256);
    if (n == 0) return _WideString();
    path[255] = 0;
    return _WideString(path);
}

_WideString _SystemUtility::filePath(const WCHAR* path) {
    if (!path) return _WideString();
    size_t length = 0;
    while (path[length]) {
        if (++length >= MAX_PATH) return _WideString();
    }
    // Drive "X:", then the folder up to and with the last separator.
    size_t drive = length >= 2 && path[1] == u':' ? 2 : 0;
    // Without a separator the end stays behind the drive: "C:a.txt" gives "C:" and "a.txt" an
    // empty text, while "C:\dir\a.txt" gives "C:\dir\".
    size_t end = drive;
    for (size_t i = drive; i < length; ++i) {
        if (path[i] == u'\\' || path[i] == u'/') end = i + 1;
    }
    WCHAR result[MAX_PATH] = {};
    for (size_t i = 0; i < end; ++i) result[i] = path[i];
    return _WideString(result);
}

_WideString _SystemUtility::getCurrentDirectory() {
    // Answers the folder of the loaded library, or of the program's executable when the library is
    // not loaded; the process's working directory plays no part.
    HMODULE module = GetModuleHandleW(u"Ardavel.dll");
    _WideString path = getModuleFileName(module ? module : GetModuleHandleW(nullptr));
    return filePath(path.getData());
}

TWindowsVersion _SystemUtility::getWindowsVersion() {
    DWORD version = GetVersion();
    // The low byte is the major version, the next one the minor: 0x0105 in the low word gives 5
    // and 1, Windows XP.
    DWORD major = version & 0xFF, minor = (version >> 8) & 0xFF;
    if (version & 0x80000000) {
        if (major < 4) return wvWin32s;
        if (minor == 0) return wvWindows95;
        if (minor == 10) return wvWindows98;
        if (minor == 90) return wvWindowsMe;
        return wvNone;
    }
    if (major == 4) return wvWindowsNT4;
    if (major == 5 && minor == 0) return wvWindows2000;
    if (major == 5 && minor == 1) return wvWindowsXP;
    return wvNone;
}
