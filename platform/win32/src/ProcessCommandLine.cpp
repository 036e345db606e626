/*
 * Splits a command line into the program and its arguments by the Windows quoting rules. The
 * program is read first by a loop where a backslash is an ordinary character. The rest goes
 * through a second loop where backslashes before a quote escape. Both share the index i, so the
 * arguments start where the program ended.
 */
#include "plat/ProcessHook.h"

namespace plat {

namespace {
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
}  // namespace

// An empty or blank line gives an empty vector, not one empty program.
std::vector<std::u16string> SplitCommandLine(std::u16string_view s) {
    std::vector<std::u16string> out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    if (i == n) return out;

    // The program: quotes group, nothing escapes.
    std::u16string program;
    bool quoted = false;
    for (; i < n; ++i) {
        char16_t c = s[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && IsBlank(c)) {
            break;
        } else {
            program += c;
        }
    }
    out.push_back(std::move(program));

    // An argument is added even when empty, so "" counts as one; an unclosed quote runs to the
    // end.
    for (;;) {
        while (i < n && IsBlank(s[i])) ++i;
        if (i == n) break;
        std::u16string arg;
        bool inQuotes = false;
        while (i < n) {
            char16_t c = s[i];
            if (!inQuotes && IsBlank(c)) break;
            if (c == u'\\') {
                size_t j = i;
                while (j < n && s[j] == u'\\') ++j;
                size_t count = j - i;
                if (j < n && s[j] == u'"') {
                    // Three backslashes and a quote give one backslash and a literal quote.
                    arg.append(count / 2, u'\\');
                    if (count % 2) {
                        arg += u'"';
                        i = j + 1;
                    } else {
                        i = j;  // the quote groups, on the next turn
                    }
                } else {
                    arg.append(count, u'\\');
                    i = j;
                }
                continue;
            }
            if (c == u'"') {
                // Inside quotes "a""b" gives a"b, still quoted.
                if (inQuotes && i + 1 < n && s[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        out.push_back(std::move(arg));
    }
    return out;
}

}  // namespace plat
