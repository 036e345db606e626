// Whole set-ups through the wizard's sheet with all its pages, driven by messages
// as the user drives them (radio clicks, texts typed, list choices, Next and Back),
// against the emulated photo printer on USB with its Wi-Fi module, the emulated
// access point and ad hoc cell, the machine's Wi-Fi adapter, the host table and
// the spooler stand-in: the printer's record written (or left alone without the
// cable), the printer joining the network, the connection test passing, the
// printer installed on its port, and one page printed over its Wi-Fi port.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../../utility/devices/tests/DevicesTestSupport.h"
#include "ConnectionRules.h"
#include "ConnectionTest.h"
#include "DiagnosticDlg.h"
#include "FlowPages.h"
#include "OSVersionInfo.h"
#include "ParameterPageDialogs.h"
#include "PrinterPort.h"
#include "WifiLink.h"
#include "WizardPageFixture.h"
#include "machine/Controls.h"
#include "machine/Dialogs.h"
#include "machine/EmulatedHosts.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "machine/Wlan.h"

namespace {

using namespace parameter_pages;
using R = CConnectionRules;

constexpr UINT kWelcome = IDD_WELCOME, kInstallType = IDD_INSTALL_TYPE,
               kInstallMode = IDD_INSTALL_MODE_AH, kPlugUsb = IDD_PLUG_USB_LINE,
               kPrintParameter = IDD_PRINT_PARAMETER, kReport = IDD_REPORT_PARAMETER,
               kResult = IDD_INSTALL_RESULT, kSelectInterface = IDD_SELECT_INTERFACE,
               kConnectionTest = CConnectionTestDlg::kDialogId;

const char kWifiAdapter[] = "{0C0FFEE0-0000-4000-8000-000000000001}";
const char kHomeSsid[] = "HomeNet";
const char kHomeKey[] = "Ab3#z";  // the access point's 64-bit WEP key
// What the printer leaves the factory with (and prints on its parameter sheet): its
// own ad hoc cell on channel 10 without encryption, and its NetBIOS name from its
// serial "VQ0000000042".
const char kPrinterCell[] = "VQ-Setup";
const char kPrinterName[] = "VQ00000042";
const CString kInf = _T("C:\\Drivers\\Tessaro.INF");

// One print job as the printer's driver and language monitor send it: one page.
std::string OnePageJob() {
    const std::string uel(emu::kUel, emu::kUelSize);
    auto record = [](uint16_t type, const std::string& content) {
        std::string r(emu::kRecordHeaderSize, '\0');
        r[0] = static_cast<char>(type & 0xFF);
        r[1] = static_cast<char>(type >> 8);
        const auto length = static_cast<uint32_t>(content.size());
        for (int i = 0; i < 4; ++i) r[2 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        return r + content;
    };
    return uel + "@PJL JOB\r\n@PJL ENTER LANGUAGE=VQGDI\r\n" + record(emu::kRecordDebDoc, "") +
           record(emu::kRecordDebPag, "PAGE") + record(emu::kRecordData, std::string(4096, 'Z')) +
           record(emu::kRecordFinPag, "") + record(emu::kRecordFinDoc, "") + uel +
           "\r\n@PJL EOJ\r\n" + uel;
}

// Spools the job on the printer and prints it; the spooler's outcome, or the error
// of the spooling.
DWORD PrintOnePage(const CString& printer) {
    std::u16string name = plat::Utf8ToUtf16(static_cast<LPCSTR>(printer));
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) return GetLastError();
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(u"Test page");
    doc.pDatatype = const_cast<LPWSTR>(u"RAW");
    const DWORD job = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
    std::string data = OnePageJob();
    DWORD written = 0;
    const bool spooled =
        job && WritePrinter(handle, data.data(), static_cast<DWORD>(data.size()), &written) &&
        written == data.size() && EndDocPrinter(handle);
    const DWORD error = GetLastError();
    ClosePrinter(handle);
    return spooled ? plat::spool::PrintJob(job) : error;
}

// The port the spooler has the printer on; empty for an unknown printer.
std::string InstalledPort(const CString& printer) {
    std::u16string name = plat::Utf8ToUtf16(static_cast<LPCSTR>(printer));
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) return {};
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    std::string port;
    if (needed && GetPrinterW(handle, 2, buffer.data(), needed, &needed))
        port = plat::Utf16ToUtf8(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName);
    ClosePrinter(handle);
    return port;
}

