// The pages that steer the set-up, shown in the wizard sheet and driven by its
// buttons: their texts, banners and buttons, the radio pairs reset at each
// showing, the choices that build the path, the cable page's refusals with none
// and two printers, the interface list, the report of the printer's settings and
// the result page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "FlowPages.h"
#include "WizardPageFixture.h"
#include "WizmoraSystem.h"
#include "machine/Root.h"
#include "TextPatterns.h"

namespace {

using wizmora_test::WizardPageFixture;

// A page of the path that another group builds: its template and the base page.
class CPlainPage : public CSetupPropPage {
public:
    explicit CPlainPage(UINT dialogId) : CSetupPropPage(dialogId) {}
};

const char kDashes[] = "--------------------------------------------\n";

plat::net::Adapter Adapter(const char* name, const char* description, bool wifi) {
    plat::net::Adapter adapter;
    adapter.name = name;
    adapter.description = description;
    adapter.wifi = wifi;
    adapter.dhcp = false;
    adapter.addresses = {{wifi ? "192.168.1.31" : "192.168.1.30", "255.255.255.0"}};
    return adapter;
}

class FlowPagesTest : public WizardPageFixture {
protected:
    void TearDown() override {
        WizardPageFixture::TearDown();
        extra_.StopAll();
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
    }

    // The wizard buttons shown and enabled, as the pages set them (PSWIZB_...).
    DWORD Buttons() {
        DWORD buttons = 0;
        const std::pair<int, DWORD> ids[] = {
            {ID_WIZBACK, PSWIZB_BACK}, {ID_WIZNEXT, PSWIZB_NEXT}, {ID_WIZFINISH, PSWIZB_FINISH}};
        for (const auto& [id, flag] : ids) {
            HWND button = ::GetDlgItem(Sheet().m_hWnd, id);
            if (button && ::IsWindowVisible(button) && ::IsWindowEnabled(button)) buttons |= flag;
        }
        return buttons;
    }
    CString ItemText(int id) {
        CString text;
        ActivePage()->GetDlgItemText(id, text);
        return text;
    }
    bool Checked(int id) { return ActivePage()->IsDlgButtonChecked(id) == BST_CHECKED; }
    // Sets one radio of a pair as the user would, clearing the other.
    void Choose(int set, int clear) {
        ActivePage()->CheckDlgButton(set, BST_CHECKED);
        ActivePage()->CheckDlgButton(clear, BST_UNCHECKED);
    }
    // The pages of the standard paths up to the connection test (which stands in
    // for the rest of the path); the order is the sheet's, not the path's.
    void AddFlowPages() {
        AddPage<CWelcomeDlg>();
        AddPage<CInstallTypeDlg>();
        AddPage<CInstallModeAhDlg>();
        AddPage<CPlugUsbLineDlg>();
        AddPage<CPrintParameterDlg>();
        AddPage<CSelectInterface>();
        AddPage<CReportParameterDlg>();
        AddPage<CInstallResultDlg>();
        for (UINT id : {161u, 157u, 162u, 150u}) {
            EnsurePageTemplate(id);
            AddPage<CPlainPage>(id);
        }
    }
    // A fresh printer model on the adapters given.
    void UseAdapters(const std::vector<plat::net::Adapter>& adapters) {
        ASSERT_TRUE(plat::net::SetAdapters(adapters));
        App().SetPrinterParameter(new CPrinterParameter(App().GetLanguage()));
    }
    static void SetVersion(const char* version) {
        ASSERT_TRUE(plat::SetSetting("version", version));
        ResetOSVersionInfo();
    }
    std::vector<std::string> Banner(const std::string& banner) {
        return {kDashes, banner, kDashes};
    }
    static bool Contains(const std::vector<std::string>& lines,
                         const std::vector<std::string>& run) {
        return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
    }

