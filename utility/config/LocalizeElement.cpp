/*
 * Keeps two owned containers side by side: the sub-objects, which derived constructors add and the
 * other methods walk by position or look up by name, and the parameters, which each successful
 * load from XML rebuilds. The typed parameter getters run through GetStringParam, GetCustomParam
 * and Find, so a value stays text until it is asked for. The sub-objects must be in place before
 * Serialize or LoadFromXML is called, since neither creates a missing one.
 */
#include "LocalizeElement.h"

#include "LocalizeSupport.h"
#include "XMLNodeRef.h"

IMPLEMENT_DYNAMIC(CLocalizeElement, CElement)

CLocalizeElement::CLocalizeElement(LPCTSTR name)
    : m_pObjects(new CContainer()), m_pParams(new CContainer()) {
    _SetClassName(_T("Element"));
    _Localize(name);
}

CLocalizeElement::CLocalizeElement(const CLocalizeElement& source)
    : CElement(), m_pObjects(new CContainer()), m_pParams(new CContainer()) {
    CLocalizeSupport::CopyState(*this, source);
    CLocalizeSupport::CopyState(*m_pObjects, *source.m_pObjects);
    CLocalizeSupport::CopyList<CLocalizeParam>(*m_pParams, *source.m_pParams);
}

CLocalizeElement::~CLocalizeElement() = default;

void CLocalizeElement::Serialize(CArchive& ar) {
    if (!ar.IsStoring()) m_pParams->DeleteAll();
    CElement::Serialize(ar);
    // Neither a count nor a name is written for the sub-objects, so the loading object needs the
    // same ones in the same order as the stored one; reordering them in a derived constructor
    // makes existing archives misread.
    for (int i = 0; i < m_pObjects->GetCount(); ++i) m_pObjects->GetCustomObject(i)->Serialize(ar);
    // The parameters' own forms are empty, and a stored count names nothing that
    // could be read back: the count is written and, loading, passed over.
    m_pParams->CCustomObject::Serialize(ar);
    if (ar.IsStoring())
        CLocalizeSupport::StoreInt(ar, m_pParams->GetCount());
    else
        CLocalizeSupport::LoadInt(ar);
}

int CLocalizeElement::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    int total = 0;
    for (int i = 0; i < m_pObjects->GetCount(); ++i)
        total += m_pObjects->GetCustomObject(i)->InventoryFiles(list, tag);
    return total;
}

bool CLocalizeElement::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_pObjects->_SetObjectName(_GetObjectName());
    for (int i = 0; i < m_pObjects->GetCount(); ++i) {
        CCustomObject* object = m_pObjects->GetCustomObject(i);
        CXMLNodeRef child(element->SearchNode(0, object->_GetObjectName()));
        // The result is ignored: a sub-object that fails to load does not fail the element.
        if (child.p) object->LoadFromXML(child.p);
    }
    // Without this a second load would list each parameter twice, and Find would keep returning
    // the old one.
    m_pParams->DeleteAll();
    const int count = element->NodeCount();
    for (int i = 0; i < count; ++i) {
        CXMLNodeRef child(element->At(i));
        if (!child.p || !child.p->HasAttributes()) continue;
        if (child.p->GetAttribute(_T("Class")).CompareNoCase(_T("Param")) != 0) continue;
        auto param = std::make_unique<CLocalizeParam>(child.p->GetNodeName());
        // A parameter that does not load is kept with its defaults.
        param->LoadFromXML(child.p);
        // The unique_ptr owns the parameter while it loads, so an exception there frees it; from
        // here the list holds it.
        m_pParams->Add(param.release());
    }
    return true;
}

CXMLNodeAbstract* CLocalizeElement::SaveToXML(CXMLNodeAbstract*) { return nullptr; }

CString CLocalizeElement::GetStringParam(LPCTSTR name) const {
    const CLocalizeParam* param = GetCustomParam(name);
    // A parameter that was loaded without a "Value" attribute gives its placeholder text here, not
    // the empty text.
    return param ? param->GetValue() : CString();
}

int CLocalizeElement::GetIntegerParam(LPCTSTR name) const {
    return CUtility::StrToInteger(GetStringParam(name));
}

bool CLocalizeElement::GetBooleanParam(LPCTSTR name) const {
    return CUtility::StrToBool(GetStringParam(name));
}

CString CLocalizeElement::GetFileParam(LPCTSTR name) const { return GetStringParam(name); }

CString CLocalizeElement::GetColorParam(LPCTSTR name) const { return GetStringParam(name); }

int CLocalizeElement::Add(CCustomObject* object) { return m_pObjects->Add(object); }

int CLocalizeElement::Find(LPCTSTR name) const {
    if (!name) return -1;
    for (int i = 0; i < m_pParams->GetCount(); ++i)
        if (m_pParams->GetCustomObject(i)->_GetObjectName().Compare(name) == 0) return i;
    return -1;
}

CCustomObject* CLocalizeElement::GetCustomObject(LPCTSTR name) const {
    return m_pObjects->GetCustomObject(name);
}

CLocalizeParam* CLocalizeElement::GetCustomParam(LPCTSTR name) const {
    const int index = Find(name);
    // The cast is unchecked, so nothing but CLocalizeParam objects may be put into m_pParams.
    return index < 0 ? nullptr : static_cast<CLocalizeParam*>(m_pParams->GetCustomObject(index));
}
