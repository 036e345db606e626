/*
 * Builds a popup menu whose items are all owner-drawn, in a flat look with an image bar or in a
 * classic bevelled look. Appending stores a record for each item in m_items and hands its raw
 * pointer to the system menu, which gives it back in the measure and draw requests. So a record
 * must live as long as its menu item, and its index equals the item's position. The look is worked
 * out anew at each request from the Windows version, a cached theme test and class-wide switches,
 * while the image variants are built once, at append time.
 */
#include "VqMenu.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "MenuColors.h"
#include "OSVersionInfo.h"

#ifndef RC_PALETTE
#define RC_PALETTE 0x0100
#endif

IMPLEMENT_DYNCREATE(CVqMenu, CMenu)

BOOL CVqMenu::s_xpLookWhenThemed = TRUE;
// The look used when IsThemedLook() is false; with these defaults such a desktop gets the classic
// drawing and a themed one the flat drawing.
BOOL CVqMenu::s_xpLookWhenClassic = FALSE;
// Works only together with the flat look: it widens the gap around images from 4 to 7 pixels and
// makes BuildItemImages add the faded, shadow and grey variants.
BOOL CVqMenu::s_xpExtras = TRUE;
// Whether a disabled item still shows the selection under the mouse or keyboard; the next switch
// decides the same for the flat look.
BOOL CVqMenu::s_selectDisabledClassic = TRUE;
BOOL CVqMenu::s_selectDisabledXP = FALSE;

