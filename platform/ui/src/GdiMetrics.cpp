// System colours, system metrics and SystemParametersInfo: the classic look at
// 96 dpi on a 1024 x 768 screen. Settings that the suite's code reads to choose
// its looks (flat menus, high contrast, keyboard cues, ...) persist in the machine
// root's settings, so that tests and the demo can change them.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "GdiInternal.h"
#include "plat/Errno.h"
#include "machine/Root.h"
#include "machine/Windows.h"
#include "win32/errors.h"

namespace plat::gdi {
HANDLE StockLocked(int index);
}

using namespace plat::gdi;

namespace {

// The highest colour index plus one, used as the size of every colour table here and as the bound
// of each index check.
constexpr int kColors = COLOR_MENUBAR + 1;

// A row's position is its COLOR_ index, so the unnamed entry 25 has to stay: without it
// COLOR_HOTLIGHT and the rows after it would each move down by one. A missing row at the end would
// compile and read as black.
constexpr COLORREF kDefaultColors[kColors] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25: no name
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(49, 106, 197),   // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// The current system colours and the brushes handed out for them. The two arrays follow different
// rules: values are atomic and are used without Lock(), while brush handles are read and created
// only under it.
struct Colors {
    std::atomic<COLORREF> value[kColors];
    // Null until GetSysColorBrush is first asked for that index.
    HBRUSH brush[kColors] = {};
    Colors() {
        for (int i = 0; i < kColors; i++) value[i] = kDefaultColors[i];
    }
};

// Built on first use, which the language makes thread-safe, and never deleted, so it stays usable
// while other statics are destroyed at exit.
Colors& C() {
    static Colors* c = new Colors;
    return *c;
}

constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;
// Height of the strip kept free at the bottom of the screen: the default work area ends at 768 -
// 30 = 738.
constexpr LONG kTaskBar = 30;

// Reads the stored rectangle on every call, so a change shows at once. A text that does not give
// four numbers, or gives an empty or inverted rectangle, is ignored in favour of the default:
// "0,0,1024,700" is used, "10,0,5,700" is not.
RECT WorkArea() {
    std::string s = plat::GetSetting("workarea", "");
    RECT r{0, 0, kScreenWidth, kScreenHeight - kTaskBar};
    // Parsed apart from r, so that a text that breaks off after two numbers cannot leave a
    // half-changed default. Its fields are compared only once sscanf has filled all four.
    RECT parsed;
    if (!s.empty() &&
        sscanf(s.c_str(), "%d,%d,%d,%d", &parsed.left, &parsed.top, &parsed.right,
               &parsed.bottom) == 4 &&
        parsed.left < parsed.right && parsed.top < parsed.bottom)
        r = parsed;
    return r;
}

// The on/off settings: their key in the machine settings and their default.
struct Flag {
    UINT get;
    // 0 for a setting that can be queried but not changed through Spi.
    UINT set;
    const char* key;
    // The value when the machine settings hold none.
    bool fallback;
    bool fromUiParam;  // the SET action takes the value in uiParam (else pvParam)
};

// Searched by Spi's default case, and also walked by ResetDisplaySettings, so a new row needs no
// further code in either.
constexpr Flag kFlags[] = {
    {SPI_GETFLATMENU, SPI_SETFLATMENU, "spi.flatmenu", true, false},
    {SPI_GETKEYBOARDCUES, SPI_SETKEYBOARDCUES, "spi.keyboardcues", false, false},
    {SPI_GETMENUDROPALIGNMENT, SPI_SETMENUDROPALIGNMENT, "spi.menudropalignment", false, true},
    {SPI_GETDROPSHADOW, SPI_SETDROPSHADOW, "spi.dropshadow", true, false},
    {SPI_GETMENUANIMATION, SPI_SETMENUANIMATION, "spi.menuanimation", true, false},
    {SPI_GETMENUFADE, SPI_SETMENUFADE, "spi.menufade", true, false},
    {SPI_GETCOMBOBOXANIMATION, 0, "spi.comboboxanimation", true, false},
    {SPI_GETGRADIENTCAPTIONS, 0, "spi.gradientcaptions", true, false},
    {SPI_GETHOTTRACKING, 0, "spi.hottracking", true, false},
    {SPI_GETSELECTIONFADE, 0, "spi.selectionfade", true, false},
    {SPI_GETTOOLTIPANIMATION, 0, "spi.tooltipanimation", true, false},
    {SPI_GETFONTSMOOTHING, 0, "spi.fontsmoothing", true, false},
    {SPI_GETSCREENREADER, 0, "spi.screenreader", false, false},
};

// Any nonzero number counts as on.
bool FlagValue(const Flag& f) { return plat::GetSettingNumber(f.key, f.fallback ? 1 : 0) != 0; }

// A negative height in a LOGFONT asks for character height rather than cell height; 11 pixels is
// what 8 points come to at 96 dpi (8 * 96 / 72 = 10.67).
LOGFONTW UiFont(bool bold) { return MakeLogFont(-11, bold ? FW_BOLD : FW_NORMAL, u"Tahoma"); }

// The sizes must agree with the separate constants in GetSystemMetrics: caption and menu heights
// of 18 plus the 1 pixel border are its 19 for SM_CYCAPTION and SM_CYMENU, and the small caption's
// 15 + 1 is its 16.
NONCLIENTMETRICSW Metrics() {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    m.iBorderWidth = 1;
    m.iScrollWidth = 16;
    m.iScrollHeight = 16;
    m.iCaptionWidth = 18;
    m.iCaptionHeight = 18;
    m.lfCaptionFont = UiFont(true);
    m.iSmCaptionWidth = 12;
    m.iSmCaptionHeight = 15;
    m.lfSmCaptionFont = UiFont(false);
    m.iMenuWidth = 18;
    m.iMenuHeight = 18;
    m.lfMenuFont = UiFont(false);
    m.lfStatusFont = UiFont(false);
    m.lfMessageFont = UiFont(false);
    return m;
}

// Does the work of both SystemParametersInfo forms; wide only matters for results that contain a
// LOGFONT. Queries return from inside the switch, while a successful change sets changed and
// breaks out to reach the broadcast at the end.
BOOL Spi(UINT action, UINT uiParam, PVOID pv, UINT winIni, bool wide) {
    bool changed = false;
    switch (action) {
        case SPI_GETWORKAREA:
            if (!pv) return plat::FailWith(ERROR_INVALID_PARAMETER);
            *static_cast<RECT*>(pv) = WorkArea();
            return TRUE;
        case SPI_SETWORKAREA: {
            // A null pointer drops the stored rectangle, and WorkArea goes back to its default.
            if (!pv) {
                plat::SetSetting("workarea", "");
            } else {
                // Refuses the same rectangles that WorkArea would ignore, so the caller gets an
                // error instead of a setting without effect.
                const RECT& r = *static_cast<const RECT*>(pv);
                if (r.left >= r.right || r.top >= r.bottom)
                    return plat::FailWith(ERROR_INVALID_PARAMETER);
                // Large enough: four 32-bit numbers of at most 11 characters, three commas and the
                // terminator take 48 bytes.
                char buf[64];
                snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
                plat::SetSetting("workarea", buf);
            }
            changed = true;
            break;
        }
        case SPI_GETNONCLIENTMETRICS: {
            if (!pv) return plat::FailWith(ERROR_INVALID_PARAMETER);
            // The structure is input as well as output: the caller's cbSize tells which layout its
            // buffer has room for, and must be read before the buffer is cleared.
            UINT size = *static_cast<const UINT*>(pv);
            NONCLIENTMETRICSW m = Metrics();
            if (wide) {
                // The later layout adds one int (the padded border) at the end.
                if (size != sizeof(NONCLIENTMETRICSW) && size != sizeof(NONCLIENTMETRICSW) + 4)
                    return plat::FailWith(ERROR_INVALID_PARAMETER);
                // Clears by the caller's size, since the copy below covers only the shorter
                // layout; with the longer one the last 4 bytes stay 0. cbSize gives back the size
                // the caller passed.
                std::memset(pv, 0, size);
                m.cbSize = size;
                std::memcpy(pv, &m, sizeof m);
                return TRUE;
            }
            if (size != sizeof(NONCLIENTMETRICSA) && size != sizeof(NONCLIENTMETRICSA) + 4)
                return plat::FailWith(ERROR_INVALID_PARAMETER);
            // Copied field by field because the ANSI fonts hold narrower face names, which puts
            // the fields after the first font at other offsets than in the wide structure.
            NONCLIENTMETRICSA a{};
            a.cbSize = size;
            a.iBorderWidth = m.iBorderWidth;
            a.iScrollWidth = m.iScrollWidth;
            a.iScrollHeight = m.iScrollHeight;
            a.iCaptionWidth = m.iCaptionWidth;
            a.iCaptionHeight = m.iCaptionHeight;
            a.lfCaptionFont = ToAnsi(m.lfCaptionFont);
            a.iSmCaptionWidth = m.iSmCaptionWidth;
            a.iSmCaptionHeight = m.iSmCaptionHeight;
            a.lfSmCaptionFont = ToAnsi(m.lfSmCaptionFont);
            a.iMenuWidth = m.iMenuWidth;
            a.iMenuHeight = m.iMenuHeight;
            a.lfMenuFont = ToAnsi(m.lfMenuFont);
            a.lfStatusFont = ToAnsi(m.lfStatusFont);
            a.lfMessageFont = ToAnsi(m.lfMessageFont);
            std::memset(pv, 0, size);
            std::memcpy(pv, &a, sizeof a);
            return TRUE;
        }
        case SPI_GETICONTITLELOGFONT: {
            if (!pv) return plat::FailWith(ERROR_INVALID_PARAMETER);
            if (wide) {
                *static_cast<LOGFONTW*>(pv) = UiFont(false);
            } else {
                *static_cast<LOGFONTA*>(pv) = ToAnsi(UiFont(false));
            }
            return TRUE;
        }
        case SPI_GETHIGHCONTRAST: {
            // Both forms start with cbSize and dwFlags; the scheme name is not kept.
            auto* hc = static_cast<HIGHCONTRASTW*>(pv);
            // The caller must fill in cbSize even for a query.
            if (!hc || hc->cbSize != sizeof(HIGHCONTRASTW))
                return plat::FailWith(ERROR_INVALID_PARAMETER);
            hc->dwFlags = HCF_AVAILABLE |
                          (plat::GetSettingNumber("spi.highcontrast", 0) ? HCF_HIGHCONTRASTON : 0);
            hc->lpszDefaultScheme = nullptr;
            return TRUE;
        }
        case SPI_SETHIGHCONTRAST: {
            auto* hc = static_cast<HIGHCONTRASTW*>(pv);
            if (!hc || hc->cbSize != sizeof(HIGHCONTRASTW))
                return plat::FailWith(ERROR_INVALID_PARAMETER);
            // Only the on/off bit is stored; the other flags and the scheme are dropped.
            plat::SetSetting("spi.highcontrast", (hc->dwFlags & HCF_HIGHCONTRASTON) ? "1" : "0");
            changed = true;
            break;
        }
        case SPI_GETBORDER:
            if (!pv) return plat::FailWith(ERROR_INVALID_PARAMETER);
            *static_cast<int*>(pv) = 1;
            return TRUE;
        // Fixed: no setting lies behind it.
        case SPI_GETWHEELSCROLLLINES:
            if (!pv) return plat::FailWith(ERROR_INVALID_PARAMETER);
            *static_cast<UINT*>(pv) = 3;
            return TRUE;
        default: {
            for (const Flag& f : kFlags) {
                if (action == f.get) {
                    if (!pv) return plat::FailWith(ERROR_INVALID_PARAMETER);
                    *static_cast<BOOL*>(pv) = FlagValue(f) ? TRUE : FALSE;
                    return TRUE;
                }
                // The test for a nonzero f.set keeps action 0 from matching the rows that have no
                // SET action.
                if (f.set && action == f.set) {
                    // pvParam carries the value itself here, not an address: any non-null pointer
                    // means on, and it is never dereferenced.
                    bool on = f.fromUiParam ? uiParam != 0 : pv != nullptr;
                    plat::SetSetting(f.key, on ? "1" : "0");
                    changed = true;
                    // Leaves only the loop; the check after it then tells a stored setting from an
                    // action that no row knows.
                    break;
                }
            }
            if (!changed) return plat::FailWith(ERROR_INVALID_SPI_VALUE);
            break;
        }
    }
    // The setting is stored whatever winIni says; the flag only decides whether windows hear of
    // it. The message's first parameter is the action.
    if (changed && (winIni & SPIF_SENDCHANGE)) plat::Broadcast(WM_SETTINGCHANGE, action, 0);
    return TRUE;
}

}  // namespace

