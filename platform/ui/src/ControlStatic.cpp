// Statics: a text, or a picture (bitmap, icon) set by the program; with SS_NOTIFY
// they tell the parent of clicks. And the minimal scroll bar: a position within a
// range.
#include <algorithm>

#include "ControlState.h"

// Pictures come from the drawing part of the layer when it is built in.
extern "C" {
// A weak symbol that nothing defines has a null address, so this function and DeleteObject must be
// tested before each call.
__attribute__((weak)) HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx,
                                               int cy, UINT fuLoad);
__attribute__((weak)) BOOL WINAPI DeleteObject(HANDLE object);
}

namespace plat::ctl {
namespace {

constexpr UINT kLoadDefaultSize = 0x00000040;  // LR_DEFAULTSIZE
constexpr UINT kLoadShared = 0x00008000;       // LR_SHARED

// A picture static made with a name (or "\xFFFF" and a number, as dialog
// templates give it) shows that picture of the module.
void LoadNamedPicture(HWND h, const CREATESTRUCTW* cs, bool wide) {
    // Runs at WM_CREATE. It works out a resource name or number, loads the picture and stores it
    // in the record; a static of another type, or a missing name, leaves the record as it was.
    DWORD type = StyleOf(h) & SS_TYPEMASK;
    if (!cs || !cs->lpszName || !LoadImageW || (type != SS_ICON && type != SS_BITMAP)) return;
    std::u16string name;
    LPCWSTR resource = nullptr;
    if (wide) {
        if (cs->lpszName[0] == 0xFFFF) {
            // The number travels in the pointer itself, the form in which LoadImageW accepts
            // resource numbers.
            resource = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(cs->lpszName[1]));
        } else {
            name = cs->lpszName;
        }
    } else {
        const auto* a = reinterpret_cast<const unsigned char*>(cs->lpszName);
        if (a[0] == 0xFF && a[1] != 0) {
            // In the narrow form the number follows the marker as two bytes, low one first: 0x05
            // 0x01 gives 0x0105, or 261.
            resource = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(a[1] | (a[2] << 8)));
        } else {
            name = ReadString(reinterpret_cast<LPARAM>(a), false);
        }
    }
    if (!resource && name.empty()) return;
    // This points into the local name, which must therefore live until LoadImageW has returned.
    if (!resource) resource = name.c_str();
    UINT imageType = type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    // Icons are loaded shared, so the system keeps them and the control must not destroy them. A
    // bitmap is the control's own.
    HANDLE image = LoadImageW(cs->hInstance, resource, imageType, 0, 0,
                              (type == SS_ICON ? kLoadDefaultSize | kLoadShared : 0));
    if (!image) return;
    if (ControlPtr c = Find(h)) {
        std::lock_guard<std::mutex> guard(c->m);
        if (type == SS_ICON) {
            c->icon = image;
        } else {
            // The second slot records ownership: WM_NCDESTROY deletes the bitmap found there,
            // while one set by the program stays the program's.
            c->bitmap = c->loadedBitmap = image;
        }
    }
}

DWORD TypeOf(HWND h) { return StyleOf(h) & SS_TYPEMASK; }