// One way through the wizard: the machine, the user's choices and entries, and
// the pages it shows up to the connection test.
struct PathCase {
    const char* what;
    const char* version;  // the machine's Windows
    bool wiredToo;        // an Ethernet adapter listed before the Wi-Fi one
    bool expert, adhoc, usb;
    const char* key;  // the WEP key entered; empty: no encryption
    std::vector<UINT> pages;
    // What the printer holds afterwards: its network and whether the wizard wrote it.
    const char* ssid;
    BYTE networkType;
    bool written;
    int interfaceLine = -1;  // the line chosen on the interface page; -1: the one offered
    int activeKey = 1;       // the key entry chosen on the expert WEP page
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.what; }

const UINT kSimpleWep = kSimpleWepParameterDialog, kSimpleWifi = kSimpleWifiParameterDialog,
           kRetrieve = kRetrieveParameterDialog, kNetbios = kNetbiosNameDialog,
           kWifi = kWifiParameterDialog, kWep = kWepParameterDialog, kIp = kIpParameterDialog;

// The standard way with the cable into the home network.
const PathCase kInfrastructureWithTheCable{
    "infrastructure_with_the_cable",
    "xpsp2",
    false,
    false,
    false,
    true,
    kHomeKey,
    {kWelcome, kInstallType, kPlugUsb, kSimpleWep, kConnectionTest},
    kHomeSsid,
    GLX_NT_INFRASTRUCTURE,
    true};

class WizardPathsTest : public wizmora_test::WizardPageFixture {
protected:
    WizardPathsTest() {
        clockSpeed_ = 100.0;  // the waits of the wizard and the printer's joining
        printerWifiAddress_ = wizmora_test::ProcessLoopback();
    }

    void SetUp() override {
        WizardPageFixture::SetUp();
        if (HasFatalFailure()) return;
        CopyDevicesFixture("Tessaro.INF", kInf);
        ASSERT_EQ(plat::spool::RegisterBuiltinMonitors(), static_cast<DWORD>(ERROR_SUCCESS));
        App().GetCurrentPrinterDesc()->SetInfPath(kInf);
        // On the air: the home network's access point with its WEP key, and the
        // printer's own ad hoc cell; the PC's radio is on the home network.
        plat::wlan::AccessPoint home;
        home.ssid = kHomeSsid;
        home.channel = 6;
        home.cipher = plat::wlan::kCipherWep40;
        home.key = kHomeKey;
        plat::wlan::AccessPoint cell;
        cell.ssid = kPrinterCell;
        cell.channel = 10;
        cell.bssType = plat::wlan::kBssIndependent;
        ASSERT_TRUE(plat::wlan::SetAccessPoints({home, cell}));
        plat::wlan::Radio radio;
        radio.ssid = kHomeSsid;
        radio.ssidLength = static_cast<DWORD>(std::strlen(kHomeSsid));
        radio.wepStatus = 0;
        radio.key = kHomeKey;
        ASSERT_TRUE(plat::wlan::SetRadio(kWifiAdapter, radio));
        UseSystem("xpsp2", false);
    }

    void TearDown() override {
        plat::OnDialogShown({});
        WizardPageFixture::TearDown();
        plat::wlan::ClearWlan();
        plat::net::RemoveEmulatedHost(kPrinterName);
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
    }

    // The machine's system and adapters; the printer model lists them anew, and the
    // printer, switched on within range of its cell, joins it.
    void UseSystem(const char* version, bool wiredToo) {
        ASSERT_TRUE(plat::SetSetting("version", version));
        ResetOSVersionInfo();
        plat::net::Adapter wifi;
        wifi.name = kWifiAdapter;
        wifi.description = "Wireless LAN Card";
        wifi.wifi = true;
        wifi.dhcp = true;
        wifi.addresses = {{"192.168.1.21", "255.255.255.0"}};
        std::vector<plat::net::Adapter> adapters = {wifi};
        if (wiredToo) {
            plat::net::Adapter wired;
            wired.name = "{0C0FFEE0-0000-4000-8000-000000000002}";
            wired.description = "Fast Ethernet Card";
            wired.dhcp = true;
            wired.addresses = {{"10.0.0.21", "255.0.0.0"}};
            adapters.insert(adapters.begin(), wired);
        }
        ASSERT_TRUE(plat::net::SetAdapters(adapters));
        // The old model gives the wireless service back before the new one stops it.
        App().SetPrinterParameter(nullptr);
        App().SetPrinterParameter(new CPrinterParameter(App().GetLanguage()));
        EmulatedPrinter()->SetNetworkRecord(EmulatedPrinter()->NetworkRecord());
    }

