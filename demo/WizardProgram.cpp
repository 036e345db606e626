// The set-up wizard Wizmora at work, run by the demo as a program of its own (the
// wizard stands on the 8-bit framework). Set-up's files first: the wizard's string
// tables in the product's data folder, "Wizmora.xml" naming the printer model and
// the INF of its driver. Then the wizard runs three times on the emulated machine as
// the program runs it (the application's start with its modal sheet, then its end),
// its pages driven by a script as a user would click through them and each page
// shown as text:
//   1. the standard infrastructure set-up with the USB cable: the printer's record
//      written over USB, the printer joining the home access point, the connection
//      test passing, the printer installed and one page printed on it over Wi-Fi;
//   2. the standard ad hoc set-up without the cable (the printed parameter sheet):
//      the PC put on the printer's own network, the test passing, the printer
//      installed;
//   3. the set-up with the cable where the key typed is not the network's: the
//      test fails and the diagnosis dialog explains why.
// The machine's clock runs faster so the wizard's and the printer's waits pass in
// moments.
#include <afxdlgs.h>
#include <afxwin.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConnectionTest.h"
#include "DiagnosticDlg.h"
#include "FlowPages.h"
#include "MachineSetup.h"
#include "OSVersionInfo.h"
#include "ParameterPageDialogs.h"
#include "PhotoPrinter.h"
#include "Utility.h"
#include "WifiLink.h"
#include "WizmoraApp.h"
#include "WizmoraLog.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Controls.h"
#include "machine/Dialogs.h"
#include "machine/PrintRunner.h"
#include "machine/Prompts.h"
#include "machine/Render.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "machine/Wlan.h"

namespace {

using namespace parameter_pages;

// The printer's Wi-Fi configuration takes twelve seconds and the connection test
// waits five before it polls once a second: fifty times faster, a run takes
// moments.
constexpr double kClockSpeed = 50;
// Longest wait for the wizard's threads, on the layer's clock: the connection
// test's own limit is ten minutes.
constexpr DWORD kThreadWaitMs = 15 * 60 * 1000;

const char kAdapter[] = "{7C5B1E2A-9D40-4F3B-8A61-2E0D4C9B7A15}";
const char kHomeNetwork[] = "HomeNet";
// The home network's 64-bit WEP key, as the user types it.
const char kHomeKey[] = "Tess1";
const char kWrongKey[] = "Tess2";
// The printer's own ad hoc network, as it leaves the factory.
const char kFactoryNetwork[] = "VQ-Setup";
constexpr DWORD kFactoryChannel = 10;

const char kModel[] = "Tessaro Gamma WiFi";

const char kInf[] =
    "; Printer drivers of the Tessaro family.\r\n"
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "Class=Printer\r\n"
    "[Manufacturer]\r\n"
    "Corvane=Corvane\r\n"
    "[Corvane]\r\n"
    "\"Tessaro Gamma WiFi\" = TESSARO_GW, USBPRINT\\CorvaneTessaro_Gamma_WiFi1A20\r\n";

// ---- set-up's files ----

bool SaveFile(const CString& path, const std::string& bytes) {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        std::printf("  cannot write %s\n", static_cast<LPCSTR>(path));
        return false;
    }
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    return true;
}

// Every string table shipped with the wizard, below the product's data folder
// ("Wizmora\"), where the application and its pages look for them: the running
// application's folder, so the application object must exist.
bool InstallStringTables() {
    ::CreateDirectoryA(CUtility::GetDataProductPath("Wizmora"), nullptr);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(WIZMORA_DATA_DIR)) {
        if (entry.path().extension() != ".StringTable") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string name = "Wizmora\\" + entry.path().filename().string();
        if (bytes.empty() || !SaveFile(CUtility::GetDataProductPath(name.c_str()), bytes))
            return false;
        ++count;
    }
    std::printf("  %d string tables in %s\n", count,
                static_cast<LPCSTR>(CUtility::GetDataProductPath("Wizmora")));
    return count > 0;
}