namespace {

constexpr UINT kMenuBreak = 0x400;
// This and the next two have the values of MF_SEPARATOR, MF_OWNERDRAW and MF_POPUP, because the
// combined flags go straight to AppendMenu as well as into the item's record.
constexpr UINT kSeparator = 0x800;
constexpr UINT kOwnerDraw = 0x100;
constexpr UINT kPopup = 0x10;
constexpr int kImageW = CVqMenu::kImageWidth;
constexpr int kImageH = CVqMenu::kImageHeight;

// Every submenu handle appended to any menu of the process.
std::vector<HMENU>& AllSubMenus() {
    static std::vector<HMENU> list;
    return list;
}

// The class-wide image table: an image list and the command of each image. Nothing
// in the agent fills it, so lookups find nothing.
struct SharedImages {
    CImageList list;
    std::vector<UINT_PTR> commands;
};
SharedImages& Shared() {
    static SharedImages table;
    return table;
}

int s_classicTheme = -1;  // not yet read

void Fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

void Frame(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FrameRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// The frame goes over the outermost pixels of the fill, so the order matters when the colours
// differ; with equal colours the result is a plain filled rectangle.
void FillFramed(HDC dc, const RECT& r, COLORREF fill, COLORREF frame) {
    Fill(dc, r, fill);
    Frame(dc, r, frame);
}

// Seven one-pixel vertical strokes; the narrow tick ends each one pixel higher.
void DrawTick(HDC dc, int x, int y, COLORREF color, bool narrow) {
    // Start and end rows of each column. LineTo leaves out its end point, so column 0 covers rows
    // 2 to 4, or 2 and 3 for the narrow tick, and the lowest point is column 2.
    static const int s[7] = {2, 3, 4, 3, 2, 1, 0};
    static const int e[7] = {5, 6, 7, 6, 5, 4, 3};
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = ::SelectObject(dc, pen);
    for (int i = 0; i < 7; ++i) {
        ::MoveToEx(dc, x + i, y + s[i], nullptr);
        ::LineTo(dc, x + i, y + e[i] - (narrow ? 1 : 0));
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void DrawDot(HDC dc, int x, int y, COLORREF color) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = ::CreateSolidBrush(color);
    // Both old objects are put back before the deletes below, since GDI does not delete a pen or
    // brush properly while a DC still holds it.
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    ::Ellipse(dc, x, y, x + 6, y + 6);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

// Whether the item's menu-item information carries its own checked-state bitmap.
bool HasCheckBitmap(HMENU menu, UINT id) {
    // The lookup is by command, not by position. When it fails the answer is false, and the
    // callers then draw a tick instead of a dot.
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    if (!::GetMenuItemInfoA(menu, id, FALSE, &info)) return false;
    return info.hbmpChecked != nullptr;
}

// The text: the part before the first tab left-aligned, the part after the last
// tab right-aligned 16 pixels in from the right edge.
void DrawMenuText(HDC dc, const CString& text, RECT r) {
    const UINT format = DT_SINGLELINE | DT_VCENTER;
    int first = text.Find('\t');
    if (first < 0) {
        ::DrawTextA(dc, text, text.GetLength(), &r, format | DT_LEFT);
        return;
    }
    // Searching from the end means that text between two tabs is not drawn: "A\tB\tC" shows A on
    // the left and C on the right. The rectangle is a copy, so narrowing it does not affect the
    // caller.
    int last = text.ReverseFind('\t');
    CString left = text.Left(first), right = text.Mid(last + 1);
    r.right -= 16;
    ::DrawTextA(dc, left, left.GetLength(), &r, format | DT_LEFT);
    ::DrawTextA(dc, right, right.GetLength(), &r, format | DT_RIGHT);
}

// The image drawn in one colour pair as if pressed into the surface: the shape in
// the highlight colour one pixel right and down, then in the shadow colour in place.
void DrawEmbossed(HDC dc, CImageList* list, int index, int x, int y, COLORREF background) {
    // An item without a usable image draws nothing here, not even the background block.
    if (list == nullptr || index < 0) return;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    HDC image = ::CreateCompatibleDC(dc);
    HDC block = ::CreateCompatibleDC(dc);
    HBITMAP imageBits = ::CreateCompatibleBitmap(dc, kImageW, kImageH);
    // One pixel larger each way than the image, to hold the highlight copy that is shifted right
    // and down.
    HBITMAP blockBits = ::CreateCompatibleBitmap(dc, kImageW + 1, kImageH + 1);
    HGDIOBJ oldImage = ::SelectObject(image, imageBits);
    HGDIOBJ oldBlock = ::SelectObject(block, blockBits);
    Fill(image, RECT{0, 0, kImageW, kImageH}, face);
    // The face colour is read back because the bitmap may store a slightly different value;
    // comparing with the colour asked for could then take the background for part of the shape.
    const COLORREF faceRead = ::GetPixel(image, 0, 0);
    ::ImageList_Draw(*list, index, image, 0, 0, ILD_TRANSPARENT);
    Fill(block, RECT{0, 0, kImageW + 1, kImageH + 1}, background);
    // The highlight pass comes first, so the shadow wins where the two overlap. An image pixel at
    // (3,4) lights (4,5) and then darkens (3,4). The block is copied opaquely afterwards, so the
    // caller must pass the colour already lying under the image.
    for (int pass = 0; pass < 2; ++pass)
        for (int py = 0; py < kImageH; ++py)
            for (int px = 0; px < kImageW; ++px) {
                COLORREF c = ::GetPixel(image, px, py);
                if (c == faceRead || c == light || c == CLR_INVALID) continue;
                if (pass == 0)
                    ::SetPixel(block, px + 1, py + 1, light);
                else
                    ::SetPixel(block, px, py, shadow);
            }
    ::BitBlt(dc, x, y, kImageW + 1, kImageH + 1, block, 0, 0, SRCCOPY);
    ::SelectObject(block, oldBlock);
    ::SelectObject(image, oldImage);
    ::DeleteObject(blockBits);
    ::DeleteObject(imageBits);
    ::DeleteDC(block);
    ::DeleteDC(image);
}

}  // namespace

// Takes the system's menu font once, for this object. MeasureItem and both drawing methods create
// their fonts from this one description, which keeps measured widths in step with the drawn text.
// If the query fails, m_menuFont stays as it was.
CVqMenu::CVqMenu() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_menuFont = metrics.lfMenuFont;
}

CVqMenu::~CVqMenu() { Destroy(); }

// Tells whether the current theme file is the classic one, reading the registry on the first call
// and answering from s_classicTheme afterwards. A theme change is noticed only after
// ResetThemeTest().
BOOL CVqMenu::IsClassicTheme() {
    if (s_classicTheme < 0) {
        // Set before the registry is read, so a missing key, a failed read or a value of another
        // type counts as not classic and is not tried again.
        s_classicTheme = 0;
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Plus!\\Themes\\Current", 0,
                            KEY_READ, &key) == ERROR_SUCCESS) {
            CHAR value[261] = {};
            DWORD type = 0, size = 260;
            if (::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value),
                                   &size) == ERROR_SUCCESS &&
                (type == REG_SZ || type == REG_EXPAND_SZ)) {
                // Registry strings may come without a terminator. At most 260 bytes are read into
                // 261, so there is room for this one even when the value fills the buffer.
                value[std::min<DWORD>(size, 260)] = '\0';
                static const char kClassic[] = "Windows Classic.theme";
                // Only the end of the path is compared, ignoring case, so the folder does not
                // matter. The length test comes first because a shorter value would put the start
                // of the comparison before the buffer.
                size_t length = std::strlen(value), tail = sizeof kClassic - 1;
                if (length >= tail && _stricmp(value + length - tail, kClassic) == 0)
                    s_classicTheme = 1;
            }
            ::RegCloseKey(key);
        }
    }
    return s_classicTheme == 1;
}