    // ---- the user ----
    CSetupPropPage& Page() { return *ActivePage(); }
    void Click(int id) {
        ASSERT_TRUE(plat::PressDialogButton(Page().m_hWnd, id));
        Pump();
    }
    void Type(int id, const char* text) {
        Page().SetDlgItemText(id, text);
        Pump();
    }
    void Choose(int id, int index) {
        ASSERT_TRUE(plat::ChooseListItem(::GetDlgItem(Page().m_hWnd, id), index));
        Pump();
    }
    // What the user gives the page shown, for the way of the case.
    void Fill(const PathCase& c) {
        const bool wep = *c.key != '\0';
        switch (ActiveDialogId()) {
            case kWelcome:
                Click(c.expert ? IDC_RADIO_EXPERT : IDC_RADIO_SIMPLE);
                break;
            case kInstallType:
                Click(c.adhoc ? IDC_RADIO_ADHOC : IDC_RADIO_INFRA);
                break;
            case kInstallMode:
                Click(c.usb ? IDC_RADIO_USB : IDC_RADIO_PAPER);
                break;
            case kWifiParameterDialog:
                Type(kSsidEdit, c.ssid);
                Choose(kNetworkTypeList, c.networkType - 1);
                break;
            case kWepParameterDialog:
                Choose(kEncryptionList, wep ? 1 : 0);
                if (wep) {
                    Choose(kActiveKeyList, c.activeKey - 1);
                    Type(kKeyEdit, c.key);
                }
                break;
            case kSimpleWepParameterDialog:
                Choose(kEncryptionList, wep ? 1 : 0);
                if (wep) Type(kKeyEdit, c.key);
                break;
            case kSimpleWifiParameterDialog:
            case kRetrieveParameterDialog:
                Type(kSsidEdit, c.ssid);
                break;
            case kNetbiosNameDialog:
                Type(kNetbios2Edit, kPrinterName);
                break;
            case kSelectInterface:
                if (c.interfaceLine >= 0) Choose(IDC_COMBO_INTERFACE, c.interfaceLine);
                break;
            default:
                break;
        }
    }
    // The pages Next shows from the page shown, filling each, until the connection
    // test would come next (`count` pages).
    std::vector<UINT> WalkForward(const PathCase& c, size_t count) {
        std::vector<UINT> shown = {ActiveDialogId()};
        while (shown.size() < count) {
            Fill(c);
            PressNext();
            if (ActiveDialogId() == shown.back()) break;  // refused: the path stops here
            shown.push_back(ActiveDialogId());
            if (shown.back() == kReport) ExpectReport(c);
        }
        return shown;
    }
    // The settings to copy into the PC's own Wi-Fi tool: the printer's as read over
    // the cable, or those of the printed sheet.
    void ExpectReport(const PathCase& c) {
        CString text;
        Page().GetDlgItemText(IDC_STATIC_TEXT, text);
        if (c.usb)
            EXPECT_NE(text.Find(c.ssid), -1) << static_cast<LPCSTR>(text);
        else
            EXPECT_STREQ(static_cast<LPCSTR>(text),
                         static_cast<LPCSTR>(Page().GetText("IDS_STATIC_TEXT")));
    }

    // Walks the pages of the case to the connection test, whose end it waits for.
    void WalkToTheTest(const PathCase& c) {
        const std::vector<UINT> before(c.pages.begin(), c.pages.end() - 1);
        ASSERT_EQ(WalkForward(c, before.size()), before);
        Fill(c);
        PressNext();
        ASSERT_EQ(ActiveDialogId(), kConnectionTest);
        PumpToTheTestsEnd();
    }

