// The check dialog.
#include "CheckMatchDlg.h"

#include <dbt.h>

#include "AppStringTable.h"
#include "DeviceProxy.h"
#include "FWFileLoader.h"
#include "FlashwickHost.h"
#include "FlashwickResourceIds.h"

namespace {

// Shows the device's data beside those of the file already held by the host's loader. The file's
// side is filled once, when the dialog opens, so the file must have been loaded before that. The
// device's side comes from the proxy's stored answers through ShowDevice, which runs at opening
// and again after a device arrives and has been asked to identify itself.
CString Text(LPCTSTR key) { return CAppStringTable::Instance()->GetString(key); }

// The device needs a moment after it appears before it answers.
constexpr DWORD kSettleMs = 500;

}  // namespace

BEGIN_MESSAGE_MAP(CCheckMatchDlg, CDialog)
ON_WM_DEVICECHANGE()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CCheckMatchDlg::CCheckMatchDlg(CWnd* pParent) : CDialog(IDD_CHECKMATCH_DIALOG, pParent) {}

BOOL CCheckMatchDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    struct Join {
        CLabel& label;
        int id;
    };
    const Join labels[] = {{m_fileLine, IDC_LABEL_FILE},
                           {m_deviceFwCaption, IDC_LABEL_DEVICE_FW_CAPTION},
                           {m_fileFwCaption, IDC_LABEL_FILE_FW_CAPTION},
                           {m_deviceTypeCaption, IDC_LABEL_DEVICE_TYPE_CAPTION},
                           {m_compDeviceCaption, IDC_LABEL_COMP_DEVICE_CAPTION},
                           {m_bootloaderCaption, IDC_LABEL_BOOTLOADER_CAPTION},
                           {m_fileVersion, IDC_LABEL_FILE_VERSION},
                           {m_deviceType, IDC_LABEL_DEVICE_TYPE},
                           {m_bootloader, IDC_LABEL_BOOTLOADER}};
    // The label objects have no window until they are attached here, so this must come before any
    // text is set through them.
    for (const Join& join : labels) join.label.SubclassDlgItem(join.id, this);
    m_fileDevices.SubclassDlgItem(IDC_LIST_FILE_DEVICES, this);

    SetWindowText(Text(_T("CheckMatchDlgTitle")));
    // A control without a font of its own draws with the dialog's.
    LOGFONT font = {};
    CFont* groupFont = GetDlgItem(IDC_GROUP_FW_VERSION)->GetFont();
    if (!groupFont) groupFont = GetFont();
    if (groupFont) groupFont->GetLogFont(&font);
    font.lfWeight = FW_BOLD;
    // The bold copy is a member because a control only borrows the font given to it: it must live
    // as long as the group boxes that draw with it.
    m_groupFont.CreateFontIndirect(&font);
    const struct {
        int id;
        LPCTSTR key;
    } groups[] = {{IDC_GROUP_FW_VERSION, _T("GroupFirmwareVersion")},
                  {IDC_GROUP_DEVICE_TYPE, _T("GroupDeviceType")},
                  {IDC_GROUP_TECHNICAL, _T("GroupTechnicalData")}};
    for (const auto& group : groups) {
        CWnd* box = GetDlgItem(group.id);
        box->SetWindowText(Text(group.key));
        box->SetFont(&m_groupFont);
    }
    m_deviceFwCaption.SetWindowTextW(Text(_T("LabelDeviceFwVersion")));
    m_fileFwCaption.SetWindowTextW(Text(_T("LabelFileFwVersion")));
    m_deviceTypeCaption.SetWindowTextW(Text(_T("LabelDeviceType")));
    m_compDeviceCaption.SetWindowTextW(Text(_T("LabelCompDeviceType")));
    m_bootloaderCaption.SetWindowTextW(Text(_T("LblDeviceBootldrVers")));

    const CFWFileLoader* loader = FlashwickHost()->GetFWFileLoader();
    // When no file was chosen, the loader's file name is itself a message saying so, and that
    // message appears here.
    m_fileLine.SetWindowTextW(Text(_T("StaticFileToUpload")) + _T(" ") + loader->GetFileName());
    m_fileVersion.SetWindowTextW(loader->GetVersionText());
    m_fileDevices.ResetContent();
    for (const CString& name : loader->GetDeviceNames()) m_fileDevices.AddString(name);
    ShowDevice();
    return TRUE;
}

// Only reads what the proxy already holds and does not talk to the device; call CallWhoAreYou
// first when fresh values are needed.
void CCheckMatchDlg::ShowDevice() {
    CDeviceProxy* proxy = FlashwickHost()->GetDeviceProxy();
    SetDlgItemText(IDC_EDIT_DEVICE_FW, proxy->GetFirmwareVersion());
    m_deviceType.SetWindowTextW(proxy->GetDeviceType());
    m_bootloader.SetWindowTextW(proxy->GetBootloaderVersion());
}

BOOL CCheckMatchDlg::OnDeviceChange(UINT nEventType, DWORD_PTR) {
    CDeviceProxy* proxy = FlashwickHost()->GetDeviceProxy();
    // Windows sends this event for any change in the device tree and without details, so the proxy
    // decides whether it matters. The wait and the query run in the message handler, so the dialog
    // does not respond meanwhile.
    if (nEventType == DBT_DEVNODES_CHANGED && proxy->OnDeviceChange()) {
        ::Sleep(kSettleMs);
        proxy->CallWhoAreYou();
        ShowDevice();
    }
    return TRUE;
}

// Reports the help request as handled without calling the base class, so F1 opens nothing.
BOOL CCheckMatchDlg::OnHelpInfo(tagHELPINFO*) { return TRUE; }