    wizmora_test::PluggedPrinters extra_;
};

// Each page's own texts on its controls, in English and in French.
TEST_F(FlowPagesTest, PagesShowTheTextsOfTheirTables) {
    struct Case {
        const char* page;
        int control;
        const char* english;
    } cases[] = {
        {"CWelcomeDlg", IDC_STATIC_TITLE, "Welcome to the printer set-up"},
        {"CWelcomeDlg", IDC_RADIO_SIMPLE, "Standard installation (recommended)"},
        {"CWelcomeDlg", IDC_RADIO_EXPERT, "Expert installation"},
        {"CInstallTypeDlg", IDC_STATIC_TITLE, "Type of network"},
        {"CInstallTypeDlg", IDC_RADIO_INFRA, "Infrastructure (through an access point)"},
        {"CInstallTypeDlg", IDC_RADIO_ADHOC, "Ad hoc (computer to printer)"},
        {"CInstallModeAhDlg", IDC_RADIO_USB, "With the USB cable"},
        {"CInstallModeAhDlg", IDC_RADIO_PAPER, "With the printed parameter sheet"},
        {"CPlugUsbLineDlg", IDC_STATIC_TITLE, "Connect the printer"},
        {"CPrintParameterDlg", IDC_STATIC_TITLE, "Print the parameter sheet"},
        {"CSelectInterface", IDC_STATIC_INTERFACE, "Interface:"},
        {"CReportParameterDlg", IDC_STATIC_TITLE, "Settings for your computer"},
    };
    AddFlowPages();
    ASSERT_TRUE(ShowSheet());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " #" + std::to_string(c.control));
        int index = -1;
        for (int i = 0; i < Sheet().GetPageCount(); ++i)
            if (std::strcmp(Sheet().GetPage(i)->GetRuntimeClass()->m_lpszClassName, c.page) == 0)
                index = i;
        ASSERT_GE(index, 0);
        ASSERT_TRUE(Sheet().SetActivePage(index));
        Pump();
        EXPECT_STREQ(static_cast<LPCSTR>(ItemText(c.control)), c.english);
    }
    // The presentation keeps its paragraphs; the side picture is there.
    ASSERT_TRUE(Sheet().SetActivePage(0));
    Pump();
    EXPECT_TRUE(
        plat::testing::RegexSearch(Render(), R"(Static #1003 "#176" at \(0,0\) \d+x\d+ bitmap)"))
        << Render();
    EXPECT_NE(ItemText(IDC_STATIC_PRESENTATION).Find("computer.\n\nChoose"), -1)
        << ItemText(IDC_STATIC_PRESENTATION);
}

class FlowPagesFrenchTest : public FlowPagesTest {
protected:
    FlowPagesFrenchTest() { language_ = llFrench; }
};

TEST_F(FlowPagesFrenchTest, PagesShowTheFrenchTexts) {
    AddPage<CWelcomeDlg>();
    AddPage<CInstallResultDlg>();
    ASSERT_TRUE(ShowSheet());
    EXPECT_STREQ(static_cast<LPCSTR>(ItemText(IDC_RADIO_SIMPLE)),
                 "Installation standard (recommand\xE9"
                 "e)");
}

// The welcome page: Next only, standard chosen each time it is shown; the
// choice builds the path behind it.
TEST_F(FlowPagesTest, WelcomeResetsToStandardAndChoosesThePath) {
    AddFlowPages();
    size_t mark = LogMark();
    ASSERT_TRUE(ShowSheet());
    EXPECT_TRUE(Contains(LogSince(mark), Banner("Page 1 \"WELCOME\"\n")));
    EXPECT_EQ(Buttons(), static_cast<DWORD>(PSWIZB_NEXT));
    EXPECT_TRUE(Checked(IDC_RADIO_SIMPLE));
    EXPECT_FALSE(Checked(IDC_RADIO_EXPERT));

    Choose(IDC_RADIO_EXPERT, IDC_RADIO_SIMPLE);
    PressNext();
    EXPECT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_PLUG_USB_LINE));
    EXPECT_EQ(Control().GetPathSteps(), (std::vector<int>{0, 1, 16, 21, 2, 3, 5, 18, 9, 24, 8}));

    PressBack();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_WELCOME));
    EXPECT_TRUE(Checked(IDC_RADIO_SIMPLE));
    EXPECT_FALSE(Checked(IDC_RADIO_EXPERT));
    PressNext();
    EXPECT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_INSTALL_TYPE));
    EXPECT_EQ(Control().GetPathSteps(), (std::vector<int>{0, 10}));
}

