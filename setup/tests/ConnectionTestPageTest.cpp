// The connection-test page driven through the wizard sheet against the emulated
// photo printer on USB, the machine's Wi-Fi adapter and access point, and a real
// listener on port 9100 at the address the printer's NetBIOS name resolves to:
// the printer's Wi-Fi status scripted, the running text, light, buttons and
// findings read back, the diagnosis dialog driven by its buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ConnectionTest.h"
#include "DiagnosticDlg.h"
#include "MonitorAgentContract.h"
#include "PrinterPort.h"
#include "VerifIpPc.h"
#include "WizardPageFixture.h"
#include "OSVersionInfo.h"
#include "machine/Adapters.h"
#include "machine/Dialogs.h"
#include "machine/Root.h"
#include "machine/Services.h"
#include "machine/EmulatedHosts.h"
#include "machine/Wlan.h"

namespace {

using R = CConnectionRules;

// The pages around the test page in the wizard's order, so that the test page is
// the sheet's page 9 and the result page its page 10.
class CPlainPage : public CSetupPropPage {
    DECLARE_DYNAMIC(CPlainPage)
public:
    explicit CPlainPage(UINT dialogId) : CSetupPropPage(dialogId) {}
};
IMPLEMENT_DYNAMIC(CPlainPage, CSetupPropPage)

constexpr UINT kPagesBefore[] = {129, 142, 143, 144, 161, 160, 159, 147, 157};
constexpr UINT kResultPage = 151;
constexpr UINT kReportPage = 149;
constexpr UINT kPagesAfter[] = {kResultPage, kReportPage, 162, 168, 169, 170};
constexpr int kTestPageIndex = 9;

const char kAdapter[] = "{0C0FFEE0-0000-4000-8000-000000000001}";
const char kPrinterName[] = "VQPG3TEST";

using wizmora_test::PrinterPort;

std::string PrinterAddress() { return wizmora_test::ProcessLoopback(); }

// The wizard log, read while the test thread may write to it: shared for writing,
// so that none of its lines is refused meanwhile.
std::string SharedLog() {
    HANDLE file =
        ::CreateFileA(GetWizmoraLogPath(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    ::CloseHandle(file);
    return text;
}

// What one test sets up: the PC's address, the printer's record and status.
struct Scene {
    const char* pcAddress = "192.168.1.21";
    const char* pcMask = "255.255.255.0";
    const char* printerSsid = "HomeNet";
    std::array<BYTE, 4> printerAddress{192, 168, 1, 20};
    std::array<BYTE, 4> printerMask{255, 255, 255, 0};
    BYTE firstStatus = VQ_WIFI_NETWORK_CONFIG;
    bool withCable = true;
    bool adhoc = false;
    const char* version = nullptr;  // the machine's Windows version, XP SP2 when none
};

class ConnectionTestPageTest : public wizmora_test::WizardPageFixture {
protected:
    ConnectionTestPageTest() { clockSpeed_ = 100.0; }

    void TearDown() override {
        plat::OnDialogShown({});
        plat::net::RemoveEmulatedHost(kPrinterName);
        plat::wlan::ClearWlan();
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
        WizardPageFixture::TearDown();
    }

    // The machine, the printer and the model as the scene has them, and the sheet
    // on the page before the test page.
    void Prepare(const Scene& scene) {
        if (scene.version) {
            ASSERT_TRUE(plat::SetSetting("version", scene.version));
            ResetOSVersionInfo();
        }
        plat::net::Adapter adapter;
        adapter.name = kAdapter;
        adapter.description = "Wireless LAN Card";
        adapter.wifi = true;
        adapter.dhcp = true;
        adapter.addresses = {{scene.pcAddress, scene.pcMask}};
        ASSERT_TRUE(plat::net::SetAdapters({adapter}));
        plat::wlan::AccessPoint point;
        point.ssid = "HomeNet";
        point.channel = 6;
        ASSERT_TRUE(plat::wlan::SetAccessPoints({point}));
        plat::wlan::Radio radio;
        radio.ssid = "HomeNet";
        radio.ssidLength = 7;
        ASSERT_TRUE(plat::wlan::SetRadio(kAdapter, radio));
        // The model lists the interfaces as the machine has them now; the old one
        // gives the wireless service back before the new one stops it.
        App().SetPrinterParameter(nullptr);
        App().SetPrinterParameter(new CPrinterParameter(App().GetLanguage()));

        GlxParam record{};
        std::memcpy(&record, EmulatedPrinter()->NetworkRecord().data(), sizeof record);
        std::memset(record.wifiSSID, 0, sizeof record.wifiSSID);
        std::memcpy(record.wifiSSID, scene.printerSsid, std::strlen(scene.printerSsid));
        record.networkType = GLX_NT_INFRASTRUCTURE;
        std::memcpy(record.ipAddress, scene.printerAddress.data(), 4);
        std::memcpy(record.subnetMask, scene.printerMask.data(), 4);
        std::memset(record.netbiosName2, 0, sizeof record.netbiosName2);
        std::memcpy(record.netbiosName2, kPrinterName, std::strlen(kPrinterName));
        emu::NetworkRecordBytes bytes;
        std::memcpy(bytes.data(), &record, bytes.size());
        EmulatedPrinter()->SetNetworkRecord(bytes);
        EmulatedPrinter()->SetWifiStatus(scene.firstStatus);
        ASSERT_TRUE(Printer().ReadFromGlx());
        ASSERT_TRUE(plat::net::AddEmulatedHost(kPrinterName, PrinterAddress().c_str()));

        for (UINT id : kPagesBefore) {
            EnsurePageTemplate(id);
            AddPage<CPlainPage>(id);
        }
        page_ = &AddPage<CConnectionTestDlg>();
        for (UINT id : kPagesAfter) {
            EnsurePageTemplate(id);
            AddPage<CPlainPage>(id);
        }
        ASSERT_TRUE(ShowSheet());
        if (!scene.withCable) {
            Control().SetInstallUsb(FALSE);
        } else if (scene.adhoc) {
            Control().SetInstallAdhoc(TRUE);
            Control().SetInstallUsb(TRUE);
        } else {
            Control().SetInstallAdhoc(FALSE);  // infrastructure, with the cable
        }
    }

    // The wizard control along the path without the cable up to the test page, as
    // the pages before it would have moved it; the page before the test page.
    int WalkToTheTestPage() {
        Control().SetInstallExpert(FALSE);
        EXPECT_EQ(Control().Next(), 142);
        Control().SetInstallAdhoc(TRUE);
        EXPECT_EQ(Control().Next(), 143);
        Control().SetInstallUsb(FALSE);
        int before = 143;
        for (int page = 0, steps = 0; steps < 8; ++steps, before = page) {
            page = Control().Next();
            if (page == static_cast<int>(CConnectionTestDlg::kDialogId)) return before;
        }
        ADD_FAILURE() << "the path does not reach the connection test";
        return 0;
    }

    // Handles this thread's messages until done() holds; woken by each posted
    // message (another thread's end of work comes as one).
    template <class Done>
    void PumpUntilPosted(Done done) {
        for (Pump(); !done(); Pump())
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE);
    }

    // The test's ten minutes are over at its next look at the clock: the program's
    // tick count jumps ahead, while the waits keep their lengths (and the printer's
    // USB requests their time to answer).
    void PassTheTestLimit() {
        plat::SetTickCountStart(::GetTickCount() + CConnectionTestDlg::kTestLimitMs);
    }
    bool RunningTextHas(LPCSTR key) { return RunningText().find(T(key)) != std::string::npos; }

    void StartTest() {
        logMark_ = SharedLog().size();
        ASSERT_TRUE(Sheet().SetActivePage(kTestPageIndex));
        Pump();
        ASSERT_EQ(ActiveDialogId(), CConnectionTestDlg::kDialogId);
        ASSERT_NE(page_->GetTestThread(), nullptr);
    }

    // Handles the page's messages until done() holds or the test thread has
    // ended and its last messages are handled. Woken by each posted message.
    template <class Done>
    bool PumpUntil(Done done) {
        HANDLE thread = page_->GetTestThread();
        for (;;) {
            Pump();
            if (done()) return true;
            if (!thread) return false;
            if (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) ==
                WAIT_OBJECT_0) {
                Pump();
                return done();
            }
        }
    }
    void PumpToTheEnd() {
        PumpUntil([] { return false; });
    }

    std::string LogText() { return SharedLog().substr(logMark_); }
    size_t LogCount(const std::string& message) {
        const std::string log = LogText();
        size_t count = 0;
        for (size_t at = log.find(message); at != std::string::npos; at = log.find(message, at + 1))
            ++count;
        return count;
    }
    std::string RunningText() {
        CString text;
        page_->GetDlgItemText(1071, text);
        return std::string(static_cast<LPCSTR>(text));
    }
    std::string T(LPCSTR key) { return std::string(static_cast<LPCSTR>(page_->GetText(key))); }
    DWORD ShownButtons() {
        DWORD buttons = 0;
        const std::pair<int, DWORD> ids[] = {{ID_WIZBACK, PSWIZB_BACK}, {ID_WIZNEXT, PSWIZB_NEXT}};
        for (const auto& [id, flag] : ids) {
            HWND button = ::GetDlgItem(Sheet().m_hWnd, id);
            if (button && ::IsWindowVisible(button) && ::IsWindowEnabled(button)) buttons |= flag;
        }
        return buttons;
    }
    bool ClipPlaying() { return page_->SendDlgItemMessage(1117, ACM_ISPLAYING, 0, 0) != 0; }
    std::string RecordBytes() {
        const GlxParam& record = Printer().GetRecord();
        return std::string(reinterpret_cast<const char*>(&record), sizeof record);
    }

    CConnectionTestDlg* page_ = nullptr;
    size_t logMark_ = 0;
};

// A printer that reports 1, 1, 2, 3 and then answers on its port: the status
// texts once each in order, red while configuring, orange from the IP
// configuration on, green with the connection; only Next stays.
TEST_F(ConnectionTestPageTest, PrinterGetsReadyAndAnswersOnItsPort) {
    Prepare(Scene{});
    PrinterPort port(PrinterAddress().c_str());
    ASSERT_TRUE(port.Listening());
    StartTest();
    EXPECT_EQ(page_->GetLightShown(), 167u);

    const std::string polled = "CConnectionTestDlg::PollingThread: ucWifiStatus ?? \n";
    ASSERT_TRUE(PumpUntil([&] { return LogCount(polled) >= 2; }));
    EXPECT_EQ(RunningText(), T("IDS_WIFI_NETWORK_CONFIG_RUNNING"));
    EXPECT_EQ(page_->GetLightShown(), 167u);
    EXPECT_TRUE(ClipPlaying());
    EXPECT_EQ(ShownButtons(), 0u);

    EmulatedPrinter()->SetWifiStatus(VQ_WIFI_IP_CONFIG);
    ASSERT_TRUE(PumpUntil(
        [&] { return RunningText().find(T("IDS_WIFI_IP_CONFIG_RUNNING")) != std::string::npos; }));
    EXPECT_EQ(page_->GetLightShown(), 166u);

    EmulatedPrinter()->SetWifiStatus(VQ_WIFI_READY);
    PumpToTheEnd();
    const std::string blank = "\r\n\r\n";
    EXPECT_EQ(RunningText(), T("IDS_WIFI_NETWORK_CONFIG_RUNNING") + blank +
                                 T("IDS_WIFI_IP_CONFIG_RUNNING") + blank + T("IDS_WIFI_READY") +
                                 blank + T("IDS_INFRA_INSTALL") + blank + T("IDS_INSTALL_READY"));
    EXPECT_EQ(page_->GetLightShown(), 165u);
    EXPECT_EQ(page_->GetCurrentError(), R::INSTALL_READY);
    EXPECT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_NEXT));
    EXPECT_FALSE(ClipPlaying());
    _WIFI_STATUS signal{};
    ASSERT_EQ(Printer().GetCurrentInterface()->GetWiFiStatus(&signal), 0u);
    EXPECT_EQ(page_->SendDlgItemMessage(1092, PBM_GETPOS, 0, 0), signal.SignalLevel);
    EXPECT_EQ(LogCount("CConnectionTestDlg::PollingThread: ucWifiStatus = "), 2u);
    EXPECT_EQ(LogCount("CConnectionTestDlg::PollingThread() : *** GREEN Light ***\n"), 1u);
    EXPECT_EQ(LogCount("CVerifIpPc::Verif() : Connect(VQPG3TEST:9100) returns WSAEWOULDBLOCK\n"),
              1u);

    // The install thread's end brings the sheet to the result page.
    page_->PostMessage(CWizardControl::kInstallEndMessage);
    Pump();
    EXPECT_EQ(ActiveDialogId(), kResultPage);
}

