/*
 * Runs the wizard pages on which the user enters the printer's SSID, network type, channel and WEP
 * key. They share one record, that of the application's printer model. The Wi-Fi and WEP pages
 * fill their fields from it in OnSetActive, while the SSID pages start empty. In OnWizardNext a
 * page first checks the input, answering -1 to stay put when it is refused, then writes the
 * record, and only then calls the base class, whose wizard control works on that same printer
 * model.
 */
#include "WifiPages.h"

#include <prsht.h>

#include "ParameterPageDialogs.h"
#include "ParameterRules.h"
#include "PrinterParameter.h"
#include "WizardControl.h"
#include "WizmoraApp.h"
#include "WizmoraLog.h"

using namespace parameter_pages;

namespace {

constexpr DWORD kBackOnly = PSWIZB_BACK;
constexpr DWORD kBackAndNext = PSWIZB_BACK | PSWIZB_NEXT;
// The encryption list's value of WEP.
constexpr int kEncryptionWep = 2;
// The standard WEP page always stores its key as the first one, for both
// authentications.
constexpr int kStandardKeyIndex = 1;
constexpr BYTE kStandardAuthentication = 4;

// Members are initialised in the order they are declared: the byte vectors must stay above data,
// which is built from them.
struct Templates {
    std::vector<BYTE> wifi = WifiParameterTemplate();
    std::vector<BYTE> wep = WepParameterTemplate();
    std::vector<BYTE> simpleWep = SimpleWepParameterTemplate();
    std::vector<BYTE> simpleWifi = SsidPageTemplate(u"SSID");
    std::vector<BYTE> retrieve = SsidPageTemplate(u"SSID");
    std::vector<plat::ResourceData> data{DialogResource(kWifiParameterDialog, wifi),
                                         DialogResource(kWepParameterDialog, wep),
                                         DialogResource(kSimpleWepParameterDialog, simpleWep),
                                         DialogResource(kSimpleWifiParameterDialog, simpleWifi),
                                         DialogResource(kRetrieveParameterDialog, retrieve)};
};

const Templates& DialogTemplates() {
    // Built at the first call, which is the registrar's initialiser below, so the templates exist
    // before they are registered, and they last until the program ends.
    static const Templates templates;
    return templates;
}

const plat::ResourceRegistrar gRegistrar({DialogTemplates().data, {}, nullptr});

// Dereferences both pointers unchecked: the application and its printer model must exist before a
// page uses this. The reference leads to the shared model, so changes made through it are seen by
// the other pages.
CPrinterParameter& ThePrinter() { return *GetWizmoraApp()->GetPrinterParameter(); }

CString FrameText(const CString& frame, CWizardControl* control) {
    return control ? frame + control->GetTitleSuffix() : frame;
}

}  // namespace

// ---- CWifiParameter --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWifiParameter, CSetupPropPage)

CWifiParameter::CWifiParameter() : CSetupPropPage(kWifiParameterDialog) {}

BOOL CWifiParameter::OnInitDialog() {
    // The base comes first: it loads the string table that the texts below are taken from.
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(kTitle, "IDS_STATIC_TITLE");
    SetItemTextFromKey(kSsidLabel, "IDS_STATIC_SSID");
    SetItemTextFromKey(kNetworkTypeLabel, "IDS_STATIC_NETWORKTYPE");
    SetItemTextFromKey(kChannelLabel, "IDS_STATIC_CHANNEL");
    // Ties the list controls to their members; OnSetActive sets values through them, so this has
    // to be done by then.
    m_NetworkType.SubclassDlgItem(kNetworkTypeList, this);
    m_Channel.SubclassDlgItem(kChannelList, this);
    return TRUE;
}

// Refills the fields from the record at each activation, so text typed earlier but never accepted
// by Next is gone when the user returns.
BOOL CWifiParameter::OnSetActive() {
    LogBanner("Page \"WiFiParameter\"\n");
    CWizardControl* control = GetWizardControl();
    const GlxParam& record = ThePrinter().GetRecord();
    SetDlgItemText(kFrame, FrameText(GetText("IDS_STATIC_FRAME"), control));
    SetDlgItemText(kSsidEdit, ThePrinter().GetSsid());
    m_NetworkType.SetValue(record.networkType);
    m_Channel.SetValue(record.channel);
    const int fields[] = {kSsidEdit, kNetworkTypeList, kChannelList};
    // Flags count from 1 and the array from 0: flag 2 governs fields[1], the network type list.
    // Without a wizard control all three fields are disabled.
    for (int flag = 1; flag <= 3; ++flag)
        GetDlgItem(fields[flag - 1])->EnableWindow(control && control->GetFieldFlag(flag) != 0);
    return CSetupPropPage::OnSetActive();
}