    // ---- the connection test ----
    CConnectionTestDlg& TestPage() { return Wizard().m_ConnectionTest; }
    // Handles the page's messages until its test thread has ended and its last
    // messages are handled; woken by each message the thread posts.
    void PumpToTheTestsEnd() {
        HANDLE thread = TestPage().GetTestThread();
        ASSERT_NE(thread, nullptr);
        for (Pump();
             ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0;
             Pump()) {
        }
        Pump();
    }
    // Handles this thread's messages until the page shown is `dialog`.
    void PumpUntilShown(UINT dialog) {
        for (Pump(); ActiveDialogId() != dialog; Pump())
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE);
    }
    std::string RunningText() {
        CString text;
        TestPage().GetDlgItemText(1071, text);
        return std::string(static_cast<LPCSTR>(text));
    }
    std::string T(LPCSTR key) { return std::string(static_cast<LPCSTR>(TestPage().GetText(key))); }
    static bool EndsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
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
    // The test passed: green light, the ready text last, only Next. The test
    // without the cable leaves the finding as it was (none).
    void ExpectPassed(const char* installText, bool withCable) {
        EXPECT_EQ(TestPage().GetCurrentError(),
                  withCable ? R::INSTALL_READY : R::NO_CONNECTION_ERROR);
        EXPECT_EQ(TestPage().GetLightShown(), 165u);
        const std::string text = RunningText();
        EXPECT_EQ(text.rfind(T("IDS_WIFI_NETWORK_CONFIG_RUNNING"), 0), 0u) << text;
        EXPECT_TRUE(EndsWith(text, T(installText) + "\r\n\r\n" + T("IDS_INSTALL_READY"))) << text;
        EXPECT_EQ(Buttons(), static_cast<DWORD>(PSWIZB_NEXT));
    }
    // Next on the passed test installs the printer; its end shows the result page.
    void InstallAndExpectSuccess() {
        PressNext();
        // The install runs on its own thread: a quick one may have ended, and the
        // result page come, while Next's own messages were handled.
        const UINT after = ActiveDialogId();
        EXPECT_TRUE(after == kConnectionTest || after == kResult) << after;
        PumpUntilShown(kResult);
        EXPECT_EQ(App().GetInstallResult().GetCode(), 0u)
            << static_cast<LPCSTR>(App().GetInstallResult().GetMessageText());
        EXPECT_EQ(Buttons(), static_cast<DWORD>(PSWIZB_FINISH));
        CString title;
        Page().GetDlgItemText(IDC_STATIC_TITLE, title);
        EXPECT_STREQ(static_cast<LPCSTR>(title),
                     static_cast<LPCSTR>(Page().GetText("IDS_SUCCESS_TITLE")));
        // What the user sees of the sheet: its eleventh page, the result page, with
        // its title.
        EXPECT_NE(Render().find("wizard page 11/16"), std::string::npos) << Render();
        WCHAR shown[256] = {};
        ::GetWindowTextW(::GetDlgItem(Page().m_hWnd, IDC_STATIC_TITLE), shown, 256);
        EXPECT_NE(Render().find("#1004 \"" + plat::Utf16ToUtf8(shown) + "\""), std::string::npos)
            << Render();
    }
    // The installed printer prints one page through the spooler, over the port
    // named after the printer, which reaches it on its Wi-Fi address.
    void ExpectOnePagePrinted() {
        CPrinterDesc* desc = App().GetCurrentPrinterDesc();
        EXPECT_STREQ(static_cast<LPCSTR>(desc->GetPortName()), kPrinterName);
        EXPECT_EQ(InstalledPort(desc->GetPrinterName()), kPrinterName);
        ASSERT_EQ(PrintOnePage(desc->GetPrinterName()), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(EmulatedPrinter()->WaitForJobFinished(1, std::chrono::seconds(20)));
        auto job = EmulatedPrinter()->Job(1);
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(job->via, "tcp");
        EXPECT_EQ(job->pagesPrinted, 1u);
        EXPECT_TRUE(job->endOfJob);
        EXPECT_EQ(EmulatedPrinter()->JobCount(), 1u);
    }
    // The bytes of the record the wizard does not interpret went back to the
    // printer as the printer gave them: the record written is the one read.
    void ExpectUninterpretedBytesKept() {
        const emu::NetworkRecordBytes held = EmulatedPrinter()->NetworkRecord();
        const emu::NetworkRecordBytes factory = emu::BuildFactoryNetworkRecord("VQ0000000042");
        std::vector<size_t> at = {0, 119, 120, 121};
        for (size_t i = 167; i < held.size(); ++i) at.push_back(i);
        for (size_t i : at) EXPECT_EQ(held[i], factory[i]) << "byte " << i;
    }
    GlxParam PrinterHolds() {
        GlxParam record{};
        const emu::NetworkRecordBytes bytes = EmulatedPrinter()->NetworkRecord();
        std::memcpy(&record, bytes.data(), sizeof record);
        return record;
    }
};

// ---- every way through the wizard, to a printed page ----

class WizardPathTest : public WizardPathsTest, public testing::WithParamInterface<PathCase> {};

