/*
 * Describes a virtual control and the list of such controls. Type, file, parameter and mask are
 * plain members, while the bounds and caption are sub-objects found by name. XML loading passes
 * through the base class first, but the archive form carries the plain members alone. The list
 * copies its items one by one, so each list has its own.
 */
#include "LocalizeVirtualCtrl.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeVirtualCtrl, CLocalizeElement)

namespace {

// These placeholders serve both a new control and an XML element that lacks the attribute, so the
// two cases look the same to callers.
constexpr LPCTSTR kNoFile = _T("!No File Description!");
constexpr LPCTSTR kNoMask = _T("Color.Nothing");

}  // namespace

CLocalizeVirtualCtrl::CLocalizeVirtualCtrl(LPCTSTR name)
    : CLocalizeElement(name), m_strFileName(kNoFile), m_strColorMask(kNoMask) {
    _SetClassName(_T("VirtualCtrl"));
    Add(new CLocalizeRect(_T("Bounds")));
    Add(new CLocalizeString(_T("Caption")));
}

CLocalizeVirtualCtrl::CLocalizeVirtualCtrl(const CLocalizeVirtualCtrl& source)
    : CLocalizeElement(source),
      m_eControlType(source.m_eControlType),
      m_strFileName(source.m_strFileName),
      m_nParamEx(source.m_nParamEx),
      m_strColorMask(source.m_strColorMask) {
    // Positions 0 and 1 match the order in which the constructor above adds the bounds and the
    // caption.
    AddCopy<CLocalizeRect>(source, 0);
    AddCopy<CLocalizeString>(source, 1);
}

CLocalizeVirtualCtrl::~CLocalizeVirtualCtrl() = default;

void CLocalizeVirtualCtrl::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreInt(ar, m_eControlType);
        CLocalizeSupport::StoreString(ar, m_strFileName);
        CLocalizeSupport::StoreInt(ar, m_nParamEx);
        CLocalizeSupport::StoreString(ar, m_strColorMask);
        return;
    }
    // Read in the order of storing, since the form has no field names. The type is cast without a
    // range check, so an unlisted number is kept as it is.
    m_eControlType = static_cast<TVirtualCtrlType>(CLocalizeSupport::LoadInt(ar));
    m_strFileName = CLocalizeSupport::LoadString(ar);
    m_nParamEx = CLocalizeSupport::LoadInt(ar);
    m_strColorMask = CLocalizeSupport::LoadString(ar);
}

int CLocalizeVirtualCtrl::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    CLocalizeSupport::AddFile(list, m_strFileName, tag, *this);
    // The 1 stands for this control's own file and is added even when the list is null and nothing
    // was recorded: a base result of 0 gives 1.
    return CLocalizeElement::InventoryFiles(list, tag) + 1;
}

bool CLocalizeVirtualCtrl::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CLocalizeElement::LoadFromXML(element)) return false;
    m_strFileName = element->GetAttributeString(_T("FileName"), kNoFile);
    // The defaults, -1 here and "Unknown" for the type, replace earlier values when an element
    // lacks the attribute.
    m_nParamEx = element->GetAttributeInteger(_T("Param"), -1);
    m_eControlType =
        CUtility::VirtualControlType(element->GetAttributeString(_T("Type"), _T("Unknown")));
    m_strColorMask = element->GetAttributeString(_T("Mask"), kNoMask);
    return true;
}

CLocalizeRect* CLocalizeVirtualCtrl::GetBounds() const {
    // Null if no sub-object has exactly this name or if it is of another type, so callers must
    // check.
    return dynamic_cast<CLocalizeRect*>(GetCustomObject(_T("Bounds")));
}

CLocalizeString* CLocalizeVirtualCtrl::GetCaption() const {
    return dynamic_cast<CLocalizeString*>(GetCustomObject(_T("Caption")));
}

CLocalizeVirtualCtrls::CLocalizeVirtualCtrls(LPCTSTR name) {
    _SetClassName(_T("VirtualCtrls"));
    _Localize(name);
}

CLocalizeVirtualCtrls::CLocalizeVirtualCtrls(const CLocalizeVirtualCtrls& source) : CContainer() {
    // Only items of this control type are copied; others are dropped, and later items then move to
    // lower indexes.
    CLocalizeSupport::CopyList<CLocalizeVirtualCtrl>(*this, source);
}

CLocalizeVirtualCtrls::~CLocalizeVirtualCtrls() = default;

CCustomObject* CLocalizeVirtualCtrls::CreateCustomObject() {
    return new CLocalizeVirtualCtrl(_T("VirtualCtrl"));
}

CLocalizeVirtualCtrl* CLocalizeVirtualCtrls::GetVirtualCtrl(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeVirtualCtrl*>(GetCustomObject(index));
}

CLocalizeVirtualCtrl* CLocalizeVirtualCtrls::GetVirtualCtrl(LPCTSTR name) const {
    return dynamic_cast<CLocalizeVirtualCtrl*>(GetCustomObject(name));
}
