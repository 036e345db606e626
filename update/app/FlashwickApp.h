// Flashwick's application object: start-up with its single-instance mutex and
// command line, the configuration, the device proxy and the firmware-file loader
// it owns, and the update sequence run from the command line or the main dialog.
#pragma once

#include <afxwin.h>

#include <memory>

#include "AppConfigExManager.h"
#include "DeviceError.h"
#include "DeviceProxy.h"
#include "FlashwickHost.h"
#include "StringTable.h"

class CFWFileLoader;

class CFlashwickApp : public CWinApp, public CFlashwickHost {
public:
    CFlashwickApp();
    ~CFlashwickApp() override;
    CFlashwickApp(const CFlashwickApp&) = delete;
    CFlashwickApp& operator=(const CFlashwickApp&) = delete;

    // Always FALSE: the program ends when the update or the main dialog is done.
    BOOL InitInstance() override;
    // Deletes the loader and the proxy and releases the string table while the
    // program's thread still runs: the proxy's threads and kernel objects must not
    // outlive it, nor the table the process's end.
    int ExitInstance() override;

    // Identify, evaluate, ask, get ready, upload, reboot, report; every failure ends
    // in a message box and stops the sequence.
    void UploadFirmware(LPCTSTR file) override;
    void ShowConnectError(DeviceError error) override;
    // The configuration's language name as a language ("Default", 24, for a name
    // it does not know).
    TLocalizeLanguage GetLanguage();

    // Null before InitInstance made them.
    CDeviceProxy* GetDeviceProxy() override { return m_pDeviceProxy.get(); }
    CFWFileLoader* GetFWFileLoader() override { return m_pFWFileLoader.get(); }

protected:
    // Reads "Applications.xml" of the product's configuration folder.
    void LoadConfiguration();

    std::unique_ptr<CAppConfigExManager> m_pAppConfig;
    std::unique_ptr<CDeviceProxy> m_pDeviceProxy;
    std::unique_ptr<CFWFileLoader> m_pFWFileLoader;
    bool m_bSkipCheck;

private:
    // The owner of the program's message boxes: the main window while it runs.
    HWND BoxOwner() const;
    void ShowUploadError();
    // No device answered: the file's own fault when it has one, else the
    // connection's box and then the error box.
    void ShowWhyNoDevice(DeviceError error, LPCTSTR file);
    // The dialog steps: the main dialog, as the main window; the get-ready dialog,
    // true when the device is ready; the progress dialog, true when the upload
    // started (it ends when the upload has finished).
    void RunMainDialog(LPCTSTR initialFile);
    bool GetReadyForUpdate();
    bool UploadImage();
};