// Without the cable only the port is tried: the printer answers, or its name is
// not known on the network and the test ends after its ten minutes.
TEST_F(ConnectionTestPageTest, WithoutTheCableOnlyThePortIsTried) {
    struct Case {
        const char* what;
        bool listening;
        bool known;
        std::string tail;
        DWORD buttons;
        UINT light;
    } cases[] = {
        {"answers", true, true, "\r\n\r\nIDS_INSTALL_READY", PSWIZB_NEXT, 165},
        {"unknown name", false, false, "\r\nIDS_CONNECTION_FAILED", PSWIZB_BACK, 166},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.what != cases[0].what) {
            TearDown();
            SetUp();
        }
        Scene scene;
        scene.withCable = false;
        Prepare(scene);
        if (!c.known) plat::net::RemoveEmulatedHost(kPrinterName);
        std::optional<PrinterPort> port;
        if (c.listening) port.emplace(PrinterAddress().c_str());
        StartTest();
        if (!c.listening) {
            ASSERT_TRUE(PumpUntil([&] { return RunningTextHas("IDS_INSTALLING"); }));
            PassTheTestLimit();
        }
        PumpToTheEnd();
        const std::string tail =
            c.tail.substr(0, c.tail.find("IDS_")) + T(c.tail.substr(c.tail.find("IDS_")).c_str());
        EXPECT_EQ(RunningText(),
                  T("IDS_WIFI_NETWORK_CONFIG_RUNNING") + "\r\n\r\n" + T("IDS_INSTALLING") + tail);
        EXPECT_EQ(ShownButtons(), c.buttons);
        EXPECT_EQ(page_->GetLightShown(), c.light);
        EXPECT_EQ(page_->GetCurrentError(), R::NO_CONNECTION_ERROR);
        EXPECT_EQ(LogCount("CConnectionTestDlg::PollingThread: ucWifiStatus"), 0u);
        EXPECT_EQ(LogCount("CConnectionTestDlg::TryConnect() : Fin du Timeout\n"),
                  c.listening ? 0u : 1u);
    }
}

