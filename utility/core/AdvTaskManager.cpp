/*
 * Gives a list of program names and time-outs its XML form: each record adds its two values to the
 * element its base class handles, and the container supplies new records through its factory
 * method.
 */
#include "AdvTaskManager.h"

#include "XMLNodeAbstract.h"

namespace {
const TCHAR kInfoName[] = _T("AdvTaskManager.AdvTaskInfo");
const TCHAR kContainerName[] = _T("AdvTaskManager.AdvTaskInfoContainer");
}  // namespace

IMPLEMENT_DYNCREATE(CAdvTaskInfo, CElement)

CAdvTaskInfo::CAdvTaskInfo() {
    _SetClassName(kInfoName);
    _SetObjectName(kInfoName);
    EnableLocalize();
}

CAdvTaskInfo::CAdvTaskInfo(const CAdvTaskInfo& source)
    : CElement(source), m_strProcessName(source.m_strProcessName), m_nTimeout(source.m_nTimeout) {}

CAdvTaskInfo::~CAdvTaskInfo() = default;

bool CAdvTaskInfo::LoadFromXML(CXMLNodeAbstract* element) {
    // The base part goes first; if it refuses the element, name and time-out keep their earlier
    // values.
    if (!CElement::LoadFromXML(element)) return false;
    m_strProcessName = element->ReadString(_T("ProcessName"), _T(""));
    // The fallback of 1000 equals a new record's initial time-out, so keep the two in step.
    m_nTimeout = element->ReadInteger(_T("Timeout"), 1000);
    return true;
}

CXMLNodeAbstract* CAdvTaskInfo::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (element == nullptr) return nullptr;
    element->WriteString(_T("ProcessName"), m_strProcessName);
    element->WriteInteger(_T("Timeout"), m_nTimeout);
    return element;
}

IMPLEMENT_DYNCREATE(CAdvTaskInfoContainer, CContainer)

CAdvTaskInfoContainer::CAdvTaskInfoContainer() {
    _SetClassName(kContainerName);
    _SetObjectName(kContainerName);
    EnableLocalize();
}

CAdvTaskInfoContainer::~CAdvTaskInfoContainer() = default;

CCustomObject* CAdvTaskInfoContainer::CreateCustomObject() { return new CAdvTaskInfo; }

CAdvTaskManager::CAdvTaskManager() : m_pContainer(new CAdvTaskInfoContainer) {}

// The manager owns the container made in its constructor; copying is deleted, so no second manager
// deletes it again.
CAdvTaskManager::~CAdvTaskManager() { delete m_pContainer; }
