// Texts of the string table with values put in.
#include "AppText.h"

// Copies the text character by character, replacing only the marks it knows. With the single value
// "A", "100%% of %s, %s" becomes "100% of A, %s". A '%' at the very end is copied, and a null
// value puts in nothing but still uses up its place.
CString FormatAppText(const CString& text, std::initializer_list<LPCTSTR> values) {
    CString out;
    auto next = values.begin();
    int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        TCHAR c = text[i];
        if (c == _T('%') && i + 1 < length) {
            TCHAR kind = text[i + 1];
            if (kind == _T('%')) {
                out += _T('%');
                ++i;
                continue;
            }
            if (kind == _T('s') && next != values.end()) {
                out += *next ? *next : _T("");
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