void CVqMenu::ResetThemeTest() { s_classicTheme = -1; }

BOOL CVqMenu::IsThemedLook() { return IsWinXPOrLater() && !IsClassicTheme(); }

BOOL CVqMenu::UseXPLook() { return IsThemedLook() ? s_xpLookWhenThemed : s_xpLookWhenClassic; }

// Pixels added to the image size for the bar's width and the item's height. Measuring and drawing
// both take it from here and must agree on it.
int CVqMenu::Gap() { return UseXPLook() && s_xpExtras ? 7 : 4; }

// Every item of this class goes through here. For an owner-drawn item AppendMenu takes the last
// argument as item data rather than text, which is how MeasureItem and DrawItem get the record
// back.
BOOL CVqMenu::Append(UINT flags, UINT_PTR command, CVqMenuItemData* data) {
    data->m_nFlags = flags;
    data->m_nCommand = command;
    return ::AppendMenuA(m_hMenu, flags, command, reinterpret_cast<LPCSTR>(data));
}

// Appends a text item, a separator when the command is 0, or a popup when flags hold kPopup and
// command is the submenu's handle. A popup whose object is a CVqMenu belongs to this menu from
// then on and is deleted by Destroy(), so it must have been created with new.
BOOL CVqMenu::AppendItem(LPCTSTR text, UINT flags, UINT_PTR command, int imageIndex) {
    // A command of 0 drops nearly all flags given: 0x8 becomes 0x900, separator plus owner-drawn.
    // kPopup is dropped too, so a null handle does not reach m_subMenus.
    flags = command == 0 ? (flags & kMenuBreak) | kSeparator | kOwnerDraw : flags | kOwnerDraw;
    if (flags & kPopup) {
        m_subMenus.push_back(reinterpret_cast<HMENU>(command));
        AllSubMenus().push_back(reinterpret_cast<HMENU>(command));
    }
    // Each record is allocated on its own, so its address stays valid for the system menu when the
    // vector grows and moves its pointers.
    CVqMenuItemData* data = m_items.emplace_back(std::make_unique<CVqMenuItemData>()).get();
    data->m_strText = text ? text : "";
    // A negative index asks for the image registered for this command in the shared table; -1 is
    // stored when there is none.
    if (imageIndex < 0) {
        auto& shared = Shared();
        auto found = std::find(shared.commands.begin(), shared.commands.end(), command);
        data->m_nSharedImageIndex =
            found == shared.commands.end() ? -1 : static_cast<int>(found - shared.commands.begin());
    }
    return Append(flags, command, data);
}

// Works like AppendItem, but gives the item a private image list copied from the caller's image,
// so drawing does not use the caller's list again.
BOOL CVqMenu::AppendImageItem(LPCTSTR text, UINT flags, UINT_PTR command, CImageList* list,
                              int imageIndex) {
    flags = command == 0 ? (flags & kMenuBreak) | kSeparator | kOwnerDraw : flags | kOwnerDraw;
    if (flags & kPopup) {
        m_subMenus.push_back(reinterpret_cast<HMENU>(command));
        AllSubMenus().push_back(reinterpret_cast<HMENU>(command));
    }
    CVqMenuItemData* data = m_items.emplace_back(std::make_unique<CVqMenuItemData>()).get();
    data->m_strText = text ? text : "";
    if (list != nullptr) {
        if (data->m_pImages == nullptr) data->m_pImages = std::make_unique<CImageList>();
        if (BuildItemImages(list, imageIndex, data->m_pImages.get())) {
            // BuildItemImages puts the plain image at 0 and any variants behind it, whatever index
            // the image had in the source list.
            data->m_nImageIndex = 0;
            data->m_nOwnImage = 0;
        } else {
            // The item goes without images.
            data->m_pImages.reset();
        }
    }
    return Append(flags, command, data);
}