LRESULT CWifiParameter::OnWizardNext() {
    CString ssid;
    GetDlgItemText(kSsidEdit, ssid);
    // The refusal is the string table key of the message to show, or null when the SSID is
    // accepted. At this point the record is still untouched.
    if (LPCSTR refusal = SsidRefusal(ssid)) {
        ShowMessage(refusal);
        return -1;
    }
    GlxParam& record = ThePrinter().GetRecord();
    StoreSsid(record, ssid);
    record.networkType = static_cast<BYTE>(m_NetworkType.GetValue());
    record.channel = static_cast<BYTE>(m_Channel.GetValue());
    Log("CWifiParameter::Mode Expert, param\xE8tres entr\xE9s par l'utilisateur\n");
    Log("CWifiParameter::OnWizardNext() : SSID : %s\n", static_cast<LPCSTR>(ssid));
    Log("CWifiParameter::OnWizardNext() : NetworkType : %s\n",
        record.networkType == GLX_NT_INFRASTRUCTURE ? "Infrastructure" : "Ad-Hoc");
    Log("CWifiParameter::OnWizardNext() : Channel : %d\n", record.channel);
    // Last, because the control's action must find the new values in the record. If that action
    // fails, the record keeps them.
    return CSetupPropPage::OnWizardNext();
}

// ---- CWepPageBase ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWepPageBase, CSetupPropPage)

CWepPageBase::CWepPageBase(UINT dialogId) : CSetupPropPage(dialogId) {}

BOOL CWepPageBase::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(kTitle, "IDS_STATIC_TITLE");
    SetItemTextFromKey(kEncryptionLabel, "IDS_STATIC_CRYPT");
    SetItemTextFromKey(kKeyLabel, "IDS_STATIC_KEYVALUE");
    SetItemTextFromKey(kKeyFormatHint, "IDS_STATIC_FORMATINVALID");
    static_cast<CEdit*>(GetDlgItem(kKeyEdit))->LimitText(kKeyMaxChars);
    m_Encryption.SubclassDlgItem(kEncryptionList, this);
    return TRUE;
}

CString CWepPageBase::GetKeyText() const {
    CString key;
    GetDlgItemText(kKeyEdit, key);
    return key;
}

CPrinterParameter& CWepPageBase::Printer() const { return ThePrinter(); }

// Classifies the key as typed, shows its format and size, and offers Next only for a usable form.
// A Hex64 key, for instance, shows the texts of IDS_STATIC_FORMATHEX and IDS_STATIC_FORMAT64BITS
// joined by a comma. A form added to WepKeyForm needs its own case here, or both pointers would
// still be null after the switch.
void CWepPageBase::ShowKeyFormat() {
    const char* format = nullptr;
    const char* size = nullptr;
    switch (ClassifyWepKey(GetKeyText())) {
        case WepKeyForm::Ascii64:
            format = "IDS_STATIC_FORMATASCII", size = "IDS_STATIC_FORMAT64BITS";
            break;
        case WepKeyForm::Hex64:
            format = "IDS_STATIC_FORMATHEX", size = "IDS_STATIC_FORMAT64BITS";
            break;
        case WepKeyForm::Ascii128:
            format = "IDS_STATIC_FORMATASCII", size = "IDS_STATIC_FORMAT128BITS";
            break;
        case WepKeyForm::Hex128:
            format = "IDS_STATIC_FORMATHEX", size = "IDS_STATIC_FORMAT128BITS";
            break;
        case WepKeyForm::Invalid:
            SetItemTextFromKey(kKeyFormatHint, "IDS_STATIC_FORMATINVALID");
            SetWizardButtons(kBackOnly);
            // Leaves before the common ending, which would offer Next again.
            return;
    }
    CString hint;
    hint.Format("%s, %s", static_cast<LPCSTR>(GetText(format)), static_cast<LPCSTR>(GetText(size)));
    SetDlgItemText(kKeyFormatHint, hint);
    SetWizardButtons(kBackAndNext);
}