// "Wizmora.xml" with the one printer model the wizard installs, and the INF of
// its driver.
bool WriteSetupParams() {
    const HMODULE self = ::GetModuleHandle(nullptr);
    const CString inf = CUtility::GetCfgProductPath("Tessaro.INF", self);
    const CString params = CUtility::GetCfgProductPath("Wizmora.xml", self);
    const std::string text = std::string(
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Params>\n"
                                 "  <Language>0</Language>\n"
                                 "  <Param>\n"
                                 "    <PrinterModelName>") +
                             kModel +
                             "</PrinterModelName>\n"
                             "    <PrinterDefaultName>" +
                             kModel +
                             "</PrinterDefaultName>\n"
                             "    <InfPath>" +
                             static_cast<LPCSTR>(inf) +
                             "</InfPath>\n"
                             "    <PrinterLanguage>GDI_RL</PrinterLanguage>\n"
                             "    <PrinterProtocol>LPR</PrinterProtocol>\n"
                             "  </Param>\n</Params>\n";
    if (!SaveFile(inf, kInf) || !SaveFile(params, text)) return false;
    std::printf("  set-up parameters %s, driver INF %s\n", static_cast<LPCSTR>(params),
                static_cast<LPCSTR>(inf));
    return true;
}

// ---- the machine ----

// The PC: one Wi-Fi adapter on the home network (an access point with a 64-bit
// WEP key), with the printer's factory ad hoc network in range too.
bool SetUpNetwork() {
    plat::net::Adapter adapter;
    adapter.name = kAdapter;
    adapter.description = "Wireless LAN Card";
    adapter.wifi = true;
    adapter.dhcp = true;
    adapter.addresses = {{"192.168.1.21", "255.255.255.0"}};
    adapter.gateways = {"192.168.1.1"};
    plat::wlan::AccessPoint home{
        kHomeNetwork, 6, plat::wlan::kBssInfrastructure, -58, plat::wlan::kCipherWep40, kHomeKey};
    plat::wlan::AccessPoint printerCell{kFactoryNetwork,
                                        kFactoryChannel,
                                        plat::wlan::kBssIndependent,
                                        -49,
                                        plat::wlan::kCipherNone,
                                        ""};
    plat::wlan::Radio radio;
    radio.ssid = kHomeNetwork;
    radio.ssidLength = static_cast<DWORD>(std::strlen(kHomeNetwork));
    radio.infrastructure = 1;
    radio.wepStatus = 0;
    radio.key = kHomeKey;
    return plat::net::SetAdapters({adapter}) && plat::wlan::SetAccessPoints({home, printerCell}) &&
           plat::wlan::SetRadio(kAdapter, radio);
}

// A photo printer with its Wi-Fi module and its factory network record, plugged
// in over USB on the port (none: the printer is only switched on).
std::unique_ptr<emu::PhotoPrinter> StartPrinter(const char* port, const char* serial) {
    emu::PrinterConfig config;
    if (port) config.usbPort = port;
    config.productId = 0x3C;
    config.serial = serial;
    config.wifi = true;
    config.bufferSize = 64 * 1024;
    auto printer = std::make_unique<emu::PhotoPrinter>(config);
    std::string error;
    if (!printer->Start(&error) || (port && printer->PlugIntoDeviceTree() != ERROR_SUCCESS)) {
        std::printf("  cannot start the emulated printer: %s\n", error.c_str());
        return nullptr;
    }
    const emu::NetworkRecordBytes record = printer->NetworkRecord();
    std::printf("  photo printer %s %s%s, its factory record: ad hoc \"%s\", name %s\n", serial,
                port ? "on " : "without the USB cable", port ? port : "",
                emu::RecordSsid(record).c_str(), emu::RecordNetbiosName2(record).c_str());
    return printer;
}

std::string Joined() {
    plat::wlan::AccessPoint point;
    if (!plat::wlan::JoinedAccessPoint(kAdapter, &point)) return "no network";
    return "\"" + point.ssid + "\" (" +
           (point.bssType == plat::wlan::kBssIndependent ? "ad hoc" : "infrastructure") +
           ", channel " + std::to_string(point.channel) + ")";
}

