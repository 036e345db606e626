/*
 * Takes the user through the choice of installation path and shows how the installation ended. The
 * pages do not call one another: a choice becomes a flag in the wizard control or the current
 * interface of the printer parameter object, and the base page's Next then leaves the path to the
 * control. For that reason a choice has to be stored before Next is passed on. Texts are loaded
 * once in OnInitDialog, while whatever may differ between two visits is rebuilt in OnSetActive,
 * since Back can bring a page up again with other data behind it.
 */
#include "FlowPages.h"

#include <afxdlgs.h>

#include "CheckedFormat.h"
#include "PrinterParameter.h"
#include "UsbDevices.h"
#include "WizardControl.h"
#include "WizmoraApp.h"
#include "WizmoraLog.h"
#include "WizmoraSystem.h"

namespace {

constexpr DWORD kBackNext = PSWIZB_BACK | PSWIZB_NEXT;
constexpr DWORD kBackFinish = PSWIZB_BACK | PSWIZB_FINISH;

constexpr char kWifiPrefix[] = "WiFi : ";
constexpr char kEthernetPrefix[] = "Ethernet : ";

// Gives null while there is no program object, so the pages test the result before they touch the
// printer's data.
CPrinterParameter* Printer() {
    CWizmoraApp* app = GetWizmoraApp();
    return app ? app->GetPrinterParameter() : nullptr;
}

// A radio pair shown with its first choice set.
void ResetRadios(CButton& first, CButton& second) {
    // The handles stay null until DDX_Control has bound the controls, hence the tests. Setting a
    // check from code does not clear the other radio of the group as a click does, so both states
    // are written.
    if (first.m_hWnd) first.SetCheck(BST_CHECKED);
    if (second.m_hWnd) second.SetCheck(BST_UNCHECKED);
}

// A radio that is not bound counts as not chosen. The welcome page then falls back to standard and
// the type page to infrastructure, but the mode page, which asks about its first radio, falls to
// the printed sheet.
bool IsChecked(const CButton& radio) { return radio.m_hWnd && radio.GetCheck() == BST_CHECKED; }

}  // namespace

// ---- CWelcomeDlg ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWelcomeDlg, CSetupPropPage)

CWelcomeDlg::CWelcomeDlg() : CSetupPropPage(IDD_WELCOME) { RegisterFlowPageDialogs(); }

void CWelcomeDlg::DoDataExchange(CDataExchange* pDX) {
    CSetupPropPage::DoDataExchange(pDX);
    // DDX_Control attaches the member to the dialog's control on the first exchange; later
    // exchanges find it attached and leave it alone.
    DDX_Control(pDX, IDC_RADIO_SIMPLE, m_SimpleRadio);
    DDX_Control(pDX, IDC_RADIO_EXPERT, m_ExpertRadio);
}

BOOL CWelcomeDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_STATIC_PRESENTATION, "IDS_STATIC_PRESENTATION");
    SetItemTextFromKey(IDC_RADIO_SIMPLE, "IDS_RADIO_SIMPLE");
    SetItemTextFromKey(IDC_RADIO_EXPERT, "IDS_RADIO_EXPERT");
    return TRUE;
}

BOOL CWelcomeDlg::OnSetActive() {
    LogBanner("Page 1 \"WELCOME\"\n");
    SetWizardButtons(PSWIZB_NEXT);
    // Coming back to this page discards the choice shown before. The flag in the wizard control is
    // not touched here; it changes when Next stores the new choice.
    ResetRadios(m_SimpleRadio, m_ExpertRadio);
    return CSetupPropPage::OnSetActive();
}

LRESULT CWelcomeDlg::OnWizardNext() {
    // The flag goes in before the base page's Next, because the control decides on the following
    // page there and would otherwise use the previous choice.
    if (CWizardControl* control = GetWizardControl())
        control->SetInstallExpert(IsChecked(m_ExpertRadio) ? TRUE : FALSE);
    return CSetupPropPage::OnWizardNext();
}

// ---- CInstallTypeDlg -----------------------------------------------------------

IMPLEMENT_DYNAMIC(CInstallTypeDlg, CSetupPropPage)

CInstallTypeDlg::CInstallTypeDlg() : CSetupPropPage(IDD_INSTALL_TYPE) { RegisterFlowPageDialogs(); }

void CInstallTypeDlg::DoDataExchange(CDataExchange* pDX) {
    CSetupPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RADIO_INFRA, m_InfraRadio);
    DDX_Control(pDX, IDC_RADIO_ADHOC, m_AdhocRadio);
}

