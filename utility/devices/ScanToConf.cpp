/*
 * Carries a device's scan-to settings between memory, XML and an MFC archive. XML values are found
 * by name and fall back to defaults; archive values are found by position alone, so both branches
 * of Serialize must keep the same order. In either form the action travels as text, through
 * actionToStr and strToAction.
 */
#include "ScanToConf.h"

#include "Utility.h"

IMPLEMENT_DYNCREATE(ScanToConf, CElement)

ScanToConf::ScanToConf() {
    _SetClassName(_T("ScanToConf"));
    _SetObjectName(_T("ScanToConf"));
    EnableLocalize();
}

ScanToConf::ScanToConf(const ScanToConf& source) : ScanToConf() { *this = source; }

// Copies plain values only, so self-assignment needs no test. The base class's part is not copied.
ScanToConf& ScanToConf::operator=(const ScanToConf& source) {
    m_Mode = source.m_Mode;
    m_XResolution = source.m_XResolution;
    m_YResolution = source.m_YResolution;
    m_DefaultAction = source.m_DefaultAction;
    m_DelayBeforeAction = source.m_DelayBeforeAction;
    m_bDuplexEnabled = source.m_bDuplexEnabled;
    return *this;
}

ScanToConf::~ScanToConf() = default;

// Null returns false and leaves the settings alone; with an element the result is true even if it
// holds none of the values.
bool ScanToConf::LoadFromXML(CXMLNodeAbstract* element) {
    if (!element) return false;
    m_Mode = element->ReadInteger(_T("mode"), 0);
    m_XResolution = element->ReadInteger(_T("xresolution"), 200);
    m_YResolution = element->ReadInteger(_T("yresolution"), 200);
    // A missing action becomes PAPERPORT through the default, but one that is present with unknown
    // text becomes UNDEF.
    m_DefaultAction = strToAction(element->ReadString(_T("defaultAction"), _T("PAPERPORT")));
    m_DelayBeforeAction = element->ReadInteger(_T("delayBeforeAction"), 5);
    m_bDuplexEnabled = element->ReadBool(_T("duplexEnabled"), false);
    return true;
}

CXMLNodeAbstract* ScanToConf::SaveToXML(CXMLNodeAbstract* parent) {
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(_GetObjectName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->WriteInteger(_T("mode"), m_Mode);
    element->WriteInteger(_T("xresolution"), m_XResolution);
    element->WriteInteger(_T("yresolution"), m_YResolution);
    element->WriteString(_T("defaultAction"), actionToStr(m_DefaultAction));
    element->WriteInteger(_T("delayBeforeAction"), m_DelayBeforeAction);
    element->WriteBool(_T("duplexEnabled"), m_bDuplexEnabled);
    return element;
}

void ScanToConf::Serialize(CArchive& ar) {
    // A field added to one branch only, or at a different place, would shift every later read.
    if (ar.IsStoring()) {
        CUtility::ArStoreInt(ar, m_Mode);
        CUtility::ArStoreInt(ar, m_XResolution);
        CUtility::ArStoreInt(ar, m_YResolution);
        // Stored as text, so the archive does not depend on the enum's numbers.
        CUtility::ArStoreString(ar, actionToStr(m_DefaultAction));
        CUtility::ArStoreInt(ar, m_DelayBeforeAction);
        CUtility::ArStoreBool(ar, m_bDuplexEnabled);
    } else {
        m_Mode = CUtility::ArLoadInt(ar);
        m_XResolution = CUtility::ArLoadInt(ar);
        m_YResolution = CUtility::ArLoadInt(ar);
        m_DefaultAction = strToAction(CUtility::ArLoadString(ar));
        m_DelayBeforeAction = CUtility::ArLoadInt(ar);
        m_bDuplexEnabled = CUtility::ArLoadBool(ar);
    }
}

ScanToConf::Action ScanToConf::strToAction(LPCTSTR text) {
    // Null is tested first, and gives UNDEF like any other text.
    return text && CString(text).CompareNoCase(_T("PAPERPORT")) == 0 ? PAPERPORT : UNDEF;
}

// Any value but PAPERPORT is written as "UNDEF", which strToAction reads back as UNDEF.
CString ScanToConf::actionToStr(Action action) {
    return action == PAPERPORT ? _T("PAPERPORT") : _T("UNDEF");
}
