// The common controls' classes and CImageList with its handle map.
#include <vector>

#include "afxcmn.h"
#include "GdiHandleMap.h"

// Wraps the common controls and image lists, mostly by packing arguments into the system's
// structures and sending them to the control. CImageList owns the handle it is attached to, and a
// map per thread leads from handles back to objects. Tree image lists pass through that map, so
// the objects returned for them may be temporary ones that DeleteTempMap removes. Tooltip tools
// are named by a window and an ID, which must be the same in every call about one tool.
IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

namespace {

// With the handle cleared, the destructor's DeleteImageList returns at once, so dropping a
// temporary object does not destroy an image list it does not own.
void ReleaseImageList(CImageList* list) { list->m_hImageList = nullptr; }
using ImageListMap = AfxHandleMap<CImageList, HIMAGELIST, &ReleaseImageList>;

}  // namespace

// ---- CImageList ------------------------------------------------------------------------

CImageList::~CImageList() { DeleteImageList(); }

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) {
    if (!hImageList) return nullptr;
    ImageListMap* map = AfxThreadMap<ImageListMap>(true);
    if (!map) return nullptr;
    // An attached object comes before a temporary one, so callers get the object that owns the
    // list whenever the thread has one.
    if (CImageList* list = map->Permanent(hImageList)) return list;
    if (CImageList* list = map->Temporary(hImageList, typeid(CImageList))) return list;
    CImageList* list = new CImageList;
    // The handle is set directly and not through Attach, which would enter the object in the
    // permanent map as its owner.
    list->m_hImageList = hImageList;
    map->AddTemporary(hImageList, typeid(CImageList), list);
    return list;
}

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST hImageList) {
    ImageListMap* map = AfxThreadMap<ImageListMap>(false);
    return map && hImageList ? map->Permanent(hImageList) : nullptr;
}

void PASCAL CImageList::DeleteTempMap() {
    // Pointers that FromHandle made for unattached lists must not be kept across this call.
    if (ImageListMap* map = AfxThreadMap<ImageListMap>(false)) map->DeleteTemporaries();
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
    // An object that already holds a list refuses a second one, since overwriting the handle would
    // lose the first.
    if (!hImageList || m_hImageList) return FALSE;
    ImageListMap* map = AfxThreadMap<ImageListMap>(true);
    // The map is updated before the member, so when it refuses the handle the object stays empty
    // and the caller still owns the list.
    if (map && !map->AddPermanent(hImageList, this)) return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    if (!h) return nullptr;
    // The map entry goes while the handle is still known. Ownership passes to the caller, who has
    // to destroy the list.
    if (ImageListMap* map = AfxThreadMap<ImageListMap>(false)) map->RemovePermanent(h, this);
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    // Detach runs before the list is destroyed, so the map no longer names the handle once the
    // system may use it again.
    return ::ImageList_Destroy(Detach());
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    // Checked before loading, as Attach would refuse the new list and nobody would then own it. A
    // failed load gives null, which Attach turns into FALSE.
    if (m_hImageList) return FALSE;
    return Attach(::ImageList_LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(nBitmapID), cx,
                                        nGrow, crMask, IMAGE_BITMAP, 0));
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return ::ImageList_Add(m_hImageList, static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmImage)),
                           static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmMask)));
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    // Pixels of colour crMask become the transparent part, so no separate mask bitmap is needed.
    return ::ImageList_AddMasked(m_hImageList,
                                 static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmImage)), crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
    return ::ImageList_Replace(m_hImageList, nImage,
                               static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmImage)),
                               static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmMask)));
}

