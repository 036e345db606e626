/*
 * Searches zero-terminated replies with the C string functions and copies what it finds, leaving
 * the reply itself unchanged.
 */
#include "PjlReply.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool PjlQuotedText(const char* reply, CString& out) {
    const char* first = strchr(reply, '"');
    if (!first) return false;
    const char* text = first + 1;
    const char* second = strchr(text, '"');
    const size_t length = second ? static_cast<size_t>(second - text) : strlen(text);
    out = CString(text, static_cast<int>(length));
    return true;
}

void PjlLanguageList(const char* reply, CStringArray& out) {
    out.RemoveAll();
    const char* list = strstr(reply, "LANGUAGES");
    if (!list) return;
    const char* bracket = strchr(list, '[');
    if (!bracket) return;
    const char* p = bracket + 1;
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    unsigned long count = strtoul(p, &end, 10);
    // Without digits strtoul leaves end at p, which is treated like a count of 0.
    if (end == p || count == 0) return;
    // Each entry takes at least its three leading bytes: a count beyond what the
    // reply holds is only read as far as the reply goes.
    count = std::min<unsigned long>(count, strlen(reply) / 3);
    const char* position = end;
    for (unsigned long i = 0; i < count; ++i) {
        // Searching for the whole CR LF TAB skips lines that do not begin with a tab.
        const char* lead = strstr(position, "\r\n\t");
        if (!lead) break;
        const char* entry = lead + 3;
        const char* close = strstr(entry, "\r\n");
        if (!close) break;
        const int length =
            static_cast<int>(std::min<ptrdiff_t>(close - entry, kPjlMaxLanguageBytes));
        out.Add(CString(entry, length));
        // The CR LF that closes one entry also opens the next, so the search must not start behind
        // it. "\r\n\tA\r\n\tB\r\n" gives "A", then "B".
        position = entry;
    }
}
