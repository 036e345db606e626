#include "AgentStatusStage.h"

#include <afxcmn.h>
#include <afxsock.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <atomic>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "Device.h"
#include "DeviceControl.h"
#include "DeviceInformation.h"
#include "DialogMonitor.h"
#include "InfoResources.h"
#include "InformationExport.h"
#include "LanDevice.h"
#include "MachineSetup.h"
#include "Registry.h"
#include "Resources.h"
#include "StatusRecord.h"
#include "VqAgentApp.h"
#include "VqAgentDlg.h"
#include "VqTaskBarApplet.h"
#include "machine/Clock.h"
#include "machine/Dialogs.h"
#include "machine/MakerTcpMonitor.h"
#include "machine/Menus.h"
#include "machine/Paths.h"
#include "machine/PrintRunner.h"
#include "machine/Render.h"
#include "machine/Tray.h"
#include "machine/Unicode.h"

// The agent's windows and tray read their settings from the application object,
// as in the agent itself.
CVqAgentApp theApp;

namespace demo {
namespace {

constexpr const char* kLanPrinter = "Tessaro LAN";
constexpr const WCHAR* kLanPrinterW = u"Tessaro LAN";
constexpr const WCHAR* kLanPort = u"IP_LAN";
constexpr const WCHAR* kLanDriver = u"Tessaro Gamma";

// Runs one step each time its message arrives and posts the message again, so
// that every step follows what the previous one posted; ends the tray's loop
// when a step does not get there itself.
class CStepWnd : public CWnd {
public:
    std::vector<std::function<void()>> m_steps;
    // Holds the first scene back until it gives true or its time is up: the agent
    // reaches its printers on threads of its own, which a loaded machine may run late.
    std::function<bool()> m_ready;
    DWORD m_readyMs = 20000;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER && wParam == kRetryTimer) {
            KillTimer(kRetryTimer);
            PostMessage(WM_APP);
            return 0;
        }
        if (message == WM_TIMER) {
            KillTimer(1);
            ::PostQuitMessage(2);
            return 0;
        }
        if (message != WM_APP) return CWnd::WindowProc(message, wParam, lParam);
        if (m_next == 0 && m_ready) {
            if (m_waitedMs == 0) m_waitStart = ::GetTickCount();
            m_waitedMs = ::GetTickCount() - m_waitStart + 1;
            if (!m_ready() && m_waitedMs < m_readyMs) {
                SetTimer(kRetryTimer, 50, nullptr);
                return 0;
            }
        }
        if (m_next < m_steps.size()) {
            m_steps[m_next++]();
            if (m_next < m_steps.size())
                PostMessage(WM_APP);
            else
                SetTimer(1, 30000, nullptr);
        }
        return 0;
    }

private:
    static constexpr UINT_PTR kRetryTimer = 2;
    size_t m_next = 0;
    DWORD m_waitStart = 0;
    DWORD m_waitedMs = 0;
};

void Indented(const std::string& text, const char* indent) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) std::printf("%s%s\n", indent, line.c_str());
}

void ShowTray(const char* when) {
    std::printf("  the notification area %s:\n", when);
    std::string tray = plat::RenderTray();
    Indented(tray.empty() ? "(no icons)" : tray, "    ");
}

bool Contains(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
}

// The printer's status window after the agent polled the printer once.
std::string PollAndRender(CDeviceControl* control) {
    control->GetDevice()->PollStatus();
    CWnd* dlg = control->GetStatusWindow();
    plat::PumpDialogMessages(dlg->GetSafeHwnd());
    return plat::RenderWindow(dlg->GetSafeHwnd());
}

std::string ShowWindowState(CDeviceControl* control, const char* what) {
    std::string text = PollAndRender(control);
    std::printf("  %s, its status window %s:\n", what,
                control->GetStatusWindow()->IsWindowVisible() ? "shown" : "hidden");
    Indented(text, "    ");
    return text;
}