// The type and mode pages: their banners and buttons, the first choice set at
// each showing, and the paths their choices build.
TEST_F(FlowPagesTest, TypeAndModeChoicesBuildTheirPaths) {
    SetVersion("xp");  // before Service Pack 2 the PC's Wi-Fi is not the wizard's to set
    UseAdapters({Adapter("{7A000000-0000-4000-8000-0000000000F1}", "Wireless LAN Card", true)});
    AddFlowPages();
    ASSERT_TRUE(ShowSheet());
    size_t mark = LogMark();
    PressNext();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_INSTALL_TYPE));
    EXPECT_TRUE(
        Contains(LogSince(mark), Banner("Page Type Install : \"Infrastructure\" ou \"Ad-Hoc\"\n")));
    EXPECT_EQ(Buttons(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
    EXPECT_TRUE(Checked(IDC_RADIO_INFRA));
    EXPECT_FALSE(Checked(IDC_RADIO_ADHOC));

    // Infrastructure with one interface: straight to the cable page.
    mark = LogMark();
    PressNext();
    EXPECT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_PLUG_USB_LINE));
    auto* type = static_cast<CInstallTypeDlg*>(Sheet().GetPage(1));
    EXPECT_EQ(type->GetInstallType(), CInstallTypeDlg::kInfrastructure);
    std::vector<std::string> lines = LogSince(mark);
    EXPECT_TRUE(
        Contains(lines, {"CInstallTypeDlg:OnWizardNext() : Clic sur Bouton \"Suivant\"\n"}));
    EXPECT_FALSE(
        Contains(lines, {"CSetupPropPage::OnWizardNext() : Clic sur Bouton \"Suivant\"\n"}));
    EXPECT_FALSE(Control().IsInstallAdhoc());

    // Back on the type page it shows infrastructure again; ad hoc leads to the mode page.
    PressBack();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_INSTALL_TYPE));
    EXPECT_TRUE(Checked(IDC_RADIO_INFRA));
    Choose(IDC_RADIO_ADHOC, IDC_RADIO_INFRA);
    mark = LogMark();
    PressNext();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_INSTALL_MODE_AH));
    EXPECT_EQ(type->GetInstallType(), CInstallTypeDlg::kAdhoc);
    EXPECT_TRUE(Control().IsInstallAdhoc());
    EXPECT_TRUE(
        Contains(LogSince(mark), Banner("Page \"Mode d'Install\" : \"USB\" ou \"Impression des "
                                        "Paramm\xE8tres\"\n")));
    EXPECT_EQ(Buttons(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));  // kept
    EXPECT_TRUE(Checked(IDC_RADIO_USB));
    EXPECT_FALSE(Checked(IDC_RADIO_PAPER));

    // The printed sheet; back, and the mode page shows USB again.
    Choose(IDC_RADIO_PAPER, IDC_RADIO_USB);
    PressNext();
    EXPECT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_PRINT_PARAMETER));
    EXPECT_FALSE(Control().IsInstallWithCable());
    EXPECT_EQ(Control().GetPathSteps(), (std::vector<int>{0, 10, 6, 12, 22, 4, 11, 9, 24, 8}));
    EXPECT_STREQ(static_cast<LPCSTR>(ItemText(IDC_STATIC_TITLE)), "Print the parameter sheet");
    PressBack();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_INSTALL_MODE_AH));
    EXPECT_TRUE(Checked(IDC_RADIO_USB));
    PressNext();
    EXPECT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_PLUG_USB_LINE));
    EXPECT_TRUE(Control().IsInstallWithCable());
    EXPECT_EQ(Control().GetPathSteps(), (std::vector<int>{0, 10, 6, 1, 25, 16, 26, 11, 9, 24, 8}));
}