// ---- what the user sees ----

// Replaces every `from` in text by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A rendering (lines "<class> #<id> "<text>" at (x,y) wxh[ state]") trimmed to
// what a user reads: the texts and states, each line break of a text shown as
// " / ". Left out: hidden windows with everything beneath them, the positions,
// pictures and the clip, windows without text or state, and for a sheet its
// buttons (its own line names them with their states) and the line of the page's
// own window (its controls stay, as the sheet's).
std::string Trimmed(const std::string& rendering, bool sheet) {
    std::string out;
    size_t hiddenIndent = std::string::npos;
    size_t start = 0;
    while (start < rendering.size()) {
        size_t end = rendering.find('\n', start);
        if (end == std::string::npos) end = rendering.size();
        const std::string line = rendering.substr(start, end - start);
        start = end + 1;
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        if (hiddenIndent != std::string::npos) {
            if (indent > hiddenIndent) continue;
            hiddenIndent = std::string::npos;
        }
        const size_t at = line.find(" at (");
        if (at == std::string::npos) continue;
        const size_t sizeEnd = line.find(' ', line.find(") ", at) + 2);
        const std::string state = sizeEnd == std::string::npos ? "" : line.substr(sizeEnd + 1);
        if (state.rfind("hidden", 0) == 0) {
            hiddenIndent = indent;
            continue;
        }
        const std::string kind = line.substr(indent, line.find(' ', indent) - indent);
        const size_t quote = line.find('"');
        const std::string text = quote < at ? line.substr(quote, at - quote) : "\"\"";
        const bool sheetButton = sheet && indent == 2 && kind == "Button";
        const bool pageWindow = sheet && indent == 2 && kind == "#32770";
        const bool picture =
            state.find("bitmap") != std::string::npos || state.find("#164") != std::string::npos;
        if (sheetButton || pageWindow || picture || (text == "\"\"" && state.empty())) continue;
        std::string shown = text == "\"\"" ? state : state.empty() ? text : text + " " + state;
        shown = Replaced(Replaced(Replaced(shown, "\\r\\n", " / "), "\\n\\n", " / "), "\\n", " / ");
        const size_t shift = sheet && indent > 2 ? 2 : 0;
        out += "    | " + std::string(indent - shift, ' ') + shown + "\n";
    }
    return out;
}

void ShowPrompts() {
    for (const plat::PromptRecord& box : plat::PromptRecords()) {
        std::string text = plat::Utf16ToUtf8(box.text);
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
            text.replace(at, 1, " / ");
        std::printf("    message box: \"%s\"\n", text.c_str());
    }
    plat::ResetPrompts();
}

// ---- the sheet, driven ----

// Drives the wizard's modal sheet from its own thread, once it is up: pages found
// by their dialog, buttons pressed and controls changed by messages, the sheet's
// queue run after each, the threads of the pages waited for by their signals.
class SheetDriver {
public:
    explicit SheetDriver(HWND sheet) : sheet_(sheet) {}