// A printer that reports an error ends the wait at once: no status line, the
// failure text ends with the error's title, only Back stays.
TEST_F(ConnectionTestPageTest, AccessPointErrorOnTheFirstPollEndsTheTest) {
    Scene scene;
    scene.firstStatus = VQ_WIFI_ACCESS_POINT_ERROR;
    Prepare(scene);
    StartTest();
    PumpToTheEnd();
    EXPECT_EQ(RunningText(), T("IDS_WIFI_NETWORK_CONFIG_RUNNING") + "\r\n\r\n" +
                                 T("IDS_CONNECTION_FAILED") + "\r\n" +
                                 T("IDS_WIFI_ERROR_ACCESS_POINT"));
    EXPECT_EQ(page_->GetCurrentError(), R::WIFI_ERROR_ACCESS_POINT);
    EXPECT_EQ(page_->GetLightShown(), 167u);
    EXPECT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_BACK));
    EXPECT_EQ(LogCount("CConnectionTestDlg::PollingThread: ucWifiStatus ?? \n"), 1u);
    EXPECT_EQ(LogCount("CConnectionTestDlg::PollingThread: ucWifiStatus = "), 0u);
    EXPECT_EQ(LogCount("PCParam.wifiSSID"), 0u);

    // The diagnosis dialog tells the finding; "?" shows and hides its explanation.
    std::vector<std::string> seen;
    plat::OnDialogShown([&](HWND dialog) {
        CDiagnosticDlg* shown = static_cast<CDiagnosticDlg*>(CWnd::FromHandlePermanent(dialog));
        ASSERT_NE(shown, nullptr);
        char text[512] = {};
        ::GetWindowTextA(dialog, text, sizeof text);
        seen.push_back(text);
        ::GetDlgItemTextA(dialog, 1087, text, sizeof text);
        seen.push_back(text);
        seen.push_back(std::string(static_cast<LPCSTR>(shown->GetToolTip().GetText())));
        for (int press = 0; press < 2; ++press) {
            EXPECT_TRUE(plat::PressDialogButton(dialog, 1094));
            seen.push_back(shown->GetToolTip().IsShown() ? "shown" : "hidden");
        }
        EXPECT_TRUE(plat::PressDialogButton(dialog, IDOK));
    });
    page_->SendMessage(WM_COMMAND, MAKEWPARAM(1094, BN_CLICKED),
                       reinterpret_cast<LPARAM>(page_->GetDlgItem(1094)->m_hWnd));
    CString explanation = page_->GetText("IDS_WIFI_ERROR_ACCESS_POINT_EXPLANATION");
    explanation.TrimRight();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        T("IDS_DIAGNOSIS_INFO"), T("IDS_WIFI_ERROR_ACCESS_POINT"),
                        std::string(static_cast<LPCSTR>(explanation)), "shown", "hidden"}));
    EXPECT_TRUE(CDiagnosticDlg::IsToolTipNext());
}