// The cable page goes on with exactly one printer; with none or two it says so
// and stays.
TEST_F(FlowPagesTest, CablePageNeedsExactlyOnePrinter) {
    struct Case {
        int printers;
        UINT page;
        const char* message;  // empty: none
    } cases[] = {
        {1, 161, ""},
        {0, IDD_PLUG_USB_LINE, "No printer was found on the USB ports."},
        {2, IDD_PLUG_USB_LINE, "More than one printer is connected over USB."},
    };
    AddFlowPages();
    ASSERT_TRUE(ShowSheet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printers);
        if (c.printers == 0) EmulatedPrinter()->UnplugFromDeviceTree();
        if (c.printers == 2) {
            ASSERT_EQ(EmulatedPrinter()->PlugIntoDeviceTree(), static_cast<DWORD>(ERROR_SUCCESS));
            extra_.Plug("USB002", "VQ0000000043");
        }
        plat::ResetPrompts();
        while (ActiveDialogId() != IDD_WELCOME) PressBack();
        Choose(IDC_RADIO_EXPERT, IDC_RADIO_SIMPLE);
        size_t mark = LogMark();
        PressNext();
        ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_PLUG_USB_LINE));
        EXPECT_TRUE(Contains(LogSince(mark), Banner("Page \"Plug USB Cable\"\n")));
        EXPECT_EQ(Buttons(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
        PressNext();
        EXPECT_EQ(ActiveDialogId(), c.page);
        std::vector<plat::PromptRecord> prompts = plat::PromptRecords();
        if (!*c.message) {
            EXPECT_TRUE(prompts.empty());
            continue;
        }
        ASSERT_EQ(prompts.size(), 1u);
        std::string text(prompts[0].text.begin(), prompts[0].text.end());
        EXPECT_EQ(text.find(c.message), 0u) << text;
        std::string caption(prompts[0].caption.begin(), prompts[0].caption.end());
        EXPECT_EQ(caption, static_cast<LPCSTR>(App().GetText("Caption")));
        EXPECT_EQ(prompts[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
}

// The interface page lists each interface once each time it is shown, Wi-Fi
// preferred; the one chosen becomes current and the path is built for it.
struct InterfaceCase {
    const char* version;
    const char* wiredLine;
};
void PrintTo(const InterfaceCase& c, std::ostream* os) { *os << c.version; }

class InterfacePageTest : public FlowPagesTest,
                          public testing::WithParamInterface<InterfaceCase> {};

TEST_P(InterfacePageTest, ListsEachInterfaceOnceAndPrefersWifi) {
    SetVersion(GetParam().version);
    UseAdapters({Adapter("{7A000000-0000-4000-8000-0000000000E1}", "Onboard Ethernet", false),
                 Adapter("{7A000000-0000-4000-8000-0000000000F1}", "Wireless LAN Card", true)});
    AddFlowPages();
    ASSERT_TRUE(ShowSheet());
    PressNext();
    size_t mark = LogMark();
    PressNext();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_SELECT_INTERFACE));
    EXPECT_TRUE(Contains(LogSince(mark), Banner("Page \"Select Interface\"\n")));
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        auto* combo = static_cast<CComboBox*>(ActivePage()->GetDlgItem(IDC_COMBO_INTERFACE));
        ASSERT_EQ(combo->GetCount(), 2);
        CString first, second;
        combo->GetLBText(0, first);
        combo->GetLBText(1, second);
        EXPECT_STREQ(static_cast<LPCSTR>(first), GetParam().wiredLine);
        EXPECT_STREQ(static_cast<LPCSTR>(second), "WiFi : Wireless LAN Card");
        EXPECT_EQ(combo->GetCurSel(), 1);
        if (showing == 0) {
            PressBack();
            ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_INSTALL_TYPE));
            PressNext();
            ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_SELECT_INTERFACE));
        }
    }
    // The wired interface chosen: the path reads no PC settings behind it.
    static_cast<CComboBox*>(ActivePage()->GetDlgItem(IDC_COMBO_INTERFACE))->SetCurSel(0);
    PressNext();
    EXPECT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_PLUG_USB_LINE));
    ASSERT_NE(Printer().GetCurrentInterface(), nullptr);
    EXPECT_STREQ(static_cast<LPCSTR>(Printer().GetCurrentInterface()->GetDescription()),
                 "Onboard Ethernet");
    EXPECT_EQ(Control().GetPathSteps(), (std::vector<int>{0, 10, 14, 1, 16, 7, 13, 19, 9, 24, 8}));
}

