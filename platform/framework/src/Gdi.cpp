// The drawing classes over the drawing layer, and their per-thread handle maps.
#include <cstdlib>

#include "afxwin.h"
#include "GdiHandleMap.h"

namespace {

// Wraps drawing handles in objects and keeps, for each thread, maps from a handle back to its
// object. Attach enters an object as permanent, while FromHandle finds that object or makes a
// temporary one that the map owns. Detach takes the object out of the map and gives the handle
// back, and the deleting functions go through it so that no map entry is left for a dead handle. A
// temporary has its handle cleared before it is deleted, as here, because its destructor would
// otherwise destroy a handle it merely borrowed.
void ReleaseGdiObject(CGdiObject* object) { object->m_hObject = nullptr; }
// Both handles are cleared together, as they are set together; the CDC destructor tests m_hDC and
// then has nothing to delete.
void ReleaseDc(CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; }

using GdiMap = AfxHandleMap<CGdiObject, HGDIOBJ, &ReleaseGdiObject>;
using DcMap = AfxHandleMap<CDC, HDC, &ReleaseDc>;

}  // namespace

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

// ---- CGdiObject -------------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) {
    return FromHandleAs<CGdiObject>(hObject);
}

CGdiObject* CGdiObject::FindPermanent(HGDIOBJ h) {
    // A lookup passes false so that it does not create a map merely to find it empty.
    GdiMap* map = AfxThreadMap<GdiMap>(false);
    return map ? map->Permanent(h) : nullptr;
}

// The class is part of the key, so one handle may have several temporaries, for example one as a
// CPen and one as a plain CGdiObject.
CGdiObject* CGdiObject::FindTemporary(HGDIOBJ h, const std::type_info& type) {
    GdiMap* map = AfxThreadMap<GdiMap>(false);
    return map ? map->Temporary(h, type) : nullptr;
}

// The map takes over the object and deletes it later, so the caller must not.
void CGdiObject::AddTemporary(CGdiObject* object, const std::type_info& type) {
    if (GdiMap* map = AfxThreadMap<GdiMap>(true)) {
        map->AddTemporary(object->m_hObject, type, object);
    } else {
        // The thread is ending: nobody could delete a new temporary later.
        object->m_hObject = nullptr;
        delete object;
    }
}

// Pointers obtained earlier from FromHandle for unattached handles are dead after this call. The
// handles themselves survive.
void PASCAL CGdiObject::DeleteTempMap() {
    if (GdiMap* map = AfxThreadMap<GdiMap>(false)) map->DeleteTemporaries();
}

// Refuses a null handle, an object that already has one, and a handle that another object on this
// thread has attached. After FALSE the handle still belongs to the caller.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject || m_hObject) return FALSE;
    GdiMap* map = AfxThreadMap<GdiMap>(true);
    // The map is asked before m_hObject is set, so a refused object stays empty and its destructor
    // cannot delete the other object's handle.
    if (map && !map->AddPermanent(hObject, this)) return FALSE;
    m_hObject = hObject;
    return TRUE;
}