// A printer still configuring after the ten minutes: the diagnosis compares the
// PC's settings with the printer's on copies and names the first difference.
struct DiagnosisCase {
    const char* what;
    Scene scene;
    int error;
};

void PrintTo(const DiagnosisCase& c, std::ostream* out) { *out << c.what; }

class ConnectionDiagnosisTest : public ConnectionTestPageTest,
                                public testing::WithParamInterface<DiagnosisCase> {};

TEST_P(ConnectionDiagnosisTest, NamesTheFirstDifference) {
    const DiagnosisCase& c = GetParam();
    Prepare(c.scene);
    const std::string setUp = RecordBytes();
    StartTest();
    ASSERT_TRUE(PumpUntil([&] { return RunningTextHas("IDS_WIFI_IP_CONFIG_RUNNING"); }));
    PassTheTestLimit();
    PumpToTheEnd();
    EXPECT_EQ(page_->GetCurrentError(), c.error);
    std::string expected = T("IDS_WIFI_NETWORK_CONFIG_RUNNING") + "\r\n\r\n" +
                           T("IDS_WIFI_IP_CONFIG_RUNNING") + "\r\n\r\n" +
                           T("IDS_CONNECTION_FAILED") + "\r\n";
    if (LPCSTR title = R::TitleKey(c.error)) expected += T(title);
    EXPECT_EQ(RunningText(), expected);
    EXPECT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_BACK));
    EXPECT_EQ(page_->GetLightShown(), 166u);
    EXPECT_EQ(RecordBytes(), setUp);
    EXPECT_EQ(LogCount("CConnectionTestDlg::PollingThread() : Fin du Timeout\n"), 1u);
    EXPECT_EQ(LogCount(std::string("CConnectionTestDlg::PollingThread(): GlxParam.wifiSSID = ") +
                       c.scene.printerSsid + "\n"),
              1u);
    const std::string named = R::DiagnosisName(c.error);
    EXPECT_EQ(LogCount("CConnectionTestDlg::PollingThread() : m_CurrentError = " + named + "\n"),
              named.empty() ? 0u : 1u);
}