// Along the way: Back from the last page before the test returns page by page to
// the welcome page, and Next again walks the same pages. Then the test passes,
// the printer is installed and prints.
TEST_P(WizardPathTest, WholeSetUpEndsWithAPrintedPage) {
    const PathCase& c = GetParam();
    UseSystem(c.version, c.wiredToo);
    ASSERT_TRUE(ShowWizard());
    ASSERT_EQ(ActiveDialogId(), kWelcome);
    const std::vector<UINT> before(c.pages.begin(), c.pages.end() - 1);

    EXPECT_EQ(WalkForward(c, before.size()), before);
    std::vector<UINT> back = {ActiveDialogId()};
    for (size_t i = 1; i < before.size(); ++i) {
        PressBack();
        back.push_back(ActiveDialogId());
    }
    EXPECT_EQ(back, std::vector<UINT>(before.rbegin(), before.rend()));
    EXPECT_EQ(WalkForward(c, before.size()), before);
    ASSERT_EQ(ActiveDialogId(), before.back());

    Fill(c);
    PressNext();
    ASSERT_EQ(ActiveDialogId(), kConnectionTest);
    PumpToTheTestsEnd();
    ExpectPassed(c.adhoc ? "IDS_INSTALLING" : "IDS_INFRA_INSTALL", c.usb);
    // The printer joined as its record has it since it last changed.
    ASSERT_TRUE(EmulatedPrinter()->WaitForWifiStatus(emu::kWifiReady, std::chrono::seconds(20)));
    const std::vector<uint8_t> statuses = EmulatedPrinter()->WifiStatuses();
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(statuses.end() - 3, statuses.end()),
              (std::vector<uint8_t>{emu::kWifiNetworkConfig, emu::kWifiIpConfig, emu::kWifiReady}));

    const GlxParam held = PrinterHolds();
    EXPECT_STREQ(std::string(held.wifiSSID, strnlen(held.wifiSSID, kGlxSsidSize)).c_str(), c.ssid);
    EXPECT_EQ(held.networkType, c.networkType);
    EXPECT_EQ(EmulatedPrinter()->Counters().networkWrites > 0, c.written);
    // The ad hoc set-up with the cable starts from the printer's factory settings.
    EXPECT_EQ(EmulatedPrinter()->Counters().networkResets > 0, c.adhoc && c.usb);
    if (c.written) ExpectUninterpretedBytesKept();
    if (c.written && *c.key) {
        EXPECT_EQ(held.wepKeySize, GLX_WEP_64);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(held.key64[held.activeKey - 1].key), 5),
                  c.key);
    }
    // Where the wizard configures the radio itself (Service Pack 2; Vista hands a
    // profile to its own Wi-Fi service), the PC is on the printer's cell.
    if (c.adhoc && std::string(c.version) == "xpsp2") {
        EXPECT_EQ(plat::wlan::RadioOf(kWifiAdapter).ssid, c.ssid);
        EXPECT_EQ(plat::wlan::RadioOf(kWifiAdapter).infrastructure, 0u);
    }

    InstallAndExpectSuccess();
    ExpectOnePagePrinted();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WizardPathTest,
    testing::Values(
        PathCase{"expert",
                 "xpsp2",
                 false,
                 true,
                 false,
                 true,
                 kHomeKey,
                 {kWelcome, kPlugUsb, kWifi, kWep, kIp, kConnectionTest},
                 kHomeSsid,
                 GLX_NT_INFRASTRUCTURE,
                 true},
        kInfrastructureWithTheCable,
        PathCase{"infrastructure_with_two_interfaces",
                 "xpsp2",
                 true,
                 false,
                 false,
                 true,
                 kHomeKey,
                 {kWelcome, kInstallType, kSelectInterface, kPlugUsb, kSimpleWep, kConnectionTest},
                 kHomeSsid,
                 GLX_NT_INFRASTRUCTURE,
                 true},
        PathCase{"infrastructure_over_the_Ethernet_interface",  // the PC is not read
                 "xpsp2",
                 true,
                 false,
                 false,
                 true,
                 kHomeKey,
                 {kWelcome, kInstallType, kSelectInterface, kPlugUsb, kRetrieve, kSimpleWep,
                  kConnectionTest},
                 kHomeSsid,
                 GLX_NT_INFRASTRUCTURE,
                 true,
                 0},
        PathCase{"infrastructure_PC_not_configurable",
                 "xp",
                 false,
                 false,
                 false,
                 true,
                 kHomeKey,
                 {kWelcome, kInstallType, kPlugUsb, kRetrieve, kSimpleWep, kConnectionTest},
                 kHomeSsid,
                 GLX_NT_INFRASTRUCTURE,
                 true},
        PathCase{"ad_hoc_with_the_cable",
                 "xpsp2",
                 false,
                 false,
                 true,
                 true,
                 "",
                 {kWelcome, kInstallType, kInstallMode, kPlugUsb, kConnectionTest},
                 kPrinterCell,
                 GLX_NT_ADHOC,
                 false},
        PathCase{"ad_hoc_with_the_cable_PC_not_configurable",
                 "xp",
                 false,
                 false,
                 true,
                 true,
                 "",
                 {kWelcome, kInstallType, kInstallMode, kPlugUsb, kReport, kConnectionTest},
                 kPrinterCell,
                 GLX_NT_ADHOC,
                 false},
        PathCase{"ad_hoc_with_the_parameter_sheet",
                 "xpsp2",
                 false,
                 false,
                 true,
                 false,
                 "",
                 {kWelcome, kInstallType, kInstallMode, kPrintParameter, kNetbios, kSimpleWifi,
                  kSimpleWep, kConnectionTest},
                 kPrinterCell,
                 GLX_NT_ADHOC,
                 false},
        PathCase{"infrastructure_on_Vista",  // the PC is not read: its network is asked for
                 "vista",
                 false,
                 false,
                 false,
                 true,
                 kHomeKey,
                 {kWelcome, kInstallType, kPlugUsb, kRetrieve, kSimpleWep, kConnectionTest},
                 kHomeSsid,
                 GLX_NT_INFRASTRUCTURE,
                 true},
        PathCase{"infrastructure_on_98",
                 "98",
                 false,
                 false,
                 false,
                 true,
                 kHomeKey,
                 {kWelcome, kInstallType, kPlugUsb, kRetrieve, kSimpleWep, kConnectionTest},
                 kHomeSsid,
                 GLX_NT_INFRASTRUCTURE,
                 true},
        PathCase{"infrastructure_on_2000",
                 "2000",
                 false,
                 false,
                 false,
                 true,
                 kHomeKey,
                 {kWelcome, kInstallType, kPlugUsb, kRetrieve, kSimpleWep, kConnectionTest},
                 kHomeSsid,
                 GLX_NT_INFRASTRUCTURE,
                 true},
        PathCase{"ad_hoc_with_the_cable_on_Vista",
                 "vista",
                 false,
                 false,
                 true,
                 true,
                 "",
                 {kWelcome, kInstallType, kInstallMode, kPlugUsb, kConnectionTest},
                 kPrinterCell,
                 GLX_NT_ADHOC,
                 false},
        PathCase{"ad_hoc_with_the_parameter_sheet_on_Vista",
                 "vista",
                 false,
                 false,
                 true,
                 false,
                 "",
                 {kWelcome, kInstallType, kInstallMode, kPrintParameter, kNetbios, kSimpleWifi,
                  kSimpleWep, kConnectionTest},
                 kPrinterCell,
                 GLX_NT_ADHOC,
                 false},
        PathCase{"ad_hoc_with_the_parameter_sheet_PC_not_configurable",
                 "xp",
                 false,
                 false,
                 true,
                 false,
                 "",
                 {kWelcome, kInstallType, kInstallMode, kPrintParameter, kNetbios, kReport,
                  kConnectionTest},
                 kPrinterCell,
                 GLX_NT_ADHOC,
                 false}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.what); });

