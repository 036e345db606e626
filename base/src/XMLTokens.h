// Cutting a document's text into tag and text tokens as the tag tokenizer does in its XML
// mode, but as spans of the text itself: the document's load reads every token in place,
// without a string and a token object per piece.
#pragma once

#include <algorithm>
#include <vector>

#include "win32/types.h"

namespace ardavel {

struct TokenSpan {
    int start = 0;
    int length = 0;
    bool tag = false;
};

namespace detail {

inline int FindUnit(const WCHAR* p, int n, int from, WCHAR c) {
    const WCHAR* found = std::find(p + (from < 0 ? 0 : from), p + n, c);
    return found == p + n ? -1 : int(found - p);
}

inline int FindText(const WCHAR* p, int n, int from, const char16_t* s, int m) {
    for (int i = from < 0 ? 0 : from; i + m <= n; ++i) {
        int k = 0;
        while (k < m && p[i + k] == s[k]) ++k;
        if (k == m) return i;
    }
    return -1;
}

inline bool At(const WCHAR* p, int at, const char16_t* s, int m) {
    for (int k = 0; k < m; ++k)
        if (p[at + k] != s[k]) return false;
    return true;
}

}  // namespace detail

// The tokens of the first `n` units of the text (to its first zero unit): a "<" .. ">"
// piece is a tag, a "<!DOCTYPE" runs to its "]>" and a "<![CDATA[" to its "]]>", the
// non-empty runs between tags are text. Ends at the first tag without an end, at a ">"
// that stands before the next "<", and drops the text after the last tag.
// `terminated`: the caller knows the text's first zero unit is at `n` (or that it has none
// before), which spares a pass over a long text.
inline void CutTokens(const WCHAR* p, int n, std::vector<TokenSpan>& tokens,
                      bool terminated = false) {
    using namespace detail;
    tokens.clear();
    if (!terminated) n = int(std::find(p, p + n, WCHAR(0)) - p);
    // Each "<" gives at most a tag and the text before it: one allocation for the list.
    tokens.reserve(size_t(std::count(p, p + n, WCHAR(u'<'))) * 2);
    int position = 0;
    for (;;) {
        // The next "<", and whether a ">" stands before it.
        int start = position;
        bool closeBefore = false;
        for (; start < n; ++start) {
            const WCHAR c = p[start];
            if (c == u'<') break;
            closeBefore |= c == u'>';
        }
        if (start >= n) return;
        int end;
        // A declaration's or section's end is searched from the cursor, so one that
        // stands before the "<" ends the tokens; a plain tag ends at the first ">".
        if (start < n - 8 && At(p, start, u"<!DOCTYPE", 9)) {
            end = FindText(p, n, position, u"]>", 2);
            if (end >= 0) end += 1;
        } else if (start < n - 8 && At(p, start, u"<![CDATA[", 9)) {
            end = FindText(p, n, position, u"]]>", 3);
            if (end >= 0) end += 2;
        } else {
            end = closeBefore ? -1 : FindUnit(p, n, start, u'>');
        }
        if (end < start) return;
        if (position < start) tokens.push_back({position, start - position, false});
        tokens.push_back({start, end - start + 1, true});
        position = end + 1;
    }
}

}  // namespace ardavel
