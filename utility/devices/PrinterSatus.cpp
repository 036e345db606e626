/*
 * Keeps one flag in an XML file whose path is fixed when the object is built. Load and Save hand
 * that path to the container's file routines, while the two XML overrides add the flag to what the
 * container itself reads and writes.
 */
#include "PrinterSatus.h"

#include "Utility.h"

IMPLEMENT_DYNCREATE(CPrinterSatus, CContainer)

CPrinterSatus::CPrinterSatus()
    : m_FilePath(
          CetCfgFilePath(CUtility::GetCfgComPath(_T("QzPrintServer")), _T("PrinterSatus.xml"))) {}

CPrinterSatus::~CPrinterSatus() = default;

// The folder is made here, before any Save needs it; a null file name yields the folder with a
// trailing backslash.
CString CPrinterSatus::CetCfgFilePath(LPCTSTR folder, LPCTSTR fileName) {
    if (!folder || !*folder) return CString();
    if (!CUtility::DirectoryExists(folder)) CUtility::CreateDir(folder);
    return CString(folder) + _T("\\") + (fileName ? fileName : _T(""));
}

bool CPrinterSatus::Load() {
    DeleteAll();
    return LoadFromXMLFile(m_FilePath);
}

void CPrinterSatus::Save() { SaveToXMLFile(m_FilePath); }

bool CPrinterSatus::LoadFromXML(CXMLNodeAbstract* element) {
    // A null element leaves the flag as it was; a missing attribute resets it to false.
    if (!element) return false;
    m_bSetToDefault = element->GetAttributeBool(_T("SetToDefault"), false);
    return CContainer::LoadFromXML(element);
}

CXMLNodeAbstract* CPrinterSatus::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CContainer::SaveToXML(parent);
    if (element) element->AddAttributeBool(_T("SetToDefault"), m_bSetToDefault);
    return element;
}

void CPrinterSatus::Serialize(CArchive&) {}
