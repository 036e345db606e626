// The dialog base of the family's programs: binds a dialog to its localised
// description and to the application's tables, and answers the application's
// keyed lookups from them. The dialog borrows everything; a description it had
// to make stays in the application's dialog list.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"

class CAppConfigEx;
class CAppConfigExManager;
class CColorTable;
class CFontTable;
class CLocalizeBitmap;
class CLocalizeControls;
class CLocalizeDialog;
class CLocalizeResources;
class CResourceLoader;
class CResourceTable;
class CStringTable;
class CXMLNodeAbstract;

class BASEWERK_API CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)

public:
    // A program without a CWinAppEx application object ends here.
    explicit CDialogEx(LPCTSTR name);
    CDialogEx(LPCTSTR name, LPCTSTR templateName, CWnd* parent);
    CDialogEx(LPCTSTR name, UINT templateId, CWnd* parent);
    CDialogEx(const CDialogEx&) = delete;
    CDialogEx& operator=(const CDialogEx&) = delete;
    ~CDialogEx() override;

protected:
    // True when the element's "Class" is "View".
    virtual bool LoadFromXML(CXMLNodeAbstract* element);

public:
    // Binds the dialog again, to the application's current tables.
    virtual void UpdateSkin();

    CLocalizeDialog* GetLocalizeDialog() const { return m_pDialog; }
    CLocalizeResources* GetLocalizeResources() const { return m_pResources; }
    CLocalizeBitmap* GetResBackground() const;
    CLocalizeControls* GetResControls() const;
    CStringTable* GetStringTable() const { return m_pStringTable; }
    CColorTable* GetColorTable() const { return m_pColorTable; }
    CResourceTable* GetResourceTable() const { return m_pResourceTable; }
    CResourceTable* GetResourceTableGif() const { return m_pResourceTableGif; }
    CFontTable* GetFontTable() const { return m_pFontTable; }

    // The application's, looked up on each call.
    CAppConfigEx* GetAppConfigEx() const;
    CAppConfigExManager* GetAppConfigExManager() const;
    CResourceLoader* GetResLoader() const;
    bool GetMode() const;
    CString GetResourcePath(LPCTSTR file) const;

    CString GetString(LPCTSTR key);
    CString GetColor(LPCTSTR key);
    CString GetResource(LPCTSTR key);
    CString GetResourceGif(LPCTSTR key);
    void GetFont(LPCTSTR key, CFont* font);
    LOGFONTW GetFontIndirect(LPCTSTR key);

protected:
    // False for a null path, a missing file or a document without a root; the
    // library's own parser reads the file whatever kernel is selected.
    bool LoadFromXMLFile(LPCTSTR path);

private:
    void Bind(LPCTSTR name);
    CString Scheme() const;

    CString m_Name;
    CLocalizeDialog* m_pDialog = nullptr;
    CLocalizeResources* m_pResources = nullptr;
    CStringTable* m_pStringTable = nullptr;
    CColorTable* m_pColorTable = nullptr;
    CResourceTable* m_pResourceTable = nullptr;
    CResourceTable* m_pResourceTableGif = nullptr;
    CFontTable* m_pFontTable = nullptr;
};
