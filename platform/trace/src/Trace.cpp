// The trace library: lines appended to the machine root's trace log, one write
// each, so that the lines of several threads and processes interleave whole.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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

// "2006-03-07 14:05:09.250 [pid:tid] LEVEL module: text\n", made in one string: a
// trace may carry a whole document.
std::string Line(const char* level, const char* module, std::string_view text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char head[96];
    std::snprintf(head, sizeof head, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu:%lu] %s ",
                  unsigned(now.wYear), unsigned(now.wMonth), unsigned(now.wDay),
                  unsigned(now.wHour), unsigned(now.wMinute), unsigned(now.wSecond),
                  unsigned(now.wMilliseconds), static_cast<unsigned long>(getpid()),
                  static_cast<unsigned long>(GetCurrentThreadId()), level);
    std::string line = head + ModuleName(module) + ": ";
    line.reserve(line.size() + end + end / 32 + 1);
    // Carriage returns are dropped; a line break inside the text continues the line,
    // indented.
    for (size_t at = 0; at < end;) {
        const size_t stop = text.find_first_of("\r\n", at);
        const size_t piece = std::min(stop, end);
        line.append(text.substr(at, piece - at));
        if (piece == end) break;
        if (text[piece] == '\n') line += "\n    ";
        at = piece + 1;
    }
    line += '\n';
    return line;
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

bool Ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void TraceWide(const char* level, const char* module, const WCHAR* format, va_list args) {
    // The texts traced as they are, a wide one (most are) or the first bytes of an
    // 8-bit one, are made the line's text in one step; the rest are formatted first.
    const std::u16string_view form = format ? format : u"";
    va_list copy;
    va_copy(copy, args);
    if (form == u"%s") {
        if (const WCHAR* plain = va_arg(copy, const WCHAR*)) {
            va_end(copy);
            Emit(Line(level, module, plat::Utf16ToUtf8(plain)));
            return;
        }
    } else if (form == u"%.*hs") {
        const int precision = va_arg(copy, int);
        const char* bytes = va_arg(copy, const char*);
        // ASCII is the same in the code page and in UTF-8.
        const std::string_view text =
            bytes && precision >= 0 ? std::string_view(bytes, strnlen(bytes, size_t(precision)))
                                    : std::string_view();
        if (bytes && precision >= 0 && Ascii(text)) {
            va_end(copy);
            Emit(Line(level, module, text));
            return;
        }
    }
    va_end(copy);
    Emit(Line(level, module,
              format ? plat::Utf16ToUtf8(plat::FormatToString(format, args)) : std::string()));
}

void TraceNarrow(const char* level, const char* module, const char* format, va_list args) {
    std::string text =
        format ? plat::Utf16ToUtf8(plat::AnsiToWide(plat::FormatToString(format, args))) : "";
    Emit(Line(level, module, text));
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
