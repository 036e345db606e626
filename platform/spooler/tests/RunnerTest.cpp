// The job runner end to end: queued jobs onto a fake device, straight to the port
// monitor or through a test language monitor loaded by its Windows name, on the
// NT and 9x families, in the caller's thread and on the background runner.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include <windows.h>

#include "FakeDevice.h"
#include "machine/Clock.h"
#include "machine/DebugSink.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

namespace {

using namespace plat::spool;

constexpr const WCHAR* kPlainDriver = u"Plain Driver";
constexpr const WCHAR* kLmDriver = u"Monitored Driver";

std::u16string Wide(const std::string& text) { return plat::Utf8ToUtf16(text); }

// Compares the bytes a device got without printing them all on a mismatch.
#define EXPECT_BYTES(got, want) \
    EXPECT_TRUE((got) == (want)) << "got " << (got).size() << " bytes, want " << (want).size()

std::string Pattern(size_t size, int seed) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + seed) >> 3);
    return data;
}

// The test monitor's calls, in order, as it reported them.
std::vector<std::string> MonitorCalls(const plat::DebugCapture& capture) {
    std::vector<std::string> calls;
    for (const auto& line : capture.Lines())
        if (line.rfind("TLM ", 0) == 0) calls.push_back(line.substr(4));
    return calls;
}

// The tests count writes in chunks of 16 KiB, whatever the runner's default.
RunnerOptions SmallChunks() {
    RunnerOptions options;
    options.chunkBytes = 16 * 1024;
    return options;
}

class Runner : public testing::Test {
protected:
    void SetUp() override { SetRunnerOptions(SmallChunks()); }

    static void SetUpTestSuite() {
        MONITOR_INFO_2W monitor{const_cast<LPWSTR>(u"Test Language Monitor"), nullptr,
                                const_cast<LPWSTR>(u"TestLangMon.dll")};
        if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor))) {
            ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));
        }
        for (const WCHAR* name : {kPlainDriver, kLmDriver}) {
            DRIVER_INFO_3W driver{
                3,
                const_cast<LPWSTR>(name),
                nullptr,
                const_cast<LPWSTR>(u"unidrv.dll"),
                const_cast<LPWSTR>(u"photo.gpd"),
                const_cast<LPWSTR>(u"ui.dll"),
                nullptr,
                nullptr,
                const_cast<LPWSTR>(name == kLmDriver ? u"Test Language Monitor" : nullptr),
                const_cast<LPWSTR>(u"RAW")};
            ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
        }
    }

    void TearDown() override {
        SetRunnerOptions(RunnerOptions{});
        Script(0, 0);
        Probe("");
        ZeroWriteError(ERROR_SUCCESS);
        ZeroWriteTime(0);
        plat::SetClockSpeed(1.0);
    }

    // A printer on a new port of either monitor, with its device.
    struct Station {
        std::u16string printer;
        std::unique_ptr<FakeDevice> device;
    };
    static Station Make(bool usb, const WCHAR* driver, DWORD attributes = 0,
                        bool withDevice = true) {
        static int serial = 0;
        ++serial;
        char port[32];
        Station s;
        if (usb) {
            snprintf(port, sizeof port, "USB%03d", 200 + serial);
            if (withDevice) s.device = FakeDevice::Usb(port);
            EXPECT_EQ(AddUsbPort(Wide(port)), static_cast<DWORD>(ERROR_SUCCESS));
        } else {
            snprintf(port, sizeof port, "IP_127.0.1.%d", serial);
            s.device = FakeDevice::Tcp();
            EXPECT_EQ(AddTcpIpPort(Wide(port), u"127.0.0.1", s.device->Port()),
                      static_cast<DWORD>(ERROR_SUCCESS));
        }
        s.printer = u"Printer " + Wide(port);
        std::u16string portName = Wide(port);
        PRINTER_INFO_2W info{};
        info.pPrinterName = s.printer.data();
        info.pPortName = portName.data();
        info.pDriverName = const_cast<LPWSTR>(driver);
        info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
        info.Attributes = PRINTER_ATTRIBUTE_QUEUED | attributes;
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(h, nullptr);
        ClosePrinter(h);
        return s;
    }

    static DWORD Queue(const Station& s, const std::string& data) {
        DWORD id = 0;
        EXPECT_EQ(AddJob(s.printer, u"doc", u"RAW", data.data(), data.size(), &id),
                  static_cast<DWORD>(ERROR_SUCCESS));
        return id;
    }

    // Calls the test monitor's control export `entry` with the arguments, typed as
    // given. The test keeps the library loaded, so what is set outlives the
    // runner's unloading of it.
    template <class... Args>
    static void CallMonitor(const char* entry, Args... args) {
        static HMODULE lm = LoadLibraryW(u"TestLangMon.dll");
        ASSERT_NE(lm, nullptr);
        auto call = reinterpret_cast<void (*)(Args...)>(
            reinterpret_cast<void (*)()>(GetProcAddress(lm, entry)));
        ASSERT_NE(call, nullptr) << entry;
        call(args...);
    }

    // The test monitor's script.
    static void Script(int zeroWrites, int cancelAtWrite) {
        CallMonitor("TestMonitorScript", zeroWrites, cancelAtWrite);
    }

    // Where the test monitor's StartDocPort signals the events it opens (none
    // when empty).
    static void Probe(const std::string& name) { CallMonitor("TestMonitorProbe", name.c_str()); }

    static void CancelByTool(const char* tool, const char* root, const char* printer) {
        CallMonitor("TestMonitorCancelByTool", tool, root, printer);
    }

    static void ZeroWriteTime(DWORD ms) { CallMonitor("TestMonitorZeroWriteTime", ms); }

    static void ZeroWriteError(DWORD error) { CallMonitor("TestMonitorZeroWriteError", error); }

    // The port's transmission-retry time, in seconds.
    static void SetRetryTime(const Station& s, DWORD seconds) {
        std::u16string port = s.printer.substr(std::u16string(u"Printer ").size());
        std::u16string key =
            std::u16string(kPrintKey) + u"\\Monitors\\" + kUsbMonitor + u"\\Ports\\" + port;
        HKEY h = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &h),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(h, kTransmissionRetryValue, 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&seconds), sizeof seconds),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }

    static bool JobExists(DWORD id) {
        JobRecord job;
        return GetJobRecord(id, &job) == ERROR_SUCCESS;
    }
};

