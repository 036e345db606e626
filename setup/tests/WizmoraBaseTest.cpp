// The wizard's frame: the application object's parameters, texts and start log,
// the sheet's administrator check and title, and the base page's Next, Back and
// Cancel handed to the wizard control, against a machine root of their own and
// the emulated photo printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MonitorAgentContract.h"
#include "StringTable.h"
#include "WizardPageFixture.h"
#include "WizardPages.h"
#include "WizmoraSystem.h"
#include "machine/Root.h"
#include "machine/Services.h"

namespace {

using wizmora_test::LogMessages;
using wizmora_test::ReadLog;

// Pages of the test: the base page as a real page derived from it uses it.
class CBaseTestPage : public CSetupPropPage {
    DECLARE_DYNAMIC(CBaseTestPage)
public:
    explicit CBaseTestPage(UINT dialogId) : CSetupPropPage(dialogId) {}
    using CSetupPropPage::LogBanner;
    using CSetupPropPage::m_Font;
    using CSetupPropPage::m_TitleFont;
    using CSetupPropPage::OnNextFailed;
    using CSetupPropPage::SetItemTextFromKey;
    using CSetupPropPage::SetWizardButtons;
    using CSetupPropPage::ShowMessage;
};
IMPLEMENT_DYNAMIC(CBaseTestPage, CSetupPropPage)

constexpr UINT kWelcome = 129;
constexpr UINT kPlugUsb = 144;
constexpr UINT kWifi = 161;

bool WriteFile(const CString& path, const std::string& text) {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.Close();
    return true;
}

std::string Text(const CString& text) { return std::string(static_cast<LPCSTR>(text)); }

// ---- the application object, one at a time ----

class WizmoraAppTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wizmora_test::InstallAllStringTables()); }
    void TearDown() override {
        ::DeleteFileA("version.txt");
        plat::SetSetting("version", "");
    }
};

