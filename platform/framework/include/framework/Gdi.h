// The drawing classes: CGdiObject and its kinds (pens, brushes, fonts, bitmaps,
// regions, palettes) and CDC with its window and painting forms, over the drawing
// layer (win32/gdi.h), which records what is drawn instead of producing pixels.
//
// Handle maps work as those of CWnd: per thread, FromHandle gives the object
// attached to a handle on this thread or else a temporary one, of the class asked
// for, that lives until DeleteTempMap (the thread's idle time) or the thread's
// end. A temporary object never deletes its handle.
//
// Where this differs from the framework on Windows:
// - CPalette is a holder of a handle only: the drawing layer has no palettes.
// - CDC keeps one handle (m_hAttribDC is m_hDC); the mapping functions are the
//   identity, as the drawing layer knows only MM_TEXT.
#pragma once

#include <typeinfo>

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/String.h"
#include "framework/Types.h"

// Wraps drawing handles in objects, with many methods forwarding to the global function of the
// same name. A Create method makes a handle and passes it to AttachCreated; the object then serves
// a CDC through SelectObject, or lends its handle for one call, as in FillRect. The way back from
// a bare handle is FromHandle, which in the typed GDI classes runs through FromHandleAs. A CDC
// needs a handle before it can draw, from Attach, CreateDC, CreateCompatibleDC or a window form's
// constructor. Select the former object again before destroying a selected one, because the layer
// refuses to delete it while selected.
class CWnd;
// CFont and CBitmap take a CDC pointer before the class is defined, so their methods that need its
// handle cannot have their bodies here.
class CDC;

class AFX_API CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    // Deletes the object it holds (a temporary one holds none by then).
    ~CGdiObject() override;

    // Null means the object is empty. Writing the field directly bypasses Attach and the thread's
    // handle map; FromHandleAs does so on purpose.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    // Reads the member without testing the object pointer, so a pointer that may be null must go
    // through SafeHandleOf instead.
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // The handle of an object that may be null.
    static HGDIOBJ SafeHandleOf(const CGdiObject* p) { return p ? p->m_hObject : nullptr; }

    static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
    // Pointers to temporary objects dangle after this call, so code that keeps an object longer
    // should store the handle and call FromHandle again.
    static void PASCAL DeleteTempMap();
    // FALSE for a null handle or one already attached on this thread.
    BOOL Attach(HGDIOBJ hObject);
    // The handle survives the object after this: the caller has it and must see to its deletion.
    HGDIOBJ Detach();
    // Deletes the object and detaches it; FALSE when there is none or the layer
    // refuses (a selected object).
    BOOL DeleteObject();
    // nCount is the size of the caller's buffer in bytes. GetLogPen, GetLogBrush, GetLogFont and
    // GetBitmap pass the size of their own structure, which keeps size and type in step.
    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int nIndex);
    // Nothing is reset here; the answer only tells whether a handle is held.
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
    // Compares handles, not what they describe: a permanent and a temporary object for one handle
    // are equal, and so are two empty objects.
    BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
    BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }

protected:
    // Attaches a handle just made; when this object cannot take it, the handle is
    // deleted rather than leaked.
    BOOL AttachCreated(HGDIOBJ hObject);
    // The object of class T for the handle (see the header's comment).
    template <class T>
    static T* FromHandleAs(HGDIOBJ hObject);
    // The class is part of the key, so one handle can have several temporary objects on a thread,
    // one for each class asked for.
    static CGdiObject* FindTemporary(HGDIOBJ h, const std::type_info& type);
    // The object must come from new and be exactly of the given type, since FromHandleAs later
    // casts it back on the strength of that type alone.
    static void AddTemporary(CGdiObject* object, const std::type_info& type);
    // The object found may be of another class than the caller wants, so the caller has to check
    // its type.
    static CGdiObject* FindPermanent(HGDIOBJ h);
};

// Looks for an attached object first, then a temporary one, and makes a temporary one last. For
// example, if a handle is attached to a CPen, asking for CPen gives that very object, while asking
// for CBrush fails the cast and gives a temporary CBrush on the same handle. T needs a constructor
// without arguments.
template <class T>
T* CGdiObject::FromHandleAs(HGDIOBJ hObject) {
    // Keeps null out of the maps, so no temporary object is ever made here for a null handle.
    if (!hObject) return nullptr;
    if (CGdiObject* p = FindPermanent(hObject)) {
        // A handle may be attached to a plain CGdiObject or another kind. The checked cast then
        // gives null and the search goes on, rather than handing out a pointer of the wrong class.
        if (T* t = dynamic_cast<T*>(p)) return t;
    }
    // No checked cast is needed, because the lookup was made with typeid(T) and AddTemporary
    // stored the object under its exact type.
    if (CGdiObject* p = FindTemporary(hObject, typeid(T))) return static_cast<T*>(p);
    T* object = new T;
    // Set directly rather than through Attach, which refuses a handle already attached on this
    // thread. That is just the case when the cast above failed.
    object->m_hObject = hObject;
    // From here the temporary map keeps the object; the caller must not delete it.
    AddTemporary(object, typeid(T));
    return object;
}

