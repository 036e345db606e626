/*
 * Finds an application's resource files and fills its tables and dialog descriptions from them.
 * LoadFromXML supplies the ordered list of resource folders; BuildResources then reads the
 * application-wide files of each folder and, for each window those files named, the files of that
 * dialog. The path searches ask the manager's mode at call time and look either among plain files
 * or inside ".dat" archives. BuildResources therefore needs the folder list and the mode set
 * beforehand, and its second stage depends on the window table its first stage filled.
 */
#include "AppConfigEx.h"

#include <vector>

#include "AppConfigExManager.h"
#include "ColorTable.h"
#include "DatUtility.h"
#include "Dictionary.h"
#include "FontTable.h"
#include "LocalizeApp.h"
#include "LocalizeDialog.h"
#include "MenuTable.h"
#include "ResourceTable.h"
#include "StringTable.h"
#include "WindowTable.h"
#include "AppConfigXml.h"
#include "XMLNodeRef.h"

IMPLEMENT_DYNAMIC(CAppConfigEx, CElement)

namespace {

constexpr LPCTSTR kUnknownApp = _T("unknown app");
constexpr LPCTSTR kDefaultRelease = _T("1.00");

// Where an application's look is searched first: the running product's own
// folder, then the folder every product shares.
std::vector<CString> ProductCandidates(HMODULE module) {
    return {CUtility::GetProductID(module), CString(_T("COM"))};
}

// Puts one backslash between parts and none before the first or after the last: {"COM", "Base",
// "a.xml"} gives COM\Base\a.xml. A null part counts as empty but still gets its separator.
CString Joined(std::initializer_list<LPCTSTR> parts) {
    CString path;
    bool first = true;
    for (LPCTSTR part : parts) {
        if (!first) path += _T("\\");
        path += part ? part : _T("");
        first = false;
    }
    return path;
}

}  // namespace

CAppConfigEx::CAppConfigEx(CAppConfigExManager* manager)
    : CAppConfigEx(manager, kUnknownApp, kUnknownApp) {}

CAppConfigEx::CAppConfigEx(CAppConfigExManager* manager, LPCTSTR appName)
    : CAppConfigEx(manager, kUnknownApp, appName) {}

// Both public constructors end here. The manager may be null; otherwise it is kept as a plain
// pointer and asked for mode, skin and language in later calls, so it must outlive this object.
CAppConfigEx::CAppConfigEx(CAppConfigExManager* manager, LPCTSTR appName, LPCTSTR descriptionName)
    : m_Release(kDefaultRelease),
      m_AppName(appName),
      m_pManager(manager),
      m_pApp(new CLocalizeApp(descriptionName ? descriptionName : _T(""))),
      m_pStringTable(new CStringTable(llDefault)),
      m_pColorTable(new CColorTable()),
      m_pWindowTable(new CWindowTable()),
      m_pResourceTable(new CResourceTable()),
      m_pResourceTableGif(new CResourceTable()),
      m_pMenuTable(new CMenuTable()),
      m_pFontTable(new CFontTable()) {
    _SetClassName(_T("AppConfig"));
    _Localize(_T("AppConfig"));
}

CAppConfigEx::~CAppConfigEx() = default;

void CAppConfigEx::Serialize(CArchive&) {}

bool CAppConfigEx::LoadFromIniFile(LPCTSTR) { return false; }

void CAppConfigEx::SaveToIniFile(LPCTSTR) {}

// Replaces the folder list, so loading again does not pile up folders. An element without
// "Resources" leaves the list empty, and BuildResources then loads no files.
bool CAppConfigEx::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_AppName = element->ReadString(_T("AppName"), _T(""));
    m_Release = element->ReadString(_T("Release"), kDefaultRelease);
    m_Resources.RemoveAll();
    CXMLNodeRef resources(element->SearchNode(_T("Resources")));
    if (resources.p) {
        const int count = resources.p->NodeCount();
        for (int i = 0; i < count; ++i) {
            CXMLNodeRef resource(resources.p->At(i));
            if (IsListEntry(resource.p)) m_Resources.Add(resource.p->GetText());
        }
    }
    return true;
}

CXMLNodeAbstract* CAppConfigEx::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (!element) return nullptr;
    element->WriteString(_T("AppName"), m_AppName);
    element->WriteString(_T("Release"), m_Release);
    CXMLNodeRef resources(element->AddNode(_T("Resources")));
    if (resources.p)
        for (INT_PTR i = 0; i < m_Resources.GetSize(); ++i) {
            CString name;
            name.Format(_T("Resource%d"), static_cast<int>(i));
            resources.p->WriteString(name, m_Resources[i]);
        }
    return element;
}

