// The trace library: lines appended to the machine root's trace log, one write
// each, so that the lines of several threads and processes interleave whole.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Tracelor.h"
#include "plat/Ansi.h"
#include "plat/Format.h"
#include "machine/Root.h"
#include "machine/Trace.h"
#include "machine/Unicode.h"
#include "win32/process.h"
#include "win32/time.h"

namespace {

std::string ModuleName(const char* module) {
    return module ? plat::Utf16ToUtf8(plat::AnsiToWide(module)) : std::string("(null)");
}

// "2006-03-07 14:05:09.250 [pid:tid] LEVEL module: text\n".
std::string Line(const char* level, const char* module, std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string body;
    for (char c : text) {
        if (c == '\r') continue;
        body += c;
        if (c == '\n') body += "    ";
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    char head[96];
    std::snprintf(head, sizeof head, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu:%lu] %s ",
                  unsigned(now.wYear), unsigned(now.wMonth), unsigned(now.wDay),
                  unsigned(now.wHour), unsigned(now.wMinute), unsigned(now.wSecond),
                  unsigned(now.wMilliseconds), static_cast<unsigned long>(getpid()),
                  static_cast<unsigned long>(GetCurrentThreadId()), level);
    return head + ModuleName(module) + ": " + body + "\n";
}

void Emit(const std::string& line) {
    int fd = plat::OpenOwnerFile(plat::TraceLogPath(), O_WRONLY | O_APPEND);
    if (fd >= 0) {
        ssize_t written = ::write(fd, line.data(), line.size());
        (void)written;  // tracing is a help, never a reason to fail
        ::close(fd);
    }
    if (std::getenv("PLATFORM_TRACE_STDERR")) {
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
}

void TraceWide(const char* level, const char* module, const WCHAR* format, va_list args) {
    std::string text = format ? plat::Utf16ToUtf8(plat::FormatToString(format, args)) : "";
    Emit(Line(level, module, std::move(text)));
}

void TraceNarrow(const char* level, const char* module, const char* format, va_list args) {
    std::string text =
        format ? plat::Utf16ToUtf8(plat::AnsiToWide(plat::FormatToString(format, args))) : "";
    Emit(Line(level, module, std::move(text)));
}

}  // namespace

namespace plat {
std::string TraceLogPath() { return RootPath() + "/trace.log"; }
}  // namespace plat

#define PLATFORM_TRACE_ENTRY(name, Char, forward, level)     \
    void name(const char* module, const Char* format, ...) { \
        va_list args;                                        \
        va_start(args, format);                              \
        forward(level, module, format, args);                \
        va_end(args);                                        \
    }

PLATFORM_TRACE_ENTRY(TracePrintfW, WCHAR, TraceWide, "TRACE")
PLATFORM_TRACE_ENTRY(ErrorPrintfW, WCHAR, TraceWide, "ERROR")
PLATFORM_TRACE_ENTRY(WarningPrintfW, WCHAR, TraceWide, "WARNING")
PLATFORM_TRACE_ENTRY(DebugPrintfW, WCHAR, TraceWide, "DEBUG")
PLATFORM_TRACE_ENTRY(TracePrintfA, char, TraceNarrow, "TRACE")
PLATFORM_TRACE_ENTRY(ErrorPrintfA, char, TraceNarrow, "ERROR")
