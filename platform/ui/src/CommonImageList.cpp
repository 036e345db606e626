// Image lists: numbered images of one size, kept as copies of the bitmaps and
// icons they came from. Drawing an image draws its icon or its part of the
// bitmap on the DC (which records it); every draw is also kept in the list's own
// record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CommonControlKit.h"
#include "plat/Ansi.h"
#include "machine/CommonControls.h"
#include "machine/Unicode.h"

// Keeps numbered image lists whose handles are plain pointers, entered in one process-wide set
// while they live. Work on an existing list goes through WithList, which checks the handle against
// that set and holds the single lock while its callback runs. Functions that take a bitmap or icon
// copy it before locking, store the copy under the lock, and dispose of whatever was displaced or
// refused afterwards. Icon copies are freed when their entries leave the list, but bitmap copies
// may serve several entries and so stay in `owned` until the list is destroyed. Drawing takes a
// copy of the entry, records the call and then paints without the lock.
struct _IMAGELIST {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    int grow = 0;
    COLORREF back = CLR_NONE;
    std::vector<plat::ImageListImage> images;
    std::vector<plat::ImageListDrawing> drawings;
    std::vector<HBITMAP> owned;  // the list's copies of the bitmaps it was given
    // Indexed directly by the overlay number, 1 to 15, so slot 0 keeps its initial value.
    int overlays[16] = {};
};

namespace {

// Checked before entries are appended, which also keeps an index well inside an int.
constexpr size_t kMaxImages = 1 << 16;
constexpr size_t kMaxDrawings = 10000;
constexpr int kMaxSide = 32767;

// The one mutex guards both the set and the contents of the lists in it.
struct Lists {
    std::mutex m;
    std::set<HIMAGELIST> live;
};

Lists& L() {
    // Built on first use and never freed, so a list can still be used while other static objects
    // are being destroyed.
    static auto* lists = new Lists;
    return *lists;
}

// Runs `work` on a live list under the lock; `fail` for a dead or null one.
template <class R, class F>
R WithList(HIMAGELIST himl, R fail, F work) {
    Lists& l = L();
    // The mutex is not recursive: `work` must not call WithList or an ImageList function, or the
    // thread deadlocks on itself.
    std::lock_guard<std::mutex> guard(l.m);
    // The lookup compares the pointer's value only, so a handle that has left the set is refused
    // without being dereferenced.
    if (!himl || !l.live.count(himl)) return fail;
    return work(*himl);
}

// The images a bitmap holds side by side.
int ImagesInBitmap(HBITMAP bitmap, int cx) {
    BITMAP bm{};
    // A null or unreadable bitmap counts as one image.
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0) return 1;
    // With cx 16, a bitmap 64 wide holds 4 images and one 40 wide holds 2; one 10 wide divides to
    // 0 and is raised to 1. The caller must have checked that cx is not zero.
    return std::max(1, static_cast<int>(bm.bmWidth / cx));
}

// What the list owns: the icons it copied.
void Release(const plat::ImageListImage& image) {
    // Bitmap entries are passed over because entries cut from one strip share a handle; DeleteKept
    // frees it once, from `owned`.
    if (image.kind == plat::ImageListImage::Kind::Icon && image.handle)
        DestroyIcon(static_cast<HICON>(image.handle));
}

HICON CopyOf(HICON icon) { return icon ? CopyIcon(icon) : nullptr; }

// The caller may delete its bitmap once added, as Windows copies the pixels.
HBITMAP Keep(HBITMAP bitmap) {
    // Zero width and height ask CopyImage for the original size. The result is null when the copy
    // fails, which callers must check.
    return static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
}
void DeleteKept(HBITMAP bitmap) { DeleteObject(bitmap); }