    CSetupPropPage* Active() {
        HWND page = reinterpret_cast<HWND>(::SendMessage(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
        return page ? dynamic_cast<CSetupPropPage*>(CWnd::FromHandlePermanent(page)) : nullptr;
    }
    UINT ActiveId() {
        CSetupPropPage* page = Active();
        return page ? page->GetDialogId() : 0;
    }
    void Pump() { plat::PumpDialogMessages(sheet_); }

    // The page shown must be this one; it is shown as text under a heading
    // unless the script shows it once filled in.
    bool Expect(UINT dialogId, const char* what, bool show = true) {
        Pump();
        if (ActiveId() != dialogId) {
            std::printf("    expected the page %u (%s), the sheet shows %u\n", dialogId, what,
                        ActiveId());
            return false;
        }
        if (show) {
            Show(what);
        } else {
            std::printf("  -- %s --\n", what);
        }
        return true;
    }
    // The sheet as text, under a heading when one is given.
    void Show(const char* what = nullptr) {
        if (what) std::printf("  -- %s --\n", what);
        std::printf("%s", Trimmed(plat::RenderWindow(sheet_), true).c_str());
        ShowPrompts();
    }

    void Press(int button, const char* name) {
        std::printf("  [%s]\n", name);
        ::SendMessage(sheet_, PSM_PRESSBUTTON, button, 0);
        Pump();
    }
    void Next() { Press(PSBTN_NEXT, "Next"); }
    void Click(int id, const char* what) {
        std::printf("  [%s]\n", what);
        plat::PressDialogButton(Active()->m_hWnd, id);
        Pump();
    }
    void Type(int id, const char* text, const char* what) {
        std::printf("  [%s: %s]\n", what, text);
        Active()->SetDlgItemText(id, text);
        Pump();
    }
    void Choose(int id, int index, const char* what) {
        std::printf("  [%s]\n", what);
        plat::ChooseListItem(::GetDlgItem(Active()->m_hWnd, id), index);
        Pump();
    }

    // Runs the sheet's messages until the connection test's thread has ended and
    // its last messages are handled. False when there is no test or it outlasts
    // its own limit.
    bool WaitForTheTest() {
        auto* test = dynamic_cast<CConnectionTestDlg*>(Active());
        HANDLE thread = test ? test->GetTestThread() : nullptr;
        if (!thread) return false;
        const DWORD start = ::GetTickCount();
        for (;;) {
            Pump();
            if (::GetTickCount() - start > kThreadWaitMs) return false;
            if (::MsgWaitForMultipleObjects(1, &thread, FALSE, kThreadWaitMs, QS_ALLINPUT) ==
                WAIT_OBJECT_0) {
                Pump();
                return true;
            }
        }
    }
    // Runs the sheet's messages until it shows the page (the install thread posts
    // its end to the test page, which moves the sheet on).
    bool WaitForPage(UINT dialogId) {
        const DWORD start = ::GetTickCount();
        for (Pump(); ActiveId() != dialogId; Pump()) {
            if (::GetTickCount() - start > kThreadWaitMs) return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        }
        return true;
    }

    // The connection test's findings as the page shows them.
    void ShowTestOutcome() {
        auto* test = dynamic_cast<CConnectionTestDlg*>(Active());
        const UINT light = test ? test->GetLightShown() : 0;
        std::printf("    the light is %s\n", light == 165   ? "green"
                                             : light == 166 ? "orange"
                                                            : "red");
    }

    HWND Handle() const { return sheet_; }

private:
    HWND sheet_;
};

// What one run of the wizard does on its sheet; false when the sheet did not go
// where the user expected.
using SheetScript = std::function<bool(SheetDriver&)>;

SheetScript g_script;
bool g_scriptOk = false;
bool g_inSheet = false;

// The diagnosis dialog, shown while the script presses the diagnosis button: its
// text, then "?" for the explanation, then OK.
void ShowDiagnosis(HWND dialog) {
    auto* shown = dynamic_cast<CDiagnosticDlg*>(CWnd::FromHandlePermanent(dialog));
    std::printf("  -- the diagnosis dialog --\n%s",
                Trimmed(plat::RenderWindow(dialog), false).c_str());
    std::printf("  [?]\n");
    plat::PressDialogButton(dialog, 1094);
    if (shown && shown->GetToolTip().IsShown()) {
        std::string explanation(static_cast<LPCSTR>(shown->GetToolTip().GetText()));
        for (size_t at = explanation.find('\n'); at != std::string::npos;
             at = explanation.find('\n', at))
            explanation.replace(at, 1, " ");
        std::printf("    explanation: %s\n", explanation.c_str());
    }
    std::printf("  [OK]\n");
    plat::PressDialogButton(dialog, IDOK);
}

void OnShown(HWND dialog) {
    if (g_inSheet) {
        ShowDiagnosis(dialog);
        return;
    }
    g_inSheet = true;
    SheetDriver driver(dialog);
    g_scriptOk = g_script && g_script(driver);
    if (!g_scriptOk) {
        std::printf("  the script stopped; the wizard is cancelled\n");
        driver.Press(PSBTN_CANCEL, "Cancel");
    }
    g_inSheet = false;
}

// One run of the wizard as the program runs it: the application's start (its
// modal sheet of the wizard's pages, driven by the script once it is up) and its
// end.
bool RunWizard(CWizmoraApp& app, SheetScript script) {
    std::fflush(stdout);
    g_script = std::move(script);
    g_scriptOk = false;
    plat::ResetPrompts();
    app.InitInstance();
    app.ExitInstance();
    g_script = nullptr;
    std::fflush(stdout);
    return g_scriptOk;
}

// The status agent's start at log-on (the value "VqAgent" of the machine's Run
// key), taken away while the wizard runs here: the wizard stops the agents at its
// start and starts the agent again at its end, which would leave an agent running
// on the demo's machine after the demo. Put back when the program ends.
class AgentStartAside {
public:
    AgentStartAside() {
        if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                           &key_) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        char value[MAX_PATH + 1] = {};
        DWORD size = MAX_PATH, type = 0;
        if (::RegQueryValueEx(key_, "VqAgent", nullptr, &type, reinterpret_cast<LPBYTE>(value),
                              &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            value_ = value;
            ::RegDeleteValue(key_, "VqAgent");
        }
    }
    ~AgentStartAside() {
        if (!key_) return;
        if (value_)
            ::RegSetValueEx(key_, "VqAgent", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value_->c_str()),
                            static_cast<DWORD>(value_->size() + 1));
        ::RegCloseKey(key_);
    }
    AgentStartAside(const AgentStartAside&) = delete;
    AgentStartAside& operator=(const AgentStartAside&) = delete;

private:
    static constexpr LPCSTR kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    HKEY key_ = nullptr;
    std::optional<std::string> value_;
};

// ---- the scripts ----

// The result page: the outcome, then Finish.
bool Finish(SheetDriver& sheet) {
    if (!sheet.WaitForPage(IDD_INSTALL_RESULT)) {
        std::printf("    the installation did not end\n");
        return false;
    }
    if (!sheet.Expect(IDD_INSTALL_RESULT, "result")) return false;
    sheet.Press(PSBTN_FINISH, "Finish");
    return true;
}

// The connection test, run to its end and shown; with `pass` it must pass, and
// Next then installs the printer.
bool ConnectionTest(SheetDriver& sheet, bool pass) {
    if (sheet.ActiveId() != CConnectionTestDlg::kDialogId) {
        std::printf("    expected the connection test, the sheet shows %u\n", sheet.ActiveId());
        return false;
    }
    if (!sheet.WaitForTheTest()) {
        std::printf("    the connection test did not end\n");
        return false;
    }
    sheet.Show("connection test");
    sheet.ShowTestOutcome();
    auto* test = dynamic_cast<CConnectionTestDlg*>(sheet.Active());
    const bool passed = test && test->GetLightShown() == 165;
    if (passed != pass) return false;
    if (pass) sheet.Next();
    return true;
}

// Standard, infrastructure, with the cable; the key typed on the WEP page. With
// `brief` the pages before the WEP page, shown by an earlier run, are only named.
SheetScript InfrastructureScript(const char* key, bool pass, bool brief) {
    return [key, pass, brief](SheetDriver& sheet) {
        if (!sheet.Expect(IDD_WELCOME, "welcome", !brief)) return false;
        sheet.Click(IDC_RADIO_SIMPLE, "Standard installation");
        sheet.Next();
        if (!sheet.Expect(IDD_INSTALL_TYPE, "installation type", !brief)) return false;
        sheet.Click(IDC_RADIO_INFRA, "Infrastructure");
        sheet.Next();
        if (!sheet.Expect(IDD_PLUG_USB_LINE, "USB cable", !brief)) return false;
        sheet.Next();
        if (!sheet.Expect(kSimpleWepParameterDialog, "encryption", false)) return false;
        sheet.Choose(kEncryptionList, 1, "Encryption: WEP");
        sheet.Type(kKeyEdit, key, "Key");
        sheet.Show();
        sheet.Next();
        if (!ConnectionTest(sheet, pass)) return false;
        if (pass) return Finish(sheet);
        // The diagnosis button's command, as the page handles it: the dialog comes
        // up modally and is shown by the hook.
        std::printf("  [Diagnosis]\n");
        CSetupPropPage* page = sheet.Active();
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1094, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, 1094)));
        sheet.Press(PSBTN_CANCEL, "Cancel");
        return true;
    };
}