// Idle, printing, paper out, a cancel pressed in the window, paper loaded again.
// cancels: how many of the agent's cancels the printer has taken.
bool StatusWindowThroughAJob(CDeviceControl* control, emu::PhotoPrinter& printer, const char* name,
                             const std::function<uint32_t(const emu::PrinterCounters&)>& cancels) {
    std::printf("\n  %s:\n", name);
    bool ok = Contains(ShowWindowState(control, "idle"), "\"Ready\"");

    printer.SetStateOverride(VQ_PRINTING);
    std::string printing = ShowWindowState(control, "printing");
    ok = Contains(printing, "\"Printing\"") && ok;

    printer.SetStatus(emu::kStatusPaperOut);
    std::string paperOut = ShowWindowState(control, "out of paper while printing");
    ok = Contains(paperOut, "\"Out of paper\"") && ok;

    uint32_t before = cancels(printer.Counters());
    BOOL pressed = plat::PressDialogButton(control->GetStatusWindow()->GetSafeHwnd(), IDCANCEL);
    uint32_t after = cancels(printer.Counters());
    std::printf("  Cancel pressed in the status window: the printer took %u cancel request(s)\n",
                static_cast<unsigned>(after - before));
    ok = pressed && after == before + 1 && ok;

    printer.SetStatus(emu::kStatusOk);
    printer.SetStateOverride(std::nullopt);
    std::string cleared = ShowWindowState(control, "paper loaded again");
    ok = Contains(cleared, "\"Ready\"") && !Contains(cleared, "\"Out of paper\"") && ok;
    return ok;
}

// A job spooled on the printer and printed on a thread of its own, as the spooler
// prints it; the job id, or 0 when it could not be spooled.
DWORD StartARealJob(emu::PhotoPrinter& printer, const char* name, std::thread* spooler,
                    DWORD* result, std::atomic<bool>* done) {
    // Slow enough pages for the agent to see each pass move.
    printer.SetPageTime(8000);
    std::string document = RenderDocument(2, 64 * 1024);
    DWORD job =
        SpoolJob(plat::Utf8ToUtf16(name), u"Holiday photos", document.data(), document.size());
    if (!job) {
        std::printf("    cannot spool: error %u\n", static_cast<unsigned>(GetLastError()));
        return 0;
    }
    *spooler = std::thread([job, result, done] {
        *result = plat::spool::PrintJob(job);
        *done = true;
    });
    return job;
}

