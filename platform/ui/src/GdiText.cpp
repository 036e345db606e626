// Fonts without font files: every face has the same simple metrics, derived from
// its height (see win32/gdi.h), and DrawText lays texts out with them.
#include <algorithm>
#include <cstring>

#include "GdiInternal.h"
#include "plat/Ansi.h"

namespace plat::gdi {

// Turns a font description into metrics by plain arithmetic and places the lines of a text in a
// rectangle with them. MetricsOf supplies the FontMetrics that CharWidth, TextWidth and LayoutText
// take, so measuring and drawing agree as long as they are given the same metrics. LayoutText
// strips the prefixes, splits the text at line ends, wraps or shortens the lines, then gives each
// one an origin. The LOGFONT helpers convert between the narrow and wide forms and describe the
// stock fonts. Nothing here keeps state between calls.
FontMetrics MetricsOf(const LOGFONTW& lf) {
    FontMetrics m;
    LONG h;
    if (lf.lfHeight < 0) {
        // Widened before negating, because the lowest LONG has no positive counterpart.
        LONG c = static_cast<LONG>(std::min<int64_t>(-static_cast<int64_t>(lf.lfHeight), 0x7FFF));
        // A negative height leaves out the internal leading: -11 gives c = 11, h = 11 + 13 / 5 =
        // 13 and a leading of 2. Descent is then 15 / 5 = 3, ascent 10 and average width 84 / 13 =
        // 6.
        h = c + (c + 2) / 5;
        m.internalLeading = h - c;
    } else if (lf.lfHeight > 0) {
        h = std::min<LONG>(lf.lfHeight, 0x7FFF);
        m.internalLeading = (h + 3) / 6;
    } else {
        h = 13;
        m.internalLeading = 2;
    }
    m.height = h;
    m.descent = (h + 2) / 5;
    m.ascent = h - m.descent;
    m.avgWidth =
        lf.lfWidth > 0 ? std::min<LONG>(lf.lfWidth, 0x7FFF) : std::max<LONG>(1, (h * 6 + 6) / 13);
    m.weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    m.extra = m.weight >= FW_SEMIBOLD ? 1 : 0;
    m.maxWidth = 2 * m.avgWidth + m.extra;
    return m;
}

namespace {

// A high surrogate counts as wide and CharWidth gives the low one 0, so a pair takes the room of
// one wide character.
bool IsWide(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0xD800 && c <= 0xDBFF);
}

}  // namespace

LONG CharWidth(const FontMetrics& m, char16_t c) {
    if (c >= 0xDC00 && c <= 0xDFFF) return 0;  // the second half of a pair
    return (IsWide(c) ? 2 * m.avgWidth : m.avgWidth) + m.extra;
}

LONG TextWidth(const FontMetrics& m, std::u16string_view text) {
    int64_t w = 0;
    for (char16_t c : text) w += CharWidth(m, c);
    return static_cast<LONG>(std::min<int64_t>(w, 0x7FFFFFFF));
}

LOGFONTW MakeLogFont(LONG height, LONG weight, std::u16string_view face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Copying at most LF_FACESIZE - 1 characters leaves the last element of the zeroed array as
    // the terminator.
    size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.data(), n, lf.lfFaceName);
    return lf;
}

LOGFONTW StockFontDescription(int index) {
    switch (index) {
        case OEM_FIXED_FONT:
            return MakeLogFont(12, FW_NORMAL, u"Terminal");
        case ANSI_FIXED_FONT:
            return MakeLogFont(13, FW_NORMAL, u"Courier");
        case ANSI_VAR_FONT:
            return MakeLogFont(13, FW_NORMAL, u"MS Sans Serif");
        case SYSTEM_FIXED_FONT:
            return MakeLogFont(15, FW_NORMAL, u"Fixedsys");
        case DEFAULT_GUI_FONT:
            return MakeLogFont(-11, FW_NORMAL, u"MS Shell Dlg");
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        default:
            return MakeLogFont(16, FW_BOLD, u"System");
    }
}