// Appends the images of a strip and returns the index of the first, or -1. The width is read under
// one lock and the entries are added under another, with the copying done in between.
int AddBitmap(HIMAGELIST himl, HBITMAP image) {
    // A dead list yields 0 here, so one test covers it.
    int cx = WithList(himl, 0, [](_IMAGELIST& l) { return l.cx; });
    if (cx <= 0) return -1;
    int count = ImagesInBitmap(image, cx);
    HBITMAP kept = Keep(image);
    if (!kept) return -1;
    int first = WithList(himl, -1, [&](_IMAGELIST& l) {
        // All or nothing: a strip that would pass the limit adds none of its images. The handle is
        // also looked up again here, as the list may have been destroyed during the copy.
        if (l.images.size() + static_cast<size_t>(count) > kMaxImages) return -1;
        int at = static_cast<int>(l.images.size());
        // A strip of three gives entries with parts 0, 1 and 2, all on the same handle.
        for (int i = 0; i < count; ++i)
            l.images.push_back({plat::ImageListImage::Kind::Bitmap, kept, i, {}});
        // The list takes ownership only of a handle distinct from the caller's, which would
        // otherwise be deleted twice.
        if (kept != image) l.owned.push_back(kept);
        return at;
    });
    // The list was dead or full, so nothing else refers to the copy.
    if (first < 0 && kept != image) DeleteKept(kept);
    return first;
}

void Record(HIMAGELIST himl, int i, HDC hdc, int x, int y, UINT style) {
    WithList(himl, 0, [&](_IMAGELIST& l) {
        // Drops the oldest record to bound memory: draw 10001 pushes out draw 1.
        if (l.drawings.size() >= kMaxDrawings) l.drawings.erase(l.drawings.begin());
        l.drawings.push_back({hdc, i, x, y, style});
        return 0;
    });
}

std::u16string NameOf(LPCWSTR name) {
    // A resource number travels in the pointer itself and must not be read as text; 101 becomes
    // "#101".
    if (IS_INTRESOURCE(name))
        return u"#" + plat::Utf8ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
    return std::u16string(plat::WideView(name));
}

HIMAGELIST LoadBitmapList(HINSTANCE hi, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type,
                          UINT flags) {
    // Checking cx here also protects the division in ImagesInBitmap.
    if (type != IMAGE_BITMAP || cx <= 0 || !name) return nullptr;
    auto bitmap = static_cast<HBITMAP>(LoadImageW(hi, name, IMAGE_BITMAP, 0, 0, flags));
    if (!bitmap) return nullptr;
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    // The image height comes from the bitmap, and is at least 1 because ImageList_Create refuses
    // 0.
    HIMAGELIST list = ImageList_Create(cx, std::max<LONG>(1, bm.bmHeight),
                                       mask == CLR_NONE ? ILC_COLOR : ILC_MASK, 0, grow);
    bool added = list && ImageList_Add(list, bitmap, nullptr) >= 0;
    // The list holds its own copy by now, so the loaded bitmap goes whether or not the add worked.
    DeleteObject(bitmap);
    if (!added) {
        // `list` may be null here, which ImageList_Destroy answers with FALSE.
        ImageList_Destroy(list);
        return nullptr;
    }
    // AddBitmap leaves `source` empty. The handle has not been returned yet, so all the entries
    // come from this one bitmap and take its name.
    WithList(list, 0, [&](_IMAGELIST& l) {
        for (auto& image : l.images) image.source = NameOf(name);
        return 0;
    });
    return list;
}

}  // namespace

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int, int cGrow) {
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* list = new _IMAGELIST;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->grow = cGrow;
    std::lock_guard<std::mutex> guard(L().m);
    // Entered last, once the fields are set, so no other thread can reach a half-filled list.
    L().live.insert(list);
    return list;
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) {
    std::unique_ptr<_IMAGELIST> doomed;
    {
        std::lock_guard<std::mutex> guard(L().m);
        // Erasing under the lock settles ownership: if two threads destroy the same handle, one
        // gets it and the other gets FALSE.
        if (!himl || !L().live.erase(himl)) return FALSE;
        doomed.reset(himl);
    }
    // No other call can find the list now, so its handles are freed without holding the lock.
    for (auto& image : doomed->images) Release(image);
    for (HBITMAP bitmap : doomed->owned) DeleteKept(bitmap);
    return TRUE;
}

int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP) {
    if (!hbmImage) return -1;
    return AddBitmap(himl, hbmImage);
}

int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF) {
    if (!hbmImage) return -1;
    return AddBitmap(himl, hbmImage);
}