// Polls the printer until its status window shows a printing pass with progress;
// false when the job ended first, or never got to a pass.
bool WaitUntilPrinting(CDeviceControl* control, const std::atomic<bool>& done) {
    const DWORD start = GetTickCount();
    // Bounded on the machine's clock, in case the job never gets to a pass.
    while (!done && GetTickCount() - start < 60000) {
        std::string text = PollAndRender(control);
        if (Contains(text, " printing...\"")) {
            std::printf("  printing with progress, its status window %s:\n",
                        control->GetStatusWindow()->IsWindowVisible() ? "shown" : "hidden");
            Indented(text, "    ");
            return true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return false;
}

const char* Outcome(DWORD result) {
    switch (result) {
        case ERROR_SUCCESS:
            return "printed";
        case ERROR_PRINT_CANCELLED:
            return "cancelled";
        default:
            return "failed";
    }
}

// What became of a job spooled while the agent watches.
struct RealJob {
    DWORD job = 0;                     // 0: not spooled
    DWORD result = ERROR_GEN_FAILURE;  // the runner's answer
    bool seen = false;                 // its status window showed a printing pass
};

// Spools a two-page job on the printer and waits until the status window shows a
// printing pass, runs whilePrinting (told whether it was seen), then waits for the
// job's end.
RealJob RunARealJob(CDeviceControl* control, emu::PhotoPrinter& printer, const char* name,
                    const std::function<void(bool seen)>& whilePrinting) {
    RealJob run;
    std::thread spooler;
    std::atomic<bool> done = false;
    run.job = StartARealJob(printer, name, &spooler, &run.result, &done);
    if (!run.job) return run;
    run.seen = WaitUntilPrinting(control, done);
    whilePrinting(run.seen);
    spooler.join();
    printer.SetPageTime(emu::PrinterConfig{}.pageTimeMs);
    return run;
}

// A job spooled on the printer while the agent watches it: its status window is
// shown as soon as a printing pass reports progress. False when the job did not
// print or no pass was seen.
bool WatchARealJob(CDeviceControl* control, emu::PhotoPrinter& printer, const char* name) {
    std::printf("\n  a two-page job is spooled on %s:\n", name);
    RealJob run = RunARealJob(control, printer, name, [](bool) {});
    if (!run.job) return false;
    std::printf("    job %u: %s\n", static_cast<unsigned>(run.job), Outcome(run.result));
    return run.seen && run.result == ERROR_SUCCESS;
}

// Cancel pressed in the status window while the language monitor prints a job:
// the agent hands it to the monitor's job thread through the port's console
// event, and the monitor tells the printer within the job. False when the job was
// not cancelled so, or the agent asked the printer itself.
bool CancelARealJob(CDeviceControl* control, emu::PhotoPrinter& printer, const char* name) {
    std::printf("\n  another two-page job is spooled on %s, and cancelled:\n", name);
    const emu::PrinterCounters before = printer.Counters();
    uint32_t printerJob = 0;
    BOOL pressed = FALSE;
    RealJob run = RunARealJob(control, printer, name, [&](bool seen) {
        printerJob = printer.JobCount();
        pressed =
            seen && plat::PressDialogButton(control->GetStatusWindow()->GetSafeHwnd(), IDCANCEL);
    });
    if (!run.job) return false;
    std::optional<emu::JobLog> log = printer.Job(printerJob);
    const uint32_t inJob = log ? log->cancelRequests : 0;
    const uint32_t outside = printer.Counters().lanCancels - before.lanCancels;
    std::printf(
        "  Cancel pressed while the language monitor prints it: the printer took %u cancel "
        "request(s) within the job, %u outside it\n",
        static_cast<unsigned>(inJob), static_cast<unsigned>(outside));
    std::printf("    job %u: %s, %u of 2 pages printed\n", static_cast<unsigned>(run.job),
                Outcome(run.result), log ? static_cast<unsigned>(log->pagesPrinted) : 0u);
    return pressed && run.result == ERROR_PRINT_CANCELLED && inJob == 1 && outside == 0;
}

void DumpTree(CTreeCtrl& tree, HTREEITEM item, int depth) {
    for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        std::printf("    %*s%s\n", depth * 2, "", static_cast<LPCSTR>(tree.GetItemText(item)));
        DumpTree(tree, tree.GetChildItem(item), depth + 1);
    }
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's first lines as text; UTF-16LE with its mark when it has one.
void ShowFirstLines(const std::string& bytes, int lines) {
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        text = plat::Utf16ToUtf8(wide);
    } else {
        text = bytes;
    }
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < lines && std::getline(in, line); ++i) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::printf("      | %s\n", line.c_str());
    }
}

bool ShowExport(const char* what, const char* windowsPath, BOOL written) {
    std::string host = plat::WindowsToHostPath(plat::Utf8ToUtf16(windowsPath));
    if (!written) {
        std::printf("  the %s export failed: error %u\n", what,
                    static_cast<unsigned>(GetLastError()));
        return false;
    }
    std::string bytes = ReadHostFile(host);
    std::printf("  %s written: %s (%s, %zu bytes)\n", what, windowsPath, host.c_str(),
                bytes.size());
    ShowFirstLines(bytes, 6);
    return !bytes.empty();
}

