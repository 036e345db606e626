/*
 * Keeps the shared settings and the list of applications, and moves both between memory and XML.
 * The container base deals with its part first, then the settings are read or written here.
 * Applications hold a pointer back to this manager and read mode, skin and language from it when
 * they search or build, so a changed setting takes effect at the next such call.
 */
#include "AppConfigExManager.h"

#include "AppConfigEx.h"
#include "AppConfigXml.h"
#include "XMLNodeRef.h"

IMPLEMENT_DYNCREATE(CAppConfigExManager, CContainer)

namespace {

// The last integer is kept in memory only: the file names 0 to 98.
constexpr int kStoredData = CAppConfigExManager::kDataCount - 1;

// Pads to two digits, so index 7 is Data07 and index 42 is Data42; loading and saving must use the
// same form.
CString DataName(int index) {
    CString name;
    name.Format(_T("Data%02d"), index);
    return name;
}

CString IndexedName(LPCTSTR prefix, int index) {
    CString name;
    name.Format(_T("%s%d"), prefix, index);
    return name;
}

}  // namespace

CAppConfigExManager::CAppConfigExManager()
    : m_Skin(_T("Default")),
      m_Language(_T("English")),
      m_Color(_T("Default")),
      m_Version(_T("Default")) {
    _SetClassName(_T("AppConfigManager"));
    _Localize(_T("AppConfigManager"));
    // Makes a second load replace the applications instead of adding to them.
    SetLoadAdding(false);
}

CAppConfigExManager::~CAppConfigExManager() = default;

void CAppConfigExManager::Serialize(CArchive&) {}

// The new application carries the name "unknown app" until its own load or SetAppName, and holds
// this manager by plain pointer, so it must not be used after the manager is gone.
CCustomObject* CAppConfigExManager::CreateCustomObject() { return new CAppConfigEx(this); }

bool CAppConfigExManager::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CContainer::LoadFromXML(element)) return false;
    // A setting absent from the file goes back to its default, even if it was set before the load.
    // If the base load fails, the settings stay as they were.
    m_Language = element->ReadString(_T("Language"), _T("English"));
    m_Skin = element->ReadString(_T("Skin"), _T("Default"));
    m_Color = element->ReadString(_T("Color"), _T("Default"));
    m_Version = element->ReadString(_T("Version"), _T("Default"));
    m_TwainDriverName = element->ReadString(_T("TwainDriverName"), _T(""));
    m_FaxPrinterRegistryNT = element->ReadString(_T("FaxPrinter_Registry_NT"), _T(""));
    m_FaxPrinterRegistry9x = element->ReadString(_T("FaxPrinter_Registry_9x"), _T(""));
    m_bMode = element->ReadBool(_T("Mode"), false);
    m_bLangUpdate = element->ReadBool(_T("LangUpdate"), false);
    m_bAllowStandby = element->ReadBool(_T("AllowStandby"), false);
    m_bTwainStdAlone = element->ReadBool(_T("TwainStdAlone"), true);
    // The integer at index 99 is not read, so it keeps its value over a load.
    for (int i = 0; i < kStoredData; ++i) m_Data[i] = element->ReadInteger(DataName(i), 0);

    CXMLNodeRef devices(element->SearchNode(_T("AuthorizedDevices")));
    if (devices.p) {
        const int count = devices.p->NodeCount();
        for (int i = 0; i < count; ++i) {
            CXMLNodeRef device(devices.p->At(i));
            // Some kernels also report the text between elements: a text node named "#text" is
            // refused for its "#", while one named "Type0" is taken.
            if (IsListEntry(device.p)) m_AuthorizedDevices.Add(device.p->GetText());
        }
    }
    return true;
}

CXMLNodeAbstract* CAppConfigExManager::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CContainer::SaveToXML(parent);
    if (!element) return nullptr;
    element->WriteString(_T("Language"), m_Language);
    element->WriteString(_T("Skin"), m_Skin);
    element->WriteString(_T("Color"), m_Color);
    element->WriteString(_T("Version"), m_Version);
    element->WriteString(_T("TwainDriverName"), m_TwainDriverName);
    element->WriteString(_T("FaxPrinter_Registry_NT"), m_FaxPrinterRegistryNT);
    element->WriteString(_T("FaxPrinter_Registry_9x"), m_FaxPrinterRegistry9x);
    element->WriteBool(_T("Mode"), m_bMode);
    element->WriteBool(_T("LangUpdate"), m_bLangUpdate);
    element->WriteBool(_T("AllowStandby"), m_bAllowStandby);
    element->WriteBool(_T("TwainStdAlone"), m_bTwainStdAlone);
    for (int i = 0; i < kStoredData; ++i)
        if (m_Data[i] != 0) element->WriteInteger(DataName(i), m_Data[i]);

    CXMLNodeRef devices(element->AddNode(_T("AuthorizedDevices")));
    if (devices.p)
        for (INT_PTR i = 0; i < m_AuthorizedDevices.GetSize(); ++i)
            devices.p->WriteString(IndexedName(_T("Type"), static_cast<int>(i)),
                                   m_AuthorizedDevices[i]);
    return element;
}

CAppConfigEx* CAppConfigExManager::GetApp(LPCTSTR name) const {
    if (!name) return nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        // The cast is unchecked: the container must hold nothing but CAppConfigEx objects, which
        // is what CreateCustomObject makes.
        auto* app = static_cast<CAppConfigEx*>(GetCustomObject(i));
        if (app && app->GetAppName().CompareNoCase(name) == 0) return app;
    }
    return nullptr;
}

CAppConfigEx* CAppConfigExManager::GetAppConfigEx(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return static_cast<CAppConfigEx*>(GetCustomObject(index));
}

// The base class looks up the object name, which is separate from the AppName that GetApp
// compares.
CAppConfigEx* CAppConfigExManager::GetAppConfigEx(LPCTSTR objectName) const {
    return static_cast<CAppConfigEx*>(GetCustomObject(objectName));
}

int CAppConfigExManager::GetData(int index) const {
    return index >= 0 && index < kDataCount ? m_Data[index] : 0;
}

void CAppConfigExManager::SetData(int index, int value) {
    if (index >= 0 && index < kDataCount) m_Data[index] = value;
}

// Copied item by item because CStringArray cannot be assigned.
void CAppConfigExManager::GetAuthorizedDevices(CStringArray& devices) const {
    devices.RemoveAll();
    for (INT_PTR i = 0; i < m_AuthorizedDevices.GetSize(); ++i) devices.Add(m_AuthorizedDevices[i]);
}

void CAppConfigExManager::SetAuthorizedDevices(const CStringArray& devices) {
    m_AuthorizedDevices.RemoveAll();
    for (INT_PTR i = 0; i < devices.GetSize(); ++i) m_AuthorizedDevices.Add(devices[i]);
}
