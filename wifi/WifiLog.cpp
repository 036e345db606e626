/*
 * Formats a message, completes it to a prefixed line, appends it to the log file and hands it to
 * the debug output.
 */
#include "WifiLog.h"

#include <cstdarg>

#include "DebugOutput.h"

namespace {

const char kPrefix[] = "<Airbrack> ";

}  // namespace

CString WifiLogPath() {
    char folder[MAX_PATH] = {};
    UINT length = ::GetWindowsDirectoryA(folder, MAX_PATH);
    // When the buffer is too small the call returns the size needed, so a length of MAX_PATH or
    // more means folder holds no usable path.
    CString path(length > 0 && length < MAX_PATH ? folder : "C:\\WINDOWS");
    path += "\\CorvaneWizmora.log";
    return path;
}

void WifiLog(LPCSTR format, ...) {
    CString text;
    if (format) {
        va_list args;
        va_start(args, format);
        text.FormatV(format, args);
        va_end(args);
    }
    CString line(kPrefix);
    line += text;
    // Some callers end their format with a line feed; this avoids a blank line after those.
    if (line.Right(1) != "\n") line += '\n';

    // Opened and closed for every line, so the wizard's lines and ours interleave
    // whole in one file.
    HANDLE file = ::CreateFileA(WifiLogPath(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(file, static_cast<LPCSTR>(line), static_cast<DWORD>(line.GetLength()), &written,
                    nullptr);
        ::CloseHandle(file);
    }
    // Reached even when the file could not be opened.
    CDebugOutput::GetInstance().Trace(line);
}
