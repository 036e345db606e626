/*
 * Adds to a sub-view a control style, an associated file name and three children: two icons and a
 * tooltip. The style and file name are plain members, filled from XML or an archive, while the
 * children sit in the inherited container, where the getters find them by name and the copy
 * constructor by position. The list class builds on the sub-view list and narrows its items to
 * controls.
 */
#include "LocalizeControl.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeControl, CLocalizeSubView)

namespace {

constexpr LPCTSTR kNoFile = _T("!No File Description!");

}  // namespace

CLocalizeControl::CLocalizeControl(LPCTSTR name)
    : CLocalizeSubView(name), m_strAssociateFileName(kNoFile) {
    _SetClassName(_T("Control"));
    Add(new CLocalizeIcon(_T("Icon")));
    Add(new CLocalizeIcon(_T("IconOver")));
    Add(new CLocalizeString(_T("Tooltip")));
}

CLocalizeControl::CLocalizeControl(const CLocalizeControl& source)
    : CLocalizeSubView(source),
      m_eControlStyle(source.m_eControlStyle),
      m_strAssociateFileName(source.m_strAssociateFileName) {
    // Positions 0 and 1 are taken before this class adds its children, so the numbers start at 2
    // and follow the Add calls of the other constructor; a change to that order, or to the base's
    // children, has to be matched here.
    AddCopy<CLocalizeIcon>(source, 2);
    AddCopy<CLocalizeIcon>(source, 3);
    AddCopy<CLocalizeString>(source, 4);
}

CLocalizeControl::~CLocalizeControl() = default;

void CLocalizeControl::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreInt(ar, m_eControlStyle);
        CLocalizeSupport::StoreString(ar, m_strAssociateFileName);
        return;
    }
    m_eControlStyle = static_cast<TControlStyle>(CLocalizeSupport::LoadInt(ar));
    m_strAssociateFileName = CLocalizeSupport::LoadString(ar);
}

int CLocalizeControl::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    const int total = CLocalizeElement::InventoryFiles(list, tag);
    CLocalizeSupport::AddFile(list, m_strAssociateFileName, tag, *this);
    // The associated file adds one to the count even when its name is still the placeholder:
    // children that count 3 give 4.
    return total + 1;
}

bool CLocalizeControl::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CLocalizeSubView::LoadFromXML(element)) return false;
    m_eControlStyle =
        CUtility::ControlStyle(element->GetAttributeString(_T("Style"), _T("Standard")));
    m_strAssociateFileName = element->GetAttributeString(_T("FileName"), kNoFile);
    return true;
}

CLocalizeIcon* CLocalizeControl::GetIcon() const {
    return dynamic_cast<CLocalizeIcon*>(GetCustomObject(_T("Icon")));
}

CLocalizeIcon* CLocalizeControl::GetIconOver() const {
    return dynamic_cast<CLocalizeIcon*>(GetCustomObject(_T("IconOver")));
}

CLocalizeString* CLocalizeControl::GetTooltip() const {
    return dynamic_cast<CLocalizeString*>(GetCustomObject(_T("Tooltip")));
}

CLocalizeControls::CLocalizeControls(LPCTSTR name) : CLocalizeSubViews(name) {
    // Runs after the base constructor, so this class name replaces one set there.
    _SetClassName(_T("Controls"));
}

CLocalizeControls::CLocalizeControls(const CLocalizeControls& source) : CLocalizeSubViews(source) {}

CLocalizeControls::~CLocalizeControls() = default;

CCustomObject* CLocalizeControls::CreateCustomObject() {
    return new CLocalizeControl(_T("Control"));
}

CLocalizeControl* CLocalizeControls::GetControl(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeControl*>(GetCustomObject(index));
}

CLocalizeControl* CLocalizeControls::GetControl(LPCTSTR name) const {
    return dynamic_cast<CLocalizeControl*>(GetCustomObject(name));
}