// Gives one character of the release text, so the positions fit a one-digit major number and a
// one-character separator: "3.21" gives major "3", high minor "2" and low minor "1", while "3.2"
// has no low minor and gives an empty text. The index must not be negative.
CString CAppConfigEx::ReleaseCharacter(int index) const {
    if (index >= m_Release.GetLength()) return CString();
    return m_Release.Mid(index, 1);
}

CString CAppConfigEx::GetMajorRelease() const { return ReleaseCharacter(0); }

CString CAppConfigEx::GetMinorReleaseHi() const { return ReleaseCharacter(2); }

CString CAppConfigEx::GetMinorReleaseLo() const { return ReleaseCharacter(3); }

// Without a manager the object counts as being in debug mode, so the searches look for plain
// files.
bool CAppConfigEx::IsDebugMode() const { return !m_pManager || !m_pManager->GetMode(); }

TLocalizeLanguage CAppConfigEx::GetLanguageCode() const {
    if (!m_pManager) return llDefault;
    return CCustomObject::GetLocalizeCode(m_pManager->GetLanguage());
}

// Nothing else in this class passes the language on to the string table, so a change of the
// manager's Language needs another call.
bool CAppConfigEx::BuildLanguage() {
    m_pStringTable->SetLocalizeLanguage(GetLanguageCode());
    return true;
}

bool CAppConfigEx::BuildDialogs(CDictionary* inventory) {
    if (!inventory) return false;
    m_pApp->InventoryFiles(inventory, _T("App"));
    return true;
}

bool CAppConfigEx::BuildPackages(LPCTSTR) { return true; }

// ---- resource paths

bool CAppConfigEx::FileExists(LPCTSTR path, bool archive) const {
    return archive ? CDatUtility::FileExists(path) : CUtility::FileExists(path);
}

CString CAppConfigEx::GetResourcePath(HMODULE module) const {
    return CUtility::GetDataPath(nullptr, module);
}

// In release mode only one place is tried: folder "Base" and file "ColorTable.xml" mean the member
// ColorTable.xml of Default\Base.dat, whatever the skin or product. In development mode the
// product's own folder is tried before COM, as in COM\Base\ColorTable.xml. The data path is put in
// front without a separator, so it must already end in one.
CString CAppConfigEx::GetCommonResPath(LPCTSTR resourceFolder, LPCTSTR fileName,
                                       HMODULE module) const {
    const CString data = GetResourcePath(module);
    if (IsReleaseMode()) {
        const CString archive = data + Joined({_T("Default"), resourceFolder}) + _T(".dat");
        const CString entry = CDatUtility::CreateFileName(archive, fileName);
        if (FileExists(entry, true)) return entry;
        return kNotFound;
    }
    for (const CString& product : ProductCandidates(module)) {
        const CString path = data + Joined({product, resourceFolder, fileName});
        if (FileExists(path, false)) return path;
    }
    return kNotFound;
}

// Products form the outer loop and resource folders the inner one, so a file in the last folder of
// the running product still beats one in the first folder of COM. The first hit ends the search.
CString CAppConfigEx::GetDialogResPath(LPCTSTR dialogName, LPCTSTR fileName, CString* folder,
                                       HMODULE module) const {
    const CString data = GetResourcePath(module);
    const bool release = IsReleaseMode();
    const CString skin = m_pManager ? m_pManager->GetSkin() : CString(_T("Default"));
    for (const CString& product : ProductCandidates(module)) {
        for (INT_PTR i = 0; i < m_Resources.GetSize(); ++i) {
            const CString& resource = m_Resources[i];
            CString found;
            if (release) {
                // For skin "Blue" and folder "Base" this is Blue\Base.dat below the product's
                // folder. The dialog name takes no part in the path, so fileName itself must tell
                // the dialogs apart.
                const CString archive = data + Joined({product, skin, resource}) + _T(".dat");
                const CString entry = CDatUtility::CreateFileName(archive, fileName);
                if (FileExists(entry, true)) found = entry;
            } else {
                // A file in the folder's Resources directory wins over the dialog's own. For
                // folder "Base", skin "Blue" and dialog "Main" the order is Base\Resources,
                // Base\Blue\Main, Base\Default\Main, so a skin needs to hold only the files it
                // changes.
                CString path = data + Joined({product, resource, _T("Resources"), fileName});
                if (FileExists(path, false)) found = path;
                for (LPCTSTR variant : {skin.GetString(), _T("Default")}) {
                    if (!found.IsEmpty()) break;
                    path = data + Joined({product, resource, variant, dialogName, fileName});
                    if (FileExists(path, false)) found = path;
                }
            }
            if (!found.IsEmpty()) {
                if (folder) *folder = resource;
                return found;
            }
        }
    }
    if (folder) folder->Empty();
    return kNotFound;
}