BOOL CInstallTypeDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_STATIC_TEXT");
    SetItemTextFromKey(IDC_RADIO_INFRA, "IDS_RADIO_INFRA");
    SetItemTextFromKey(IDC_RADIO_ADHOC, "IDS_RADIO_ADHOC");
    return TRUE;
}

BOOL CInstallTypeDlg::OnSetActive() {
    LogBanner("Page Type Install : \"Infrastructure\" ou \"Ad-Hoc\"\n");
    SetWizardButtons(kBackNext);
    ResetRadios(m_InfraRadio, m_AdhocRadio);
    return CSetupPropPage::OnSetActive();
}

LRESULT CInstallTypeDlg::OnWizardNext() {
    Log("CInstallTypeDlg:OnWizardNext() : Clic sur Bouton \"Suivant\"\n");
    const BOOL adhoc = IsChecked(m_AdhocRadio) ? TRUE : FALSE;
    // Stored before the control is looked up, so GetInstallType answers correctly even when there
    // is no control. With the ad hoc radio set it becomes 1, otherwise 2.
    m_nInstallType = adhoc ? kAdhoc : kInfrastructure;
    CWizardControl* control = GetWizardControl();
    if (!control) return CSetupPropPage::OnWizardNext();
    control->SetInstallAdhoc(adhoc);
    // No action follows this page on any path, so the control's Next is called
    // without the base page's Next (and its log line).
    try {
        // The control is told which page is being left and returns the value the property sheet
        // acts on. A failure is caught here and turned into such a value by OnNextFailed, since a
        // C++ exception must not travel out through the Windows code that dispatches the button.
        return control->Next(GetDialogId());
    } catch (const CWizardControl::CExcept& failure) {
        return OnNextFailed(failure);
    }
}

// ---- CInstallModeAhDlg ---------------------------------------------------------

IMPLEMENT_DYNAMIC(CInstallModeAhDlg, CSetupPropPage)

CInstallModeAhDlg::CInstallModeAhDlg() : CSetupPropPage(IDD_INSTALL_MODE_AH) {
    RegisterFlowPageDialogs();
}

void CInstallModeAhDlg::DoDataExchange(CDataExchange* pDX) {
    CSetupPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RADIO_USB, m_UsbRadio);
    DDX_Control(pDX, IDC_RADIO_PAPER, m_PaperRadio);
}

BOOL CInstallModeAhDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_STATIC_TEXT");
    SetItemTextFromKey(IDC_RADIO_USB, "IDS_RADIO_USB");
    SetItemTextFromKey(IDC_RADIO_PAPER, "IDS_RADIO_PAPER");
    return TRUE;
}

BOOL CInstallModeAhDlg::OnSetActive() {
    LogBanner("Page \"Mode d'Install\" : \"USB\" ou \"Impression des Paramm\xE8tres\"\n");
    ResetRadios(m_UsbRadio, m_PaperRadio);
    return CSetupPropPage::OnSetActive();
}

LRESULT CInstallModeAhDlg::OnWizardNext() {
    if (CWizardControl* control = GetWizardControl())
        control->SetInstallUsb(IsChecked(m_UsbRadio) ? TRUE : FALSE);
    return CSetupPropPage::OnWizardNext();
}

// ---- CPlugUsbLineDlg -----------------------------------------------------------

IMPLEMENT_DYNAMIC(CPlugUsbLineDlg, CSetupPropPage)

CPlugUsbLineDlg::CPlugUsbLineDlg() : CSetupPropPage(IDD_PLUG_USB_LINE) {
    RegisterFlowPageDialogs();
}

BOOL CPlugUsbLineDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_STATIC_TEXT");
    return TRUE;
}

BOOL CPlugUsbLineDlg::OnSetActive() {
    LogBanner("Page \"Plug USB Cable\"\n");
    SetWizardButtons(kBackNext);
    return CSetupPropPage::OnSetActive();
}

LRESULT CPlugUsbLineDlg::OnWizardNext() {
    size_t found = 0;
    {
        // The device list lives in this block alone and is destroyed before a message is shown or
        // the wizard moves on; just the count leaves it.
        CUsbDeviceList devices;
        CUsbDevices::SearchDevice(devices);
        found = devices.size();
    }
    // The search must find exactly one device, because nothing on this page lets the user pick
    // among several. A count of 0 gives the "no device" message, a count of 2 the "too many"
    // message.
    if (found == 1) return CSetupPropPage::OnWizardNext();
    ShowMessage(found == 0 ? "IDS_NO_DEVICE_FOUND" : "IDS_TOO_MANY_DEVICE");
    // A dialog id returned from OnWizardNext names the page to show, so returning this page's own
    // id keeps the user here to correct the cabling and press Next again.
    return static_cast<LRESULT>(GetDialogId());
}

