/*
 * Holds one parameter as text with a comment and a type label, filled from XML attributes. The
 * type does not check or convert the value; in this class it only decides whether InventoryFiles
 * treats the value as a file name.
 */
#include "LocalizeParam.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeParam, CElement)

namespace {

constexpr LPCTSTR kDefault = _T("!Default!");

struct TypeName {
    CLocalizeParam::TParamType type;
    LPCTSTR name;
};
// ParamTypeToString falls back to the first row, so String must stay there to match the fallback
// of StringToParamType.
const TypeName kTypes[] = {
    {CLocalizeParam::ptString, _T("String")},   {CLocalizeParam::ptInteger, _T("Integer")},
    {CLocalizeParam::ptBoolean, _T("Boolean")}, {CLocalizeParam::ptFile, _T("File")},
    {CLocalizeParam::ptColor, _T("Color")},
};

}  // namespace

CLocalizeParam::CLocalizeParam(LPCTSTR name)
    : m_strValue(kDefault), m_strComment(kDefault), m_eType(ptString) {
    _SetClassName(_T("Param"));
    _Localize(name);
}

CLocalizeParam::CLocalizeParam(const CLocalizeParam& source)
    : CElement(),
      m_strValue(source.m_strValue),
      m_strComment(source.m_strComment),
      m_eType(source.m_eType) {
    CLocalizeSupport::CopyState(*this, source);
}

CLocalizeParam::~CLocalizeParam() = default;

void CLocalizeParam::Serialize(CArchive&) {}

int CLocalizeParam::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    if (m_eType != ptFile) return 0;
    CLocalizeSupport::AddFile(list, m_strValue, tag, *this);
    return 1;
}

bool CLocalizeParam::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    // Missing attributes overwrite earlier values with the placeholder, so nothing survives from a
    // previous load.
    m_strValue = element->GetAttributeString(_T("Value"), kDefault);
    m_strComment = element->GetAttributeString(_T("Comment"), kDefault);
    m_eType = StringToParamType(element->GetAttributeString(_T("Type"), _T("String")));
    return true;
}

CXMLNodeAbstract* CLocalizeParam::SaveToXML(CXMLNodeAbstract*) { return nullptr; }

CLocalizeParam::TParamType CLocalizeParam::StringToParamType(LPCTSTR name) {
    // "COLOR" matches the last row and gives ptColor; "Date" matches none and ends as ptString.
    if (name)
        for (const TypeName& t : kTypes)
            if (CString(t.name).CompareNoCase(name) == 0) return t.type;
    return ptString;
}

CString CLocalizeParam::ParamTypeToString(TParamType type) {
    for (const TypeName& t : kTypes)
        if (t.type == type) return t.name;
    return kTypes[0].name;
}