Scene StillConfiguring(const char* pcAddress, const char* pcMask, const char* printerSsid) {
    Scene scene;
    scene.pcAddress = pcAddress;
    scene.pcMask = pcMask;
    scene.printerSsid = printerSsid;
    scene.firstStatus = VQ_WIFI_IP_CONFIG;
    return scene;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionDiagnosisTest,
    testing::Values(
        DiagnosisCase{"other subnet", StillConfiguring("192.168.2.20", "255.255.255.0", "HomeNet"),
                      R::IP_BAD_ADDRESS},
        DiagnosisCase{"masks differ", StillConfiguring("192.168.1.20", "255.255.0.0", "HomeNet"),
                      R::IP_BAD_SUBNETMASK},
        DiagnosisCase{"SSIDs differ", StillConfiguring("192.168.2.20", "255.255.0.0", "OtherNet"),
                      R::WIFI_BAD_SSID},
        DiagnosisCase{"nothing differs",
                      StillConfiguring("192.168.1.7", "255.255.255.0", "HomeNet"),
                      R::NO_CONNECTION_ERROR}),
    [](const testing::TestParamInfo<DiagnosisCase>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A printer ready at the first poll: the PC takes its usual settings back
// (infrastructure) or renews its address as its system does (ad hoc), then the
// port answers.
struct ReadyCase {
    const char* what;
    const char* version;
    bool adhoc;
    const char* textKey;
    std::string logLine;
    size_t logCount;
    bool wzcRunningAfter;
    DWORD commandRenewals;  // leases released and renewed by "ipconfig" itself
};

void PrintTo(const ReadyCase& c, std::ostream* out) { *out << c.what; }

class ConnectionReadyTest : public ConnectionTestPageTest,
                            public testing::WithParamInterface<ReadyCase> {};

TEST_P(ConnectionReadyTest, PcFollowsThePrinterAsItsSystemDoes) {
    const ReadyCase& c = GetParam();
    ASSERT_TRUE(plat::svc::SetServiceState(plat::svc::kWzcService, SERVICE_RUNNING));
    Scene scene;
    scene.firstStatus = VQ_WIFI_READY;
    scene.adhoc = c.adhoc;
    scene.version = c.version;
    Prepare(scene);
    PrinterPort port(PrinterAddress().c_str());
    ASSERT_TRUE(port.Listening());
    StartTest();
    PumpToTheEnd();
    EXPECT_EQ(RunningText(), T("IDS_WIFI_NETWORK_CONFIG_RUNNING") + "\r\n\r\n" +
                                 T("IDS_WIFI_READY") + "\r\n\r\n" + T(c.textKey) + "\r\n\r\n" +
                                 T("IDS_INSTALL_READY"));
    EXPECT_EQ(page_->GetLightShown(), 165u);
    EXPECT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_NEXT));
    EXPECT_EQ(LogCount(c.logLine), c.logCount) << LogText();
    EXPECT_EQ(plat::svc::ServiceRunning(plat::svc::kWzcService), c.wzcRunningAfter);
    EXPECT_TRUE(port.Accepted());
    if (c.commandRenewals != 0) {
        const auto adapters = plat::net::Adapters();
        ASSERT_EQ(adapters.size(), 1u);
        EXPECT_EQ(adapters[0].releases, c.commandRenewals);
        EXPECT_EQ(adapters[0].renewals, c.commandRenewals);
        EXPECT_FALSE(adapters[0].released);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ConnectionReadyTest,
    testing::Values(
        ReadyCase{"infrastructure_on_XP", "xpsp2", false, "IDS_INFRA_INSTALL",
                  "CConnectionTestDlg::PollingThread() : ucWifiStatus = VQ_WIFI_READY\n", 1, true,
                  0},
        ReadyCase{"infrastructure_on_Vista", "vista", false, "IDS_INFRA_INSTALL",
                  "OS is VISTA, Temporisation to Allow the WLANCONNECT\n", 1, false, 0},
        ReadyCase{"ad_hoc_on_XP", "xpsp2", true, "IDS_INSTALLING",
                  "CNetworkInterface::RenewDhcpLease() success=", 1, false, 0},
        ReadyCase{"ad_hoc_on_2000", "2000", true, "IDS_INSTALLING",
                  "CNetworkInterface::RenewDhcpLease() success=", 1, false, 0},
        ReadyCase{"ad_hoc_on_98", "98", true, "IDS_INSTALLING",
                  "ExecuteSystemCommand() : program not found (ipconfig)", 0, false, 1},
        ReadyCase{"ad_hoc_on_Vista", "vista", true, "IDS_INSTALLING",
                  "OS is VISTA, Not useful to do RenewDhcp.\n", 1, false, 0},
        ReadyCase{"ad_hoc_on_an_unknown_system", "2003", true, "IDS_INSTALLING",
                  "ERROR : unsupported OS. Unable to renew DHCP lease.\n", 1, false, 0}),
    [](const testing::TestParamInfo<ReadyCase>& info) { return std::string(info.param.what); });

// On Vista the status wait ends after the third reconnection, without a status
// of 3 and long before the ten minutes.
TEST_F(ConnectionTestPageTest, VistaGivesUpAfterTheThirdReconnection) {
    Scene scene;
    scene.version = "vista";
    Prepare(scene);
    StartTest();
    PumpToTheEnd();
    EXPECT_EQ(LogCount("CConnectionTestDlg::PollingThread() : Retry A WLANCONNECT\n"), 3u);
    EXPECT_EQ(LogCount("Fin du Timeout"), 0u);
    const std::string failed =
        T("IDS_WIFI_NETWORK_CONFIG_RUNNING") + "\r\n\r\n" + T("IDS_CONNECTION_FAILED") + "\r\n";
    EXPECT_EQ(RunningText().rfind(failed, 0), 0u) << RunningText();
    EXPECT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_BACK));
}

