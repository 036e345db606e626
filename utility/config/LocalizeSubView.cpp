/*
 * Builds, copies and loads the views of a localised dialog, and the list that holds them. A view
 * keeps its bounds and caption as named sub-objects, while its two flags are plain members filled
 * from XML attributes. The getters look the sub-objects up again on each call, so no pointers are
 * kept.
 */
#include "LocalizeSubView.h"

#include "LocalizeControl.h"
#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeSubView, CLocalizeElement)

CLocalizeSubView::CLocalizeSubView(LPCTSTR name) : CLocalizeElement(name) {
    _SetClassName(_T("SubView"));
    Add(new CLocalizeRect(_T("Bounds")));
    Add(new CLocalizeString(_T("Caption")));
}

CLocalizeSubView::CLocalizeSubView(const CLocalizeSubView& source)
    : CLocalizeElement(source), m_bEnable(source.m_bEnable), m_bVisible(source.m_bVisible) {
    // The indexes follow the order of Add in the constructor above: 0 is the bounds, 1 the
    // caption. Change both together.
    AddCopy<CLocalizeRect>(source, 0);
    AddCopy<CLocalizeString>(source, 1);
}

CLocalizeSubView::~CLocalizeSubView() = default;

void CLocalizeSubView::Serialize(CArchive&) {}

bool CLocalizeSubView::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CLocalizeElement::LoadFromXML(element)) return false;
    // A missing attribute sets the flag to true, even if it was false before; a failed base load
    // leaves both flags alone.
    m_bEnable = element->GetAttributeBool(_T("Enable"), true);
    m_bVisible = element->GetAttributeBool(_T("Visible"), true);
    return true;
}

CLocalizeRect* CLocalizeSubView::GetBounds() const {
    return dynamic_cast<CLocalizeRect*>(GetCustomObject(_T("Bounds")));
}

CLocalizeString* CLocalizeSubView::GetCaption() const {
    return dynamic_cast<CLocalizeString*>(GetCustomObject(_T("Caption")));
}

CLocalizeSubViews::CLocalizeSubViews(LPCTSTR name) {
    _SetClassName(_T("SubViews"));
    _Localize(name);
}

CLocalizeSubViews::CLocalizeSubViews(const CLocalizeSubViews& source) : CContainer() {
    CLocalizeSupport::CopyState(*this, source);
    SetLoadAdding(source.GetLoadAdding());
    SetDeleteAll(source.GetDeleteAll());
    for (int i = 0; i < source.GetCount(); ++i) {
        CCustomObject* item = source.GetCustomObject(i);
        // Controls are tested first, so that an object matching both types is not reduced to a
        // plain view. Items of neither type are left out.
        if (auto* control = dynamic_cast<CLocalizeControl*>(item))
            Add(new CLocalizeControl(*control));
        else if (auto* view = dynamic_cast<CLocalizeSubView*>(item))
            Add(new CLocalizeSubView(*view));
    }
}

CLocalizeSubViews::~CLocalizeSubViews() = default;

CCustomObject* CLocalizeSubViews::CreateCustomObject() {
    return new CLocalizeSubView(_T("SubView"));
}

CLocalizeSubView* CLocalizeSubViews::GetSubView(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeSubView*>(GetCustomObject(index));
}

CLocalizeSubView* CLocalizeSubViews::GetSubView(LPCTSTR name) const {
    return dynamic_cast<CLocalizeSubView*>(GetCustomObject(name));
}