// Copies one image into target as image 0. With the flat look and the extras on, it adds three
// recoloured copies: 1 faded for the normal state, 2 a flat shadow, 3 grey for disabled items.
// DrawItemXP picks them by these offsets, so the order must not change.
BOOL CVqMenu::BuildItemImages(CImageList* source, int index, CImageList* target) {
    if (source == nullptr || target == nullptr || index < 0 || source->m_hImageList == nullptr)
        return FALSE;
    HICON icon = source->ExtractIcon(index);
    if (icon == nullptr) return FALSE;
    int cx = kImageW, cy = kImageH;
    ::ImageList_GetIconSize(*source, &cx, &cy);
    // Create() needs an object that holds no image list yet, so an earlier one is released first.
    target->DeleteImageList();
    if (!target->Create(cx, cy, 0xFF, 1, 1) || target->Add(icon) != 0) {
        ::DestroyIcon(icon);
        return FALSE;
    }
    ::DestroyIcon(icon);
    // Decided when the item is appended. An item built under the classic look has a single image
    // and gets no variants if the look changes later; DrawItemXP checks the image count for this
    // reason.
    if (!(UseXPLook() && s_xpExtras)) return TRUE;

    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF shadowColor = IsThemedLook() ? shadow : LightenColor(shadow, 0.49);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    for (int variant = 1; variant <= 3; ++variant) {
        // Each variant starts from a fresh bitmap and from image 0, so the recolourings do not add
        // up. The bitmap is taken out of the DC before it is added, because an image list cannot
        // take a bitmap that is still selected.
        HBITMAP bits = ::CreateCompatibleBitmap(screen, kImageW, kImageH);
        HGDIOBJ old = ::SelectObject(dc, bits);
        Fill(dc, RECT{0, 0, kImageW, kImageH}, face);
        // The background as this bitmap holds it, which may differ from the colour asked.
        COLORREF background = ::GetPixel(dc, 0, 0);
        ::ImageList_Draw(*target, 0, dc, 0, 0, ILD_TRANSPARENT);
        for (int y = 0; y < kImageH; ++y)
            for (int x = 0; x < kImageW; ++x) {
                COLORREF c = ::GetPixel(dc, x, y);
                // Background pixels keep the face colour, which is the colour made transparent
                // when the bitmap is added.
                if (c == background || c == CLR_INVALID) continue;
                COLORREF out = c;
                if (variant == 1) {
                    out = LightenColor(c, 0.3);
                } else if (variant == 2) {
                    out = shadowColor;
                } else {
                    // The mean of the three channels sets how far the shadow colour is lightened:
                    // pure red gives 85 and a factor of about 0.33, white 255 and 1.0, black 0 and
                    // 0.0.
                    int g = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
                    out = LightenColor(shadow, g / 255.0);
                }
                ::SetPixel(dc, x, y, out);
            }
        ::SelectObject(dc, old);
        ::ImageList_AddMasked(*target, bits, face);
        ::DeleteObject(bits);
    }
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return TRUE;
}

