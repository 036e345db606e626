// The application base of the family's programs: finds the program's entry in
// "Applications.xml", builds its resource tables and language, and answers keyed
// lookups of texts, colours, resources and fonts. A program without its
// configuration cannot run: a missing file or entry ends the process.
#pragma once

#include <afxwin.h>

#include <memory>
#include <mutex>

#include "BasewerkApi.h"

class CAppConfigEx;
class CAppConfigExManager;
class CColorTable;
class CFontTable;
class CLocalizeDialogs;
class CLocalizeResources;
class CResourceLoader;
class CResourceTable;
class CStringTable;
class CTSDevicesConf;

class BASEWERK_API CWinAppEx : public CWinApp {
    DECLARE_DYNAMIC(CWinAppEx)

public:
    // The application object of the module that constructs it (the program).
    __attribute__((visibility("hidden"))) explicit CWinAppEx(LPCTSTR name = nullptr,
                                                             bool standalone = false)
        : CWinAppEx(name, standalone, AfxGetStaticModuleState()) {}
    CWinAppEx(LPCTSTR name, bool standalone, AFX_MODULE_STATE* moduleState);
    CWinAppEx(const CWinAppEx&) = delete;
    CWinAppEx& operator=(const CWinAppEx&) = delete;
    ~CWinAppEx() override;

    bool IsStandalone() const { return m_bStandalone; }
    // Reloads "Applications.xml" and rebuilds this application's tables and
    // language.
    void UpdateSkin();
    // Deletes the resource loader and the configuration manager.
    void ReleaseObjects();

    CString GetString(LPCTSTR key);
    CString GetColor(LPCTSTR key);
    CString GetResource(LPCTSTR key);
    void GetFont(LPCTSTR key, CFont* font);
    LOGFONTW GetFontIndirect(LPCTSTR key);

    CString GetCommonResPath(LPCTSTR file) const;
    CString GetResourcePath(LPCTSTR file) const;

    CAppConfigEx* GetAppConfigEx() const { return m_pAppConfig; }
    CAppConfigExManager* GetAppConfigExManager() const { return m_pManager.get(); }
    CResourceLoader* GetResLoader() const { return m_pLoader.get(); }
    CLocalizeDialogs* GetDialogs() const;
    CLocalizeResources* GetResources() const;
    CStringTable* GetStringTable() const;
    CColorTable* GetColorTable() const;
    CResourceTable* GetResourceTable() const;
    CResourceTable* GetResourceTableGif() const;
    CFontTable* GetFontTable() const;
    // The devices configuration, made and loaded on the first call; the same
    // object until the application ends.
    CTSDevicesConf* GetDevices();

private:
    CString m_AppName;
    bool m_bStandalone;
    HMODULE m_hConfigModule = nullptr;
    std::unique_ptr<CAppConfigExManager> m_pManager;
    std::unique_ptr<CResourceLoader> m_pLoader;
    CAppConfigEx* m_pAppConfig = nullptr;
    std::once_flag m_DevicesMade;
    std::unique_ptr<CTSDevicesConf> m_pDevices;
};