class AFX_API CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // A constructor has no result, so a failed creation shows only as a null handle. Check
    // GetSafeHandle where it matters.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    // Hides the base's FromHandle, so callers get a CPen pointer without a cast. The other kinds
    // do the same.
    static CPen* PASCAL FromHandle(HPEN hPen) { return FromHandleAs<CPen>(hPen); }
    // The cast is unchecked. Attach accepts an untyped handle, so it is up to the caller to put
    // only pens into a CPen.
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // The :: selects the global function; without it the name would find this method. Call it on
    // an empty object, after DeleteObject if a pen was held before.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
        return AttachCreated(::CreatePen(nPenStyle, nWidth, crColor));
    }
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen) {
        return AttachCreated(::CreatePenIndirect(lpLogPen));
    }
    int GetLogPen(LOGPEN* pLogPen) { return GetObject(sizeof(LOGPEN), pLogPen); }
};

class AFX_API CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Explicit because COLORREF is a plain integer, which could otherwise turn into a brush
    // unnoticed wherever one is expected.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    // CBitmap is defined further down; the word class in the parameter introduces its name here,
    // and a pointer needs no more than that.
    explicit CBrush(class CBitmap* pBitmap);
    static CBrush* PASCAL FromHandle(HBRUSH hBrush) { return FromHandleAs<CBrush>(hBrush); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF crColor) { return AttachCreated(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) {
        return AttachCreated(::CreateHatchBrush(nIndex, crColor));
    }
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) {
        return AttachCreated(::CreateBrushIndirect(lpLogBrush));
    }
    BOOL CreatePatternBrush(class CBitmap* pBitmap);
    // The system colour's brush: not to be deleted, so this object only holds it.
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    int GetLogBrush(LOGBRUSH* pLogBrush) { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

// Has no creating constructor: a font starts empty and needs one of the Create methods before it
// is selected.
class AFX_API CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* PASCAL FromHandle(HFONT hFont) { return FromHandleAs<CFont>(hFont); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont) {
        return AttachCreated(::CreateFontIndirect(lpLogFont));
    }
    // nHeight is in logical units, not points. At 96 dots per inch a 9 point size is 9 * 96 / 72 =
    // 12 units; CreatePointFont does this conversion from tenths of a point.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                    LPCTSTR lpszFacename) {
        return AttachCreated(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight,
                                          bItalic, bUnderline, cStrikeOut, nCharSet, nOutPrecision,
                                          nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
    }
    // nPointSize in tenths of a point, converted with the DC's (else the screen's)
    // vertical resolution.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    // lpLogFont->lfHeight in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class AFX_API CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* PASCAL FromHandle(HBITMAP hBitmap) { return FromHandleAs<CBitmap>(hBitmap); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    // From the resource module.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    // MAKEINTRESOURCE carries the number in the pointer value itself, so both overloads share one
    // lookup. Such a pointer must never be read as text, and only the low 16 bits of the number
    // count.
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
        return AttachCreated(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) {
        return AttachCreated(::CreateBitmapIndirect(lpBitmap));
    }
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
    // In Win32 this is the optional size stored with SetBitmapDimensionEx, not the width and
    // height in pixels. Use GetBitmap for those.
    CSize GetBitmapDimension() const {
        // Starts at zero because the call's result is ignored: if it writes nothing, the caller
        // gets 0 by 0 rather than garbage.
        SIZE size{0, 0};
        ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &size);
        return size;
    }
};

