// A text of the build's width as UTF-16 units, for the forms that are the same in
// both widths (scrambled files, shell links). The 8-bit build converts through the
// ANSI code page.
#pragma once

#include <afx.h>

#include <string>

inline std::u16string Utf16Units(LPCTSTR text) {
#ifdef UNICODE
    return std::u16string(text);
#else
    CStringW wide(text);
    return std::u16string(wide.GetString(), static_cast<size_t>(wide.GetLength()));
#endif
}