// The same ways in French: every text the pages format and show along them exists
// and takes its values.
class WizardPathFrenchTest : public WizardPathTest {
protected:
    WizardPathFrenchTest() { language_ = llFrench; }
};

TEST_P(WizardPathFrenchTest, WholeSetUpEndsWithAPrintedPage) {
    const PathCase& c = GetParam();
    UseSystem(c.version, c.wiredToo);
    ASSERT_TRUE(ShowWizard());
    ASSERT_NO_FATAL_FAILURE(WalkToTheTest(c));
    ExpectPassed(c.adhoc ? "IDS_INSTALLING" : "IDS_INFRA_INSTALL", c.usb);
    InstallAndExpectSuccess();
    EXPECT_STREQ(static_cast<LPCSTR>(Page().GetText("IDS_SUCCESS_TITLE")),
                 "L'imprimante est pr\xEAte");
    ExpectOnePagePrinted();
}

INSTANTIATE_TEST_SUITE_P(Paths, WizardPathFrenchTest,
                         testing::Values(kInfrastructureWithTheCable,
                                         PathCase{"ad_hoc_with_the_cable_PC_not_configurable",
                                                  "xp",
                                                  false,
                                                  false,
                                                  true,
                                                  true,
                                                  "",
                                                  {kWelcome, kInstallType, kInstallMode, kPlugUsb,
                                                   kReport, kConnectionTest},
                                                  kPrinterCell,
                                                  GLX_NT_ADHOC,
                                                  false}),
                         [](const testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.what);
                         });

// ---- keys that differ ----