// ---- building the tables

void CAppConfigEx::AddMenuFiles(CDictionary* inventory, LPCTSTR path, LPCTSTR folder) const {
    const CString menuFolder = CUtility::FilePath(path);
    for (int i = 0; i < m_pMenuTable->GetCount(); ++i) {
        auto* item = static_cast<CMenuItem*>(m_pMenuTable->GetCustomObject(i));
        if (item) inventory->Add(menuFolder + item->GetId(), folder);
    }
}

void CAppConfigEx::LoadCommonTables(LPCTSTR folder, CDictionary* inventory, HMODULE module) {
    const bool release = IsReleaseMode();
    const struct {
        LPCTSTR kind;
        CCustomObject* table;
    } kinds[] = {
        {_T("WindowTable"), m_pWindowTable.get()},
        {_T("ResourceTable"), m_pResourceTable.get()},
        {_T("ResourceTableGif"), m_pResourceTableGif.get()},
        {_T("StringTable"), m_pStringTable.get()},
        {_T("ColorTable"), m_pColorTable.get()},
        {_T("MenuTable"), m_pMenuTable.get()},
        {_T("FontTable"), m_pFontTable.get()},
    };
    for (const auto& kind : kinds) {
        const CString path = GetCommonResPath(folder, CString(kind.kind) + _T(".xml"), module);
        // A failed search is not tested for separately: it yields kNotFound, which must therefore
        // stay a text that names no existing file.
        if (!FileExists(path, release)) continue;
        // A file that does not load is passed over: the tables keep what the
        // other files gave them.
        kind.table->LoadFromXMLFile(path, release);
        if (!inventory) continue;
        inventory->Add(path, folder);
        if (kind.table == m_pMenuTable.get()) AddMenuFiles(inventory, path, folder);
    }
}

void CAppConfigEx::LoadDialogTables(LPCTSTR dialogName, CDictionary* inventory, HMODULE module) {
    const bool release = IsReleaseMode();
    const struct {
        LPCTSTR kind;
        CCustomObject* table;  // null: the dialog's own description
    } kinds[] = {
        {_T("resourcetable"), m_pResourceTable.get()},
        {_T("resourcetablegif"), m_pResourceTableGif.get()},
        {_T("colortable"), m_pColorTable.get()},
        {_T("dialog"), nullptr},
        {_T("stringtable"), m_pStringTable.get()},
        {_T("menutable"), m_pMenuTable.get()},
        {_T("fonttable"), m_pFontTable.get()},
    };
    for (const auto& kind : kinds) {
        const CString fileName = CString(dialogName) + _T(".") + kind.kind;
        CString folder;
        const CString path = GetDialogResPath(dialogName, fileName, &folder, module);
        if (!FileExists(path, release)) continue;
        if (kind.table) {
            kind.table->LoadFromXMLFile(path, release);
        } else {
            // Unlike the tables, which gather entries from many files, a description is made new
            // for each dialog file found.
            auto* dialog = new CLocalizeDialog(dialogName);
            m_pApp->GetDialogs()->Add(dialog);
            dialog->LoadFromXMLFile(path, release);
        }
        if (!inventory) continue;
        inventory->Add(path, folder);
        if (kind.table == m_pMenuTable.get()) AddMenuFiles(inventory, path, folder);
    }
}

bool CAppConfigEx::BuildResources(CDictionary* inventory, HMODULE module) {
    // Every table appends and every lookup takes the first match: emptied here,
    // the first resource folder wins, and application-wide entries win over
    // per-dialog ones. Fonts are kept, so a second build's fonts come after the
    // first build's.
    m_pColorTable->DeleteAll();
    m_pResourceTable->DeleteAll();
    m_pResourceTableGif->DeleteAll();
    m_pStringTable->DeleteAll();
    m_pWindowTable->DeleteAll();
    m_pMenuTable->DeleteAll();

    for (INT_PTR i = 0; i < m_Resources.GetSize(); ++i)
        LoadCommonTables(m_Resources[i], inventory, module);

    // Runs after all folders are read, since the window table names the dialogs. LoadDialogTables
    // does not fill the window table, so the table does not grow while it is walked.
    for (int i = 0; i < m_pWindowTable->GetCount(); ++i) {
        auto* window = static_cast<CWindowItem*>(m_pWindowTable->GetCustomObject(i));
        if (window) LoadDialogTables(window->GetDialogName(), inventory, module);
    }
    return true;
}
