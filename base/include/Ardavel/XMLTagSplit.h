// Splitting the text of a tag into its name and its name=value words, as `brokeTag` does
// through the word splitter, but over the token's own units: the parser reads every tag
// of a document this way without a copy per word.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "win32/types.h"

namespace ardavel {

struct TagSpan {
    const WCHAR* p = nullptr;
    int n = 0;
};

struct TagAttributeSpan {
    TagSpan name;
    // Without its quotes; empty when the raw value is not quoted at both ends.
    TagSpan value;
    // The text after the "=", as it stands.
    TagSpan raw;
};

namespace detail {

// The units that end, quote or split a word of a tag.
inline constexpr auto wordUnits = [] {
    std::array<bool, 0x80> table{};
    for (char c : {' ', '\t', '"', '\'', '='}) table[size_t(c)] = true;
    return table;
}();

}  // namespace detail

// Calls `take(word, equals)` for each word of the text (to its first zero unit) as the
// quote-aware word splitter cuts them: blanks and tabs separate words, except inside a word
// that holds exactly one quote so far. `equals` is the index in the word of its first "=",
// or the word's length. `zeroFree`: the caller knows the `n` units hold no zero, which
// spares a pass.
template <class Take>
inline void ForEachWord(const WCHAR* p, int n, bool zeroFree, Take&& take) {
    if (!zeroFree) n = int(std::find(p, p + n, WCHAR(0)) - p);
    int pos = 0;
    while (pos < n) {
        while (pos < n && (p[pos] == u' ' || p[pos] == u'\t')) ++pos;
        const int start = pos;
        // The quotes of the word so far: only blanks lie between its runs.
        int quotes = 0;
        int equals = -1;
        for (;;) {
            for (; pos < n; ++pos) {
                const WCHAR c = p[pos];
                // Most units are none of the five that matter: one look-up passes them.
                if (c >= 0x80 || !detail::wordUnits[c]) continue;
                if (c == u' ' || c == u'\t') break;
                quotes += c == u'"' || c == u'\'';
                if (c == u'=' && equals < 0) equals = pos - start;
            }
            if (pos >= n) {
                take(TagSpan{p + start, n - start}, equals < 0 ? n - start : equals);
                return;
            }
            if (quotes != 1) {
                take(TagSpan{p + start, pos - start}, equals < 0 ? pos - start : equals);
                break;
            }
            while (pos < n && (p[pos] == u' ' || p[pos] == u'\t')) ++pos;
        }
    }
}

// False when the text holds no word; otherwise the name is the first word and the
// attributes are the later words that hold an "=".
inline bool SplitTag(const WCHAR* p, int n, TagSpan& name,
                     std::vector<TagAttributeSpan>& attributes, bool zeroFree = false) {
    attributes.clear();
    bool first = true;
    ForEachWord(p, n, zeroFree, [&](TagSpan word, int equals) {
        if (first) {
            name = word;
            first = false;
            return;
        }
        if (equals == word.n) return;
        TagAttributeSpan a;
        a.name = {word.p, equals};
        a.raw = {word.p + equals + 1, word.n - equals - 1};
        auto quote = [](WCHAR c) { return c == u'"' || c == u'\''; };
        if (a.raw.n >= 2 && quote(a.raw.p[0]) && quote(a.raw.p[a.raw.n - 1]))
            a.value = {a.raw.p + 1, a.raw.n - 2};
        attributes.push_back(a);
    });
    return !first;
}

}  // namespace ardavel
