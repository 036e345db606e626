/*
 * Moves the printer's IP mode, addresses and NetBIOS names between the dialog controls and the one
 * parameter record held by the program object. The dialog templates are built in memory and
 * registered during start-up, so the pages can be created by id. The expert page loads the record
 * on every activation and writes it back on Next, whereas the NetBIOS page starts blank and writes
 * the second name alone. Both check names before the first write, so a refusal leaves the record
 * unchanged, and both finish writing before the base page's Next runs.
 */
#include "IpPages.h"

#include <commctrl.h>

#include <string>

#include "BackgroundBrush.h"
#include "ParameterPageDialogs.h"
#include "ParameterRules.h"
#include "PrinterParameter.h"
#include "WizardControl.h"
#include "WizmoraApp.h"
#include "WizmoraLog.h"

using namespace parameter_pages;

namespace {

// Members are initialised in the order of declaration, so the two byte vectors must stay above
// data, which is built from them.
struct Templates {
    std::vector<BYTE> ip = IpParameterTemplate();
    std::vector<BYTE> netbios = NetbiosNameTemplate();
    std::vector<plat::ResourceData> data{DialogResource(kIpParameterDialog, ip),
                                         DialogResource(kNetbiosNameDialog, netbios)};
};

// Built on the first call, which makes it ready for the registrar below during start-up. As it is
// complete before the registrar is constructed, it is also destroyed after it.
const Templates& DialogTemplates() {
    static const Templates templates;
    return templates;
}

const plat::ResourceRegistrar gRegistrar({DialogTemplates().data, {}, nullptr});

// Tests nothing, so the program object and its printer parameter must exist before one of these
// pages is shown.
CPrinterParameter& ThePrinter() { return *GetWizmoraApp()->GetPrinterParameter(); }

// The address fields stay the system's own controls, not subclassed: they are
// only asked for their address and told it. The record keeps an address first
// octet first; the controls' value has the first octet in its highest byte.
void ShowAddress(CWnd* field, const BYTE (&octets)[4]) {
    field->SendMessage(
        IPM_SETADDRESS, 0,
        static_cast<LPARAM>(MAKEIPADDRESS(octets[0], octets[1], octets[2], octets[3])));
}

void StoreAddress(CWnd* field, BYTE (&octets)[4]) {
    DWORD value = 0;
    field->SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value));
    octets[0] = static_cast<BYTE>(FIRST_IPADDRESS(value));
    octets[1] = static_cast<BYTE>(SECOND_IPADDRESS(value));
    octets[2] = static_cast<BYTE>(THIRD_IPADDRESS(value));
    octets[3] = static_cast<BYTE>(FOURTH_IPADDRESS(value));
}

CString FieldText(const char* field, size_t size) {
    // The length is limited to the field's size because a name that fills all 16 bytes has no
    // terminator; the string copy supplies one.
    return CString(std::string(field, strnlen(field, size)).c_str());
}

constexpr BYTE kReadOnlyGrey = 192;

}  // namespace

// ---- CIpParameter ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CIpParameter, CSetupPropPage)

BEGIN_MESSAGE_MAP(CIpParameter, CSetupPropPage)
ON_BN_CLICKED(kAutoIpCheck, &CIpParameter::OnAutoIpClicked)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CIpParameter::CIpParameter() : CSetupPropPage(kIpParameterDialog) {}

BOOL CIpParameter::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(kTitle, "IDS_STATIC_TITLE");
    SetItemTextFromKey(kAutoIpCheck, "IDS_CHECK_AUTOIP");
    SetItemTextFromKey(kAddressLabel, "IDS_STATIC_IPADDRESS");
    SetItemTextFromKey(kMaskLabel, "IDS_STATIC_SUBNETMASK");
    SetItemTextFromKey(kGatewayLabel, "IDS_STATIC_GATEWAY");
    SetItemTextFromKey(kNetbios1Label, "IDS_STATIC_NETBIOS1");
    SetItemTextFromKey(kNetbios2Label, "IDS_STATIC_NETBIOS2");
    return TRUE;
}

BOOL CIpParameter::OnSetActive() {
    LogBanner("Page \"IP_Parameter\"\n");
    const GlxParam& record = ThePrinter().GetRecord();
    CheckDlgButton(kAutoIpCheck, record.ipMode == GLX_IP_AUTO ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no click notification, so the handler is called directly to bring the
    // fields into line with the box.
    OnAutoIpClicked();
    CWizardControl* control = GetWizardControl();
    CString frame = GetText("IDS_STATIC_FRAME");
    SetDlgItemText(kFrame, control ? frame + control->GetTitleSuffix() : frame);
    SetDlgItemText(kNetbios2Edit, FieldText(record.netbiosName2, kGlxNetbiosSize));
    SetDlgItemText(kNetbios1Edit, FieldText(record.netbiosName1, kGlxNetbiosSize));
    ShowAddress(GetDlgItem(kAddressField), record.ipAddress);
    ShowAddress(GetDlgItem(kMaskField), record.subnetMask);
    ShowAddress(GetDlgItem(kGatewayField), record.gateway);
    return CSetupPropPage::OnSetActive();
}

// Makes the first name and the addresses editable in manual mode only. Disabled fields keep their
// contents, and OnWizardNext still reads them.
void CIpParameter::OnAutoIpClicked() {
    BOOL manual = IsDlgButtonChecked(kAutoIpCheck) != BST_CHECKED;
    for (int id : {kNetbios1Edit, kAddressField, kMaskField, kGatewayField})
        GetDlgItem(id)->EnableWindow(manual);
    // The second name is disabled in both modes on this page, so the check in OnWizardNext passes
    // over it.
    GetDlgItem(kNetbios2Edit)->EnableWindow(FALSE);
}

// A disabled or read-only edit field asks for its colour as a static control, so the window class
// is what tells it from a label. The base handler runs first, so what it sets on the device
// context holds for these fields too.
HBRUSH CIpParameter::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
    HBRUSH brush = CSetupPropPage::OnCtlColor(dc, control, kind);
    char className[16] = {};
    if (kind == CTLCOLOR_STATIC && control &&
        ::GetClassNameA(control->GetSafeHwnd(), className, sizeof className) &&
        lstrcmpiA(className, "Edit") == 0) {
        SetBackgroundBrushColor(kReadOnlyGrey, kReadOnlyGrey, kReadOnlyGrey);
        return GetBackgroundBrush();
    }
    return brush;
}