// Next on a passed test starts the installation and stays; the installation's
// end brings the sheet to the result page.
TEST_F(ConnectionTestPageTest, NextInstallsAndTheEndShowsTheResultPage) {
    Scene scene;
    scene.withCable = false;
    scene.adhoc = true;
    scene.version = "98";
    Prepare(scene);
    ASSERT_EQ(WalkToTheTestPage(), static_cast<int>(kReportPage));
    PrinterPort port(PrinterAddress().c_str());
    ASSERT_TRUE(port.Listening());
    StartTest();
    PumpToTheEnd();
    ASSERT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_NEXT));
    PressNext();
    EXPECT_EQ(CWizardControl::GetNotifyWindow(), page_->GetSafeHwnd());
    PumpUntilPosted([&] { return ActiveDialogId() == kResultPage; });
    EXPECT_EQ(LogCount("CSetupPropPage::OnWizardNext() : Clic sur Bouton \"Suivant\"\n"), 1u);
    EXPECT_EQ(LogCount("Installation du driver"), 1u);
}

// Back after a failed test goes to the page before it with both buttons, and the
// wireless service the test may have started is stopped again.
TEST_F(ConnectionTestPageTest, BackAfterAFailureLeavesTheTest) {
    Scene scene;
    scene.withCable = false;
    scene.adhoc = true;
    Prepare(scene);
    const int pageBefore = WalkToTheTestPage();
    ASSERT_NE(pageBefore, 0);
    // Nothing answers at the printer's address.
    ASSERT_TRUE(plat::net::AddEmulatedHost(kPrinterName, wizmora_test::ProcessLoopback(1)));
    StartTest();
    ASSERT_TRUE(PumpUntil([&] { return RunningTextHas("IDS_INSTALLING"); }));
    PassTheTestLimit();
    PumpToTheEnd();
    ASSERT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_BACK));
    ASSERT_TRUE(plat::svc::SetServiceState(plat::svc::kWzcService, SERVICE_RUNNING));
    PressBack();
    EXPECT_EQ(ActiveDialogId(), static_cast<UINT>(pageBefore));
    EXPECT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
    EXPECT_FALSE(plat::svc::ServiceRunning(plat::svc::kWzcService));
    EXPECT_EQ(page_->GetTestThread(), nullptr);
}

