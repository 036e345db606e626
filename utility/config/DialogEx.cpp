/*
 * Ties a dialog to the application's localised description and lookup tables. The constructors end
 * in Bind, which takes the tables from the CWinAppEx object and keeps plain pointers to them; the
 * keyed getters then hand those pointers to CKeyedLookup. The configuration, its manager and the
 * resource loader are instead fetched from the application on demand, so a lookup uses the current
 * colour scheme with the tables of the last Bind. When the application replaces its tables,
 * UpdateSkin has to run before the next lookup.
 */
#include "DialogEx.h"

#include <memory>

#include "AppConfigEx.h"
#include "AppConfigExManager.h"
#include "KeyedLookup.h"
#include "LocalizeDialog.h"
#include "WinAppEx.h"
#include "XMLDocument.h"
#include "XMLNodeAbstract.h"

namespace {

// Null when there is no application object or when it is of another class, so callers test the
// result.
CWinAppEx* TheApp() { return dynamic_cast<CWinAppEx*>(AfxGetApp()); }

}  // namespace

IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

CDialogEx::CDialogEx(LPCTSTR name) : CDialog() { Bind(name); }

CDialogEx::CDialogEx(LPCTSTR name, LPCTSTR templateName, CWnd* parent)
    : CDialog(templateName, parent) {
    Bind(name);
}

CDialogEx::CDialogEx(LPCTSTR name, UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
    Bind(name);
}

CDialogEx::~CDialogEx() = default;

// UpdateSkin passes m_Name's own text here, which CString assignment copes with; the steps below
// therefore read m_Name and no longer name.
void CDialogEx::Bind(LPCTSTR name) {
    m_Name = name ? name : _T("");
    CWinAppEx* app = TheApp();
    if (!app) {
        ::MessageBox(nullptr, _T("no app..."), nullptr, MB_OK);
        ::FatalExit(0);
    }
    CLocalizeDialogs* dialogs = app->GetDialogs();
    m_pDialog = dialogs && dialogs->GetCount() > 0 ? dialogs->GetLocalizeDialog(m_Name) : nullptr;
    // The new description goes into the application's list at once, because the defaulted
    // destructor of the dialog deletes nothing.
    if (!m_pDialog && dialogs) {
        m_pDialog = new CLocalizeDialog(m_Name);
        dialogs->Add(m_pDialog);
    }
    m_pStringTable = app->GetStringTable();
    m_pColorTable = app->GetColorTable();
    m_pResources = app->GetResources();
    m_pResourceTable = app->GetResourceTable();
    m_pResourceTableGif = app->GetResourceTableGif();
    m_pFontTable = app->GetFontTable();
}

void CDialogEx::UpdateSkin() { Bind(m_Name); }

CLocalizeBitmap* CDialogEx::GetResBackground() const {
    return m_pDialog ? m_pDialog->GetBackground() : nullptr;
}

CLocalizeControls* CDialogEx::GetResControls() const {
    return m_pDialog ? m_pDialog->GetControls() : nullptr;
}

CAppConfigEx* CDialogEx::GetAppConfigEx() const {
    CWinAppEx* app = TheApp();
    return app ? app->GetAppConfigEx() : nullptr;
}

CAppConfigExManager* CDialogEx::GetAppConfigExManager() const {
    CWinAppEx* app = TheApp();
    return app ? app->GetAppConfigExManager() : nullptr;
}

CResourceLoader* CDialogEx::GetResLoader() const {
    CWinAppEx* app = TheApp();
    return app ? app->GetResLoader() : nullptr;
}

bool CDialogEx::GetMode() const {
    CAppConfigExManager* manager = GetAppConfigExManager();
    return manager && manager->GetMode();
}

CString CDialogEx::GetResourcePath(LPCTSTR file) const {
    CAppConfigEx* config = GetAppConfigEx();
    if (!config) return CAppConfigEx::kNotFound;
    return config->GetDialogResPath(m_Name, file, nullptr, nullptr);
}

// Read afresh for each colour or resource lookup; without a manager the scheme is an empty text.
CString CDialogEx::Scheme() const {
    CAppConfigExManager* manager = GetAppConfigExManager();
    return manager ? manager->GetColor() : CString();
}

CString CDialogEx::GetString(LPCTSTR key) { return CKeyedLookup::String(m_pStringTable, key); }

CString CDialogEx::GetColor(LPCTSTR key) {
    return CKeyedLookup::Color(m_pColorTable, Scheme(), key);
}

CString CDialogEx::GetResource(LPCTSTR key) {
    return CKeyedLookup::Resource(m_pResourceTable, Scheme(), key, false);
}

CString CDialogEx::GetResourceGif(LPCTSTR key) {
    return CKeyedLookup::Resource(m_pResourceTableGif, Scheme(), key, true);
}

void CDialogEx::GetFont(LPCTSTR key, CFont* font) { CKeyedLookup::Font(m_pFontTable, key, font); }

LOGFONTW CDialogEx::GetFontIndirect(LPCTSTR key) {
    return CKeyedLookup::FontIndirect(m_pFontTable, key);
}

bool CDialogEx::LoadFromXMLFile(LPCTSTR path) {
    if (!path || !CUtility::FileExists(path)) return false;
    auto document = std::make_unique<CXMLDocument>();
    document->LoadFromFile(path, false);
    CXMLNodeAbstract* root = document->Root();
    if (!root) return false;
    // A virtual call, so a derived dialog's override reads the root here.
    const bool loaded = LoadFromXML(root);
    // Released whatever LoadFromXML answered, and while the document still exists: the unique_ptr
    // ends only when the method returns.
    root->Release();
    return loaded;
}

bool CDialogEx::LoadFromXML(CXMLNodeAbstract* element) {
    return element && element->GetAttribute(_T("Class")) == _T("View");
}