class AFX_API CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* PASCAL FromHandle(HRGN hRgn) { return FromHandleAs<CRgn>(hRgn); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    // The right and bottom edges are outside the region: (0, 0, 10, 10) covers 0 to 9 each way.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) {
        return AttachCreated(::CreateRectRgn(x1, y1, x2, y2));
    }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) {
        return AttachCreated(::CreateRectRgnIndirect(lpRect));
    }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) {
        return AttachCreated(::CreateEllipticRgn(x1, y1, x2, y2));
    }
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect) {
        return AttachCreated(::CreateEllipticRgnIndirect(lpRect));
    }
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
        return AttachCreated(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
    }
    // Rewrites the region already held and keeps its handle, so one must have been created first.
    void SetRectRgn(int x1, int y1, int x2, int y2) {
        ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2);
    }
    // The rectangle is read without a test, so lpRect must not be null.
    void SetRectRgn(LPCRECT lpRect) {
        SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // This object is the target and must already hold a region, whose content is replaced. Null
    // arguments are passed on as null handles.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
        return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(SafeHandleOf(pRgn1)),
                            static_cast<HRGN>(SafeHandleOf(pRgn2)), nCombineMode);
    }
    // RGN_COPY uses only the first source, hence the null second one. As with CombineRgn, this
    // object must already hold a region to copy into.
    int CopyRgn(const CRgn* pRgnSrc) {
        return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(SafeHandleOf(pRgnSrc)),
                            nullptr, RGN_COPY);
    }
    BOOL EqualRgn(const CRgn* pRgn) const {
        return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(SafeHandleOf(pRgn)));
    }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
    int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    BOOL RectInRegion(LPCRECT lpRect) const {
        return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect);
    }
};

// Has no Create methods, so a palette gets its handle only from outside, through Attach or
// FromHandle.
class AFX_API CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    static CPalette* PASCAL FromHandle(HPALETTE hPalette) {
        return FromHandleAs<CPalette>(hPalette);
    }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};

// ---- device contexts ----------------------------------------------------------------

