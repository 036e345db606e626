/*
 * Fills one language entry from XML attributes and writes nothing back: Serialize leaves the
 * archive untouched and SaveToXML returns null.
 */
#include "Language.h"

IMPLEMENT_DYNCREATE(CLanguage, CElement)

CLanguage::CLanguage() {
    _SetClassName(_T("Langage"));
    EnableLocalize();
}

CLanguage::~CLanguage() = default;

void CLanguage::Serialize(CArchive&) {}

bool CLanguage::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_PLI = element->GetAttributeString(_T("PLI"), _T(""));
    m_SLI = element->GetAttributeString(_T("SLI"), _T(""));
    m_Description = element->GetAttributeString(_T("DESCRIPTION"), _T(""));
    // An entry has to state its permission: without this attribute
    // CLangageList::IsInstallAuthorized refuses the language.
    m_bAuthorized = element->GetAttributeBool(_T("AUTHORIZED"), false);
    m_SetupCommand = element->GetAttributeString(_T("SetupCommand"), _T(""));
    m_XmlTagLanguage = element->GetAttributeString(_T("XmlTagLanguage"), _T(""));
    return true;
}

CXMLNodeAbstract* CLanguage::SaveToXML(CXMLNodeAbstract*) { return nullptr; }