// Tells whether Next may go on with this key, and shows the message itself when not, so callers
// just answer -1. The key matters only with WEP chosen; otherwise whatever is in the field passes.
// The expert page calls it with blankRefused true, the standard page with false.
BOOL CWepPageBase::AcceptKey(const CString& key, bool blankRefused) {
    if (m_Encryption.GetValue() != kEncryptionWep) return TRUE;
    if (LPCSTR refusal = WepKeyRefusal(key, blankRefused)) {
        ShowMessage(refusal);
        return FALSE;
    }
    return TRUE;
}

// ---- CWepParameter ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWepParameter, CWepPageBase)

BEGIN_MESSAGE_MAP(CWepParameter, CWepPageBase)
ON_CBN_SELCHANGE(kEncryptionList, &CWepParameter::OnEncryptionChange)
ON_EN_CHANGE(kKeyEdit, &CWepParameter::OnKeyChange)
END_MESSAGE_MAP()

CWepParameter::CWepParameter() : CWepPageBase(kWepParameterDialog) {}

BOOL CWepParameter::OnInitDialog() {
    CWepPageBase::OnInitDialog();
    SetItemTextFromKey(kAuthenticationLabel, "IDS_STATIC_AUTHENTICATION");
    SetItemTextFromKey(kActiveKeyLabel, "IDS_STATIC_ACTIVEKEY");
    m_Authentication.SubclassDlgItem(kAuthenticationList, this);
    m_ActiveKey.SubclassDlgItem(kActiveKeyList, this);
    return TRUE;
}

BOOL CWepParameter::OnSetActive() {
    LogBanner("Page \"WepParameter\"\n");
    const GlxParam& record = Printer().GetRecord();
    SetDlgItemText(kFrame, FrameText(GetText("IDS_STATIC_FRAME"), GetWizardControl()));
    // Setting the text of a single-line edit raises EN_CHANGE, so OnKeyChange may already post
    // buttons here, before the encryption list has its value.
    SetDlgItemText(kKeyEdit, Printer().GetSecKey(record.activeKey));
    m_Encryption.SetValue(record.wepKeySize);
    m_Authentication.SetValue(record.authentication);
    m_ActiveKey.SetValue(record.activeKey);
    // Called by hand because CBN_SELCHANGE comes only from a choice by the user. It stands after
    // the key text is set, so that without WEP its Back and Next are posted last and override what
    // the key check posted.
    OnEncryptionChange();
    return CWepPageBase::OnSetActive();
}

// Opens the key, authentication and active key fields for WEP only. Without WEP the key no longer
// decides, so Next is offered whatever the field holds.
void CWepParameter::OnEncryptionChange() {
    BOOL wep = m_Encryption.GetValue() == kEncryptionWep;
    for (int id : {kKeyEdit, kAuthenticationList, kActiveKeyList})
        GetDlgItem(id)->EnableWindow(wep);
    if (!wep) SetWizardButtons(kBackAndNext);
}

void CWepParameter::OnKeyChange() { ShowKeyFormat(); }

// Reads the controls first and touches the record only once the key is accepted, so a refused key
// leaves it as it was.
LRESULT CWepParameter::OnWizardNext() {
    CString key = GetKeyText();
    int encryption = m_Encryption.GetValue();
    if (!AcceptKey(key, true)) return -1;
    Log("CWepParameter::Param\xE8tres WEP entr\xE9s en mode EXPERT\n");
    Log("CWepParameter::OnWizardNext() : Cryptage : %s\n",
        static_cast<LPCSTR>(Printer().GetEncryptionText(encryption)));
    GlxParam& record = Printer().GetRecord();
    int authentication = m_Authentication.GetValue();
    int activeKey = m_ActiveKey.GetValue();
    if (encryption == kEncryptionWep) {
        // The size is not asked of the user: it follows from the form of the key text.
        record.wepKeySize = WepKeySizeOf(ClassifyWepKey(key));
        Log("CWepParameter::OnWizardNext() : Type d'authentification : %s\n",
            static_cast<LPCSTR>(Printer().GetAuthenticationText(authentication)));
        Log("CWepParameter::OnWizardNext() : Cl\xE9 active : %d\n", activeKey);
    } else {
        record.wepKeySize = GLX_WEP_NONE;
    }
    // Done with or without WEP, using the field's text as it stands. The index is the one just
    // chosen on the page, since record.activeKey still holds the former one until the lines below.
    Printer().SetSecKey(activeKey, key);
    record.authentication = static_cast<BYTE>(authentication);
    record.activeKey = static_cast<BYTE>(activeKey);
    return CWepPageBase::OnWizardNext();
}