// Standard, ad hoc, without the cable: the printer's name and network read off its
// printed parameter sheet.
SheetScript PrintedSheetScript(const std::string& printerName) {
    return [printerName](SheetDriver& sheet) {
        if (!sheet.Expect(IDD_WELCOME, "welcome", false)) return false;
        sheet.Next();
        if (!sheet.Expect(IDD_INSTALL_TYPE, "installation type")) return false;
        sheet.Click(IDC_RADIO_ADHOC, "Ad hoc");
        sheet.Next();
        if (!sheet.Expect(IDD_INSTALL_MODE_AH, "installation mode")) return false;
        sheet.Click(IDC_RADIO_PAPER, "Printed parameter sheet");
        sheet.Next();
        if (!sheet.Expect(IDD_PRINT_PARAMETER, "printed parameter sheet")) return false;
        sheet.Next();
        if (!sheet.Expect(kNetbiosNameDialog, "printer name", false)) return false;
        sheet.Type(kNetbios2Edit, printerName.c_str(), "Printer name");
        sheet.Show();
        sheet.Next();
        if (!sheet.Expect(kSimpleWifiParameterDialog, "network name", false)) return false;
        sheet.Type(kSsidEdit, kFactoryNetwork, "Network name");
        sheet.Show();
        sheet.Next();
        if (!sheet.Expect(kSimpleWepParameterDialog, "encryption")) return false;
        sheet.Choose(kEncryptionList, 0, "Encryption: none");
        sheet.Next();
        std::printf("    the PC's adapter is now on %s\n", Joined().c_str());
        if (!ConnectionTest(sheet, true)) return false;
        return Finish(sheet);
    };
}