// ---- creation ------------------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The window text is null for this and the other child controls below; what they show is set
    // by later messages.
    return CWnd::Create(PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(TRACKBAR_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(UPDOWN_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TREEVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_IPADDRESS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CAnimateCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(ANIMATE_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(RICHEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TABCONTROL, nullptr, dwStyle, rect, pParentWnd, nID);
}

// ---- tree view -------------------------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage,
                                UINT nState, UINT nStateMask, LPARAM lParam, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT tvis{};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    // The mask decides which of the fields below the control reads; a value whose bit is missing
    // from nMask is ignored.
    tvis.item.mask = nMask;
    // The cast only satisfies the structure's type, which also serves for reading text back; an
    // insertion does not write to the string.
    tvis.item.pszText = const_cast<LPTSTR>(lpszItem);
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    tvis.item.state = nState;
    tvis.item.stateMask = nStateMask;
    tvis.item.lParam = lParam;
    return InsertItem(&tvis);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    TVITEM item{};
    item.hItem = hItem;
    item.mask = TVIF_CHILDREN;
    // A failed query counts as having no children.
    return GetItem(&item) && item.cChildren != 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    // Grows the buffer until the text fits, within a bound.
    for (int size = 256; size <= 65536; size *= 4) {
        std::vector<TCHAR> buffer(static_cast<size_t>(size));
        TVITEM item{};
        item.hItem = hItem;
        item.mask = TVIF_TEXT;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        if (!GetItem(&item)) return CString();
        // The control may answer by pointing pszText at text of its own and leave the buffer
        // unused, so the pointer is read back after the call.
        const TCHAR* text = item.pszText ? item.pszText : buffer.data();
        int length = 0;
        while (length < size && text[length]) ++length;
        // A full buffer may hold cut-off text: 255 characters in a buffer of 256 cause another
        // pass with 1024, while 254 are known to be complete. Text at the control's own pointer is
        // taken on the first pass, up to size characters.
        if (length < size - 1 || text != buffer.data()) return CString(text, length);
    }
    return CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    TVITEM item{};
    item.hItem = hItem;
    item.mask = TVIF_TEXT;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TVITEM item{};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    // Returns 0 for a failed query too, so a stored 0 cannot be told from an error.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TVITEM item{};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    TVITEM item{};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // On failure both output arguments keep their old values.
    if (!GetItem(&item)) return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    TVITEM item{};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    TVITEM item{};
    item.hItem = hItem;
    item.mask = TVIF_STATE;
    item.state = nState;
    // Only the bits in nStateMask change: state 0 with TVIS_BOLD in the mask removes bold and
    // leaves the selection alone.
    item.stateMask = nStateMask;
    return SetItem(&item);
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    // A null pImageList takes the current list away from the control.
    HIMAGELIST list = pImageList ? pImageList->m_hImageList : nullptr;
    // The result stands for the list set before, or is null if there was none. The tree view does
    // not take over the new list, so pImageList must outlive its use there.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        ::SendMessage(m_hWnd, TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                      reinterpret_cast<LPARAM>(list))));
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        ::SendMessage(m_hWnd, TVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType), 0)));
}

// ---- IP address, animation, tabs ---------------------------------------------------------------

int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const {
    // Starting from zero gives defined fields even if the control stores no address.
    DWORD address = 0;
    int filled = GetAddress(address);
    nField0 = static_cast<BYTE>(FIRST_IPADDRESS(address));
    nField1 = static_cast<BYTE>((address >> 16) & 0xFF);
    nField2 = static_cast<BYTE>((address >> 8) & 0xFF);
    nField3 = static_cast<BYTE>(address & 0xFF);
    return filled;
}

BOOL CAnimateCtrl::Open(UINT nID) {
    // The module goes along in wParam because lParam holds only a resource number, which means
    // nothing without the module to search.
    return static_cast<BOOL>(::SendMessage(m_hWnd, ACM_OPEN,
                                           reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                                           reinterpret_cast<LPARAM>(MAKEINTRESOURCE(nID))));
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
    TCITEM item{};
    // Only the text is marked as valid, so the tab gets no image and no data value.
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    return InsertItem(nItem, &item);
}

// ---- tooltip -----------------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    // A tooltip is a popup, not a child, so the parent's window becomes its owner and no control
    // ID is given.
    return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

// Builds the identity by which the control finds a tool, the pair of hwnd and uId. AddTool,
// DelTool and UpdateTipText all use it, so a tool added with some pWnd and nIDTool is found again
// only with the same two values.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
    ti = TOOLINFO{};
    ti.cbSize = sizeof(TOOLINFO);
    HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    // ID 0 makes the whole window the tool: its handle serves as uId and its parent as hwnd. Any
    // other ID names an area inside pWnd.
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(hWnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hWnd);
    } else {
        ti.hwnd = hWnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    if (!pWnd) return FALSE;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Lets the tooltip watch the tool window's mouse messages itself, so the program need not
    // relay them.
    ti.uFlags |= TTF_SUBCLASS;
    if (lpRectTool) {
        ti.rect = *lpRectTool;
    } else if (nIDTool != 0) {
        ::GetClientRect(pWnd->GetSafeHwnd(), &ti.rect);
    }
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    return static_cast<BOOL>(::SendMessage(m_hWnd, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    CString text;
    text.LoadString(nIDText);
    // The local string lives until the call returns, which is long enough because SendMessage
    // waits for the control's answer.
    return AddTool(pWnd, text.GetString(), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFO ti;
    // Only the identity matters for removal, so neither text nor rectangle is filled in.
    FillInToolInfo(ti, pWnd, nIDTool);
    ::SendMessage(m_hWnd, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Replaces the text alone; the tool's rectangle and flags stay as AddTool set them.
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    ::SendMessage(m_hWnd, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
    CString text;
    text.LoadString(nIDText);
    UpdateTipText(text.GetString(), pWnd, nIDTool);
}