INSTANTIATE_TEST_SUITE_P(Systems, InterfacePageTest,
                         testing::Values(InterfaceCase{"xpsp2", "Ethernet : Onboard Ethernet"},
                                         InterfaceCase{"2000", " Onboard Ethernet"},
                                         InterfaceCase{"98", " Onboard Ethernet"},
                                         InterfaceCase{"me", " Onboard Ethernet"}),
                         [](const testing::TestParamInfo<InterfaceCase>& info) {
                             return std::string(info.param.version);
                         });

// The report page: with the cable the printer's settings (and with WEP its key
// settings and key), without it the page's own text and no key field; Next
// switches the PC's interface to DHCP.
TEST_F(FlowPagesTest, ReportPageShowsThePrinterSettings) {
    struct Case {
        const char* what;
        BOOL withCable;
        BYTE wepKeySize;
        const char* text;
        const char* key;  // null: the field is hidden
    } cases[] = {
        {"WEP 64", TRUE, GLX_WEP_64,
         "Enter these settings in the tool of your wireless card, then click Next.\n\n"
         "Network name (SSID): HomeNet\nNetwork type: Infrastructure\nChannel: 6\n"
         "Encryption: WEP\nAuthentication: Open system\nKey format: ASCII, 64 bits\n"
         "Active key: 2\nKey (below):",
         "abcde"},
        {"no encryption", TRUE, GLX_WEP_NONE,
         "Enter these settings in the tool of your wireless card, then click Next.\n\n"
         "Network name (SSID): HomeNet\nNetwork type: Infrastructure\nChannel: 6\n"
         "Encryption: None\n",
         ""},
        {"WEP 128", TRUE, GLX_WEP_128,
         "Enter these settings in the tool of your wireless card, then click Next.\n\n"
         "Network name (SSID): HomeNet\nNetwork type: Infrastructure\nChannel: 6\n"
         "Encryption: WEP\nAuthentication: Open system\nKey format: Hexadecimal, 128 bits\n"
         "Active key: 2\nKey (below):",
         "000102030405060708090a0b0c"},
        {"without the cable", FALSE, GLX_WEP_64,
         "Set your computer's wireless connection to the settings printed on the printer's "
         "parameter sheet, with the tool of your wireless card.\n\nThen click Next.",
         nullptr},
    };
    GlxParam& record = Printer().GetRecord();
    std::memcpy(record.wifiSSID, "HomeNet", 7);
    record.networkType = GLX_NT_INFRASTRUCTURE;
    record.channel = 6;
    record.authentication = 2;
    record.activeKey = 2;
    Printer().Set64SecKey(2, "abcde", GLX_KF_ASCII);
    Printer().Set128SecKey(2, "000102030405060708090a0b0c", GLX_KF_HEX);
    AddPage<CWelcomeDlg>();
    AddPage<CReportParameterDlg>();
    ASSERT_TRUE(ShowSheet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.wepKeySize = c.wepKeySize;
        Control().SetInstallUsb(c.withCable);
        size_t mark = LogMark();
        ASSERT_TRUE(Sheet().SetActivePage(1));
        Pump();
        std::vector<std::string> lines = LogSince(mark);
        EXPECT_TRUE(Contains(lines, Banner("Page \"Report Parameter\"\n")));
        EXPECT_EQ(
            Contains(lines, {"CReportParameterDlg::OnSetActive() : Page ReportParameterDlg\n"}),
            c.withCable != FALSE);
        EXPECT_STREQ(static_cast<LPCSTR>(ItemText(IDC_STATIC_TEXT)), c.text);
        CWnd* key = ActivePage()->GetDlgItem(IDC_EDIT_KEY);
        EXPECT_EQ(key->IsWindowVisible() != FALSE, c.key != nullptr);
        if (c.key) {
            EXPECT_STREQ(static_cast<LPCSTR>(ItemText(IDC_EDIT_KEY)), c.key);
        }
        ASSERT_TRUE(Sheet().SetActivePage(0));
        Pump();
    }
}