class AFX_API CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    // Deletes a DC it made or attached (DeleteDC).
    ~CDC() override;

    HDC m_hDC = nullptr;
    // The methods written out in this class pass m_hDC even for queries such as GetTextColor, so
    // changing this field alone has no effect on them.
    HDC m_hAttribDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    // Lets BitBlt and StretchBlt accept a null source DC, which they pass on as a null handle.
    static HDC SafeHdcOf(const CDC* p) { return p ? p->m_hDC : nullptr; }
    CWnd* GetWindow() const;

    static CDC* PASCAL FromHandle(HDC hDC);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL DeleteDC();
    BOOL CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput,
                  const void* lpInitData);
    BOOL CreateCompatibleDC(CDC* pDC);
    // Keep the number it gives for RestoreDC; 0 means that saving failed.
    int SaveDC() { return ::SaveDC(m_hDC); }
    // A negative number counts back from the latest saved state, so -1 undoes the last SaveDC. The
    // selected objects come back too, without a call to SelectObject.
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

    // ---- objects: each gives the object that was selected before --------------------
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    virtual CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // The overload is chosen by the pointer's declared type: a CGdiObject pointer that happens to
    // point to a CRgn comes here, not to the region overload with its int result.
    CGdiObject* SelectObject(CGdiObject* pObject);
    // A region is copied into the DC's clipping: the region's kind, or ERROR.
    int SelectObject(CRgn* pRgn);
    // Gives back the raw previous handle and creates no temporary object for it.
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
    virtual CGdiObject* SelectStockObject(int nIndex);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // ---- state ------------------------------------------------------------------
    virtual COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    // Like the other setters of drawing state, this gives the previous value, which callers keep
    // to restore the state afterwards.
    virtual COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    // The conversions LPtoDP and DPtoLP ignore the mode set here, so code must not count on them
    // for anything but MM_TEXT.
    int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
    // The call's result is not looked at; as the point starts at zero, (0, 0) may also mean that
    // no position was obtained.
    CPoint GetCurrentPosition() const {
        POINT pt{0, 0};
        ::GetCurrentPositionEx(m_hDC, &pt);
        return pt;
    }
    int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
    // Can only narrow the clipping. To widen it again, use RestoreDC or SelectClipRgn.
    int IntersectClipRect(int x1, int y1, int x2, int y2) {
        return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
    }
    int IntersectClipRect(LPCRECT lpRect) {
        return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    int ExcludeClipRect(int x1, int y1, int x2, int y2) {
        return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2);
    }
    // A null pointer and a CRgn without a handle both become a null handle, which removes the
    // clipping instead of clipping everything away. The region is copied, so pRgn may be deleted
    // afterwards.
    int SelectClipRgn(CRgn* pRgn) {
        return ::SelectClipRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)));
    }
    // Only MM_TEXT exists: logical and device units are the same.
    void LPtoDP(LPPOINT, int = 1) const {}
    void LPtoDP(LPRECT) const {}
    void LPtoDP(LPSIZE) const {}
    void DPtoLP(LPPOINT, int = 1) const {}
    void DPtoLP(LPRECT) const {}
    void DPtoLP(LPSIZE) const {}

    // ---- text -------------------------------------------------------------------
    virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
        return ::TextOut(m_hDC, x, y, lpszString, nCount);
    }
    // Goes through the virtual overload, so a derived class that overrides that one handles both
    // forms. Such an override hides this overload by name unless the derived class brings it in
    // again.
    BOOL TextOut(int x, int y, const CString& str) {
        return TextOut(x, y, str.GetString(), str.GetLength());
    }
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString,
                            UINT nCount, LPINT lpDxWidths) {
        return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    }
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str,
                    LPINT lpDxWidths) {
        // The length of a string is not negative, so the change to unsigned keeps its value.
        return ExtTextOut(x, y, nOptions, lpRect, str.GetString(),
                          static_cast<UINT>(str.GetLength()), lpDxWidths);
    }
    // The rectangle is not const because DT_CALCRECT writes the needed size into it and draws
    // nothing.
    virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
        return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
    }
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
        return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
    }
    // Measures with the font now selected, so select the font before asking.
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const {
        SIZE size{0, 0};
        ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &size);
        return size;
    }
    CSize GetTextExtent(const CString& str) const {
        return GetTextExtent(str.GetString(), str.GetLength());
    }
    // The same as GetTextExtent, since output and attribute handle are one here.
    CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
    // nCount is the room in lpszFacename in characters, not bytes, which differs in the wide
    // build.
    int GetTextFace(int nCount, LPTSTR lpszFacename) const {
        return ::GetTextFace(m_hDC, nCount, lpszFacename);
    }

    // ---- shapes and fills -------------------------------------------------------
    void FillRect(LPCRECT lpRect, CBrush* pBrush) {
        ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
    }
    void FrameRect(LPCRECT lpRect, CBrush* pBrush) {
        ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
    }
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    // Fills with a colour through the background colour, which it leaves changed
    // (as the framework does).
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // With BF_ADJUST in nFlags the rectangle is shrunk to the area inside the edge, so pass a copy
    // if the original is still needed.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) {
        return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
    }
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT lpRect) {
        return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
        return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
    }
    // point is not a position: its x and y are the width and height of the ellipse that rounds the
    // corners.
    BOOL RoundRect(LPCRECT lpRect, POINT point) {
        return RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x,
                         point.y);
    }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT lpRect) {
        return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // Gives the position before the move, so a caller can return to it later.
    CPoint MoveTo(int x, int y) {
        POINT old{0, 0};
        ::MoveToEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Starts at the current position and moves it to the end point, which itself is not drawn:
    // MoveTo(0, 0) and LineTo(10, 0) cover x from 0 to 9.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    // Neither uses nor moves the current position, unlike LineTo.
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) {
        return ::FillRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)),
                         static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
    }
    BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
        return ::FrameRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)),
                          static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)), nWidth, nHeight);
    }
    BOOL PaintRgn(CRgn* pRgn) {
        return ::PaintRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)));
    }
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
    // pSrcDC may be null only for a dwRop that needs no source, such as PATCOPY or BLACKNESS.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop) {
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, SafeHdcOf(pSrcDC), xSrc, ySrc, dwRop);
    }
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop) {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, SafeHdcOf(pSrcDC), xSrc, ySrc, nSrcWidth,
                            nSrcHeight, dwRop);
    }
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
        return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
    }

private:
    CGdiObject* SelectGdiObject(HGDIOBJ hObject);
};

// The client area of a window (GetDC), given back when the object goes.
class AFX_API CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
    // Runs before the base destructor, which calls DeleteDC on a handle still held. A DC from
    // GetDC must go back through ReleaseDC, so it has to be released and detached by then.
    ~CClientDC() override;

protected:
    // ReleaseDC needs the window as well as the DC, so the handle is kept from construction on.
    HWND m_hWnd;
};

// The whole window, frame included (GetWindowDC).
class AFX_API CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* pWnd);
    // The same order holds as for CClientDC: the DC is released to its window before the base
    // destructor could delete it.
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

// A window's painting, for WM_PAINT handlers: BeginPaint and EndPaint.
class AFX_API CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    // Make one for each WM_PAINT even when there is nothing to draw: BeginPaint clears the update
    // region, and without that the message keeps coming.
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    // Filled by BeginPaint; rcPaint is the area that needs drawing. EndPaint takes the same
    // structure, so handlers should read it and leave it unchanged.
    PAINTSTRUCT m_ps;

protected:
    // The window that EndPaint must be called for, the same one that was given to BeginPaint.
    HWND m_hWnd;
};