// ---- after the wizard ----

// The printer the wizard installed on the port, or empty.
CString PrinterOnPort(const CString& port) {
    DWORD needed = 0, count = 0;
    EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!needed ||
        !EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
        return CString();
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPortName && port == printers[i].pPortName) return printers[i].pPrinterName;
    return CString();
}

bool ShowInstalled(CWizmoraApp& app, CString* printer) {
    CPrinterDesc* desc = app.GetCurrentPrinterDesc();
    if (!desc) return false;
    *printer = PrinterOnPort(desc->GetPortName());
    std::printf("  installed: printer \"%s\" on port %s (%s)\n", static_cast<LPCSTR>(*printer),
                static_cast<LPCSTR>(desc->GetPortName()),
                printer->IsEmpty() ? "missing at the spooler" : "present at the spooler");
    return !printer->IsEmpty();
}

// One page through the spooler to the printer's Wi-Fi port, its name resolved to
// its loopback address.
bool PrintAPage(const CString& printer, emu::PhotoPrinter& device) {
    if (DWORD rc = demo::InstallModelDriver(u"Tessaro Gamma WiFi")) {
        std::printf("  cannot install the model's driver: error %u\n", static_cast<unsigned>(rc));
        return false;
    }
    const std::u16string name = plat::Utf8ToUtf16(static_cast<LPCSTR>(printer));
    const std::string document = demo::RenderDocument(1, 16 * 1024);
    DWORD job = demo::SpoolJob(name, u"First page", document.data(), document.size());
    if (!job) {
        std::printf("  cannot spool: error %u\n", static_cast<unsigned>(GetLastError()));
        return false;
    }
    const DWORD result = plat::spool::PrintJob(job);
    std::optional<emu::JobLog> log = device.Job(device.JobCount());
    std::printf("  a page on \"%s\": job %u %s; the printer received %u page(s) over %s at %s:%u\n",
                static_cast<LPCSTR>(printer), static_cast<unsigned>(job),
                result == ERROR_SUCCESS ? "printed" : "failed", log ? log->pagesEnded : 0u,
                log && log->via == "tcp" ? "Wi-Fi" : "nothing", device.WifiAddress().c_str(),
                static_cast<unsigned>(emu::kWifiPrintPort));
    return result == ERROR_SUCCESS && log && log->pagesEnded == 1;
}