// Reports the size of an item before it is drawn. The width must leave room for the image area and
// the text offset that the drawing methods use, so a change there has to be made here too.
void CVqMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    if (mis == nullptr) return;
    auto* data = reinterpret_cast<CVqMenuItemData*>(mis->itemData);
    if (data == nullptr) return;
    const BOOL xp = UseXPLook();
    const int gap = Gap();
    const int menuHeight = ::GetSystemMetrics(SM_CYMENU);
    if (data->m_nFlags & kSeparator) {
        mis->itemWidth = 0;
        mis->itemHeight = xp ? 3 : static_cast<UINT>(std::max(menuHeight / 2, (kImageH + gap) / 2));
        return;
    }
    CWnd* main = AfxGetMainWnd();
    // Without a main window the desktop's DC serves for measuring.
    HWND wnd = main ? main->GetSafeHwnd() : ::GetDesktopWindow();
    HDC dc = ::GetDC(wnd);
    HFONT font = ::CreateFontIndirectA(&m_menuFont);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    int width = 0;
    const CString& text = data->m_strText;
    if (IsWin2000OrLater()) {
        SIZE size{};
        ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
        width = size.cx;
    } else {
        RECT r{0, 0, 0, 0};
        ::DrawTextA(dc, text, text.GetLength(), &r, DT_SINGLELINE | DT_CALCRECT);
        int n = text.GetLength();
        width = r.right - r.left + 3;
        // Adds about three average characters to the width: 10 characters measured at 50 pixels
        // give 53, then 3 * 5 more, 68 in all. The test avoids dividing by zero for an empty text.
        if (n > 0) width += 3 * (width / n);
    }
    if (font) {
        ::SelectObject(dc, old);
        ::DeleteObject(font);
    }
    ::ReleaseDC(wnd, dc);
    // In the flat look this is the bar (kImageW + gap), the 8 pixels before the text and the text
    // itself, matching textRect in DrawItemXP.
    mis->itemWidth = static_cast<UINT>(xp ? width + kImageW + gap + 8 : width + 2 * kImageW + 1);
    mis->itemHeight = static_cast<UINT>(std::max(menuHeight, kImageH + gap));
}

// Picks the look for each item. A palette display gets the classic drawing even where the flat
// look is switched on.
void CVqMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (dis == nullptr) return;
    auto* data = reinterpret_cast<CVqMenuItemData*>(dis->itemData);
    if (data == nullptr) return;
    if ((::GetDeviceCaps(dis->hDC, RASTERCAPS) & RC_PALETTE) == 0 && UseXPLook())
        DrawItemXP(dis, data);
    else
        DrawItemClassic(dis, data);
}

