// Formatting with a translated text as the format: a translator's slip (a missing
// or extra placeholder, a number where a text is given, "%n") must not reach the
// C formatter, so the placeholders are checked against the arguments first and a
// text that does not match them is shown as it is.
#pragma once

#include <afx.h>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>

// One argument: a text (for %s and %hs) or an integer (for %d %i %u %x %X %o %c).
class CFormatArg {
public:
    CFormatArg(LPCSTR text) : m_pText(text ? text : "") {}
    CFormatArg(const CString& text) : m_pText(static_cast<LPCSTR>(text)) {}
    template <std::integral T>
    CFormatArg(T value) : m_bText(false), m_nValue(static_cast<int64_t>(value)) {}

    bool IsText() const { return m_bText; }
    LPCSTR GetText() const { return m_pText; }
    int64_t GetValue() const { return m_nValue; }

private:
    bool m_bText = true;
    LPCSTR m_pText = "";
    int64_t m_nValue = 0;
};

// The format with its placeholders replaced by the arguments, in order. Each
// placeholder is "%" [flags "-+ #0"] [width] ["." precision] [h | hh | l | ll]
// and a conversion that fits its argument; "%%" is a percent sign. When the
// placeholders are not exactly one per argument of the fitting kind, or a width
// or precision is above 255, the format comes back as it is.
CString CheckedFormat(LPCSTR format, std::span<const CFormatArg> args);
inline CString CheckedFormat(LPCSTR format, std::initializer_list<CFormatArg> args) {
    return CheckedFormat(format, std::span<const CFormatArg>(args.begin(), args.size()));
}