// ---- CSimpleWepParameter ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSimpleWepParameter, CWepPageBase)

BEGIN_MESSAGE_MAP(CSimpleWepParameter, CWepPageBase)
ON_CBN_SELCHANGE(kEncryptionList, &CSimpleWepParameter::OnEncryptionChange)
ON_EN_CHANGE(kKeyEdit, &CSimpleWepParameter::OnKeyChange)
END_MESSAGE_MAP()

CSimpleWepParameter::CSimpleWepParameter() : CWepPageBase(kSimpleWepParameterDialog) {}

BOOL CSimpleWepParameter::OnInitDialog() {
    CWepPageBase::OnInitDialog();
    SetItemTextFromKey(kText, "IDS_STATIC_TEXT");
    // The tips are added only when their window could be made; a failure does not keep the page
    // from opening.
    if (m_ToolTip.Create(this)) {
        m_ToolTip.AddTool(GetDlgItem(kEncryptionList), GetText("IDS_TOOLTIP_ENCRYPTIONTYPE"));
        m_ToolTip.AddTool(GetDlgItem(kKeyEdit), GetText("IDS_TOOLTIP_ENCRYPTIONKEY"));
    }
    OnEncryptionChange();
    return TRUE;
}

BOOL CSimpleWepParameter::OnSetActive() {
    LogBanner("Page \"SimpleWepParameter\"\n");
    const GlxParam& record = Printer().GetRecord();
    CWizardControl* control = GetWizardControl();
    SetDlgItemText(kFrame, FrameText(GetText("IDS_STATIC_FRAME"), control));
    SetDlgItemText(kKeyEdit, Printer().GetSecKey(record.activeKey));
    m_Encryption.SetValue(record.wepKeySize);
    // The explanation depends on the installation path; without a wizard control the text for
    // reporting the value is used.
    SetItemTextFromKey(kText, control && control->IsInstallWithCable() ? "IDS_TEXT_ENTER_KEY"
                                                                       : "IDS_TEXT_REPORT_VALUE");
    // Tips are switched on here and off in OnKillActive, so they are active only while this page
    // is.
    m_ToolTip.Activate(TRUE);
    OnEncryptionChange();
    return CWepPageBase::OnSetActive();
}

BOOL CSimpleWepParameter::OnKillActive() {
    m_ToolTip.Activate(FALSE);
    return CWepPageBase::OnKillActive();
}

BOOL CSimpleWepParameter::PreTranslateMessage(MSG* message) {
    // Relayed before the base sees the message, because the base may consume it as dialog input.
    m_ToolTip.Relay(message);
    return CWepPageBase::PreTranslateMessage(message);
}

// Choosing WEP checks the key already in the field at once, so Next depends on it before anything
// is typed. Any other choice closes the field and offers Next.
void CSimpleWepParameter::OnEncryptionChange() {
    BOOL wep = m_Encryption.GetValue() == kEncryptionWep;
    GetDlgItem(kKeyEdit)->EnableWindow(wep);
    if (wep) {
        ShowKeyFormat();
    } else {
        SetWizardButtons(kBackAndNext);
    }
}

void CSimpleWepParameter::OnKeyChange() { ShowKeyFormat(); }

LRESULT CSimpleWepParameter::OnWizardBack() {
    // The buttons belong to the sheet, not to the page: an unusable key may have left only Back,
    // and the page returned to would otherwise inherit that.
    SetWizardButtons(kBackAndNext);
    return CWepPageBase::OnWizardBack();
}