// A whole ad hoc path with the cable on a PC whose Wi-Fi the wizard may not set:
// the printer is reset and read, the report page shows its settings, and Next
// there puts the PC's interface on DHCP before the connection test.
TEST_F(FlowPagesTest, AdhocCablePathReportsAndSwitchesThePcToDhcp) {
    SetVersion("xp");
    const char kWifi[] = "{7A000000-0000-4000-8000-0000000000F1}";
    UseAdapters({Adapter(kWifi, "Wireless LAN Card", true)});
    AddFlowPages();
    ASSERT_TRUE(ShowSheet());
    PressNext();
    Choose(IDC_RADIO_ADHOC, IDC_RADIO_INFRA);
    PressNext();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_INSTALL_MODE_AH));
    PressNext();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_PLUG_USB_LINE));
    PressNext();
    ASSERT_EQ(ActiveDialogId(), static_cast<UINT>(IDD_REPORT_PARAMETER));
    EXPECT_NE(
        ItemText(IDC_STATIC_TEXT).Find(CString("Network name (SSID): ") + Printer().GetSsid()), -1);
    auto dhcpOf = [&] {
        for (const plat::net::Adapter& adapter : plat::net::Adapters())
            if (adapter.name == kWifi) return adapter.dhcp;
        return false;
    };
    EXPECT_FALSE(dhcpOf());
    PressNext();
    EXPECT_EQ(ActiveDialogId(), 150u);
    EXPECT_TRUE(dhcpOf());
}

// The result page: success, or the failure with the system's text for its code.
TEST_F(FlowPagesTest, ResultPageShowsSuccessOrTheFailure) {
    struct Case {
        DWORD code;
        DWORD buttons;
        const char* title;
        std::vector<const char*> text;  // parts of the text
    } cases[] = {
        {5,
         PSWIZB_BACK | PSWIZB_FINISH,
         "The printer could not be installed",
         {"The installation of the printer failed:\n", "Access is denied.", "Error code: 5\n"}},
        {0,
         PSWIZB_FINISH,
         "The printer is ready",
         {"The printer is connected to the network and installed on this computer."}},
        {0xDEAD,
         PSWIZB_BACK | PSWIZB_FINISH,
         "The printer could not be installed",
         {"The installation of the printer failed:\n\nError code: 57005\n"}},
    };
    AddPage<CWelcomeDlg>();
    AddPage<CInstallResultDlg>();
    ASSERT_TRUE(ShowSheet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        App().GetInstallResult().Set("AddPrinter", c.code, "failed");
        ASSERT_TRUE(Sheet().SetActivePage(1));
        Pump();
        EXPECT_EQ(Buttons(), c.buttons);
        EXPECT_STREQ(static_cast<LPCSTR>(ItemText(IDC_STATIC_TITLE)), c.title);
        CString text = ItemText(IDC_STATIC_TEXT);
        for (const char* part : c.text) EXPECT_NE(text.Find(part), -1) << part << " in " << text;
        ASSERT_TRUE(Sheet().SetActivePage(0));
        Pump();
    }
}

}  // namespace