// The application table in the language of "Wizmora.xml" (English when it names
// none); before the table is loaded every text is its key between percent signs.
TEST_F(WizmoraAppTest, TextsInTheLanguageOfTheParameters) {
    struct Case {
        int language;  // -1: no "Language" element
        TLocalizeLanguage expected;
        const char* caption;
        const char* isAdminStart;  // the first line, up to the line break
    } cases[] = {
        {-1, llEnglish, "Tessaro Gamma Wi-Fi Set-up",
         "You must be logged on as an administrator to set up the printer."},
        {5, llEnglish, "Tessaro Gamma Wi-Fi Set-up",
         "You must be logged on as an administrator to set up the printer."},
        // A number no language has: the tables' default, which reads English.
        {99, llDefault, "Tessaro Gamma Wi-Fi Set-up",
         "You must be logged on as an administrator to set up the printer."},
        {25, llDefault, "Tessaro Gamma Wi-Fi Set-up",
         "You must be logged on as an administrator to set up the printer."},
        {7, llFrench, "Installation Wi-Fi de la Tessaro Gamma",
         "Vous devez \xEAtre connect\xE9 en tant qu'administrateur pour installer "
         "l'imprimante."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(wizmora_test::WriteSetupParams(c.language));
        CWizmoraApp app;
        EXPECT_EQ(GetWizmoraApp(), &app);
        EXPECT_EQ(app.GetLanguage(), c.expected);
        ASSERT_EQ(app.GetSetupParams().GetPrinterDescCount(), 1);
        EXPECT_EQ(Text(app.GetCurrentPrinterDesc()->GetPrinterDefaultName()), "Tessaro Gamma WiFi");
        EXPECT_EQ(Text(app.GetText("Caption")), "%Caption%");
        EXPECT_EQ(app.GetPrinterParameter(), nullptr);

        ASSERT_TRUE(app.LoadStringTable());
        EXPECT_EQ(Text(app.GetText("Caption")), c.caption);
        const std::string isAdmin = Text(app.GetText("IsAdmin"));
        EXPECT_EQ(isAdmin.substr(0, isAdmin.find('\n')), c.isAdminStart);
        EXPECT_NE(isAdmin.find('\n'), std::string::npos);
        EXPECT_EQ(isAdmin.find("\\n"), std::string::npos);
    }
    EXPECT_EQ(GetWizmoraApp(), nullptr);
}

TEST_F(WizmoraAppTest, WithoutParametersOrTableFile) {
    ::DeleteFileA(wizmora_test::ProgramCfgPath("Wizmora.xml"));
    ::DeleteFileA(wizmora_test::ProgramDataPath("Wizmora\\Wizmora.StringTable"));
    CWizmoraApp app;
    EXPECT_EQ(app.GetLanguage(), llEnglish);
    EXPECT_EQ(app.GetSetupParams().GetPrinterDescCount(), 0);
    EXPECT_EQ(app.GetCurrentPrinterDesc(), nullptr);
    size_t mark = ReadLog().size();
    EXPECT_FALSE(app.LoadStringTable());
    EXPECT_EQ(LogMessages(ReadLog().substr(mark)),
              (std::vector<std::string>{
                  "CWizmoraApp::InitInstance() : Unable to load " +
                  Text(CUtility::GetDataProductPath("Wizmora\\Wizmora.StringTable")) + "\n"}));
    // A table that could not be loaded answers what an empty table answers.
    CStringTable empty(llEnglish);
    EXPECT_EQ(Text(app.GetText("Caption")), Text(empty.GetString("Caption")));
}

// The start lines: the banner, the system and the first word of "version.txt".
TEST_F(WizmoraAppTest, StartLogNamesTheSystemAndTheVersion) {
    struct Case {
        const char* system;
        const char* name;
        const char* versionFile;  // null: no file
        const char* versionWord;  // null: no version line
    } cases[] = {
        {"95", "Windows 95", "3.1.0", "3.1.0"},
        {"98", "Windows 98", "3.1.0 build 12\r\nmore", "3.1.0"},
        {"me", "Windows Me", " \t\r\n2.0.4\n", "2.0.4"},
        {"nt4", "Windows NT", nullptr, nullptr},
        {"2000", "Windows 2000", "", ""},
        {"xp", "Windows XP", "100%\n", "100%"},
        {"2003", "Inconnu", nullptr, nullptr},
        {"vista", "Windows VISTA", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        ASSERT_TRUE(plat::SetSetting("version", c.system));
        ::DeleteFileA("version.txt");
        if (c.versionFile) {
            ASSERT_TRUE(WriteFile("version.txt", c.versionFile));
        }
        size_t mark = ReadLog().size();
        { CWizmoraApp app; }
        std::vector<std::string> expected = {
            "*************************************\n\n", "=====================================\n",
            "D\xE9marrage de l'application Wizmora\n", "=====================================\n",
            std::string("CWizmoraApp::CWizmoraApp() : OS : ") + c.name + "\n"};
        if (c.versionWord)
            expected.push_back(std::string("CWizmoraApp::CWizmoraApp() : Corvane photo, ") +
                               c.versionWord + "\n");
        // The banner's blank line ends its message: the log holds it as written.
        std::string log = ReadLog().substr(mark);
        std::vector<std::string> messages = LogMessages(log);
        if (!messages.empty() && messages[0] == "*************************************\n")
            messages[0] += "\n";
        EXPECT_EQ(messages, expected);
    }
}

// ---- the sheet and the base page ----

class WizardBaseTest : public wizmora_test::WizardPageFixture {
protected:
    void ShowPath(std::initializer_list<UINT> ids) {
        for (UINT id : ids) {
            EnsurePageTemplate(id);
            AddPage<CBaseTestPage>(id);
        }
        ASSERT_TRUE(ShowSheet());
    }
    CBaseTestPage& Page(size_t index) {
        return static_cast<CBaseTestPage&>(*Sheet().GetPage(static_cast<int>(index)));
    }
    void TearDown() override {
        WizardPageFixture::TearDown();
        plat::SetSetting("version", "");
        plat::SetSetting("admingroup", "");
        ResetOSVersionInfo();
    }
};

// On 2000 and later only a user holding the Administrators group enabled keeps the
// wizard; the others are told so and the sheet closes as Cancel would close it.
TEST_F(WizardBaseTest, SheetRequiresAnAdministratorOn2000AndLater) {
    struct Case {
        const char* system;
        const char* admingroup;
        bool refused;
    } cases[] = {
        {"xpsp2", "enabled", false},
        {"xpsp2", "denyonly", true},
        {"2000", "absent", true},
        {"98", "absent", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.admingroup);
        ASSERT_TRUE(plat::SetSetting("version", c.system));
        ASSERT_TRUE(plat::SetSetting("admingroup", c.admingroup));
        ResetOSVersionInfo();
        plat::ResetPrompts();
        CBaseTestPage page(kWelcome);
        EnsurePageTemplate(kWelcome);
        CSetupSheet sheet("Tessaro Gamma");
        EXPECT_EQ(sheet.m_psh.dwFlags & PSH_HASHELP, 0u);
        EXPECT_EQ(page.m_psp.dwFlags & PSP_HASHELP, 0u);
        sheet.AddPage(&page);
        sheet.SetWizardMode();
        size_t mark = LogMark();
        ASSERT_TRUE(sheet.Create());
        Pump();
        CString title;
        sheet.GetWindowText(title);
        EXPECT_EQ(Text(title), "Tessaro Gamma Wi-Fi Set-up");
        std::vector<plat::PromptRecord> prompts = plat::PromptRecords();
        std::vector<std::string> log = LogSince(mark);
        auto logged = [&](const std::string& line) {
            return std::find(log.begin(), log.end(), line) != log.end();
        };
        if (c.refused) {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
            EXPECT_EQ(prompts[0].text.substr(0, 20), u"You must be logged o");
            EXPECT_TRUE(logged("CSetupSheet::OnInitDialog() : IsAdmin() returns FALSE\n"));
            EXPECT_TRUE(logged("CSetupPropPage::OnReset() : Clic sur Bouton \"Annuler\"\n"));
            EXPECT_FALSE(::IsWindowVisible(sheet.m_hWnd));
        } else {
            EXPECT_TRUE(prompts.empty());
            EXPECT_FALSE(logged("CSetupSheet::OnInitDialog() : IsAdmin() returns FALSE\n"));
            EXPECT_EQ(sheet.GetActivePage(), &page);
        }
        sheet.DestroyWindow();
        Pump();
    }
}

// Next runs the wizard control's path (the printer read over USB on the way), Back
// returns along it without running anything; each press is logged.
TEST_F(WizardBaseTest, NextAndBackFollowTheWizardPath) {
    ShowPath({kWelcome, kPlugUsb, kWifi});
    Control().SetInstallExpert(TRUE);
    EXPECT_EQ(ActiveDialogId(), kWelcome);
    // The sheet as the user sees it: the application's caption as its title.
    EXPECT_EQ(Render().rfind("#32770 \"Tessaro Gamma Wi-Fi Set-up\"", 0), 0u) << Render();
    struct Step {
        int button;
        UINT page;
        int step;
        std::vector<std::string> lines;  // those logged by the base page
    } steps[] = {
        {PSBTN_NEXT,
         kPlugUsb,
         1,
         {"CSetupPropPage::OnWizardNext() : Clic sur Bouton \"Suivant\"\n"}},
        {PSBTN_NEXT, kWifi, 2, {"CSetupPropPage::OnWizardNext() : Clic sur Bouton \"Suivant\"\n"}},
        {PSBTN_BACK,
         kPlugUsb,
         1,
         {"CSetupPropPage::OnWizardBack() : Clic sur Bouton \"Pr\xE9"
          "cedent\"\n"}},
        {PSBTN_BACK,
         kWelcome,
         0,
         {"CSetupPropPage::OnWizardBack() : Clic sur Bouton \"Pr\xE9"
          "cedent\"\n"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.step);
        size_t mark = LogMark();
        Press(s.button);
        EXPECT_EQ(ActiveDialogId(), s.page);
        EXPECT_EQ(Control().GetCurrentStep(), s.step);
        std::vector<std::string> log = LogSince(mark);
        std::vector<std::string> base;
        for (const std::string& line : log)
            if (line.rfind("CSetupPropPage::OnWizard", 0) == 0) base.push_back(line);
        EXPECT_EQ(base, s.lines);
    }
    // The read on the way filled the record from the printer.
    EXPECT_EQ(Text(Printer().GetNetbiosName2()), "VQ00000042");
    EXPECT_TRUE(plat::PromptRecords().empty());
}

class UnreadablePrinterTest : public WizardBaseTest {
protected:
    UnreadablePrinterTest() { plugPrinter_ = false; }
};

// Without a printer the read fails: the user is told why in the four texts of the
// application table and the sheet stays on the page; the next Next reads again.
TEST_F(UnreadablePrinterTest, NextTellsTheUserAndStaysOnThePage) {
    ShowPath({kWelcome, kPlugUsb, kWifi});
    Control().SetInstallExpert(TRUE);
    PressNext();
    ASSERT_EQ(ActiveDialogId(), kPlugUsb);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        plat::ResetPrompts();
        PressNext();
        EXPECT_EQ(ActiveDialogId(), kPlugUsb);
        EXPECT_EQ(Control().GetCurrentStep(), 1);
        std::vector<plat::PromptRecord> prompts = plat::PromptRecords();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].caption, u"Tessaro Gamma Wi-Fi Set-up");
        EXPECT_EQ(prompts[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(prompts[0].owner, Page(1).m_hWnd);
        EXPECT_EQ(prompts[0].text,
                  u"The printer's parameters cannot be read over the USB cable.\r\n\r\n"
                  u"- Check that the printer is switched on.\r\n"
                  u"- Check that the USB cable connects the printer to this computer.\r\n"
                  u"- Connect only one printer, then click Next again.");
    }
}

// Any other failure of an action is logged; the sheet stays on the page too.
TEST_F(WizardBaseTest, AnotherFailureIsLoggedAndThePageStays) {
    ShowPath({kWelcome});
    struct Case {
        int32_t code;
        const char* line;
    } cases[] = {{12, "CSetupPropPage::OnWizardNext() : Unmatched exception 12\n"},
                 {-1, "CSetupPropPage::OnWizardNext() : Unmatched exception -1\n"}};
    for (const Case& c : cases) {
        size_t mark = LogMark();
        EXPECT_EQ(Page(0).OnNextFailed(CWizardControl::CExcept(c.code)),
                  static_cast<LRESULT>(kWelcome));
        EXPECT_EQ(LogSince(mark), std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(plat::PromptRecords().empty());
}

// Cancel starts the wireless configuration service again, which the printer model
// stopped, and the sheet closes.
TEST_F(WizardBaseTest, CancelRestoresTheWirelessService) {
    ShowPath({kWelcome});
    // A model made while the machine ran the service stopped it.
    App().SetPrinterParameter(nullptr);
    ASSERT_TRUE(plat::svc::SetServiceState(plat::svc::kWzcService, SERVICE_RUNNING));
    App().SetPrinterParameter(new CPrinterParameter(App().GetLanguage()));
    ASSERT_FALSE(plat::svc::ServiceRunning(plat::svc::kWzcService));
    size_t mark = LogMark();
    PressCancel();
    EXPECT_EQ(LogSince(mark),
              (std::vector<std::string>{"CSetupPropPage::OnReset() : Clic sur Bouton \"Annuler\"\n",
                                        "Red\xE9marrage du WZC Service si n\xE9"
                                        "cessaire\n"}));
    EXPECT_TRUE(plat::svc::ServiceRunning(plat::svc::kWzcService));
    EXPECT_EQ(ActivePage(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(Sheet().m_hWnd));
}

// The page's font, the bold title field, and every control on white with a
// transparent text background; help is not offered.
TEST_F(WizardBaseTest, PageFontsAndWhiteControls) {
    ShowPath({kWelcome});
    CBaseTestPage& page = Page(0);
    // (The layer's windows keep no font of their own to ask back.)
    LOGFONT face{};
    ASSERT_NE(page.m_Font.GetSafeHandle(), nullptr);
    page.m_Font.GetLogFont(&face);
    EXPECT_STREQ(face.lfFaceName, "Arial Unicode MS");
    LOGFONT bold{};
    ASSERT_NE(page.m_TitleFont.GetSafeHandle(), nullptr);
    page.m_TitleFont.GetLogFont(&bold);
    CClientDC screen(nullptr);
    EXPECT_EQ(bold.lfHeight, -MulDiv(13, screen.GetDeviceCaps(LOGPIXELSY), 72));
    EXPECT_EQ(bold.lfWeight, 700);
    EXPECT_STREQ(bold.lfFaceName, "Arial Unicode MS");

    CWnd* title = page.GetDlgItem(CSetupPropPage::kTitleId);
    ASSERT_NE(title, nullptr);
    CClientDC dc(title);
    for (UINT message : {WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORBTN}) {
        dc.SetBkMode(OPAQUE);
        auto brush = reinterpret_cast<HBRUSH>(page.SendMessage(
            message, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(title->m_hWnd)));
        LOGBRUSH white{};
        ASSERT_EQ(::GetObject(brush, sizeof white, &white), static_cast<int>(sizeof white));
        EXPECT_EQ(white.lbColor, RGB(255, 255, 255)) << message;
        EXPECT_EQ(dc.GetBkMode(), TRANSPARENT) << message;
    }
    EXPECT_EQ(Sheet().SendMessage(WM_HELP, 0, 0), 0);
}

// The page's button sets reach the sheet once its messages are handled.
TEST_F(WizardBaseTest, WizardButtonsPostedToTheSheet) {
    ShowPath({kWelcome});
    auto shown = [&] {
        DWORD buttons = 0;
        const std::pair<int, DWORD> ids[] = {
            {ID_WIZBACK, PSWIZB_BACK}, {ID_WIZNEXT, PSWIZB_NEXT}, {ID_WIZFINISH, PSWIZB_FINISH}};
        for (const auto& [id, flag] : ids) {
            HWND button = ::GetDlgItem(Sheet().m_hWnd, id);
            if (button && ::IsWindowVisible(button) && ::IsWindowEnabled(button)) buttons |= flag;
        }
        return buttons;
    };
    for (DWORD buttons : {1u, 2u, 3u, 4u, 5u}) {
        Page(0).SetWizardButtons(buttons);
        Pump();
        EXPECT_EQ(shown(), buttons);
    }
}

// The page's own table: "\n" and "\t" pairs made line breaks and tabs; the helpers
// put its texts in the fields, in the log and in a message box.
TEST_F(WizardBaseTest, PageTextsFromItsOwnTable) {
    ASSERT_TRUE(
        WriteFile(wizmora_test::ProgramDataPath("Wizmora\\Wizmora.CBaseTestPage.StringTable"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<CBaseTestPage Class=\"StringTable\">\n"
                  "  <StringItem Class=\"StringItem\" Id=\"IDS_TITLE\">\n"
                  "    <English>Welcome\\tto the set-up\\nof your printer</English>\n"
                  "  </StringItem>\n"
                  "</CBaseTestPage>\n"));
    ShowPath({kWelcome});
    CBaseTestPage& page = Page(0);
    EXPECT_EQ(Text(page.GetText("IDS_TITLE")), "Welcome\tto the set-up\nof your printer");
    page.SetItemTextFromKey(CSetupPropPage::kTitleId, "IDS_TITLE");
    CString title;
    page.GetDlgItem(CSetupPropPage::kTitleId)->GetWindowText(title);
    EXPECT_EQ(Text(title), "Welcome\tto the set-up\nof your printer");

    size_t mark = LogMark();
    page.LogBanner("Page WelcomeDlg\n");
    EXPECT_EQ(LogSince(mark),
              (std::vector<std::string>{"--------------------------------------------\n",
                                        "Page WelcomeDlg\n",
                                        "--------------------------------------------\n"}));

    page.ShowMessage("IDS_TITLE");
    std::vector<plat::PromptRecord> prompts = plat::PromptRecords();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, u"Welcome\tto the set-up\nof your printer");
    EXPECT_EQ(prompts[0].caption, u"Tessaro Gamma Wi-Fi Set-up");
    EXPECT_EQ(prompts[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

}  // namespace

// The sheet's sixteen pages, in the order the sheet numbers them; the wizard
// opens on the welcome page.
TEST_F(WizardBaseTest, SheetHoldsTheSixteenPagesInOrder) {
    CWizardPages pages;
    CSetupSheet sheet("Tessaro Gamma");
    pages.AddTo(sheet);
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create());
    Pump();
    const UINT dialogs[CWizardPages::kCount] = {129, 142, 143, 144, 161, 160, 159, 147,
                                                157, 150, 151, 149, 162, 168, 169, 170};
    ASSERT_EQ(sheet.GetPageCount(), CWizardPages::kCount);
    for (int index = 0; index < CWizardPages::kCount; ++index) {
        EXPECT_EQ(sheet.GetPage(index), pages.Page(index)) << index;
        EXPECT_EQ(pages.Page(index)->GetDialogId(), dialogs[index]) << index;
    }
    EXPECT_EQ(pages.Page(CWizardPages::kCount), nullptr);
    EXPECT_EQ(sheet.GetActivePage(), &pages.m_Welcome);
    sheet.DestroyWindow();
    Pump();
}