// Every text the page shows exists in English and in French.
class ConnectionTextsTest : public ConnectionTestPageTest,
                            public testing::WithParamInterface<TLocalizeLanguage> {
protected:
    ConnectionTextsTest() { language_ = GetParam(); }
};

TEST_P(ConnectionTextsTest, EveryKeyHasItsText) {
    Scene scene;
    scene.firstStatus = VQ_WIFI_SYSTEM_ERROR;
    Prepare(scene);
    StartTest();
    PumpToTheEnd();
    std::vector<std::string> keys = {
        "IDS_STATIC_TITLE",           "IDS_CADRE_PC",       "IDS_CADRE_GLX",
        "IDS_BUTTON_DIAGNOSTIC",      "IDS_DIAGNOSIS_INFO", "IDS_WIFI_NETWORK_CONFIG_RUNNING",
        "IDS_WIFI_IP_CONFIG_RUNNING", "IDS_INFRA_INSTALL",  "IDS_INSTALLING",
        "IDS_CONNECTION_FAILED"};
    for (int error = -1; error <= R::INSTALL_READY + 1; ++error) {
        CString title;
        CString explanation;
        R::DialogKeys(error, title, explanation);
        keys.push_back(std::string(static_cast<LPCSTR>(title)));
        keys.push_back(std::string(static_cast<LPCSTR>(explanation)));
    }
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const std::string text = T(key.c_str());
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("!No String Description!"), std::string::npos);
        EXPECT_NE(text.front(), '%');
    }
    EXPECT_EQ(T("IDS_STATIC_TITLE"),
              GetParam() == llFrench ? "Test de connexion" : "Connection test");
    CString title;
    page_->GetDlgItemText(1004, title);
    EXPECT_EQ(std::string(static_cast<LPCSTR>(title)), T("IDS_STATIC_TITLE"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ConnectionTextsTest, testing::Values(llEnglish, llFrench),
                         [](const testing::TestParamInfo<TLocalizeLanguage>& info) {
                             return info.param == llFrench ? std::string("French")
                                                           : std::string("English");
                         });

// A printer ready on the network whose port never answers: after the ten
// minutes the failure, only Back; on Vista the PC reconnects after every fifth
// failure in a row.
TEST_F(ConnectionTestPageTest, PortThatNeverAnswersFailsAfterTheTenMinutes) {
    for (const char* version : {"xpsp2", "vista"}) {
        SCOPED_TRACE(version);
        if (version != std::string("xpsp2")) {
            TearDown();
            SetUp();
        }
        Scene scene;
        scene.firstStatus = VQ_WIFI_READY;
        scene.version = version;
        Prepare(scene);
        // Nothing answers at the printer's address.
        ASSERT_TRUE(plat::net::AddEmulatedHost(kPrinterName, wizmora_test::ProcessLoopback(1)));
        const bool vista = version == std::string("vista");
        StartTest();
        ASSERT_TRUE(PumpUntil([&] { return RunningTextHas("IDS_INFRA_INSTALL"); }));
        // Only the port's waits from here on, no USB request: the whole ten minutes
        // pass quickly, yet slowly enough for the tries counted below on a loaded
        // machine (each try's connection and log lines take real time).
        plat::SetClockSpeed(1000.0);
        PumpToTheEnd();
        const std::string blank = "\r\n\r\n";
        EXPECT_EQ(RunningText(), T("IDS_WIFI_NETWORK_CONFIG_RUNNING") + blank +
                                     T("IDS_WIFI_READY") + blank + T("IDS_INFRA_INSTALL") + blank +
                                     T("IDS_CONNECTION_FAILED"));
        EXPECT_EQ(ShownButtons(), static_cast<DWORD>(PSWIZB_BACK));
        EXPECT_EQ(page_->GetLightShown(), 166u);
        EXPECT_EQ(page_->GetCurrentError(), R::WIFI_READY);
        EXPECT_FALSE(ClipPlaying());
        for (const char* line : {"CConnectionTestDlg::PollingThread() : Fin du Timeout\n",
                                 "CConnectionTestDlg::PollingThread() : Echec de connexion avec "
                                 "l'imprimante\n",
                                 "CConnectionTestDlg::PollingThread() : Verify that the Wep key is "
                                 "well enter\n"})
            EXPECT_EQ(LogCount(line), 1u) << line;
        // Each reconnection opens a native Wi-Fi client, which the library logs. Each
        // try logs its connection (a refused one ends without a line of its own).
        const size_t failures = LogCount("CVerifIpPc::Verif() : Connect(");
        EXPECT_GE(failures, 10u);
        EXPECT_EQ(LogCount("Connect()"), vista ? failures / 5 : 0u);
    }
}

// Cancel while the printer is still configuring stops the test at once (the
// thread waits on the page's stop between its polls) and waits for its end.
TEST_F(ConnectionTestPageTest, CancelStopsARunningTest) {
    Prepare(Scene{});
    StartTest();
    const std::string polled = "CConnectionTestDlg::PollingThread: ucWifiStatus ?? \n";
    ASSERT_TRUE(PumpUntil([&] { return LogCount(polled) >= 1; }));
    PressCancel();
    EXPECT_EQ(page_->GetTestThread(), nullptr);
    // The page's Cancel waits for the thread's end before the base page logs it:
    // no poll comes after the pages' Cancel lines.
    const std::string log = LogText();
    const size_t reset = log.rfind("CSetupPropPage::OnReset() : Clic sur Bouton");
    ASSERT_NE(reset, std::string::npos);
    EXPECT_EQ(log.find(polled, reset), std::string::npos);
    EXPECT_EQ(LogCount("Fin du Timeout"), 0u);
}

}  // namespace