// Stores the key as the first one whichever was active before. If the record came with active key
// 3, the page showed key 3, but the text is stored under 1 and key 1 becomes the active one. The
// authentication is likewise overwritten with the fixed value.
LRESULT CSimpleWepParameter::OnWizardNext() {
    CString key = GetKeyText();
    if (!AcceptKey(key, false)) return -1;
    GlxParam& record = Printer().GetRecord();
    record.wepKeySize = m_Encryption.GetValue() == kEncryptionWep
                            ? WepKeySizeOf(ClassifyWepKey(key))
                            : GLX_WEP_NONE;
    Printer().SetSecKey(kStandardKeyIndex, key);
    record.authentication = kStandardAuthentication;
    record.activeKey = kStandardKeyIndex;
    return CWepPageBase::OnWizardNext();
}

// ---- the SSID pages of the standard paths ----------------------------------------------

IMPLEMENT_DYNAMIC(CSsidPageBase, CSetupPropPage)

CSsidPageBase::CSsidPageBase(UINT dialogId, LPCSTR banner, BYTE networkType)
    : CSetupPropPage(dialogId), m_pBanner(banner), m_nNetworkType(networkType) {}

BOOL CSsidPageBase::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(kTitle, "IDS_STATIC_TITLE");
    SetItemTextFromKey(kText, "IDS_STATIC_TEXT");
    SetItemTextFromKey(kSsidLabel, "IDS_STATIC_SSID");
    // The only place that sets this field: OnSetActive does not refill it, so a typed SSID is
    // still there when the user comes back to the page.
    SetDlgItemText(kSsidEdit, "");
    if (m_ToolTip.Create(this))
        m_ToolTip.AddTool(GetDlgItem(kSsidEdit), GetText("IDS_TOOLTIP_SSID"));
    return TRUE;
}

BOOL CSsidPageBase::OnSetActive() {
    LogBanner(m_pBanner);
    m_ToolTip.Activate(TRUE);
    return CSetupPropPage::OnSetActive();
}

BOOL CSsidPageBase::OnKillActive() {
    m_ToolTip.Activate(FALSE);
    return CSetupPropPage::OnKillActive();
}

BOOL CSsidPageBase::PreTranslateMessage(MSG* message) {
    m_ToolTip.Relay(message);
    return CSetupPropPage::PreTranslateMessage(message);
}

// Logs nothing by default; CSimpleWiFiParameter has its own version that writes the SSID to the
// log.
void CSsidPageBase::LogSsid(const CString&) {}

// Takes just the SSID from the user. It is checked, stored and offered to LogSsid before the
// wizard control runs.
LRESULT CSsidPageBase::OnWizardNext() {
    CString ssid;
    GetDlgItemText(kSsidEdit, ssid);
    if (LPCSTR refusal = SsidRefusal(ssid)) {
        ShowMessage(refusal);
        return -1;
    }
    GlxParam& record = ThePrinter().GetRecord();
    StoreSsid(record, ssid);
    LogSsid(ssid);
    // Set by the page's constructor, not by the user: ad hoc for CSimpleWiFiParameter,
    // infrastructure for CRetrieveParameterDlg. The channel is not changed here.
    record.networkType = m_nNetworkType;
    return CSetupPropPage::OnWizardNext();
}

IMPLEMENT_DYNAMIC(CSimpleWiFiParameter, CSsidPageBase)

CSimpleWiFiParameter::CSimpleWiFiParameter()
    : CSsidPageBase(kSimpleWifiParameterDialog, "Page \"SimpleWifiParameter\"\n", GLX_NT_ADHOC) {}

void CSimpleWiFiParameter::LogSsid(const CString& ssid) {
    Log("CSimpleWiFiParameter::OnWizardNext() : SSID : %s\n", static_cast<LPCSTR>(ssid));
}

// Differs from CSimpleWiFiParameter in its dialog, banner and network type; the checking and
// storing are those of CSsidPageBase.
IMPLEMENT_DYNAMIC(CRetrieveParameterDlg, CSsidPageBase)

CRetrieveParameterDlg::CRetrieveParameterDlg()
    : CSsidPageBase(kRetrieveParameterDialog, "Page \"Rentrer le SSID\"\n", GLX_NT_INFRASTRUCTURE) {
}
