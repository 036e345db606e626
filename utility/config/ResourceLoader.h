// A cache of bitmaps, cursors and icons loaded from files, one per path (paths
// compared ignoring case). The loader owns every handle it gave out until the
// handle is released by its path, Free runs or the loader goes.
#pragma once

#include <afxwin.h>

#include <memory>

#include "BasewerkApi.h"

class CDictionary;

class BASEWERK_API CResourceLoader {
public:
    CResourceLoader();
    CResourceLoader(const CResourceLoader&) = delete;
    CResourceLoader& operator=(const CResourceLoader&) = delete;
    // Frees every cached handle.
    virtual ~CResourceLoader();

    // The cached handle of the path, else the file's image, cached; null (and
    // nothing cached) when the file gives none.
    HBITMAP LoadBitmapW(LPCTSTR path);
    HCURSOR LoadCursorW(LPCTSTR path);
    HICON LoadIconW(LPCTSTR path);

    // Destroys the path's cached handle of that kind; false when none is cached.
    bool ReleaseBitmap(LPCTSTR path);
    bool ReleaseCursor(LPCTSTR path);
    bool ReleaseIcon(LPCTSTR path);
    // By handle: true, and the handle stays cached.
    bool ReleaseBitmap(HBITMAP bitmap);
    bool ReleaseCursor(HCURSOR cursor);
    bool ReleaseIcon(HICON icon);

    // Releases every bitmap, then every cursor, then every icon.
    void Free();

private:
    // Each maps a path to its handle written as a decimal number.
    std::unique_ptr<CDictionary> m_pBitmaps;
    std::unique_ptr<CDictionary> m_pCursors;
    std::unique_ptr<CDictionary> m_pIcons;
};