// The user enters another key than the access point's: the printer finds the
// network but cannot join it, the test fails and the diagnosis dialog names the
// encryption. Back to the key page, the right key, and Next again: the test
// passes and the printer is installed and prints.
TEST_F(WizardPathsTest, KeysThatDifferFailAndTheDiagnosisExplains) {
    PathCase c = kInfrastructureWithTheCable;
    c.key = "Wrong";
    ASSERT_TRUE(ShowWizard());
    ASSERT_NO_FATAL_FAILURE(WalkToTheTest(c));
    EXPECT_EQ(EmulatedPrinter()->WifiStatuses().back(), emu::kWifiEncryptionError);
    EXPECT_EQ(TestPage().GetCurrentError(), R::WIFI_ERROR_ENCRYPTION);
    EXPECT_EQ(TestPage().GetLightShown(), 167u);
    EXPECT_TRUE(EndsWith(RunningText(),
                         T("IDS_CONNECTION_FAILED") + "\r\n" + T("IDS_WIFI_ERROR_ENCRYPTION")))
        << RunningText();
    EXPECT_EQ(Buttons(), static_cast<DWORD>(PSWIZB_BACK));

    std::vector<std::string> seen;
    plat::OnDialogShown([&](HWND dialog) {
        char text[512] = {};
        ::GetDlgItemTextA(dialog, 1087, text, sizeof text);
        seen.push_back(text);
        auto* shown = dynamic_cast<CDiagnosticDlg*>(CWnd::FromHandlePermanent(dialog));
        seen.push_back(shown ? std::string(static_cast<LPCSTR>(shown->GetToolTip().GetText()))
                             : "not the diagnosis");
        EXPECT_TRUE(plat::PressDialogButton(dialog, IDOK));
    });
    TestPage().SendMessage(WM_COMMAND, MAKEWPARAM(1094, BN_CLICKED),
                           reinterpret_cast<LPARAM>(TestPage().GetDlgItem(1094)->m_hWnd));
    plat::OnDialogShown({});
    CString explanation = TestPage().GetText("IDS_WIFI_ERROR_ENCRYPTION_EXPLANATION");
    explanation.TrimRight();
    EXPECT_EQ(seen, (std::vector<std::string>{T("IDS_WIFI_ERROR_ENCRYPTION"),
                                              std::string(static_cast<LPCSTR>(explanation))}));

    PressBack();
    ASSERT_EQ(ActiveDialogId(), kSimpleWep);
    c.key = kHomeKey;
    Fill(c);
    PressNext();
    ASSERT_EQ(ActiveDialogId(), kConnectionTest);
    PumpToTheTestsEnd();
    ExpectPassed("IDS_INFRA_INSTALL", true);
    InstallAndExpectSuccess();
    ExpectOnePagePrinted();
}

// ---- an installation that fails ----