// The picture slot that the static's type shows for a kind of image (null: none).
HANDLE* SlotFor(Control& c, DWORD type, WPARAM imageType) {
    // A kind of image that does not fit the static's type gets null, so a bitmap cannot be put
    // into an icon static. Cursors share the icon slot and enhanced metafiles the bitmap slot. The
    // pointer leads into the record, so use it only under the record's lock.
    switch (imageType) {
        case IMAGE_BITMAP:
            return type == SS_BITMAP ? &c.bitmap : nullptr;
        case IMAGE_ICON:
        case IMAGE_CURSOR:
            return type == SS_ICON ? &c.icon : nullptr;
        case IMAGE_ENHMETAFILE:
            return type == SS_ENHMETAFILE ? &c.bitmap : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

// Handles the messages of statics; those that leave the switch by break go on to the default
// procedure, as creation and destruction must.
LRESULT StaticMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    switch (msg) {
        case WM_NCCREATE:
            Attach(h, Kind::Static);
            break;
        case WM_CREATE:
            LoadNamedPicture(h, reinterpret_cast<const CREATESTRUCTW*>(lp), wide);
            return 0;
        case WM_NCDESTROY:
            // The bitmap has to be deleted before Detach drops the record that holds its handle.
            if (ControlPtr c = Find(h); c && c->loadedBitmap && DeleteObject)
                DeleteObject(c->loadedBitmap);
            Detach(h);
            break;
        case WM_PAINT:
            Paint(h);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Without SS_NOTIFY the click is swallowed and the parent hears nothing.
            if (StyleOf(h) & SS_NOTIFY)
                NotifyParent(h, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            return 0;
        case WM_ENABLE:
            if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, wp ? STN_ENABLE : STN_DISABLE);
            return 0;
        case STM_SETIMAGE:
        case STM_GETIMAGE:
        case STM_SETICON:
        case STM_GETICON: {
            ControlPtr c = Find(h);
            if (!c) return 0;
            bool iconMsg = msg == STM_SETICON || msg == STM_GETICON;
            // The icon messages imply their kind and carry the handle in wp. The image messages
            // name the kind in wp and carry the handle in lp.
            WPARAM kind = iconMsg ? IMAGE_ICON : wp;
            std::lock_guard<std::mutex> guard(c->m);
            HANDLE* slot = SlotFor(*c, TypeOf(h), kind);
            if (!slot) return 0;
            if (msg == STM_GETIMAGE || msg == STM_GETICON) return reinterpret_cast<LRESULT>(*slot);
            HANDLE image = reinterpret_cast<HANDLE>(iconMsg ? wp : static_cast<WPARAM>(lp));
            // The old picture goes back to the caller, who owns it from now on.
            if (slot == &c->bitmap) c->loadedBitmap = nullptr;
            // Stores the new handle and returns the one it replaces, null if there was none.
            return reinterpret_cast<LRESULT>(std::exchange(*slot, image));
        }
        default:
            break;
    }
    return Default(h, msg, wp, lp, wide);
}

// Names the picture only if one is set and fits the static's type; otherwise the result is empty.
std::string DescribeStatic(HWND h) {
    ControlPtr c = Find(h);
    if (!c) return {};
    DWORD type = TypeOf(h);
    std::lock_guard<std::mutex> guard(c->m);
    if (type == SS_BITMAP && c->bitmap) return "bitmap";
    if (type == SS_ICON && c->icon) return "icon";
    return {};
}

// Keeps a position within a range. Every change leaves minPos <= pos <= maxPos, which std::clamp
// relies on, as it is undefined for a reversed range.
LRESULT ScrollBarMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    switch (msg) {
        case WM_NCCREATE:
            Attach(h, Kind::ScrollBar);
            break;
        case WM_NCDESTROY:
            Detach(h);
            break;
        case WM_PAINT:
            Paint(h);
            return 0;
        case SBM_GETPOS:
        case SBM_SETPOS:
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW:
        case SBM_GETRANGE: {
            ControlPtr c = Find(h);
            if (!c) return 0;
            std::lock_guard<std::mutex> guard(c->m);
            int old = c->pos;
            switch (msg) {
                case SBM_SETPOS:
                    // In the range 0..100 a request for 150 stores 100. The answer is the position
                    // before the change, not the new one.
                    c->pos = std::clamp(static_cast<int>(wp), c->minPos, c->maxPos);
                    return old;
                case SBM_SETRANGE:
                case SBM_SETRANGEREDRAW: {
                    int lo = static_cast<int>(wp), hi = static_cast<int>(lp);
                    // Reversed ends are put in order, which keeps both calls of std::clamp valid.
                    if (lo > hi) std::swap(lo, hi);
                    c->minPos = lo;
                    c->maxPos = hi;
                    // A narrower range pulls the position along: 80 in 0..100 becomes 50 when the
                    // range is set to 0..50, and 80 is returned.
                    c->pos = std::clamp(c->pos, lo, hi);
                    return old;
                }
                case SBM_GETRANGE:
                    // Either pointer may be null if the caller wants just one end.
                    if (wp) *reinterpret_cast<int*>(wp) = c->minPos;
                    if (lp) *reinterpret_cast<int*>(lp) = c->maxPos;
                    return 0;
                default:
                    // Reached by SBM_GETPOS, which changes nothing.
                    return old;
            }
        }
        default:
            break;
    }
    return Default(h, msg, wp, lp, wide);
}

// A new scroll bar reads "position 0 of 0..100". The lock keeps the three numbers consistent while
// the window's thread may be changing them.
std::string DescribeScrollBar(HWND h) {
    ControlPtr c = Find(h);
    if (!c) return {};
    std::lock_guard<std::mutex> guard(c->m);
    return "position " + std::to_string(c->pos) + " of " + std::to_string(c->minPos) + ".." +
           std::to_string(c->maxPos);
}

}  // namespace plat::ctl