LOGFONTW ToWide(const LOGFONTA& a) {
    LOGFONTW w{};
    // Both structures have the same layout up to the face name, so those fields go over as one
    // block and only the name is converted.
    std::memcpy(&w, &a, offsetof(LOGFONTA, lfFaceName));
    // strnlen stops at the end of the array, since a name that fills it has no terminator.
    std::string face(a.lfFaceName, strnlen(a.lfFaceName, LF_FACESIZE));
    std::u16string wf = AnsiToWide(face);
    size_t n = std::min<size_t>(wf.size(), LF_FACESIZE - 1);
    std::copy_n(wf.data(), n, w.lfFaceName);
    return w;
}

LOGFONTA ToAnsi(const LOGFONTW& w) {
    LOGFONTA a{};
    std::memcpy(&a, &w, offsetof(LOGFONTW, lfFaceName));
    std::string face = WideToAnsi(FaceName(w));
    size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.data(), n, a.lfFaceName);
    return a;
}

std::u16string FaceName(const LOGFONTW& lf) {
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) n++;
    return std::u16string(lf.lfFaceName, n);
}

// ---- DrawText -------------------------------------------------------------------

namespace {

// Takes the & prefixes out: "&&" shows one "&", "&x" shows "x" underlined.
std::u16string StripPrefixes(std::u16string_view text) {
    // Only the text survives, not the place of the underline: "a&&b&c" becomes "a&bc", and a
    // single & at the end disappears.
    std::u16string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                i++;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }

// Measures with the tab setting of one LayoutText call. It holds the metrics by reference, so they
// must outlive it.
struct Measure {
    const FontMetrics& m;
    bool tabs;
    // The pen position after c, from x (tabs stop every 8 average characters).
    int64_t Advance(int64_t x, char16_t c) const {
        if (tabs && c == u'\t') {
            // With an average width of 6 the stops are 48 apart: x = 10 moves to 48, and x = 48
            // moves on to 96. MetricsOf keeps the width at 1 or more, so the division is never by
            // zero.
            int64_t tab = 8 * static_cast<int64_t>(m.avgWidth);
            return (x / tab + 1) * tab;
        }
        return x + CharWidth(m, c);
    }
    LONG Width(std::u16string_view s) const {
        int64_t x = 0;
        for (char16_t c : s) x = Advance(x, c);
        return static_cast<LONG>(std::min<int64_t>(x, 0x7FFFFFFF));
    }
};

std::u16string TrimEnd(std::u16string_view s) {
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return std::u16string(s);
}

// Greedy word wrapping in one pass: breaks at blanks and around wide characters;
// a word longer than the line stays whole unless the caller asked for breaking
// inside words. Blanks may hang over the edge.
void Wrap(const Measure& me, std::u16string_view line, LONG limit, bool breakWords,
          std::vector<std::u16string>& out) {
    // An empty line still yields one output line, so blank lines keep their height.
    if (line.empty()) {
        out.emplace_back();
        return;
    }
    size_t start = 0;
    while (start < line.size()) {
        int64_t x = 0;
        size_t i = start, lastBreak = std::u16string_view::npos;
        for (; i < line.size(); i++) {
            char16_t c = line[i];
            // A break falls before character i. With 6 per character and a limit of 30, "ab cdef"
            // overflows at e while lastBreak is 2, so the lines are "ab" and "cdef".
            if (Blank(c) || (i > start && (IsWide(c) || IsWide(line[i - 1])))) lastBreak = i;
            int64_t next = me.Advance(x, c);
            if (next > limit && !Blank(c)) break;
            x = next;
        }
        if (i == line.size()) {
            out.push_back(TrimEnd(line.substr(start)));
            return;
        }
        size_t end;
        if (lastBreak != std::u16string_view::npos && lastBreak > start) {
            end = lastBreak;
        } else if (breakWords) {
            // At least one character is taken even when none fits, or the loop would never
            // advance.
            end = std::max(i, start + 1);
        } else {
            end = i;
            while (end < line.size() && !Blank(line[end])) end++;
        }
        out.push_back(TrimEnd(line.substr(start, end - start)));
        start = end;
        while (start < line.size() && Blank(line[start])) start++;
    }
}

std::u16string Ellipsize(const Measure& me, std::u16string_view line, LONG limit) {
    if (me.Width(line) <= limit) return std::u16string(line);
    std::u16string dots = u"...";
    // With 6 per character and a limit of 50, the dots take 18 and leave 32, so five characters
    // stay in front of them. If even the dots do not fit, room is negative and the result is the
    // dots alone.
    int64_t room = static_cast<int64_t>(limit) - me.Width(dots), x = 0;
    size_t n = 0;
    while (n < line.size()) {
        int64_t next = me.Advance(x, line[n]);
        if (next > room) break;
        x = next;
        n++;
    }
    return std::u16string(line.substr(0, n)) + dots;
}

}  // namespace