// Paints from back to front: background, image bar, state box, image or check mark, then text. The
// selection covers the whole row including the bar, so the bar is painted only for rows that are
// not selected.
void CVqMenu::DrawItemXP(LPDRAWITEMSTRUCT dis, CVqMenuItemData* data) {
    HDC dc = dis->hDC;
    const RECT rc = dis->rcItem;
    const int gap = Gap();
    const int bar = kImageW + gap;
    const int h = rc.bottom - rc.top;
    const BOOL themed = IsThemedLook();
    const COLORREF background = DarkenColor(::GetSysColor(COLOR_WINDOW), 0.02);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF barColor = themed ? face : LightenColor(face, 0.25);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF selection = LightenColor(highlight, themed ? 0.7 : 0.6);
    const COLORREF textColor = ::GetSysColor(COLOR_MENUTEXT);
    const bool disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool checked = (dis->itemState & ODS_CHECKED) != 0;
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    // Done before anything is painted, so that the row, the box and the image all treat the item
    // alike.
    if (disabled && !s_selectDisabledXP) selected = false;

    HFONT font = ::CreateFontIndirectA(&m_menuFont);
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    const RECT barRect{rc.left, rc.top, rc.left + bar, rc.bottom};

    if (data->m_nFlags & kSeparator) {
        Fill(dc, rc, background);
        // The line begins one gap to the right of the bar. With the measured height of 3, h / 2 is
        // 1 and the etched line takes the lower two pixel rows.
        RECT line{rc.left + bar + gap, rc.top + h / 2, rc.right, rc.top + h / 2 + 2};
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        FillFramed(dc, barRect, barColor, barColor);
    } else {
        if (selected) {
            FillFramed(dc, rc, selection, highlight);
        } else {
            FillFramed(dc, rc, background, background);
            FillFramed(dc, barRect, barColor, barColor);
        }

        RECT box{rc.left + 1, rc.top + 1, rc.left + bar - 2, rc.bottom - 1};
        // Centres the image in the bar, rounding up: a gap of 7 gives an offset of 4, a gap of 4
        // gives 2. The max keeps the image from starting above or left of the item when there is
        // too little room.
        const int x = rc.left + std::max(0, (bar - kImageW + 1) / 2);
        const int y = rc.top + std::max(0, (h - kImageH + 1) / 2);
        CImageList* list = nullptr;
        int index = -1;
        bool variants = false;
        // An item's own image takes precedence over one from the shared table.
        if (data->m_pImages != nullptr && data->m_nImageIndex >= 0) {
            list = data->m_pImages.get();
            index = data->m_nImageIndex;
            variants = index == 0 && s_xpExtras && list->GetImageCount() > 2;
        } else if (data->m_nSharedImageIndex >= 0) {
            auto& shared = Shared();
            list = &shared.list;
            index = data->m_nSharedImageIndex;
            size_t i = static_cast<size_t>(index);
            variants = i + 2 < shared.commands.size() &&
                       shared.commands[i + 1] == data->m_nCommand &&
                       shared.commands[i + 2] == data->m_nCommand;
        }
        if (list != nullptr) {
            // Disabled is tested first, so a disabled item that is also checked shows its grey or
            // embossed image without the check box.
            if (disabled) {
                if (variants)
                    list->Draw(CDC::FromHandle(dc), index + 3, CPoint(x, y), ILD_TRANSPARENT);
                else
                    DrawEmbossed(dc, list, index, x, y, barColor);
            } else if (checked) {
                FillFramed(dc, box, LightenColor(highlight, selected ? 0.55 : 0.85), highlight);
                list->Draw(CDC::FromHandle(dc), index, CPoint(x - 1, y - 1), ILD_TRANSPARENT);
            } else if (selected) {
                Fill(dc, box, selection);
                if (variants) {
                    // The flat shadow goes one pixel right and down, then the plain image one
                    // pixel left and up over it, so the image seems to float above the selected
                    // row. Drawn the other way round, the shadow would cover the image.
                    list->Draw(CDC::FromHandle(dc), index + 2, CPoint(x + 1, y + 1),
                               ILD_TRANSPARENT);
                    list->Draw(CDC::FromHandle(dc), index, CPoint(x - 1, y - 1), ILD_TRANSPARENT);
                } else {
                    list->Draw(CDC::FromHandle(dc), index, CPoint(x, y), ILD_TRANSPARENT);
                }
            } else {
                FillFramed(dc, box, barColor, barColor);
                list->Draw(CDC::FromHandle(dc), variants ? index + 1 : index, CPoint(x, y),
                           ILD_TRANSPARENT);
            }
        } else if (checked) {
            FillFramed(dc, box, LightenColor(highlight, selected ? 0.55 : 0.85), highlight);
            // Centres a mark about 6 or 7 pixels wide: a box 20 pixels wide gives an offset of 7,
            // so the tick fills columns 7 to 13.
            int cx = box.left + std::max(0, static_cast<int>(box.right - box.left) / 2 - 3);
            int cy = box.top + std::max(0, static_cast<int>(box.bottom - box.top) / 2 - 3);
            if (HasCheckBitmap(m_hMenu, dis->itemID))
                DrawDot(dc, cx, cy, textColor);
            else
                DrawTick(dc, cx, cy, textColor, true);
        }

        RECT textRect{rc.left + bar + 8, rc.top - 1, rc.right, rc.bottom - 1};
        ::SetBkMode(dc, TRANSPARENT);
        COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
        ::SetTextColor(dc, !disabled ? textColor : themed ? grey : LightenColor(grey, 0.4));
        DrawMenuText(dc, data->m_strText, textRect);
    }
    if (font) {
        ::SelectObject(dc, oldFont);
        ::DeleteObject(font);
    }
}

