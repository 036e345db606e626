/*
 * Builds a time-stamped line from a printf-style message, sends it to the debugger and appends it
 * to a file in the Windows folder. Nothing is kept between calls: each one works out the path,
 * opens the file and closes it again. The debugger output comes first, so it is made even when the
 * file cannot be opened.
 */
#include "WizmoraLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

constexpr size_t kMaxMessage = 1024;

// "Thursday, December 17, 2026 (09:05:01 PM) -- ", in English whatever the locale.
CString TimeStamp() {
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    // Hours 0 and 12 both leave remainder 0 and are shown as 12; hour 21 gives 9.
    unsigned hour12 = now.wHour % 12 == 0 ? 12 : now.wHour % 12;
    CString stamp;
    // wMonth starts at 1, so December gives (12 + 11) % 12 = 11, the last name in the table.
    stamp.Format("%s, %s %02u, %u (%02u:%02u:%02u %s) -- ", kDays[now.wDayOfWeek % 7],
                 kMonths[(now.wMonth + 11) % 12], now.wDay, now.wYear, hour12, now.wMinute,
                 now.wSecond, now.wHour < 12 ? "AM" : "PM");
    return stamp;
}

}  // namespace

CString GetWizmoraLogPath() {
    char folder[MAX_PATH] = {};
    UINT length = ::GetWindowsDirectoryA(folder, MAX_PATH);
    // The call returns 0 on failure and the needed size when the buffer is too small; both take
    // the fixed folder.
    CString path(length > 0 && length < MAX_PATH ? folder : "C:\\WINDOWS");
    path += "\\CorvaneWizmora.log";
    return path;
}

void Log(LPCSTR format, ...) {
    char message[kMaxMessage + 1] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    CString line = TimeStamp() + message;
    ::OutputDebugStringA(line);
    // Opened and closed for every line, so that the threads' lines and the Wi-Fi
    // library's interleave whole.
    HANDLE file =
        ::CreateFileA(GetWizmoraLogPath(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, static_cast<LPCSTR>(line), static_cast<DWORD>(line.GetLength()), &written,
                nullptr);
    ::CloseHandle(file);
}