TextLayout LayoutText(const FontMetrics& m, std::u16string_view text, const RECT& rc, UINT format) {
    TextLayout out;
    Measure me{m, (format & DT_EXPANDTABS) != 0};
    std::u16string shown = (format & DT_NOPREFIX) ? std::u16string(text) : StripPrefixes(text);
    LONG width = std::max<LONG>(0, rc.right - rc.left);
    bool single = (format & DT_SINGLELINE) != 0;
    std::vector<std::u16string> raw;
    if (single) {
        std::u16string s;
        for (char16_t c : shown)
            if (c != u'\r' && c != u'\n') s += c;
        raw.push_back(std::move(s));
    } else {
        std::u16string cur;
        for (size_t i = 0; i < shown.size(); i++) {
            char16_t c = shown[i];
            if (c == u'\r' || c == u'\n') {
                raw.push_back(cur);
                cur.clear();
                // A CR LF pair ends one line, not two. "a\r\nb" gives two lines, and "a\n" gives
                // one, because an empty remainder is not added.
                if (c == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') i++;
            } else {
                cur += c;
            }
        }
        if (!cur.empty() || raw.empty()) raw.push_back(cur);
    }
    // Empty input has no lines and height 0, whereas a text that only becomes empty by stripping
    // keeps one empty line.
    if (text.empty()) raw.clear();
    bool wrap = !single && (format & DT_WORDBREAK);
    bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    for (const std::u16string& line : raw) {
        if (wrap)
            Wrap(me, line, width, (format & DT_EDITCONTROL) != 0, out.lines);
        else
            out.lines.push_back(line);
    }
    // When only measuring, lines stay whole so that the bounds report the full width.
    if (ellipsis && !(format & DT_CALCRECT))
        for (std::u16string& line : out.lines) line = Ellipsize(me, line, width);
    LONG lineHeight = m.height;
    LONG total = lineHeight * static_cast<LONG>(out.lines.size());
    LONG y = rc.top;
    // A 13 high line in a 21 high rectangle starts 4 below its top. A line taller than the
    // rectangle starts above it.
    if (single && (format & DT_VCENTER))
        y = rc.top + (rc.bottom - rc.top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rc.bottom - lineHeight;
    LONG widest = 0;
    for (const std::u16string& line : out.lines) {
        LONG lw = me.Width(line);
        widest = std::max(widest, lw);
        LONG x = rc.left;
        if (format & DT_CENTER)
            x = rc.left + (width - lw) / 2;
        else if (format & DT_RIGHT)
            x = rc.right - lw;
        out.origins.push_back(POINT{x, y});
        y += lineHeight;
    }
    // The bounds start at the rectangle's top left corner whatever the alignment; only their size
    // comes from the text.
    out.bounds = RECT{rc.left, rc.top, rc.left + widest, rc.top + total};
    // For a centred or bottom line the result is the distance from the rectangle's top to the
    // line's bottom: 4 + 13 = 17 in the example above.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)) && !(format & DT_CALCRECT))
        out.result = out.lines.empty() ? 0 : out.origins.back().y + lineHeight - rc.top;
    else
        out.result = total;
    return out;
}

}  // namespace plat::gdi