// The information dialog's tree for the printer, and its two exports.
bool InformationAndExports(CDeviceControl* control, const char* name) {
    std::printf("\n  the information of %s:\n", name);
    RegisterInformationResources();
    CWnd owner;
    CTreeCtrl tree;
    if (!owner.CreateEx(0, nullptr, "Information", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr) ||
        !tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), &owner, 1027)) {
        std::printf("  cannot make the information tree\n");
        return false;
    }
    CDeviceInformation info;
    control->ReadDeviceInformation(&info);
    control->FillInformationTree(&info, &tree, TVI_ROOT);
    DumpTree(tree, tree.GetRootItem(), 0);
    bool ok = tree.GetRootItem() != nullptr && info.m_bInfoRecordValid;

    const CTime now = CTime::GetCurrentTime();
    CString infoPath, logPath;
    infoPath.Format("C:\\%s.Info", name);
    logPath.Format("C:\\%s.Log", name);
    ok = ShowExport("information", infoPath, ExportDeviceInformation(infoPath, &tree, now)) && ok;
    ok = ShowExport("event log", logPath, ExportDeviceLogs(logPath, control->GetDevice(), now)) &&
         ok;
    tree.DestroyWindow();
    owner.DestroyWindow();
    return ok;
}

bool AddLanPrinter(emu::PhotoPrinter& printer) {
    DWORD rc = plat::spool::AddMakerTcpPort(kLanPort, u"127.0.0.1", printer.TcpPort());
    if (rc == ERROR_SUCCESS) rc = InstallModelDriver(kLanDriver);
    if (rc != ERROR_SUCCESS) {
        std::printf("cannot install the LAN printer: error %u\n", static_cast<unsigned>(rc));
        return false;
    }
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(kLanPrinterW);
    info.pPortName = const_cast<LPWSTR>(kLanPort);
    info.pDriverName = const_cast<LPWSTR>(kLanDriver);
    info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!handle) {
        std::printf("cannot add the LAN printer: error %u\n",
                    static_cast<unsigned>(GetLastError()));
        return false;
    }
    ClosePrinter(handle);
    std::printf("  %s on port IP_LAN of the maker's TCP/IP monitor, 127.0.0.1:%u\n", kLanPrinter,
                static_cast<unsigned>(printer.TcpPort()));
    return true;
}

void ShowPrinters(CDialogMonitor& monitor) {
    std::printf("  the agent watches:\n");
    static const char* const kPortTypes[] = {"no link of its own", "USB", "LAN"};
    POSITION pos = monitor.m_printers.m_map.GetStartPosition();
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        monitor.m_printers.m_map.GetNextAssoc(pos, name, control);
        DWORD type = control->GetPortType();
        std::printf("    %s on %s (%s), %s\n", static_cast<LPCSTR>(name), control->GetPortName(),
                    type < 3 ? kPortTypes[type] : "?",
                    control->IsConnected() ? "connected" : "not connected");
    }
}

CDeviceControl* Control(CDialogMonitor& monitor, const char* name) {
    CDeviceControl* control = nullptr;
    if (!monitor.m_printers.m_map.Lookup(name, control) || !control->IsConnected()) {
        std::printf("  the agent does not reach %s\n", name);
        return nullptr;
    }
    return control;
}