// A name the user can edit must fit its field; a disabled field shows the record's
// own name, which stays as it is.
LRESULT CIpParameter::OnWizardNext() {
    CString name1, name2;
    GetDlgItemText(kNetbios1Edit, name1);
    GetDlgItemText(kNetbios2Edit, name2);
    // In automatic mode both fields are disabled and no name is checked; in manual mode the first
    // one is. A null result means the name is accepted, otherwise it is the key of the message to
    // show.
    for (auto [id, name] : {std::pair{kNetbios1Edit, &name1}, std::pair{kNetbios2Edit, &name2}}) {
        if (!GetDlgItem(id)->IsWindowEnabled()) continue;
        if (LPCSTR refusal = NetbiosNameRefusal(*name, false)) {
            ShowMessage(refusal);
            // In a wizard page -1 cancels the move, so the user stays with the text as typed.
            return -1;
        }
    }
    GlxParam& record = ThePrinter().GetRecord();
    BOOL automatic = IsDlgButtonChecked(kAutoIpCheck) == BST_CHECKED;
    record.ipMode = automatic ? GLX_IP_AUTO : GLX_IP_FIXED;
    Log(automatic ? "CIpParameter:: WifiIpConfModeAuto\n"
                  : "CIpParameter:: WifiIpConfModeManual\n");
    // The addresses are stored in automatic mode as well: the fields hold what was loaded, or what
    // was typed before the box was ticked.
    StoreAddress(GetDlgItem(kAddressField), record.ipAddress);
    StoreAddress(GetDlgItem(kMaskField), record.subnetMask);
    StoreAddress(GetDlgItem(kGatewayField), record.gateway);
    StoreNetbiosName(record.netbiosName2, name2);
    Log("CIpParameter:: HostName2 : %s\n", static_cast<LPCSTR>(name2));
    StoreNetbiosName(record.netbiosName1, name1);
    Log("CIpParameter:: HostName1 : %s\n", static_cast<LPCSTR>(name1));
    return CSetupPropPage::OnWizardNext();
}

// ---- CNetbiosNameDlg -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CNetbiosNameDlg, CSetupPropPage)

CNetbiosNameDlg::CNetbiosNameDlg() : CSetupPropPage(kNetbiosNameDialog) {}

BOOL CNetbiosNameDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(kTitle, "IDS_STATIC_TITLE");
    SetItemTextFromKey(kText, "IDS_STATIC_TEXT");
    SetItemTextFromKey(kNetbios2Label, "IDS_STATIC_NETBIOS2");
    SetDlgItemText(kFrame, "");
    // If the tooltip window cannot be created, no tool is added and the page is still shown.
    if (m_ToolTip.Create(this))
        m_ToolTip.AddTool(GetDlgItem(kNetbios2Edit), GetText("IDS_STATIC_TEXT"));
    return TRUE;
}

BOOL CNetbiosNameDlg::OnSetActive() {
    // The field is cleared, not loaded from the record, so the name has to be typed again after
    // Back. The record keeps the earlier name until Next accepts a new one.
    SetDlgItemText(kNetbios2Edit, "");
    m_ToolTip.Activate(TRUE);
    return CSetupPropPage::OnSetActive();
}

BOOL CNetbiosNameDlg::OnKillActive() {
    m_ToolTip.Activate(FALSE);
    return CSetupPropPage::OnKillActive();
}

BOOL CNetbiosNameDlg::PreTranslateMessage(MSG* message) {
    // The tooltip must see mouse messages before the base class, which may handle them itself.
    // Relaying does not consume the message; the base class alone decides the result.
    m_ToolTip.Relay(message);
    return CSetupPropPage::PreTranslateMessage(message);
}

// The name goes into the record before the wizard's Next, whose actions may already
// need it.
LRESULT CNetbiosNameDlg::OnWizardNext() {
    CString name;
    GetDlgItemText(kNetbios2Edit, name);
    if (LPCSTR refusal = NetbiosNameRefusal(name, true)) {
        ShowMessage(refusal);
        return -1;
    }
    StoreNetbiosName(ThePrinter().GetRecord().netbiosName2, name);
    Log("CNetbiosNameDlg::OnWizardNext() : Param\xE8tres entr\xE9s par l'utilisateur : \n");
    Log("CNetbiosNameDlg::OnWizardNext() : Nom Netbios : %s\n", static_cast<LPCSTR>(name));
    return CSetupPropPage::OnWizardNext();
}