// Gives up the handle without destroying it; the caller is now responsible for it.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (!h) return nullptr;
    if (GdiMap* map = AfxThreadMap<GdiMap>(false)) map->RemovePermanent(h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detaching first removes the map entry before the system can reuse the handle value for
    // something else. The object is empty afterwards even if the deletion fails.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const {
    return ::GetObject(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }

// For handles just made on this object's behalf. If Attach refuses, nobody else would know the new
// handle, so it is deleted here. Creating a second pen on an object that holds one thus returns
// FALSE and keeps the first.
BOOL CGdiObject::AttachCreated(HGDIOBJ hObject) {
    if (Attach(hObject)) return TRUE;
    if (hObject) ::DeleteObject(hObject);
    return FALSE;
}

// Uses plain Attach because a stock object belongs to the system and must not be deleted when
// attaching fails.
BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

// ---- kinds ------------------------------------------------------------------------------

CBrush::CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    return AttachCreated(::CreatePatternBrush(static_cast<HBITMAP>(SafeHandleOf(pBitmap))));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
    LOGFONT logFont{};
    logFont.lfCharSet = DEFAULT_CHARSET;
    // Still in tenths of a point here; CreatePointFontIndirect converts it.
    logFont.lfHeight = nPointSize;
    // Stopping one short of LF_FACESIZE leaves the last character zero from the initialization, so
    // a long name is cut but still terminated.
    for (int i = 0; lpszFaceName && i < LF_FACESIZE - 1 && lpszFaceName[i]; ++i)
        logFont.lfFaceName[i] = lpszFaceName[i];
    return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
    if (!lpLogFont) return FALSE;
    HDC hDC = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
    // Tenths of a point: 720 to the inch. Only MM_TEXT exists, so device units
    // are the logical ones.
    int pixels = ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lpLogFont->lfHeight, 720);
    // Only the screen DC borrowed above is given back; a DC passed in stays with its owner.
    if (!pDC) ::ReleaseDC(nullptr, hDC);
    LOGFONT logFont = *lpLogFont;
    // A negative height asks for the character height rather than the cell height. A 12 point font
    // is passed as 120; at 96 pixels to the inch that is 96 * 120 / 720 = 16, so lfHeight becomes
    // -16.
    logFont.lfHeight = -std::abs(pixels);
    return CreateFontIndirect(&logFont);
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
    return AttachCreated(::LoadBitmap(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return AttachCreated(::CreateCompatibleBitmap(CDC::SafeHdcOf(pDC), nWidth, nHeight));
}

// ---- CDC --------------------------------------------------------------------------------

CDC::~CDC() {
    // The window and painting classes empty the object in their own destructors, which run first.
    // Their DCs must be released rather than deleted, and this line then finds nothing to do.
    if (m_hDC) ::DeleteDC(Detach());
}

// An attached object is preferred, then an existing temporary, so repeated calls give the same
// pointer until DeleteTempMap. The caller must neither delete the result nor keep it beyond that.
CDC* PASCAL CDC::FromHandle(HDC hDC) {
    if (!hDC) return nullptr;
    DcMap* map = AfxThreadMap<DcMap>(true);
    if (!map) return nullptr;
    if (CDC* dc = map->Permanent(hDC)) return dc;
    if (CDC* dc = map->Temporary(hDC, typeid(CDC))) return dc;
    CDC* dc = new CDC;
    dc->m_hDC = dc->m_hAttribDC = hDC;
    map->AddTemporary(hDC, typeid(CDC), dc);
    return dc;
}

void PASCAL CDC::DeleteTempMap() {
    if (DcMap* map = AfxThreadMap<DcMap>(false)) map->DeleteTemporaries();
}

// The same rules as CGdiObject::Attach, with both handles set to the one DC.
BOOL CDC::Attach(HDC hDC) {
    if (!hDC || m_hDC) return FALSE;
    DcMap* map = AfxThreadMap<DcMap>(true);
    if (map && !map->AddPermanent(hDC, this)) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    if (!h) return nullptr;
    if (DcMap* map = AfxThreadMap<DcMap>(false)) map->RemovePermanent(h, this);
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput,
                   const void* lpInitData) {
    // Checked before creating, since Attach would refuse the new DC and nobody would hold its
    // handle.
    if (m_hDC) return FALSE;
    return Attach(::CreateDC(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData));
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    if (m_hDC) return FALSE;
    return Attach(::CreateCompatibleDC(SafeHdcOf(pDC)));
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// Returns the object that was selected before, so the caller can select it back. If that one was
// not attached, the pointer is a temporary.
CGdiObject* CDC::SelectGdiObject(HGDIOBJ hObject) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, hObject));
}

CPen* CDC::SelectObject(CPen* pPen) {
    return CPen::FromHandle(
        static_cast<HPEN>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pPen))));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return CBrush::FromHandle(
        static_cast<HBRUSH>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pBrush))));
}

CFont* CDC::SelectObject(CFont* pFont) {
    return CFont::FromHandle(
        static_cast<HFONT>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pFont))));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pBitmap))));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    return SelectGdiObject(CGdiObject::SafeHandleOf(pObject));
}

int CDC::SelectObject(CRgn* pRgn) {
    // For a region the system returns a code for the shape of the result, not the previous object,
    // so the value is read as a number and not looked up in the map.
    return static_cast<int>(
        reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pRgn))));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    HGDIOBJ stock = ::GetStockObject(nIndex);
    return stock ? SelectGdiObject(stock) : nullptr;
}

CPen* CDC::GetCurrentPen() const {
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

// Draws an empty text whose opaque background fills the rectangle, so no brush is needed. The DC's
// background colour stays set to clr afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // A negative cx or cy puts the far edge before the near one; Draw3dRect uses this to draw
    // inwards from the right and bottom.
    RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // For x 10, y 20, cx 100, cy 50 the width of -1 spans 110 back to 109, the last column inside
    // the rectangle. The top and left edges stop one pixel short, so the top right and bottom left
    // corners take clrBottomRight.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

// ---- window and painting DCs ------------------------------------------------------------

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
    // Without a window the handle is null, and the system supplies a DC for the whole screen.
    Attach(::GetDC(m_hWnd));
}
CClientDC::~CClientDC() {
    // Detach empties the object while passing the handle on, so the CDC destructor does not delete
    // a DC that has been released. The window must be the one it was obtained for, hence m_hWnd.
    if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
    Attach(::GetWindowDC(m_hWnd));
}
CWindowDC::~CWindowDC() {
    if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
    // BeginPaint fills m_ps, which has to be kept unchanged until EndPaint receives it in the
    // destructor.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
    if (m_hDC) {
        ::EndPaint(m_hWnd, &m_ps);
        // EndPaint has already given the DC back, so the handle is dropped here to keep the base
        // destructor from deleting it.
        Detach();
    }
}
