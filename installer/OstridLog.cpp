#include "OstridLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Ostrid.h"

namespace {

constexpr size_t kLineLimit = 1024;

// A library freed without UnLoad closes its log as it goes: the handle would
// outlive the library and keep the file from being opened by its next load.
struct LogCloser {
    LogCloser() = default;
    LogCloser(const LogCloser&) = delete;
    LogCloser& operator=(const LogCloser&) = delete;
    ~LogCloser() { CloseOstridLog(); }
};
const LogCloser logCloser;

}  // namespace

HANDLE& OstridLogFile() {
    static HANDLE file = INVALID_HANDLE_VALUE;
    return file;
}

int CloseOstridLog() {
    HANDLE& file = OstridLogFile();
    if (file == INVALID_HANDLE_VALUE) return -1;
    const int closed = CloseHandle(file) ? 1 : 0;
    file = INVALID_HANDLE_VALUE;
    return closed;
}

int WriteLog(const char* format, ...) {
    HANDLE file = OstridLogFile();
    if (file == INVALID_HANDLE_VALUE) return 0;
    char text[kLineLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The line is cut at the limit with its line end kept, so that a long text
    // never runs on into the next line.
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d:%d:%d %d:%d:%d : ", now.wDay, now.wMonth, now.wYear,
                  now.wHour, now.wMinute, now.wSecond);
    std::string line = stamp;
    line.append(text, std::min(std::strlen(text), kLineLimit - 2 - line.size()));
    line += "\r\n";
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    const int result =
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ? 1 : 0;
    FlushFileBuffers(file);
    return result;
}

const char* GetErrorText(DWORD code) {
    static char text[1024];
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr))
        std::snprintf(text, sizeof text, "Unexpected error (%d) has occurred!",
                      static_cast<int>(code));
    return text;
}

int WINAPI WriteToFileIS(LPCSTR text) { return WriteLog("%s", text ? text : ""); }
