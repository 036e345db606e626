// One application of "Applications.xml": its name, release and resource
// folders, and the tables, texts and dialog descriptions its resource files
// fill. The resource files are plain files below the data folder in development
// mode and members of ".dat" array files in release mode (the manager's Mode).
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"
#include "Element.h"

class CAppConfigExManager;
class CColorTable;
class CDictionary;
class CFontTable;
class CLocalizeApp;
class CMenuTable;
class CResourceTable;
class CStringTable;
class CWindowTable;

class BASEWERK_API CAppConfigEx : public CElement {
    DECLARE_DYNAMIC(CAppConfigEx)

public:
    // What the path searches answer when no file exists.
    static constexpr LPCTSTR kNotFound = _T("!Not Found!");

    // The description is named after AppName ("unknown app").
    explicit CAppConfigEx(CAppConfigExManager* manager);
    // The description takes the name; AppName stays "unknown app".
    CAppConfigEx(CAppConfigExManager* manager, LPCTSTR appName);
    // The tables and the description are owned: no copy may share them.
    CAppConfigEx(const CAppConfigEx&) = delete;
    CAppConfigEx& operator=(const CAppConfigEx&) = delete;
    ~CAppConfigEx() override;

    // No archive form: nothing is written or read.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;
    bool LoadFromIniFile(LPCTSTR path);
    void SaveToIniFile(LPCTSTR path);

    CString GetAppName() const { return m_AppName; }
    void SetAppName(LPCTSTR name) { m_AppName = name ? name : _T(""); }
    CString GetRelease() const { return m_Release; }
    void SetRelease(LPCTSTR release) { m_Release = release ? release : _T(""); }
    // Characters 0, 2 and 3 of the release; empty when the release is shorter.
    CString GetMajorRelease() const;
    CString GetMinorReleaseHi() const;
    CString GetMinorReleaseLo() const;
    // The list itself, in search order.
    CStringArray* GetResources() { return &m_Resources; }

    CLocalizeApp* GetApp() const { return m_pApp.get(); }
    CStringTable* GetStringTable() const { return m_pStringTable.get(); }
    CColorTable* GetColorTable() const { return m_pColorTable.get(); }
    CWindowTable* GetWindowTable() const { return m_pWindowTable.get(); }
    CResourceTable* GetResourceTable() const { return m_pResourceTable.get(); }
    CResourceTable* GetResourceTableGif() const { return m_pResourceTableGif.get(); }
    CMenuTable* GetMenuTable() const { return m_pMenuTable.get(); }
    CFontTable* GetFontTable() const { return m_pFontTable.get(); }

    bool IsDebugMode() const;
    bool IsReleaseMode() const { return !IsDebugMode(); }
    // The language named by the manager's Language; "Default" (24) when none.
    TLocalizeLanguage GetLanguageCode() const;
    bool BuildLanguage();
    // Empties and refills the tables from the resource folders (the font table
    // is not emptied); with an inventory, adds (path, folder) per file used.
    bool BuildResources(CDictionary* inventory, HMODULE module);
    bool BuildDialogs(CDictionary* inventory);
    bool BuildPackages(LPCTSTR packages);

    CString GetResourcePath(HMODULE module) const;
    // An application-wide resource file of one resource folder: the path found,
    // or "!Not Found!".
    CString GetCommonResPath(LPCTSTR resourceFolder, LPCTSTR fileName, HMODULE module) const;
    // A dialog's resource file over every resource folder: the path found, or
    // "!Not Found!"; folder (when given) receives the resource folder, emptied
    // when nothing is found.
    CString GetDialogResPath(LPCTSTR dialogName, LPCTSTR fileName, CString* folder,
                             HMODULE module) const;

private:
    CAppConfigEx(CAppConfigExManager* manager, LPCTSTR appName, LPCTSTR descriptionName);
    bool FileExists(LPCTSTR path, bool archive) const;
    CString ReleaseCharacter(int index) const;
    void LoadCommonTables(LPCTSTR folder, CDictionary* inventory, HMODULE module);
    void LoadDialogTables(LPCTSTR dialogName, CDictionary* inventory, HMODULE module);
    void AddMenuFiles(CDictionary* inventory, LPCTSTR path, LPCTSTR folder) const;

    CString m_Release;
    CString m_AppName;
    CStringArray m_Resources;
    CAppConfigExManager* m_pManager;  // not owned
    std::unique_ptr<CLocalizeApp> m_pApp;
    std::unique_ptr<CStringTable> m_pStringTable;
    std::unique_ptr<CColorTable> m_pColorTable;
    std::unique_ptr<CWindowTable> m_pWindowTable;
    std::unique_ptr<CResourceTable> m_pResourceTable;
    std::unique_ptr<CResourceTable> m_pResourceTableGif;
    std::unique_ptr<CMenuTable> m_pMenuTable;
    std::unique_ptr<CFontTable> m_pFontTable;
};
