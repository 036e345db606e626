/*
 * Sets up an application's configuration and answers lookups from it. The constructor starts COM,
 * makes the manager and the loader and runs UpdateSkin, which loads the application list and picks
 * the entry with the application's name. The accessors go through that entry, a plain pointer, and
 * answer null or not found once ReleaseObjects has cleared it.
 */
#include "WinAppEx.h"

#include "AppConfigEx.h"
#include "AppConfigExManager.h"
#include "KeyedLookup.h"
#include "LocalizeApp.h"
#include "ResourceLoader.h"
#include "TSDevicesConf.h"
#include "Utility.h"

IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

CWinAppEx::CWinAppEx(LPCTSTR name, bool standalone, AFX_MODULE_STATE* moduleState)
    : CWinApp(nullptr, moduleState), m_bStandalone(standalone) {
    ::CoInitialize(nullptr);
    // GetModuleHandle neither loads the module nor adds a reference: it has to be loaded already,
    // and there is nothing to free. A program that is not standalone keeps a null handle.
    if (m_bStandalone)
        m_hConfigModule = ::GetModuleHandle(CUtility::MultiCompilLibrary(_T("zezadov.ds")));
    m_AppName = name ? name : _T("");
    m_pManager = std::make_unique<CAppConfigExManager>();
    m_pLoader = std::make_unique<CResourceLoader>();
    // Comes last because it uses the module handle, the name and the manager set above.
    UpdateSkin();
}

CWinAppEx::~CWinAppEx() {
    // The devices configuration goes before the objects and COM, not after the
    // destructor as a member would.
    m_pDevices.reset();
    ReleaseObjects();
    ::CoUninitialize();
}

// Needs the manager, so it can run only before ReleaseObjects.
void CWinAppEx::UpdateSkin() {
    const CString path =
        CUtility::GetCfgProductPath(_T("Applications.xml"), m_hConfigModule, false);
    if (!CUtility::FileExists(path)) {
        CString text;
        text.Format(_T("%s not found !"), path.GetString());
        ::MessageBox(nullptr, text, _T("Error"), MB_OK);
        ::FatalExit(0);
    }
    m_pManager->LoadFromXMLFile(path, false);
    // Fetched again after each load, so the entry belongs to the contents just read.
    m_pAppConfig = m_pManager->GetApp(m_AppName);
    if (!m_pAppConfig) {
        CString text;
        text.Format(_T("%s is not registred in the applications.xml file"), m_AppName.GetString());
        ::MessageBox(nullptr, text, _T("Error"), MB_OK);
        ::FatalExit(0);
    }
    m_pAppConfig->BuildResources(nullptr, m_hConfigModule);
    m_pAppConfig->BuildLanguage();
}

void CWinAppEx::ReleaseObjects() {
    // Cleared along with the manager it came from; the accessors test it for null.
    m_pAppConfig = nullptr;
    m_pLoader.reset();
    m_pManager.reset();
}

CString CWinAppEx::GetString(LPCTSTR key) { return CKeyedLookup::String(GetStringTable(), key); }

CString CWinAppEx::GetColor(LPCTSTR key) {
    // The manager's colour goes with the key; after ReleaseObjects an empty string takes its
    // place.
    return CKeyedLookup::Color(GetColorTable(), m_pManager ? m_pManager->GetColor() : CString(),
                               key);
}

CString CWinAppEx::GetResource(LPCTSTR key) {
    return CKeyedLookup::Resource(GetResourceTable(),
                                  m_pManager ? m_pManager->GetColor() : CString(), key, false);
}

void CWinAppEx::GetFont(LPCTSTR key, CFont* font) { CKeyedLookup::Font(GetFontTable(), key, font); }

LOGFONTW CWinAppEx::GetFontIndirect(LPCTSTR key) {
    return CKeyedLookup::FontIndirect(GetFontTable(), key);
}

CString CWinAppEx::GetCommonResPath(LPCTSTR file) const {
    if (!m_pAppConfig) return CAppConfigEx::kNotFound;
    return m_pAppConfig->GetCommonResPath(_T("Common\\Resources"), file, nullptr);
}

CString CWinAppEx::GetResourcePath(LPCTSTR file) const {
    if (!m_pAppConfig) return CAppConfigEx::kNotFound;
    // Same call as for the common resources, with the application's name in place of the common
    // folder.
    return m_pAppConfig->GetCommonResPath(m_AppName, file, nullptr);
}

CLocalizeDialogs* CWinAppEx::GetDialogs() const {
    return m_pAppConfig && m_pAppConfig->GetApp() ? m_pAppConfig->GetApp()->GetDialogs() : nullptr;
}

CLocalizeResources* CWinAppEx::GetResources() const {
    return m_pAppConfig && m_pAppConfig->GetApp() ? m_pAppConfig->GetApp()->GetResources()
                                                  : nullptr;
}

CStringTable* CWinAppEx::GetStringTable() const {
    return m_pAppConfig ? m_pAppConfig->GetStringTable() : nullptr;
}

CColorTable* CWinAppEx::GetColorTable() const {
    return m_pAppConfig ? m_pAppConfig->GetColorTable() : nullptr;
}

CResourceTable* CWinAppEx::GetResourceTable() const {
    return m_pAppConfig ? m_pAppConfig->GetResourceTable() : nullptr;
}

CResourceTable* CWinAppEx::GetResourceTableGif() const {
    return m_pAppConfig ? m_pAppConfig->GetResourceTableGif() : nullptr;
}

CFontTable* CWinAppEx::GetFontTable() const {
    return m_pAppConfig ? m_pAppConfig->GetFontTable() : nullptr;
}

CTSDevicesConf* CWinAppEx::GetDevices() {
    // Concurrent first callers wait for one load. If it throws, the flag stays unset and the next
    // call tries again.
    std::call_once(m_DevicesMade, [this] {
        m_pDevices = std::make_unique<CTSDevicesConf>();
        m_pDevices->Load();
    });
    return m_pDevices.get();
}
