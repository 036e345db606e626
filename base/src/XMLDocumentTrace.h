// The XML document's traces to the debugger output. A token or value from a document is
// shown by a bounded prefix only: a trace line never carries a whole document.
#pragma once

#include <string>

#include "win32/debug.h"
#include "win32/types.h"

namespace ardavel {

// The most units of a document's text one trace line shows.
constexpr int xmlTracePrefix = 64;

// Lines of a trace gathered and handed to the debugger output a block at a time: the
// parser traces every token, and one output call per line would cost more than the parse.
class TraceLines {
public:
    // Whether anybody reads the output is asked once: without a reader the lines are not
    // built at all.
    TraceLines() : wanted(IsDebuggerPresent() != FALSE) {
        if (wanted) lines.reserve(blockUnits + 256);
    }
    ~TraceLines() { flush(); }
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    // The prefix, the first units of the text (at most `xmlTracePrefix`, and "..." when it
    // was cut), and the suffix.
    void text(const char16_t* prefix, const WCHAR* text, int length, const char16_t* suffix) {
        if (!wanted) return;
        lines += prefix;
        const int shown = length < xmlTracePrefix ? length : xmlTracePrefix;
        int i = 0;
        for (; text && i < shown && text[i]; ++i) lines += text[i];
        if (i < length) lines += u"...";
        lines += suffix;
        if (lines.size() >= blockUnits) flush();
    }
    void line(const char16_t* line) {
        if (!wanted) return;
        lines += line;
        if (lines.size() >= blockUnits) flush();
    }
    void flush() {
        if (lines.empty()) return;
        OutputDebugStringW(lines.c_str());
        lines.clear();
    }

private:
    static constexpr size_t blockUnits = 8192;
    bool wanted;
    std::u16string lines;
};

inline void TraceText(const char16_t* prefix, const WCHAR* text, int length,
                      const char16_t* suffix) {
    TraceLines lines;
    lines.text(prefix, text, length, suffix);
}

inline void Trace(const char16_t* line) { OutputDebugStringW(line); }

}  // namespace ardavel