// The classic look: a bevelled box at the left for the image or check mark and the system
// highlight behind the text. The same record and state bits drive it as in the flat look, but only
// an item's own image is drawn here.
void CVqMenu::DrawItemClassic(LPDRAWITEMSTRUCT dis, CVqMenuItemData* data) {
    HDC dc = dis->hDC;
    const RECT rc = dis->rcItem;
    const int h = rc.bottom - rc.top;
    const BOOL themed = IsThemedLook();
    const COLORREF bg = ::GetSysColor(themed ? COLOR_BTNFACE : COLOR_MENU);
    const bool disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool checked = (dis->itemState & ODS_CHECKED) != 0;
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    if (disabled && !s_selectDisabledClassic) selected = false;
    // A menu's DC holds the system's menu font; a DC handed over without it gets it here.
    HFONT font = ::CreateFontIndirectA(&m_menuFont);
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    // Puts the DC's font back and deletes ours on every way out, including the early return for
    // separators. It does nothing if the font could not be created.
    struct FontRestore {
        HDC dc;
        HFONT font;
        HGDIOBJ old;
        ~FontRestore() {
            if (font) {
                ::SelectObject(dc, old);
                ::DeleteObject(font);
            }
        }
    } restore{dc, font, oldFont};

    if (data->m_nFlags & kSeparator) {
        Fill(dc, rc, bg);
        RECT line{rc.left, rc.top + h / 2, rc.right, rc.top + h / 2 + 2};
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    // Centres the box, which is kImageH + 4 high, in the row: a row 10 pixels higher than the
    // image gives 3. A lower row gives 0, not a negative offset.
    const int dy = std::max((h - kImageH - 4) / 2, 0);
    const bool hasImage = data->m_pImages != nullptr && data->m_nImageIndex >= 0;
    COLORREF textColor;
    if (selected) {
        RECT r = rc;
        // Leaves the box out of the highlight, so that its bevel stands on the menu colour with a
        // one-pixel gap before the highlight begins.
        if (hasImage || checked) r.left += kImageW + 5;
        Fill(dc, r, ::GetSysColor(COLOR_HIGHLIGHT));
        textColor = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        FillFramed(dc, rc, bg, bg);
        textColor = ::GetSysColor(COLOR_MENUTEXT);
    }

    if (hasImage) {
        // One pixel inside outer on each side. The edge is drawn on outer and the image starts one
        // pixel inside inner, so the bevel and the image do not touch.
        RECT inner{rc.left + 1, rc.top + dy + 1, rc.left + kImageW + 3, rc.top + dy + kImageH + 3};
        RECT outer{rc.left, rc.top + dy, rc.left + kImageW + 4, rc.top + dy + kImageH + 4};
        Frame(dc, inner, bg);
        if (disabled) {
            Frame(dc, outer, bg);
            DrawEmbossed(dc, data->m_pImages.get(), data->m_nImageIndex, rc.left + 2,
                         rc.top + dy + 2, bg);
        } else {
            // The edge shows the state: raised when only selected, sunken when checked, none
            // otherwise. The plain case repaints the box in the menu colour, which wipes off a
            // bevel left from an earlier selection.
            if (selected) {
                Fill(dc, inner, bg);
                ::DrawEdge(dc, &outer, checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            } else if (checked) {
                Fill(dc, outer, LightenColor(bg, 0.6));
                ::DrawEdge(dc, &outer, BDR_SUNKENOUTER, BF_RECT);
            } else {
                FillFramed(dc, outer, bg, bg);
            }
            data->m_pImages->Draw(CDC::FromHandle(dc), data->m_nImageIndex,
                                  CPoint(rc.left + 2, rc.top + dy + 2), ILD_TRANSPARENT);
        }
    } else if (checked) {
        RECT box{rc.left + 1, rc.top + dy + 2, rc.left + kImageW + 1, rc.top + dy + kImageH + 2};
        Fill(dc, box, selected ? bg : LightenColor(bg, 0.6));
        ::DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
        COLORREF mark = ::GetSysColor(COLOR_MENUTEXT);
        if (HasCheckBitmap(m_hMenu, dis->itemID))
            DrawDot(dc, box.left + 5, box.top + 4, mark);
        else
            DrawTick(dc, box.left + 4, box.top + 4, mark, false);
    }

    RECT textRect{rc.left + kImageW + 9, rc.top - 1, rc.right, rc.bottom - 1};
    ::SetBkMode(dc, TRANSPARENT);
    if (!disabled) {
        ::SetTextColor(dc, textColor);
        DrawMenuText(dc, data->m_strText, textRect);
    } else if (selected) {
        ::SetTextColor(dc, bg);
        DrawMenuText(dc, data->m_strText, textRect);
    } else {
        // Engraved text: a highlight copy one pixel right and down, then the grey text over it.
        // The order matters, since the light copy would otherwise cover parts of the grey one.
        RECT shifted = textRect;
        ::OffsetRect(&shifted, 1, 1);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawMenuText(dc, data->m_strText, shifted);
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
        DrawMenuText(dc, data->m_strText, textRect);
    }
}

// Searches depth first and returns the menu that holds the command, with its position in that
// menu, or null and -1. Popups are entered only when their object is a CVqMenu. Command 0 would
// match the first separator, because separators are appended with that identifier.
CVqMenu* CVqMenu::FindCommandMenu(UINT command, int* position) {
    if (position) *position = -1;
    if (m_hMenu == nullptr) return nullptr;
    int count = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = ::GetSubMenu(m_hMenu, i)) {
            // The permanent map returns only objects attached to the handle by the program and
            // creates no temporary wrapper, so a foreign popup yields null and is passed over.
            CMenu* object = CMenu::FromHandlePermanent(sub);
            if (auto* menu = dynamic_cast<CVqMenu*>(object))
                if (CVqMenu* found = menu->FindCommandMenu(command, position)) return found;
            continue;
        }
        if (::GetMenuItemID(m_hMenu, i) == command) {
            if (position) *position = i;
            return this;
        }
    }
    return nullptr;
}