// The monitor and its tray icon run the tray's own loop, as in the agent; each
// scene is a step of that loop, the last one choosing "Exit" from the tray menu.
bool RunAgent(emu::PhotoPrinter& usb, const std::string& usbPrinter, emu::PhotoPrinter& lan) {
    CDeviceControlParts parts;
    // Printers on the maker's TCP/IP ports are polled over the LAN, as in the agent.
    parts.makeLanDevice = &CLanDevice::Make;
    parts.makeStatusWindow = &CVqAgentDlg::Make;
    // The information tree names the agent as its application object does.
    parts.identity.productName = [] {
        CVqAgentApp* app = CVqAgentApp::GetAgent();
        return app ? app->GetProductName() : CString();
    };
    CDialogMonitor monitor(parts, &CLanDevice::GetPortInfo2K);
    if (!monitor.Create(IDD_DIALOG_MONITOR, nullptr)) {
        std::printf("  the agent's monitor window did not open\n");
        return false;
    }
    CVqTaskBarApplet applet(&monitor, parts.identity);
    CStepWnd steps;
    if (!steps.CreateEx(0, nullptr, "Scenes", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) {
        monitor.CloseMonitor();
        return false;
    }
    monitor.PostMessage(WM_USER + 1, reinterpret_cast<WPARAM>(&applet), 0);

    steps.m_ready = [&] {
        for (const char* name : {usbPrinter.c_str(), kLanPrinter}) {
            CDeviceControl* control = nullptr;
            if (!monitor.m_printers.m_map.Lookup(name, control) || !control->IsConnected())
                return false;
        }
        return true;
    };
    bool ok = true;
    bool exitChosen = false;
    steps.m_steps = {
        [&] {
            ShowPrinters(monitor);
            auto icons = plat::TrayIcons();
            ok = icons.size() == 1 && ok;
            ShowTray("with the agent running");
        },
        [&] {
            CDeviceControl* control = Control(monitor, usbPrinter.c_str());
            ok = control &&
                 StatusWindowThroughAJob(
                     control, usb, usbPrinter.c_str(),
                     [](const emu::PrinterCounters& c) { return c.vendorCancels; }) &&
                 ok;
        },
        [&] {
            CDeviceControl* control = Control(monitor, kLanPrinter);
            ok = control && WatchARealJob(control, lan, kLanPrinter) && ok;
            ok = control &&
                 StatusWindowThroughAJob(
                     control, lan, kLanPrinter,
                     [](const emu::PrinterCounters& c) { return c.lanCancels; }) &&
                 ok;
            ShowTray("after the jobs");
        },
        [&] {
            CDeviceControl* control = Control(monitor, kLanPrinter);
            ok = control && CancelARealJob(control, lan, kLanPrinter) && ok;
        },
        [&] {
            CDeviceControl* control = Control(monitor, usbPrinter.c_str());
            ok = control && InformationAndExports(control, usbPrinter.c_str()) && ok;
        },
        [&] {
            std::printf("\n  the tray menu, answered with \"Exit\":\n");
            plat::PushMenuChoice(IDS_M_EXIT);
            exitChosen = plat::RaiseTrayClickAt(0, WM_RBUTTONUP) != FALSE;
        },
    };
    steps.PostMessage(WM_APP);
    char empty[] = "";
    int rc = CTaskBarApplet::Run(AfxGetInstanceHandle(), empty);
    auto menus = plat::MenuRecords();
    if (!menus.empty()) {
        std::printf("    the menu's commands:");
        for (const auto& item : menus.back().items)
            if (item.id != 0) std::printf(" %u", item.id);
        std::printf(" (the printers from %u, Exit %u)\n", ID_FIRST_PRINTER, IDS_M_EXIT);
    }
    std::printf("  the agent's loop ended with %d\n", rc);
    ShowTray("after the agent");
    std::printf("  icons left in the notification area: %zu\n", plat::TrayIcons().size());
    ok = exitChosen && rc == 0 && plat::TrayIcons().empty() && ok;
    monitor.RemoveAllPrinters();
    monitor.CloseMonitor();
    steps.DestroyWindow();
    return ok;
}

}  // namespace

bool RunAgentStatusStage(emu::PhotoPrinter& usb, const std::string& usbPrinter) {
    std::printf("\n== The agent at work ==\n");
    emu::PrinterConfig config;
    config.tcp = true;
    config.tcpPort = 0;  // any free port of loopback
    config.serial = "TS500-00067890";
    emu::PhotoPrinter lan(config);
    std::string error;
    if (!lan.Start(&error)) {
        std::printf("cannot start the LAN printer: %s\n", error.c_str());
        return false;
    }
    if (!AfxSocketInit() || !AddLanPrinter(lan)) {
        lan.Stop();
        return false;
    }
    // The stage polls each printer itself, so that each scene shows one change.
    CDevice::s_dwStatusPeriod = INFINITE;
    CLanDevice::s_dwLanStatusPeriod = INFINITE;
    theApp.SetOpenOnError(TRUE);
    theApp.SetOpenWhenPrinting(TRUE);
    // The device's short pauses before each request need no real time here.
    plat::SetClockSpeed(8.0);
    plat::ResetMenuScript();

    bool ok = RunAgent(usb, usbPrinter, lan);

    plat::SetClockSpeed(1.0);
    CDevice::s_dwStatusPeriod = 250;
    CLanDevice::s_dwLanStatusPeriod = 1000;
    lan.Stop();
    return ok;
}

}  // namespace demo
