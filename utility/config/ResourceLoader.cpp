/*
 * Loads bitmaps, cursors and icons by path and keeps each handle, so that a second request for a
 * path returns the same one. There is one dictionary per kind, with the path as key and the handle
 * written as text. The loader owns the cached handles: releasing a path or destroying the loader
 * destroys them for every holder, as uses are not counted.
 */
#include "ResourceLoader.h"

#include <cstdint>

#include "Dictionary.h"
#include "Utility.h"

namespace {

// Handles are pointer-sized: kept as unsigned decimal text of all their bits.
CString HandleText(HANDLE handle) {
    CString text;
    text.Format(_T("%llu"),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
    return text;
}

HANDLE TextHandle(const CString& text) {
    // Reverses HandleText, digit by digit: "42" gives 4, then 4 * 10 + 2 = 42. Reading stops at
    // the first non-digit, and empty text gives a null handle.
    unsigned long long value = 0;
    for (int i = 0; i < text.GetLength() && text[i] >= _T('0') && text[i] <= _T('9'); ++i)
        value = value * 10 + static_cast<unsigned long long>(text[i] - _T('0'));
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

// The cached handle of the path, or what load gives (cached when not null).
template <typename Handle, typename Load>
Handle Cached(CDictionary& cache, LPCTSTR path, Load load) {
    if (path) {
        const int found = cache.KeyIndex(path);
        if (found >= 0) return static_cast<Handle>(TextHandle(cache.GetItem(found)->GetValue()));
    }
    Handle handle = load(path);
    // A failed load is not cached, so the next request for that path tries again.
    if (handle) cache.Add(path, HandleText(handle));
    return handle;
}

template <typename Destroy>
bool Release(CDictionary& cache, LPCTSTR path, Destroy destroy) {
    if (!path) return false;
    const int found = cache.KeyIndex(path);
    if (found < 0) return false;
    // The handle is read and destroyed before its entry goes, since the entry holds the only
    // cached copy.
    destroy(TextHandle(cache.GetItem(found)->GetValue()));
    cache.DeleteAt(found);
    return true;
}

}  // namespace

CResourceLoader::CResourceLoader()
    : m_pBitmaps(new CDictionary()), m_pCursors(new CDictionary()), m_pIcons(new CDictionary()) {}

CResourceLoader::~CResourceLoader() { Free(); }

HBITMAP CResourceLoader::LoadBitmapW(LPCTSTR path) {
    return Cached<HBITMAP>(*m_pBitmaps, path, [](LPCTSTR p) { return CUtility::LoadBitmapW(p); });
}

HCURSOR CResourceLoader::LoadCursorW(LPCTSTR path) {
    return Cached<HCURSOR>(*m_pCursors, path, [](LPCTSTR p) { return CUtility::LoadCursorW(p); });
}

HICON CResourceLoader::LoadIconW(LPCTSTR path) {
    return Cached<HICON>(*m_pIcons, path, [](LPCTSTR p) { return CUtility::LoadIconW(p); });
}

bool CResourceLoader::ReleaseBitmap(LPCTSTR path) {
    return Release(*m_pBitmaps, path, [](HANDLE h) { ::DeleteObject(static_cast<HGDIOBJ>(h)); });
}

bool CResourceLoader::ReleaseCursor(LPCTSTR path) {
    return Release(*m_pCursors, path, [](HANDLE h) { ::DestroyCursor(static_cast<HCURSOR>(h)); });
}

bool CResourceLoader::ReleaseIcon(LPCTSTR path) {
    return Release(*m_pIcons, path, [](HANDLE h) { ::DestroyIcon(static_cast<HICON>(h)); });
}

bool CResourceLoader::ReleaseBitmap(HBITMAP) { return true; }

bool CResourceLoader::ReleaseCursor(HCURSOR) { return true; }

bool CResourceLoader::ReleaseIcon(HICON) { return true; }

// The dictionaries themselves remain, so the loader can be used again afterwards.
void CResourceLoader::Free() {
    // Each release removes the entry it destroys, so every loop ends.
    while (m_pBitmaps->GetCount() > 0) ReleaseBitmap(m_pBitmaps->GetItem(0)->GetKey().GetString());
    while (m_pCursors->GetCount() > 0) ReleaseCursor(m_pCursors->GetItem(0)->GetKey().GetString());
    while (m_pIcons->GetCount() > 0) ReleaseIcon(m_pIcons->GetItem(0)->GetKey().GetString());
}