// Unplugs the printer when it was plugged in and switches it off.
void SwitchOff(std::unique_ptr<emu::PhotoPrinter>& printer, bool plugged = true) {
    if (!printer) return;
    if (plugged) printer->UnplugFromDeviceTree();
    printer->Stop();
    printer.reset();
}

}  // namespace

int main(int, char** argv) {
    plat::SetClockSpeed(kClockSpeed);
    plat::SetSetting("version", "xpsp2");
    ResetOSVersionInfo();
    std::printf("  set-up's files:\n");
    if (!WriteSetupParams()) return 1;

    // The application object, made once set-up's files are there (it reads
    // "Wizmora.xml" when it is made).
    CWizmoraApp app;
    CString program(argv[0]);
    if (!AfxWinInit(::GetModuleHandle(nullptr), nullptr, program.GetBuffer(), SW_SHOWNORMAL))
        return 1;
    if (!InstallStringTables() || !SetUpNetwork()) return 1;
    std::printf(
        "  the PC: one Wi-Fi adapter on %s; the home network \"%s\" uses a 64-bit WEP key\n",
        Joined().c_str(), kHomeNetwork);
    AgentStartAside agentStart;
    plat::OnDialogShown(OnShown);
    bool ok = true;

    std::printf("\n  1. Standard set-up with the USB cable, on the home network\n");
    auto printer = StartPrinter("USB021", "VQ0000000042");
    if (!printer) return 1;
    bool run = RunWizard(app, InfrastructureScript(kHomeKey, true, false));
    {
        const emu::NetworkRecordBytes record = printer->NetworkRecord();
        std::printf("  the printer's record now: \"%s\"; it is on the network at %s (name %s)\n",
                    emu::RecordSsid(record).c_str(), printer->WifiAddress().c_str(),
                    emu::RecordNetbiosName2(record).c_str());
    }
    CString installed;
    run = run && ShowInstalled(app, &installed) && PrintAPage(installed, *printer);
    std::printf("  => the set-up with the cable %s\n", run ? "succeeded" : "FAILED");
    ok = ok && run;
    SwitchOff(printer);

    std::printf("\n  2. Standard set-up without the cable, from the printed parameter sheet\n");
    SetUpNetwork();
    printer = StartPrinter(nullptr, "VQ0000000077");
    if (!printer) return 1;
    const std::string printerName = emu::RecordNetbiosName2(printer->NetworkRecord());
    run = RunWizard(app, PrintedSheetScript(printerName)) && ShowInstalled(app, &installed);
    std::printf("  => the set-up without the cable %s\n", run ? "succeeded" : "FAILED");
    ok = ok && run;
    SwitchOff(printer, false);

    std::printf("\n  3. The same set-up as 1 with a key that is not the network's\n");
    SetUpNetwork();
    printer = StartPrinter("USB023", "VQ0000000099");
    if (!printer) return 1;
    run = RunWizard(app, InfrastructureScript(kWrongKey, false, true));
    std::printf("  => the connection test %s\n",
                run ? "failed, and the diagnosis named the cause" : "did not go as expected");
    ok = ok && run;
    SwitchOff(printer);

    plat::OnDialogShown({});
    std::printf("  wizard log: %s\n", static_cast<LPCSTR>(GetWizmoraLogPath()));
    std::fflush(stdout);
    return ok ? 0 : 1;
}