// ---- CPrintParameterDlg --------------------------------------------------------

IMPLEMENT_DYNAMIC(CPrintParameterDlg, CSetupPropPage)

CPrintParameterDlg::CPrintParameterDlg() : CSetupPropPage(IDD_PRINT_PARAMETER) {
    RegisterFlowPageDialogs();
}

// The page adds nothing but its texts; activation and Next are the base page's own.
BOOL CPrintParameterDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_STATIC_TEXT");
    return TRUE;
}

// ---- CSelectInterface ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CSelectInterface, CSetupPropPage)

CSelectInterface::CSelectInterface() : CSetupPropPage(IDD_SELECT_INTERFACE) {
    RegisterFlowPageDialogs();
}

void CSelectInterface::DoDataExchange(CDataExchange* pDX) {
    CSetupPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMBO_INTERFACE, m_InterfaceCombo);
}

BOOL CSelectInterface::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_STATIC_TEXT");
    SetItemTextFromKey(IDC_STATIC_INTERFACE, "IDS_STATIC_INTERFACE");
    return TRUE;
}

// Fills the combo in the order of the printer object's interface list, so that position i means
// the same interface in both. OnWizardNext relies on this, so the combo in the dialog must not
// sort its lines.
BOOL CSelectInterface::OnSetActive() {
    LogBanner("Page \"Select Interface\"\n");
    CPrinterParameter* printer = Printer();
    if (printer && m_InterfaceCombo.m_hWnd) {
        // Older systems name a wired interface by its description alone.
        const bool plainWired = IsWin2000() || IsWin98() || IsWinMe();
        const CPtrArray& list = *printer->GetInterfaceList();
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            const auto* item = static_cast<const CNetworkInterface*>(list.GetAt(i));
            // Anything that is not Wi-Fi is treated as wired. An interface described as "Card A"
            // appears as "WiFi : Card A" or "Ethernet : Card A", and on the older systems as "
            // Card A" with a leading space.
            CString line = item->GetInterfaceType() == IT_WIFI ? kWifiPrefix
                           : plainWired                        ? " "
                                                               : kEthernetPrefix;
            line += item->GetDescription();
            m_InterfaceCombo.AddString(line);
        }
        // Position 0 is the fallback when no later line carries the Wi-Fi prefix. With an empty
        // list the call fails and the selection stays at -1, which OnWizardNext checks for.
        m_InterfaceCombo.SetCurSel(0);
        const int count = m_InterfaceCombo.GetCount();
        for (int i = 1; i < count; ++i) {
            CString line;
            m_InterfaceCombo.GetLBText(i, line);
            // The size of the array includes its terminator, so one is taken off: 8 bytes give the
            // 7 characters of the prefix. The shown text is tested, so a changed prefix must come
            // from the same constant in both places.
            if (line.Left(static_cast<int>(sizeof kWifiPrefix - 1)) == kWifiPrefix) {
                m_InterfaceCombo.SetCurSel(i);
                break;
            }
        }
    }
    return CSetupPropPage::OnSetActive();
}

BOOL CSelectInterface::OnKillActive() {
    // OnSetActive appends to whatever the combo holds, so without this a second visit would list
    // the interfaces twice and positions would no longer match the list.
    if (m_InterfaceCombo.m_hWnd) m_InterfaceCombo.ResetContent();
    return CSetupPropPage::OnKillActive();
}

LRESULT CSelectInterface::OnWizardBack() { return CSetupPropPage::OnWizardBack(); }

LRESULT CSelectInterface::OnWizardNext() {
    CPrinterParameter* printer = Printer();
    if (printer && m_InterfaceCombo.m_hWnd) {
        const int selected = m_InterfaceCombo.GetCurSel();
        CPtrArray& list = *printer->GetInterfaceList();
        // With three interfaces the valid positions are 0 to 2; -1, meaning no selection, leaves
        // the current interface as it was. The pointer passed on is the list's own entry, not a
        // new object.
        if (selected >= 0 && selected < list.GetSize())
            printer->SetCurrentInterface(static_cast<CNetworkInterface*>(list.GetAt(selected)));
    }
    // Going on from here clears the ad hoc flag whatever the type page had set, even when no
    // interface could be stored.
    if (CWizardControl* control = GetWizardControl()) control->SetInstallAdhoc(FALSE);
    return CSetupPropPage::OnWizardNext();
}

// ---- CReportParameterDlg -------------------------------------------------------

IMPLEMENT_DYNAMIC(CReportParameterDlg, CSetupPropPage)

