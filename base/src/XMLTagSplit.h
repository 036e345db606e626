// Splitting the text of a tag into its name and its name=value words, as `brokeTag` does
// through the word splitter, but over the token's own units: the parser reads every tag
// of a document this way without a copy per word.
#pragma once

#include <algorithm>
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

// The words of the text (to its first zero unit) as the quote-aware word splitter cuts
// them: blanks and tabs separate words, except inside a word that holds exactly one quote
// so far. `zeroFree`: the caller knows the `n` units hold no zero, which spares a pass.
inline void SplitWords(const WCHAR* p, int n, std::vector<TagSpan>& words, bool zeroFree = false) {
    words.clear();
    if (!zeroFree) n = int(std::find(p, p + n, WCHAR(0)) - p);
    auto blank = [&](int i) { return p[i] == u' ' || p[i] == u'\t'; };
    auto quote = [&](int i) { return p[i] == u'"' || p[i] == u'\''; };
    int pos = 0;
    while (pos < n) {
        while (pos < n && blank(pos)) ++pos;
        const int start = pos;
        // The quotes of the word so far: only blanks lie between its runs.
        int quotes = 0;
        for (;;) {
            for (; pos < n && !blank(pos); ++pos) quotes += quote(pos);
            if (pos >= n) {
                words.push_back({p + start, n - start});
                return;
            }
            if (quotes != 1) {
                words.push_back({p + start, pos - start});
                break;
            }
            while (pos < n && blank(pos)) ++pos;
        }
    }
}

// False when the text holds no word; otherwise the name is the first word and the
// attributes are the later words that hold an "=".
inline bool SplitTag(const WCHAR* p, int n, TagSpan& name,
                     std::vector<TagAttributeSpan>& attributes, std::vector<TagSpan>& words,
                     bool zeroFree = false) {
    attributes.clear();
    SplitWords(p, n, words, zeroFree);
    if (words.empty()) return false;
    name = words[0];
    for (size_t w = 1; w < words.size(); ++w) {
        const TagSpan word = words[w];
        int equals = 0;
        while (equals < word.n && word.p[equals] != u'=') ++equals;
        if (equals == word.n) continue;
        TagAttributeSpan a;
        a.name = {word.p, equals};
        a.raw = {word.p + equals + 1, word.n - equals - 1};
        auto quote = [](WCHAR c) { return c == u'"' || c == u'\''; };
        if (a.raw.n >= 2 && quote(a.raw.p[0]) && quote(a.raw.p[a.raw.n - 1]))
            a.value = {a.raw.p + 1, a.raw.n - 2};
        attributes.push_back(a);
    }
    return true;
}

}  // namespace ardavel
