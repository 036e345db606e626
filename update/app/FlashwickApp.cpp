// Flashwick's start-up and update sequence.
#include "FlashwickApp.h"

#include <afxdisp.h>

#include "AppMessages.h"
#include "AppStringTable.h"
#include "AppText.h"
#include "FWFileLoader.h"
#include "FirmwareUpdateDlg.h"
#include "FlashwickResources.h"
#include "FlashwickTrace.h"
#include "GetReadyForUpdateDlg.h"
#include "KernelHandle.h"
#include "LoadingFirmwareDlg.h"
#include "Tracelor.h"
#include "UpdateCommandLineInfo.h"
#include "Utility.h"

namespace {

// The op-code of a device that already runs its boot loader: it needs no get-ready.
constexpr WORD kBootLoaderOpCode = 257;

CString Text(LPCTSTR key) { return CAppStringTable::Instance()->GetString(key); }

// The line is passed as an argument and not as the format, so a percent sign in it is written as
// it stands.
void Trace(LPCTSTR line) { TracePrintfW(kFlashwickModule, _T("%s"), line); }

}  // namespace

// The application object is a global, so this runs before the program's entry point and before
// InitInstance. The configuration manager is made in the initialiser list because
// LoadConfiguration uses it at once; the proxy and the loader stay null until InitInstance.
CFlashwickApp::CFlashwickApp()
    : CWinApp(_T("Flashwick")),
      m_pAppConfig(std::make_unique<CAppConfigExManager>()),
      m_bSkipCheck(false) {
    LoadConfiguration();
}

// After ExitInstance has run, the loader and the proxy are already null and their resets do
// nothing; only the configuration is left to delete.
CFlashwickApp::~CFlashwickApp() {
    m_pFWFileLoader.reset();
    m_pDeviceProxy.reset();
    m_pAppConfig.reset();
}

void CFlashwickApp::LoadConfiguration() {
    CString path = CUtility::GetCfgProductPath(_T("Applications.xml"), nullptr, false);
    TracePrintfW(kFlashwickModule, _T("Loading %s"), path.GetString());
    m_pAppConfig->LoadFromXMLFile(path);
}

TLocalizeLanguage CFlashwickApp::GetLanguage() {
    return CCustomObject::GetLocalizeCode(m_pAppConfig->GetLanguage());
}

int CFlashwickApp::ExitInstance() {
    m_pFWFileLoader.reset();
    m_pDeviceProxy.reset();
    CAppStringTable::Release();
    return CWinApp::ExitInstance();
}

// Null when the upload was started from the command line, because no main dialog exists then; the
// boxes have no owner window in that case.
HWND CFlashwickApp::BoxOwner() const { return m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr; }

// The resources are registered and the string table is made before anything else, since the boxes
// below take their texts from the table and the dialogs their templates from the resources.
BOOL CFlashwickApp::InitInstance() {
    RegisterFlashwickResources();
    CAppStringTable::Instance();
    AfxEnableControlContainer();
    Enable3dControls();

    // The mutex is closed when this start ends; the program ends with it.
    CKernelHandle mutex(::CreateMutex(
        nullptr, FALSE, CUtility::AddPrefixToStr(_T("Mutex_Exclusivite_Flashwick_"))));
    // CreateMutex returns a usable handle even when another instance already made the name; only
    // the last error tells the two cases apart, so it has to be read before another call changes
    // it.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::MessageBox(nullptr,
                     FormatAppText(Text(_T("MultipleInstancesError")), {Text(_T("AppTitle"))}),
                     Text(_T("TitleError")), MB_ICONERROR);
        return FALSE;
    }

    CUpdateCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    if (commandLine.m_bHelp) {
        ::MessageBox(nullptr, UsageText(), kUsageCaption, MB_ICONINFORMATION);
        return FALSE;
    }

    m_bSkipCheck = commandLine.m_bSkipCheck;
    m_pFWFileLoader = std::make_unique<CFWFileLoader>();
    m_pDeviceProxy = std::make_unique<CDeviceProxy>();
    // The emulator and channel choices have to reach the proxy before UploadFirmware makes its
    // first call to the device. Without -u the channel is COM.
    m_pDeviceProxy->SetUseEmulator(commandLine.m_bUseEmulator);
    m_pDeviceProxy->SetNOChannelType(commandLine.m_bUseUSB ? CDeviceProxy::CT_USB
                                                           : CDeviceProxy::CT_COM);

    if (commandLine.m_bStartUpload) {
        UploadFirmware(commandLine.m_strFWFileName);
    } else {
        RunMainDialog(commandLine.m_strFWFileName);
    }
    // With FALSE, MFC runs no message loop and goes straight on to ExitInstance, which deletes the
    // proxy and the loader.
    return FALSE;
}

void CFlashwickApp::ShowUploadError() {
    ::MessageBox(BoxOwner(), Text(_T("UploadError")), Text(_T("TitleError")), MB_ICONERROR);
}