namespace plat::gdi {

// Takes no lock, so it can be called with or without Lock() held. An index out of range gives 0,
// which cannot be told from black.
COLORREF SysColorValue(int index) {
    if (index < 0 || index >= kColors) return 0;
    return C().value[index].load();
}

}  // namespace plat::gdi

DWORD WINAPI GetSysColor(int nIndex) { return SysColorValue(nIndex); }

// Makes each brush once and returns the same handle from then on. An index out of range gives
// null.
HBRUSH WINAPI GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= kColors) return nullptr;
    // Held from the check through the insertion, so two threads cannot both create the brush;
    // InsertLocked needs it as well.
    std::lock_guard<std::mutex> guard(Lock());
    Colors& c = C();
    if (!c.brush[nIndex]) {
        auto o = std::make_shared<Object>();
        o->kind = Kind::Brush;
        o->stock = true;
        // The brush records the index and not the colour, so SetSysColors has no brushes to
        // update.
        o->sysColor = nIndex;
        c.brush[nIndex] = static_cast<HBRUSH>(InsertLocked(o));
    }
    return c.brush[nIndex];
}

BOOL WINAPI SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues) {
    if (cElements < 0 || (cElements > 0 && (!lpaElements || !lpaRgbValues)))
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    // Indices out of range are skipped without failing the call. The mask keeps the three colour
    // bytes and clears the top one, where this layer marks transparent pixels.
    for (int i = 0; i < cElements; i++)
        if (lpaElements[i] >= 0 && lpaElements[i] < kColors)
            C().value[lpaElements[i]] = lpaRgbValues[i] & 0x00FFFFFF;
    // Sent even when no element was changed, and without Lock() held, as the rule for that lock
    // demands.
    plat::Broadcast(WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

// Most answers are constants; those derived from the work area or the menu alignment setting
// follow changes made through Spi. An unknown index gives 0.
int WINAPI GetSystemMetrics(int nIndex) {
    RECT work = WorkArea();
    switch (nIndex) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
        case SM_CXFULLSCREEN:
            return nIndex == SM_CXFULLSCREEN ? work.right - work.left : kScreenWidth;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return kScreenHeight;
        // The work area less a caption of 19: 738 - 19 = 719 by default.
        case SM_CYFULLSCREEN:
            return work.bottom - work.top - 19;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return 16;
        case SM_CYCAPTION:
        case SM_CYMENU:
            return 19;
        case SM_CXBORDER:
        case SM_CYBORDER:
        case SM_CXFOCUSBORDER:
        case SM_CYFOCUSBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
        case SM_CYSMCAPTION:
            return 16;
        case SM_CXSMSIZE:
            return 12;
        case SM_CYSMSIZE:
            return 15;
        case SM_CXSIZE:
        case SM_CYSIZE:
        case SM_CXMENUSIZE:
        case SM_CYMENUSIZE:
            return 18;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK:
            return 13;
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return 112;
        case SM_CYMIN:
        case SM_CYMINTRACK:
            return 27;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        case SM_CXICONSPACING:
        case SM_CYICONSPACING:
            return 75;
        case SM_CXMINSPACING:
            return 160;
        case SM_CYMINSPACING:
            return 24;
        case SM_CXMINIMIZED:
            return 160;
        case SM_CYMINIMIZED:
            return 24;
        case SM_CXMAXTRACK:
            return kScreenWidth + 12;
        case SM_CYMAXTRACK:
            return kScreenHeight + 12;
        // A maximized window is 8 larger than the work area in each direction: 1032 by 746 by
        // default.
        case SM_CXMAXIMIZED:
            return work.right - work.left + 8;
        case SM_CYMAXIMIZED:
            return work.bottom - work.top + 8;
        // Reads the key and default of the SPI_GETMENUDROPALIGNMENT row in kFlags; the two must
        // stay the same for both calls to agree.
        case SM_MENUDROPALIGNMENT:
            return plat::GetSettingNumber("spi.menudropalignment", 0) ? 1 : 0;
        case SM_MOUSEPRESENT:
        case SM_CMONITORS:
        case SM_SAMEDISPLAYFORMAT:
        case SM_MOUSEWHEELPRESENT:
            return 1;
        case SM_CMOUSEBUTTONS:
            return 3;
        case SM_NETWORK:
            return 3;
        default:
            return 0;
    }
}

BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) {
    return Spi(uiAction, uiParam, pvParam, fWinIni, true);
}

BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) {
    return Spi(uiAction, uiParam, pvParam, fWinIni, false);
}

namespace plat {

// Returns colours and settings to their defaults without broadcasting, so windows are not told.
// Brushes already handed out keep their handles.
void ResetDisplaySettings() {
    for (int i = 0; i < kColors; i++) C().value[i] = kDefaultColors[i];
    for (const Flag& f : kFlags) SetSetting(f.key, "");
    // High contrast and the work area have no row in kFlags, so the loop does not reach them.
    SetSetting("spi.highcontrast", "");
    SetSetting("workarea", "");
}

}  // namespace plat