// The driver's INF is missing: the result page tells the failure with its code
// and offers Back and Finish. Back returns to the connection test, which passes
// again; with the INF in place Next installs the printer, which then prints.
TEST_F(WizardPathsTest, FailedInstallationIsToldAndBackTriesAgain) {
    const PathCase& c = kInfrastructureWithTheCable;
    App().GetCurrentPrinterDesc()->SetInfPath(_T("C:\\Drivers\\Missing.INF"));
    ASSERT_TRUE(ShowWizard());
    ASSERT_NO_FATAL_FAILURE(WalkToTheTest(c));
    ExpectPassed("IDS_INFRA_INSTALL", true);
    PressNext();
    PumpUntilShown(kResult);
    const DWORD code = App().GetInstallResult().GetCode();
    EXPECT_NE(code, 0u);
    EXPECT_EQ(Buttons(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
    CString title;
    CString text;
    Page().GetDlgItemText(IDC_STATIC_TITLE, title);
    Page().GetDlgItemText(IDC_STATIC_TEXT, text);
    EXPECT_STREQ(static_cast<LPCSTR>(title),
                 static_cast<LPCSTR>(Page().GetText("IDS_FAILURE_TITLE")));
    EXPECT_NE(text.Find(std::to_string(code).c_str()), -1) << static_cast<LPCSTR>(text);

    App().GetCurrentPrinterDesc()->SetInfPath(kInf);
    PressBack();
    ASSERT_EQ(ActiveDialogId(), kConnectionTest);
    PumpToTheTestsEnd();
    ExpectPassed("IDS_INFRA_INSTALL", true);
    InstallAndExpectSuccess();
    ExpectOnePagePrinted();
}

// ---- a printer that does not answer ----

// The printer does not give its record over USB: Next on the cable page tries
// for its minute, tells the user and stays there; once the printer answers, Next
// reads it and the set-up goes on with the record read.
TEST_F(WizardPathsTest, UnreadablePrinterKeepsTheCablePageAndNextTriesAgain) {
    const PathCase& c = kInfrastructureWithTheCable;
    ASSERT_TRUE(ShowWizard());
    ASSERT_EQ(WalkForward(c, 3), (std::vector<UINT>{kWelcome, kInstallType, kPlugUsb}));
    EmulatedPrinter()->StallRequest(emu::kRequestGetNetwork);
    const size_t prompts = plat::PromptRecords().size();
    PressNext();
    EXPECT_EQ(ActiveDialogId(), kPlugUsb);
    const auto shown = plat::PromptRecords();
    ASSERT_EQ(shown.size(), prompts + 1);
    EXPECT_EQ(plat::Utf16ToUtf8(shown.back().text)
                  .rfind(static_cast<LPCSTR>(App().GetText("IDS_UNABLE_TO_READ_FROM_GLX1")), 0),
              0u);
    EXPECT_EQ(EmulatedPrinter()->Counters().networkWrites, 0u);

    EmulatedPrinter()->StallRequest(std::nullopt);
    PressNext();
    ASSERT_EQ(ActiveDialogId(), kSimpleWep);
    Fill(c);
    PressNext();
    ASSERT_EQ(ActiveDialogId(), kConnectionTest);
    PumpToTheTestsEnd();
    ExpectPassed("IDS_INFRA_INSTALL", true);
    ExpectUninterpretedBytesKept();
}

// ---- Cancel while the printer is being installed ----

// The user cancels as soon as the installation has started: the wizard closes,
// and its end waits for the installation, which completes; the printer prints.
TEST_F(WizardPathsTest, CancelDuringTheInstallationLetsItComplete) {
    const PathCase& c = kInfrastructureWithTheCable;
    ASSERT_TRUE(ShowWizard());
    ASSERT_NO_FATAL_FAILURE(WalkToTheTest(c));
    ExpectPassed("IDS_INFRA_INSTALL", true);
    PressNext();
    PressCancel();
    EXPECT_TRUE(!Sheet().m_hWnd || !::IsWindowVisible(Sheet().m_hWnd));
    CloseWizard();
    EXPECT_EQ(App().GetInstallResult().GetCode(), 0u)
        << static_cast<LPCSTR>(App().GetInstallResult().GetMessageText());
    ExpectOnePagePrinted();
}

// ---- the longest network name ----

// The home network's name has the 32 bytes an SSID can have: read from the PC, it
// fills the record's field without a terminator, and the printer joins it.
TEST_F(WizardPathsTest, ThirtyTwoByteSsidIsReadFromThePcAndJoined) {
    const char ssid[] = "Studio-Network-Of-32-Characters!";
    static_assert(sizeof ssid - 1 == kGlxSsidSize);
    plat::wlan::AccessPoint home;
    home.ssid = ssid;
    home.cipher = plat::wlan::kCipherWep40;
    home.key = kHomeKey;
    ASSERT_TRUE(plat::wlan::SetAccessPoints({home}));
    plat::wlan::Radio radio = plat::wlan::RadioOf(kWifiAdapter);
    radio.ssid = ssid;
    radio.ssidLength = kGlxSsidSize;
    ASSERT_TRUE(plat::wlan::SetRadio(kWifiAdapter, radio));
    UseSystem("xpsp2", false);
    PathCase c = kInfrastructureWithTheCable;
    c.ssid = ssid;
    ASSERT_TRUE(ShowWizard());
    ASSERT_NO_FATAL_FAILURE(WalkToTheTest(c));
    ExpectPassed("IDS_INFRA_INSTALL", true);
    const GlxParam held = PrinterHolds();
    EXPECT_EQ(std::string(held.wifiSSID, kGlxSsidSize), ssid);
    EXPECT_EQ(held.channel, 10);  // the field after the SSID is the wizard's own
    InstallAndExpectSuccess();
    ExpectOnePagePrinted();
}

// ---- a 128-bit key in another entry ----

// The expert gives a 128-bit key as the third key: the record holds it in that
// entry with that entry active, and the printer joins the access point that has it.
TEST_F(WizardPathsTest, ExpertKeyOf128BitsInTheThirdEntryIsJoined) {
    const char key[] = "Studio-Key-13";
    plat::wlan::AccessPoint home;
    home.ssid = kHomeSsid;
    home.cipher = plat::wlan::kCipherWep104;
    home.key = key;
    ASSERT_TRUE(plat::wlan::SetAccessPoints({home}));
    PathCase c{"expert",  "xpsp2",
               false,     true,
               false,     true,
               key,       {kWelcome, kPlugUsb, kWifi, kWep, kIp, kConnectionTest},
               kHomeSsid, GLX_NT_INFRASTRUCTURE,
               true};
    c.activeKey = 3;
    ASSERT_TRUE(ShowWizard());
    ASSERT_NO_FATAL_FAILURE(WalkToTheTest(c));
    ExpectPassed("IDS_INFRA_INSTALL", true);
    const GlxParam held = PrinterHolds();
    EXPECT_EQ(held.wepKeySize, GLX_WEP_128);
    EXPECT_EQ(held.activeKey, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held.key128[2].key), 13), key);
    ExpectUninterpretedBytesKept();
}

}  // namespace