void CFlashwickApp::UploadFirmware(LPCTSTR file) {
    Trace(_T("CFlashwickApp::UploadFirmware"));
    Trace(_T("-->GetDeviceProxy"));
    CDeviceProxy* proxy = GetDeviceProxy();
    Trace(_T("-->CallWhoAreYou"));
    const DeviceError connected = proxy->CallWhoAreYou();
    if (connected != DE_OK) {
        ShowWhyNoDevice(connected, file);
        return;
    }

    Trace(_T("-->GetFWFileLoader"));
    CFWFileLoader* loader = GetFWFileLoader();
    Trace(_T("-->SetDeviceInfo"));
    // The loader needs the connected device's type and versions before it evaluates the file,
    // because the verdict on the file depends on them.
    loader->SetDeviceInfo(proxy->GetULDeviceType(), proxy->GetULBootloaderVersion(),
                          proxy->GetULMainFWVersion());

    Trace(_T("-->loadAndEvalFWFile"));
    if (!loader->loadAndEvalFWFile(file)) return;

    if (!m_bSkipCheck) {
        Trace(_T("-->decideIfFWFcanBeLoaded"));
        if (!loader->decideIfFWFcanBeLoaded()) return;
    } else if (!loader->IsFileLoaded() || loader->GetImageLength() == 0) {
        // Skipping the decision never uploads what the evaluation did not give: no
        // file, or a refused one, leaves no image (or the previous file's).
        ShowUploadError();
        return;
    }

    Trace(_T("Before GetReadyForUpdate"));
    if (proxy->GetOpCode() != kBootLoaderOpCode) {
        Trace(_T("Start GetReadyForUpdate"));
        if (!GetReadyForUpdate()) {
            Trace(_T("GetReadyForUpdate failed"));
            ShowUploadError();
            return;
        }
    }

    Trace(_T("Before Uploading"));
    // True here means only that the upload started. Whether it succeeded is asked of the proxy
    // after the progress dialog has closed.
    if (!UploadImage()) {
        ShowUploadError();
        return;
    }
    Trace(_T("Uploading Started"));

    Trace(_T("after Uploading"));
    // The reboot comes first and the outcome second; when the reboot call fails, the outcome is
    // not asked for and the error box is shown.
    if (!proxy->CallReboot() || !proxy->UploadSucceded()) {
        ShowUploadError();
        return;
    }
    ::MessageBox(BoxOwner(), Text(_T("UploadSuccess")), Text(_T("AppTitle")), MB_OK);
}

void CFlashwickApp::ShowWhyNoDevice(DeviceError error, LPCTSTR file) {
    // A file that no device could take is told as such first: the user would
    // otherwise connect the device only to learn that the file was at fault.
    // Missing, unreadable and damaged files are known without a device; whether
    // the file suits the device is not, so that verdict waits for one.
    CFWFileLoader* loader = GetFWFileLoader();
    // Zeros replace whatever an earlier connected device left in the loader, so the file is
    // evaluated without a device.
    loader->SetDeviceInfo(0, 0, 0);
    if (!loader->loadAndEvalFWFile(file)) return;
    const int result = loader->GetResultCode();
    // With device type 0 a sound file will usually come out as not compatible, which says nothing
    // about the file, so that result goes on to the connection boxes. Another failure, such as a
    // damaged file, is reported through the loader's decision step, whose answer is not needed
    // here.
    if (!m_bSkipCheck && loader->IsFileLoaded() && result != FWF_Success &&
        result != FWF_ErrFirmwareFileNotCompatible) {
        loader->decideIfFWFcanBeLoaded();
        return;
    }
    ShowConnectError(error);
    ShowUploadError();
}

void CFlashwickApp::ShowConnectError(DeviceError error) {
    ::MessageBox(BoxOwner(), ConnectErrorText(error), Text(_T("AppTitle")), MB_ICONEXCLAMATION);
}

void CFlashwickApp::RunMainDialog(LPCTSTR initialFile) {
    CFirmwareUpdateDlg dialog(nullptr, initialFile);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog lives on this function's stack. MFC looks at m_pMainWnd again after InitInstance
    // returns FALSE, so a pointer left here would lead to a destroyed object.
    m_pMainWnd = nullptr;
}

bool CFlashwickApp::GetReadyForUpdate() {
    CGetReadyForUpdateDlg dialog(m_pMainWnd);
    return dialog.DoModal() == IDOK;
}

bool CFlashwickApp::UploadImage() {
    const CFWFileLoader* loader = GetFWFileLoader();
    // The dialog borrows the loader's image buffer; the loader must not load another file until
    // DoModal returns.
    CLoadingFirmwareDlg dialog(m_pMainWnd, loader->GetImage(), loader->GetImageLength());
    dialog.DoModal();
    return dialog.HasUploadStarted();
}