// Reads the text from the records, because an owner-drawn item holds a pointer instead of a string
// in the system menu. A command is first resolved to its menu and position, then looked up there
// by position; an unknown command or a position past the end gives FALSE and leaves text alone.
BOOL CVqMenu::GetMenuText(UINT id, CString& text, UINT flags) {
    if (flags & MF_BYPOSITION) {
        if (id >= m_items.size()) return FALSE;
        text = m_items[id]->m_strText;
        return TRUE;
    }
    int position = -1;
    CVqMenu* menu = FindCommandMenu(id, &position);
    if (menu == nullptr) return FALSE;
    return menu->GetMenuText(static_cast<UINT>(position), text, MF_BYPOSITION);
}

CMenu* CVqMenu::GetSubMenuAt(int position) {
    if (m_hMenu == nullptr) return nullptr;
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    // For a handle without an object of its own the framework returns a temporary one, which the
    // caller must not keep beyond the current message.
    return sub ? CMenu::FromHandle(sub) : nullptr;
}

BOOL CVqMenu::LoadMenuResource(UINT nID) { return LoadMenuResource(MAKEINTRESOURCE(nID)); }

BOOL CVqMenu::LoadMenuResource(LPCTSTR lpszName) {
    // Only the tray menu, built item by item, is used by the agent: a template's items
    // are taken as plain owner-drawn text items.
    CMenu loaded;
    if (!loaded.LoadMenu(lpszName)) return FALSE;
    // Comes after the load, so a missing resource leaves the present items in place. It must
    // precede CreatePopupMenu(), which expects an object without a menu handle.
    Destroy();
    if (!CreatePopupMenu()) return FALSE;
    HMENU source = loaded.GetSafeHmenu();
    // A template whose first entry is a popup, as in a menu bar, contributes only that popup's
    // items; otherwise its own top level is used.
    if (HMENU popup = ::GetSubMenu(source, 0)) source = popup;
    int count = ::GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        CHAR text[256] = {};
        ::GetMenuStringA(source, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        UINT state = ::GetMenuState(source, static_cast<UINT>(i), MF_BYPOSITION);
        UINT id = ::GetMenuItemID(source, i);
        // Makes AppendItem create a separator, whatever identifier the template gave it.
        if (state & MF_SEPARATOR) id = 0;
        if (id == static_cast<UINT>(-1)) continue;  // nested popups are not carried over
        AppendItem(text, state & (MF_GRAYED | MF_DISABLED | MF_CHECKED), id);
    }
    return TRUE;
}

// Takes the menu apart and leaves the object empty, ready for CreatePopupMenu(). It may be called
// again on an empty object, as the destructor does after an earlier call.
void CVqMenu::Destroy() {
    auto& all = AllSubMenus();
    auto forget = [&all](HMENU menu) {
        all.erase(std::remove(all.begin(), all.end(), menu), all.end());
    };
    if (m_hMenu) forget(m_hMenu);
    // A popup item is appended by its handle, as the system's menus take it; the
    // submenu's object, when it is one of ours, is this menu's from then on and is
    // found again through the framework's handle map.
    for (HMENU sub : m_subMenus) {
        forget(sub);
        // Deleting the object runs its own Destroy(), so nested menus go from the inside out,
        // before this menu's handle does. It also removes the handle from the framework's map, so
        // a popup appended twice is found once and not deleted again.
        if (auto* menu = dynamic_cast<CVqMenu*>(CMenu::FromHandlePermanent(sub))) delete menu;
    }
    m_subMenus.clear();
    m_items.clear();
    if (m_hMenu) DestroyMenu();
}