BOOL WINAPI ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP) {
    plat::ImageListImage old{};
    HBITMAP kept = hbmImage ? Keep(hbmImage) : nullptr;
    BOOL ok = WithList(himl, FALSE, [&](_IMAGELIST& l) {
        if (i < 0 || static_cast<size_t>(i) >= l.images.size() || !kept) return FALSE;
        old = l.images[static_cast<size_t>(i)];
        // Part 0, because a single entry is replaced even when the new bitmap is a wide strip.
        l.images[static_cast<size_t>(i)] = {plat::ImageListImage::Kind::Bitmap, kept, 0, {}};
        if (kept != hbmImage) l.owned.push_back(kept);
        return TRUE;
    });
    // Frees a replaced icon. A replaced bitmap stays in `owned`, since neighbouring entries may
    // still use it.
    if (ok) Release(old);
    if (!ok && kept && kept != hbmImage) DeleteKept(kept);
    return ok;
}

int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
    // This first look only avoids a needless copy; the list is checked again when the icon is
    // stored.
    if (!hicon || !WithList(himl, false, [](_IMAGELIST&) { return true; })) return -1;
    HICON copy = CopyOf(hicon);
    if (!copy) return -1;
    plat::ImageListImage old{};
    plat::ImageListImage added{plat::ImageListImage::Kind::Icon, copy, 0, {}};
    int index = WithList(himl, -1, [&](_IMAGELIST& l) {
        // Index -1 appends; other values must name an existing entry.
        if (i == -1) {
            if (l.images.size() >= kMaxImages) return -1;
            l.images.push_back(added);
            return static_cast<int>(l.images.size() - 1);
        }
        if (i < 0 || static_cast<size_t>(i) >= l.images.size()) return -1;
        old = std::exchange(l.images[static_cast<size_t>(i)], added);
        return i;
    });
    // Exactly one entry is left over: the new copy if it was refused, otherwise the one it
    // displaced. After an append `old` is still the empty entry.
    Release(index < 0 ? added : old);
    return index;
}

BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i) {
    std::vector<plat::ImageListImage> gone;
    BOOL ok = WithList(himl, FALSE, [&](_IMAGELIST& l) {
        if (i == -1) {
            // Index -1 empties the list. Bitmap copies remain in `owned` until ImageList_Destroy.
            gone.swap(l.images);
            return TRUE;
        }
        if (i < 0 || static_cast<size_t>(i) >= l.images.size()) return FALSE;
        gone.push_back(l.images[static_cast<size_t>(i)]);
        // Later images move down by one: after removing 1, the former image 2 is image 1.
        l.images.erase(l.images.begin() + i);
        return TRUE;
    });
    for (auto& image : gone) Release(image);
    return ok;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST himl) {
    return WithList(himl, 0, [](_IMAGELIST& l) { return static_cast<int>(l.images.size()); });
}

BOOL WINAPI ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount) {
    if (uNewCount > kMaxImages) return FALSE;
    std::vector<plat::ImageListImage> gone;
    BOOL ok = WithList(himl, FALSE, [&](_IMAGELIST& l) {
        if (uNewCount < l.images.size()) {
            // Entries past the new count are saved before the resize so that their icons can be
            // freed. Going from 5 to 3 saves entries 3 and 4.
            gone.assign(l.images.begin() + uNewCount, l.images.end());
            l.images.resize(uNewCount);
        }
        // Growth adds blank entries without a handle, to be filled by a later replace; drawing one
        // paints nothing but still succeeds.
        while (l.images.size() < uNewCount)
            l.images.push_back({plat::ImageListImage::Kind::Blank, nullptr, 0, {}});
        return TRUE;
    });
    for (auto& image : gone) Release(image);
    return ok;
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    if (!cx || !cy) return FALSE;
    return WithList(himl, FALSE, [&](_IMAGELIST& l) {
        *cx = l.cx;
        *cy = l.cy;
        return TRUE;
    });
}

BOOL WINAPI ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide) return FALSE;
    if (!WithList(himl, FALSE, [&](_IMAGELIST& l) {
            l.cx = cx;
            l.cy = cy;
            return TRUE;
        }))
        return FALSE;
    // The stored parts were counted with the old width, so the list is emptied, even if the size
    // is the same as before.
    return ImageList_Remove(himl, -1);
}

COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
    return WithList(himl, static_cast<COLORREF>(CLR_NONE),
                    [&](_IMAGELIST& l) { return std::exchange(l.back, clrBk); });
}

COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl) {
    return WithList(himl, static_cast<COLORREF>(CLR_NONE), [](_IMAGELIST& l) { return l.back; });
}

BOOL WINAPI ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay) {
    return WithList(himl, FALSE, [&](_IMAGELIST& l) {
        // An image index of -1 is accepted as well as that of an existing image.
        if (iOverlay < 1 || iOverlay > 15 || iImage < -1 ||
            (iImage >= 0 && static_cast<size_t>(iImage) >= l.images.size()))
            return FALSE;
        l.overlays[iOverlay] = iImage;
        return TRUE;
    });
}

BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                             COLORREF, COLORREF, UINT fStyle) {
    plat::ImageListImage image{};
    int cx = 0, cy = 0;
    if (!WithList(himl, FALSE, [&](_IMAGELIST& l) {
            if (i < 0 || static_cast<size_t>(i) >= l.images.size()) return FALSE;
            // Copied out so that the GDI calls run without the lock.
            image = l.images[static_cast<size_t>(i)];
            // An extent of zero or less means the list's own, which is what ImageList_Draw relies
            // on.
            cx = dx > 0 ? dx : l.cx;
            cy = dy > 0 ? dy : l.cy;
            return TRUE;
        }))
        return FALSE;
    // Recorded even when the DC is null and nothing is painted.
    Record(himl, i, hdcDst, x, y, fStyle);
    if (hdcDst && image.kind == plat::ImageListImage::Kind::Icon) {
        DrawIconEx(hdcDst, x, y, static_cast<HICON>(image.handle), cx, cy, 0, nullptr, DI_NORMAL);
    } else if (hdcDst && image.kind == plat::ImageListImage::Kind::Bitmap) {
        HDC source = CreateCompatibleDC(hdcDst);
        HGDIOBJ old = SelectObject(source, image.handle);
        BitBlt(hdcDst, x, y, cx, cy, source, image.part * cx, 0, SRCCOPY);
        // The DC's first bitmap goes back before the DC is deleted, so the list's bitmap is not
        // left selected and can be used by the next draw.
        SelectObject(source, old);
        DeleteDC(source);
    }
    return TRUE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT) {
    HICON icon = WithList(himl, static_cast<HICON>(nullptr), [&](_IMAGELIST& l) -> HICON {
        if (i < 0 || static_cast<size_t>(i) >= l.images.size()) return nullptr;
        const auto& image = l.images[static_cast<size_t>(i)];
        return image.kind == plat::ImageListImage::Kind::Icon ? static_cast<HICON>(image.handle)
                                                              : nullptr;
    });
    // The caller owns this copy and must destroy it. Bitmap and blank entries give null.
    return icon ? CopyOf(icon) : nullptr;
}

HIMAGELIST WINAPI ImageList_LoadImageW(HINSTANCE hi, LPCWSTR lpbmp, int cx, int cGrow,
                                       COLORREF crMask, UINT uType, UINT uFlags) {
    return LoadBitmapList(hi, lpbmp, cx, cGrow, crMask, uType, uFlags);
}

HIMAGELIST WINAPI ImageList_LoadImageA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow,
                                       COLORREF crMask, UINT uType, UINT uFlags) {
    // A resource number is passed on unchanged, as converting it would read from an address that
    // is not text.
    if (IS_INTRESOURCE(lpbmp))
        return LoadBitmapList(hi, reinterpret_cast<LPCWSTR>(lpbmp), cx, cGrow, crMask, uType,
                              uFlags);
    std::u16string name = plat::AnsiToWide(lpbmp);
    return LoadBitmapList(hi, name.c_str(), cx, cGrow, crMask, uType, uFlags);
}

namespace plat {

// A snapshot: later changes to the list don't show in it, and the handles inside still belong to
// the list. A dead list gives an empty vector.
std::vector<ImageListImage> ImageListImages(HIMAGELIST list) {
    return WithList(list, std::vector<ImageListImage>{}, [](_IMAGELIST& l) { return l.images; });
}

std::vector<ImageListDrawing> ImageListDrawings(HIMAGELIST list) {
    return WithList(list, std::vector<ImageListDrawing>{},
                    [](_IMAGELIST& l) { return l.drawings; });
}

size_t ImageListCount() {
    std::lock_guard<std::mutex> guard(L().m);
    return L().live.size();
}

}  // namespace plat