TEST_F(Runner, StraightToThePortMonitor) {
    struct Case {
        bool usb;
        DWORD attributes;
    };
    for (const Case& c :
         {Case{true, 0}, Case{false, 0}, Case{true, PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS}}) {
        SCOPED_TRACE(c.usb ? "usb" : "tcp");
        Station s = Make(c.usb, kPlainDriver, c.attributes);
        std::string data = Pattern(40000, 1);
        DWORD id = Queue(s, data);
        EXPECT_EQ(PrintJob(id), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(s.device->WaitSessions(1));
        EXPECT_BYTES(s.device->Sessions()[0], data);
        if (c.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) {
            JobRecord job;
            ASSERT_EQ(GetJobRecord(id, &job), static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(job.status, static_cast<DWORD>(JOB_STATUS_PRINTED));
        } else {
            EXPECT_FALSE(JobExists(id));
        }
    }
}

TEST_F(Runner, FailuresLeaveTheJobQueued) {
    EXPECT_EQ(PrintJob(987654), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    Station s = Make(true, kPlainDriver, 0, false);
    DWORD id = Queue(s, "data");
    EXPECT_EQ(PrintJob(id), static_cast<DWORD>(ERROR_PORT_UNREACHABLE));
    JobRecord job;
    ASSERT_EQ(GetJobRecord(id, &job), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(job.status, static_cast<DWORD>(JOB_STATUS_ERROR));

    // A document still being written is not printed.
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(s.printer.data(), &h, nullptr));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"open"), nullptr, const_cast<LPWSTR>(u"RAW")};
    DWORD open = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(open, 0u);
    EXPECT_EQ(PrintJob(open), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
    EXPECT_TRUE(AbortPrinter(h));
    EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(Runner, ThroughTheLanguageMonitorInWindowsOrder) {
    ResetLanguageMonitors();
    plat::DebugCapture capture;
    for (bool usb : {true, false}) {
        Station s = Make(usb, kLmDriver);
        std::string data = Pattern(40000, 2);  // three 16 KiB chunks
        EXPECT_EQ(PrintJob(Queue(s, data)), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(s.device->WaitSessions(1));
        EXPECT_BYTES(s.device->Sessions()[0], data);
    }
    std::vector<std::string> job{"OpenPortEx", "StartDocPort", "WritePort", "WritePort",
                                 "WritePort",  "EndDocPort",   "ClosePort"};
    // The monitor is initialised once for the process.
    std::vector<std::string> expected{"InitializePrintMonitor2"};
    expected.insert(expected.end(), job.begin(), job.end());
    expected.insert(expected.end(), job.begin(), job.end());
    EXPECT_EQ(MonitorCalls(capture), expected);
}

TEST_F(Runner, WritesThatTakeNothingAreOfferedAgain) {
    ResetLanguageMonitors();
    Station s = Make(true, kLmDriver);
    std::string data = Pattern(20000, 3);
    {
        plat::DebugCapture capture;
        Script(2, 0);
        EXPECT_EQ(PrintJob(Queue(s, data)), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(s.device->WaitSessions(1));
        EXPECT_BYTES(s.device->Sessions()[0], data);
        EXPECT_EQ(MonitorCalls(capture),
                  (std::vector<std::string>{"InitializePrintMonitor2", "OpenPortEx", "StartDocPort",
                                            "WritePort 0", "WritePort 0", "WritePort", "WritePort",
                                            "EndDocPort", "ClosePort"}));
    }

    // A monitor that never takes anything fails the job after the bound; it stays
    // queued in error until restarted.
    RunnerOptions options = SmallChunks();
    options.maxZeroWrites = 3;
    options.retryPauseMs = 10;
    SetRunnerOptions(options);
    Script(1000, 0);
    DWORD id = Queue(s, data);
    EXPECT_EQ(PrintJob(id), static_cast<DWORD>(ERROR_TIMEOUT));
    JobRecord job;
    ASSERT_EQ(GetJobRecord(id, &job), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(job.status, static_cast<DWORD>(JOB_STATUS_ERROR));
    ASSERT_TRUE(s.device->WaitSessions(2));
    EXPECT_EQ(s.device->Sessions()[1].size(), 0u);

    Script(0, 0);
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(s.printer.data(), &h, nullptr));
    EXPECT_TRUE(SetJobW(h, id, 0, nullptr, JOB_CONTROL_RESTART));
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_EQ(PrintJob(id), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(s.device->WaitSessions(3));
    EXPECT_BYTES(s.device->Sessions()[2], data);
    EXPECT_FALSE(JobExists(id));
}

// A write that takes nothing and carries an error is a printer that does not
// answer: offered again until the port's transmission-retry time is over, then the
// job stays queued in error and says why. One the monitor holds without an error is
// a printer that asks to wait, however long that lasts.
TEST_F(Runner, APrinterThatDoesNotAnswerIsGivenUpAfterThePortsRetryTime) {
    ResetLanguageMonitors();
    plat::SetClockSpeed(50.0);
    Station s = Make(true, kLmDriver);
    SetRetryTime(s, 3);
    std::string data = Pattern(20000, 6);

    Script(1000000, 0);
    ZeroWriteError(ERROR_NOT_READY);
    DWORD id = Queue(s, data);
    uint64_t start = plat::ClockNowMs();
    EXPECT_EQ(PrintJob(id), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_GE(plat::ClockNowMs() - start, 3000u);
    JobRecord job;
    ASSERT_EQ(GetJobRecord(id, &job), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(job.status, static_cast<DWORD>(JOB_STATUS_ERROR));
    EXPECT_EQ(job.statusText, kJobTextNoAnswer);
    EXPECT_EQ(job.holder, 0u);

    // Asked to wait for longer than the retry time, the job waits and prints.
    ZeroWriteError(ERROR_SUCCESS);
    Script(60, 0);
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(s.printer.data(), &h, nullptr));
    EXPECT_TRUE(SetJobW(h, id, 0, nullptr, JOB_CONTROL_RESTART));
    EXPECT_TRUE(ClosePrinter(h));
    ASSERT_EQ(GetJobRecord(id, &job), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(job.status, static_cast<DWORD>(JOB_STATUS_RESTART));
    EXPECT_TRUE(job.statusText.empty());
    start = plat::ClockNowMs();
    EXPECT_EQ(PrintJob(id), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_GE(plat::ClockNowMs() - start, 3000u);
    EXPECT_FALSE(JobExists(id));
    ASSERT_TRUE(s.device->WaitSessions(2));
    EXPECT_BYTES(s.device->Sessions()[1], data);
}

// A monitor that waits for the printer's answer before it reports none makes each
// offer last that long: the retry time bounds the offers, so the one that would end
// past it is not made.
TEST_F(Runner, NoOfferToAPrinterThatDoesNotAnswerEndsPastTheRetryTime) {
    ResetLanguageMonitors();
    plat::SetClockSpeed(50.0);
    Station s = Make(true, kLmDriver);
    SetRetryTime(s, 8);
    Script(1000000, 0);
    ZeroWriteError(ERROR_TIMEOUT);
    ZeroWriteTime(5000);
    plat::DebugCapture capture;
    DWORD id = Queue(s, Pattern(1000, 7));
    EXPECT_EQ(PrintJob(id), static_cast<DWORD>(ERROR_TIMEOUT));
    // Told at the first offer; the second ends 5 s later, and a third would end past
    // the retry time.
    std::vector<std::string> calls = MonitorCalls(capture);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "WritePort 0"), 2)
        << testing::PrintToString(calls);
    JobRecord job;
    ASSERT_EQ(GetJobRecord(id, &job), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(job.status, static_cast<DWORD>(JOB_STATUS_ERROR));
    EXPECT_EQ(job.statusText, kJobTextNoAnswer);
}

// The job is cancelled while the printer holds a write (the write takes nothing),
// by SetJob in the runner's own process or by the tool's delete-job in another: the
// runner offers nothing more, though the queue was not asked before that offer.
TEST_F(Runner, AJobCancelledWhilePrintingStopsBetweenChunks) {
    std::string tool =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "machine-root").string();
    for (bool otherProcess : {false, true}) {
        SCOPED_TRACE(otherProcess ? "machine-root delete-job" : "SetJob in this process");
        ResetLanguageMonitors();
        Station s = Make(false, kLmDriver);
        std::string printer = plat::Utf16ToUtf8(s.printer), root = plat::RootPath();
        CancelByTool(otherProcess ? tool.c_str() : nullptr, root.c_str(), printer.c_str());
        plat::DebugCapture capture;
        // The second write cancels the job from inside the runner's call.
        Script(0, 2);
        DWORD id = Queue(s, Pattern(60000, 4));
        EXPECT_EQ(PrintJob(id), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
        CancelByTool(nullptr, nullptr, nullptr);
        EXPECT_FALSE(JobExists(id));
        ASSERT_TRUE(s.device->WaitSessions(1));
        EXPECT_BYTES(s.device->Sessions()[0], Pattern(60000, 4).substr(0, 16384));
        std::vector<std::string> calls{"InitializePrintMonitor2", "OpenPortEx", "StartDocPort",
                                       "WritePort", "WritePort cancel"};
        if (otherProcess) calls.push_back("delete-job");
        calls.insert(calls.end(), {"EndDocPort", "ClosePort"});
        EXPECT_EQ(MonitorCalls(capture), calls);
    }
}

TEST_F(Runner, NinetyEightFamilyUsesInitializeMonitorEx) {
    ASSERT_TRUE(plat::SetSetting("version", "98"));
    Station s = Make(true, kLmDriver);
    std::string data = Pattern(1000, 5);
    {
        plat::DebugCapture capture;
        EXPECT_EQ(PrintJob(Queue(s, data)), static_cast<DWORD>(ERROR_SUCCESS));
        std::vector<std::string> calls = MonitorCalls(capture);
        // Initialised once per process and family: only if no 9x test ran before.
        if (!calls.empty() && calls[0] == "InitializeMonitorEx") calls.erase(calls.begin());
        EXPECT_EQ(calls, (std::vector<std::string>{"OpenPortEx9x", "StartDocPort", "WritePort",
                                                   "EndDocPort", "ClosePort"}));
    }
    // Without a language monitor the 9x port monitor table carries the job.
    Station plain = Make(false, kPlainDriver);
    EXPECT_EQ(PrintJob(Queue(plain, data)), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
    ASSERT_TRUE(s.device->WaitSessions(1));
    EXPECT_BYTES(s.device->Sessions()[0], data);
    ASSERT_TRUE(plain.device->WaitSessions(1));
    EXPECT_BYTES(plain.device->Sessions()[0], data);
}

// An event of one name in the global namespace and in this session's own.
struct EventPair {
    HANDLE global;
    HANDLE local;
    explicit EventPair(const std::string& name)
        : global(CreateEventA(nullptr, TRUE, FALSE, ("Global\\" + name).c_str())),
          local(CreateEventA(nullptr, TRUE, FALSE, ("Local\\" + name).c_str())) {}
    ~EventPair() {
        CloseHandle(global);
        CloseHandle(local);
    }
    // "global", "local", "both" or "none": which one was signalled.
    std::string Signalled() const {
        bool g = WaitForSingleObject(global, 0) == WAIT_OBJECT_0;
        bool l = WaitForSingleObject(local, 0) == WAIT_OBJECT_0;
        return g && l ? "both" : g ? "global" : l ? "local" : "none";
    }
};

TEST_F(Runner, MonitorNamesAreTheSpoolerServicesWhoeverPrints) {
    // This process is in a user's session; the monitor's unprefixed and Local\ names,
    // from the runner's call and from a thread the monitor starts, lie where the
    // spooler service's do: in the global namespace on systems with logon sessions.
    // Older systems have no sessions to tell apart: there the process's session stays.
    struct Case {
        const char* version;
        bool background;
        const char* where;
    };
    int serial = 0;
    for (const Case& c : {Case{"xpsp2", false, "global"}, Case{"2000", false, "global"},
                          Case{"vista", false, "global"}, Case{"xpsp2", true, "global"},
                          Case{"nt4", false, "local"}, Case{"98", false, "local"}}) {
        SCOPED_TRACE(std::string(c.version) + (c.background ? " background" : ""));
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        std::string probe = "RunnerProbe" + std::to_string(++serial);
        EventPair call(probe + ".Call"), thread(probe + ".Thread");
        ASSERT_TRUE(call.global && call.local && thread.global && thread.local);
        Probe(probe);
        Station s = Make(true, kLmDriver);
        DWORD id = Queue(s, "probe");
        DWORD result = ERROR_GEN_FAILURE;
        if (c.background) {
            StartRunner();
            ASSERT_TRUE(WaitForJobOutcome(id, 20000, &result));
            StopRunner();
        } else {
            result = PrintJob(id);
        }
        EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(call.Signalled(), c.where);
        EXPECT_EQ(thread.Signalled(), c.where);
        // The calling thread is back in its own session once the job is done.
        HANDLE after = CreateEventA(nullptr, TRUE, FALSE, (probe + ".After").c_str());
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, ("Global\\" + probe + ".After").c_str()), nullptr);
        CloseHandle(after);
    }
    ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
}

TEST_F(Runner, BackgroundRunnerPrintsQueuedJobsInOrder) {
    Station s = Make(true, kPlainDriver);
    StartRunner();
    std::vector<DWORD> ids;
    for (int i = 0; i < 3; ++i) {
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(s.printer.data(), &h, nullptr));
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
        DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
        ASSERT_NE(id, 0u);
        std::string data = Pattern(30000, 10 + i);
        DWORD written = 0;
        ASSERT_TRUE(WritePrinter(h, data.data(), static_cast<DWORD>(data.size()), &written));
        ASSERT_TRUE(EndDocPrinter(h));
        ASSERT_TRUE(ClosePrinter(h));
        ids.push_back(id);
    }
    for (DWORD id : ids) {
        DWORD result = 1;
        ASSERT_TRUE(WaitForJobOutcome(id, 20000, &result));
        EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_FALSE(JobExists(id));
    }
    StopRunner();
    ASSERT_TRUE(s.device->WaitSessions(3));
    for (int i = 0; i < 3; ++i) EXPECT_BYTES(s.device->Sessions()[i], Pattern(30000, 10 + i));
}

TEST_F(Runner, BackgroundRunnerPassesOverPausedJobs) {
    Station s = Make(false, kPlainDriver);
    DWORD paused = Queue(s, "first");
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(s.printer.data(), &h, nullptr));
    ASSERT_TRUE(SetJobW(h, paused, 0, nullptr, JOB_CONTROL_PAUSE));
    DWORD next = Queue(s, "second");
    StartRunner();
    DWORD result = 1;
    ASSERT_TRUE(WaitForJobOutcome(next, 20000, &result));
    EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
    // The runner takes the queue in order, so the paused job was passed over.
    EXPECT_FALSE(WaitForJobOutcome(paused, 0, &result));
    EXPECT_TRUE(JobExists(paused));
    ASSERT_TRUE(SetJobW(h, paused, 0, nullptr, JOB_CONTROL_RESUME));
    ASSERT_TRUE(WaitForJobOutcome(paused, 20000, &result));
    EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
    StopRunner();
    EXPECT_TRUE(ClosePrinter(h));
    ASSERT_TRUE(s.device->WaitSessions(2));
    EXPECT_EQ(s.device->Sessions(), (std::vector<std::string>{"second", "first"}));
}

TEST_F(Runner, PrintFileCommand) {
    std::string tool =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "print-file").string();
    std::string root = plat::RootPath();
    std::string file = root + "/page.bin";
    std::string data = Pattern(50000, 20);
    std::ofstream(file, std::ios::binary) << data;

    Station s = Make(true, kPlainDriver);
    Station offline = Make(true, kPlainDriver, 0, false);
    std::string printer = plat::Utf16ToUtf8(s.printer);
    // A root whose registry is not a registry at all.
    std::string damaged = root + "/damaged-root";
    std::filesystem::create_directories(damaged);
    std::ofstream(damaged + "/registry.db", std::ios::binary) << std::string(8192, 'x');
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {{"--root", root, printer, file}, 0, "printed"},
             {{"--root", root, plat::Utf16ToUtf8(offline.printer), file}, 1, "not printed"},
             {{"--root", root, "No Such Printer", file},
              3,
              "cannot open printer \"No Such Printer\" (error 1801: The printer name is invalid)"},
             {{"--root", damaged, printer, file},
              3,
              "(error 1015: The configuration registry database is corrupt)"},
             {{"--root", root, printer, root + "/missing.bin"}, 3, "cannot read"},
             {{printer}, 2, "usage"},
             {{"--root"}, 2, "usage"},
         }) {
        std::vector<std::string> args{tool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string out;
        EXPECT_EQ(plat::testing::RunProgram(args, &out), c.code) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        // Every code the command prints comes with its system text.
        for (size_t at = out.find("error "); at != std::string::npos;
             at = out.find("error ", at + 1)) {
            size_t digits = at + 6, end = out.find_first_not_of("0123456789", digits);
            if (end == digits) continue;
            EXPECT_EQ(out.compare(end, 2, ": "), 0) << out;
            EXPECT_TRUE(end + 2 < out.size() &&
                        std::isupper(static_cast<unsigned char>(out[end + 2])))
                << out;
        }
    }
    ASSERT_TRUE(s.device->WaitSessions(1));
    EXPECT_BYTES(s.device->Sessions()[0], data);
    // The job that could not be printed stays queued, in error.
    auto left = ListJobs(offline.printer);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].status, static_cast<DWORD>(JOB_STATUS_ERROR));
    EXPECT_EQ(left[0].document, u"page.bin");
}

}  // namespace