CReportParameterDlg::CReportParameterDlg() : CSetupPropPage(IDD_REPORT_PARAMETER) {
    RegisterFlowPageDialogs();
}

void CReportParameterDlg::DoDataExchange(CDataExchange* pDX) {
    CSetupPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT_KEY, m_KeyEdit);
}

BOOL CReportParameterDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_STATIC_TEXT");
    return TRUE;
}

BOOL CReportParameterDlg::OnSetActive() {
    LogBanner("Page \"Report Parameter\"\n");
    // Undoes the hiding done in the other branch below, so the key field returns if the path has
    // since changed to the cable.
    m_KeyEdit.ShowWindow(SW_SHOW);
    CWizardControl* control = GetWizardControl();
    CPrinterParameter* printer = Printer();
    if (control && printer && control->IsInstallWithCable()) {
        Log("CReportParameterDlg::OnSetActive() : Page ReportParameterDlg\n");
        const GlxParam& record = printer->GetRecord();
        // The values must stay in the order in which the text's placeholders expect them. The
        // channel is a byte in the record and is widened to be passed as a number.
        CString text =
            CheckedFormat(GetText("IDS_STD_PARAM"),
                          {printer->GetSsid(), printer->GetNetworkTypeText(),
                           static_cast<int>(record.channel), printer->GetEncryptionText()});
        CString key;
        // A key size of 2 or 3 adds the encryption text and fetches the key; with 1 or an unknown
        // value both are skipped. The active key number counts from 1 and is passed on unchanged.
        if (record.wepKeySize == GLX_WEP_64 || record.wepKeySize == GLX_WEP_128) {
            text += CheckedFormat(GetText("IDS_ENCRYPT_PARAM"),
                                  {printer->GetAuthenticationText(), printer->GetKeyFormatText(),
                                   static_cast<int>(record.activeKey)});
            key = printer->GetSecKey(record.activeKey);
        }
        // Without encryption no key of an earlier showing stays in the field.
        m_KeyEdit.SetWindowText(key);
        SetDlgItemText(IDC_STATIC_TEXT, text);
    } else {
        m_KeyEdit.ShowWindow(SW_HIDE);
        SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_STATIC_TEXT");
    }
    return CSetupPropPage::OnSetActive();
}

LRESULT CReportParameterDlg::OnWizardNext() {
    CPrinterParameter* printer = Printer();
    CNetworkInterface* current = printer ? printer->GetCurrentInterface() : nullptr;
    // Without a chosen interface, or on Vista, the PC's settings are left alone and Next goes on
    // all the same.
    if (current && !IsWinVista()) {
        // The setting comes first because SaveDhcpEnabled takes no value of its own.
        current->SetDhcpEnabled(TRUE);
        current->SaveDhcpEnabled();
    }
    return CSetupPropPage::OnWizardNext();
}

// ---- CInstallResultDlg ---------------------------------------------------------

IMPLEMENT_DYNAMIC(CInstallResultDlg, CSetupPropPage)

CInstallResultDlg::CInstallResultDlg() : CSetupPropPage(IDD_INSTALL_RESULT) {
    RegisterFlowPageDialogs();
}

BOOL CInstallResultDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_STATIC_TEXT");
    return TRUE;
}

// Chooses between the two outcomes by the stored result code, 0 being success. Both branches write
// title, text and buttons in full, as an earlier visit may have left those of the other outcome.
// After a failure Back stays available; after success there is just Finish.
BOOL CInstallResultDlg::OnSetActive() {
    CWizmoraApp* app = GetWizmoraApp();
    const DWORD code = app ? app->GetInstallResult().GetCode() : 0;
    if (code != 0) {
        SetWizardButtons(kBackFinish);
        SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_FAILURE_TITLE");
        char message[1024] = "";
        // System texts can contain inserts such as %1, and no arguments are supplied, so inserts
        // are ignored. The call returns 0 when the code has no text or the text does not fit; the
        // message is then empty and the code is still passed to the failure text. Code 5, for
        // example, gives the system's access-denied text.
        if (!::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), message,
                              sizeof message, nullptr))
            message[0] = '\0';
        SetDlgItemText(IDC_STATIC_TEXT,
                       CheckedFormat(GetText("IDS_FAILURE_TEXT"), {message, code}));
    } else {
        SetWizardButtons(PSWIZB_FINISH);
        SetItemTextFromKey(IDC_STATIC_TITLE, "IDS_SUCCESS_TITLE");
        SetItemTextFromKey(IDC_STATIC_TEXT, "IDS_SUCCESS_TEXT");
    }
    return CSetupPropPage::OnSetActive();
}
