/*
 * Describes a dialog by six numbers, for its size and its opening and closing, and by three
 * children of its own: a background bitmap, a title and a subtitle. The numbers are plain members,
 * read from XML attributes or an archive; the children are found by name but copied by position.
 * The list class creates, copies and finds dialogs.
 */
#include "LocalizeDialog.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeDialog, CLocalizeResource)

CLocalizeDialog::CLocalizeDialog(LPCTSTR name) : CLocalizeResource(name) {
    _SetClassName(_T("Dialog"));
    Add(new CLocalizeBitmap(_T("Background")));
    Add(new CLocalizeString(_T("Title")));
    Add(new CLocalizeString(_T("SubTitle")));
}

CLocalizeDialog::CLocalizeDialog(const CLocalizeDialog& source)
    : CLocalizeResource(source),
      m_nHeight(source.m_nHeight),
      m_nWidth(source.m_nWidth),
      m_dwCloseTime(source.m_dwCloseTime),
      m_dwCloseEffect(source.m_dwCloseEffect),
      m_dwOpenTime(source.m_dwOpenTime),
      m_dwOpenEffect(source.m_dwOpenEffect) {
    // Positions 0 to 4 are taken before this class adds its own children, so Background is 5,
    // Title 6 and SubTitle 7; a child added to or removed from the base class shifts all three.
    AddCopy<CLocalizeBitmap>(source, 5);
    AddCopy<CLocalizeString>(source, 6);
    AddCopy<CLocalizeString>(source, 7);
}

CLocalizeDialog::~CLocalizeDialog() = default;

void CLocalizeDialog::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreInt(ar, m_nHeight);
        CLocalizeSupport::StoreInt(ar, m_nWidth);
        CLocalizeSupport::StoreInt(ar, static_cast<int>(m_dwOpenTime));
        CLocalizeSupport::StoreInt(ar, static_cast<int>(m_dwOpenEffect));
        CLocalizeSupport::StoreInt(ar, static_cast<int>(m_dwCloseTime));
        CLocalizeSupport::StoreInt(ar, static_cast<int>(m_dwCloseEffect));
        return;
    }
    // The values are told apart by their order alone, so they are read as they were stored,
    // opening before closing, although the members are declared the other way round.
    m_nHeight = CLocalizeSupport::LoadInt(ar);
    m_nWidth = CLocalizeSupport::LoadInt(ar);
    m_dwOpenTime = static_cast<DWORD>(CLocalizeSupport::LoadInt(ar));
    m_dwOpenEffect = static_cast<DWORD>(CLocalizeSupport::LoadInt(ar));
    m_dwCloseTime = static_cast<DWORD>(CLocalizeSupport::LoadInt(ar));
    m_dwCloseEffect = static_cast<DWORD>(CLocalizeSupport::LoadInt(ar));
}

int CLocalizeDialog::InventoryFiles(CDictionary* list, LPCTSTR) {
    // The caller's tag is ignored: for a dialog named Login, the children's files are collected
    // with Login as their tag.
    return CLocalizeElement::InventoryFiles(list, _GetObjectName());
}

bool CLocalizeDialog::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CLocalizeElement::LoadFromXML(element)) return false;
    // A missing size gives -1 and a missing time 1000, the values a new dialog starts with; an
    // element with just ClientWidth 640 leaves the height at -1 and the width at 640.
    m_nHeight = element->GetAttributeInteger(_T("ClientHeight"), -1);
    m_nWidth = element->GetAttributeInteger(_T("ClientWidth"), -1);
    m_dwOpenTime = static_cast<DWORD>(element->GetAttributeInteger(_T("OpenTime"), 1000));
    m_dwOpenEffect = element->GetAttributeDWord(_T("OpenEffect"), 0);
    m_dwCloseTime = static_cast<DWORD>(element->GetAttributeInteger(_T("CloseTime"), 1000));
    m_dwCloseEffect = element->GetAttributeDWord(_T("CloseEffect"), 0);
    return true;
}

CLocalizeBitmap* CLocalizeDialog::GetBackground() const {
    return dynamic_cast<CLocalizeBitmap*>(GetCustomObject(_T("Background")));
}

CLocalizeString* CLocalizeDialog::GetTitle() const {
    return dynamic_cast<CLocalizeString*>(GetCustomObject(_T("Title")));
}

CLocalizeString* CLocalizeDialog::GetSubTitle() const {
    return dynamic_cast<CLocalizeString*>(GetCustomObject(_T("SubTitle")));
}

CLocalizeDialogs::CLocalizeDialogs(LPCTSTR name) {
    _SetClassName(_T("Dialogs"));
    _Localize(name);
}

CLocalizeDialogs::CLocalizeDialogs(const CLocalizeDialogs& source) : CContainer() {
    CLocalizeSupport::CopyList<CLocalizeDialog>(*this, source);
}

CLocalizeDialogs::~CLocalizeDialogs() = default;

CCustomObject* CLocalizeDialogs::CreateCustomObject() { return new CLocalizeDialog(_T("Dialog")); }

CLocalizeDialog* CLocalizeDialogs::GetLocalizeDialog(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeDialog*>(GetCustomObject(index));
}

CLocalizeDialog* CLocalizeDialogs::GetLocalizeDialog(LPCTSTR name) const {
    return dynamic_cast<CLocalizeDialog*>(GetCustomObject(name));
}
