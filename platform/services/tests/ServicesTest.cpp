// The service manager on a fresh machine root: handles and rights, the spooler's
// stop and start, a scripted slow stop, and the job runner that stops with the
// spooler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "FakeDevice.h"
#include "machine/Clock.h"
#include "machine/DebugSink.h"
#include "machine/PrintRunner.h"
#include "machine/Services.h"
#include "machine/Spooler.h"

namespace {

using plat::svc::kSpoolerService;

// A service handle closed at the end of its scope, with the manager it came from.
class Service {
public:
    // The manager gets full access, so the rights under test are just those asked for on the
    // service handle. If the manager cannot be opened, handle_ stays null and openError() holds
    // the manager's error.
    explicit Service(const char* name = "Spooler", DWORD access = SERVICE_ALL_ACCESS) {
        manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (manager_) handle_ = OpenServiceA(manager_, name, access);
        // Read before any other call can change it. It means something only when get() is null,
        // since a successful open need not clear an older error.
        error_ = GetLastError();
    }
    // Either handle may be null after a failed open. The service handle goes before the manager it
    // was opened from.
    ~Service() {
        if (handle_) CloseServiceHandle(handle_);
        if (manager_) CloseServiceHandle(manager_);
    }
    // A copy would close the same two handles a second time.
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    SC_HANDLE get() const { return handle_; }
    DWORD openError() const { return error_; }

    // Needs SERVICE_QUERY_STATUS on the handle. A failed query marks the test as failed but lets
    // it go on. Every call is a real query, which counts against a slow start script.
    SERVICE_STATUS Status() const {
        SERVICE_STATUS status = {};
        EXPECT_TRUE(QueryServiceStatus(handle_, &status));
        return status;
    }
    // The control's result and the thread's last error (0 after success).
    std::pair<BOOL, DWORD> Control(DWORD control) const {
        SERVICE_STATUS status = {};
        BOOL ok = ControlService(handle_, control, &status);
        // The last error is read only after a failure, because a success may leave an older code
        // behind. A success thus always compares equal to {TRUE, 0}.
        return {ok, ok ? 0 : GetLastError()};
    }
    std::pair<BOOL, DWORD> Start() const {
        BOOL ok = StartServiceA(handle_, 0, nullptr);
        return {ok, ok ? 0 : GetLastError()};
    }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE handle_ = nullptr;
    DWORD error_ = 0;
};

// A printer on a USB port of an emulated device, its driver (with the language
// monitor when one is named) added first.
void AddUsbPrinter(const char16_t* printerName, const char16_t* driverName, const char16_t* monitor,
                   const char* serial, std::unique_ptr<FakeDevice>* device) {
    using namespace plat::spool;
    // The fields are filled by position: version, name, environment, driver, data and config
    // files, help file, dependent files, monitor, default data type. A null monitor leaves the
    // driver without a language monitor.
    DRIVER_INFO_3W driver{3,
                          const_cast<LPWSTR>(driverName),
                          nullptr,
                          const_cast<LPWSTR>(u"unidrv.dll"),
                          const_cast<LPWSTR>(u"photo.gpd"),
                          const_cast<LPWSTR>(u"ui.dll"),
                          nullptr,
                          nullptr,
                          const_cast<LPWSTR>(monitor),
                          const_cast<LPWSTR>(u"RAW")};
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    *device = FakeDevice::Usb(serial);
    ASSERT_NE(*device, nullptr);
    // Widens the serial char by char, which is right for ASCII: "USB321" becomes a port name of
    // the same six characters.
    const std::u16string port(serial, serial + std::char_traits<char>::length(serial));
    ASSERT_EQ(AddUsbPort(port.c_str()), static_cast<DWORD>(ERROR_SUCCESS));
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(printerName);
    // Borrowed from the local port string, which must outlive the AddPrinterW call.
    info.pPortName = const_cast<LPWSTR>(port.c_str());
    info.pDriverName = const_cast<LPWSTR>(driverName);
    info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr);
    // Closes just the handle; the printer stays, and the tests add jobs to it by name.
    ClosePrinter(printer);
}

// Each test starts from the services of a fresh root and leaves them so.
class Services : public testing::Test {
protected:
    void SetUp() override { plat::svc::ResetServices(); }
    // Done here and not at the end of the tests, so that a test left early by a failed ASSERT does
    // not pass its clock speed or service states on to the next.
    void TearDown() override {
        plat::SetClockSpeed(1.0);
        plat::svc::ResetServices();
    }
};

TEST_F(Services, ManagerAndServiceHandles) {
    // Clears any older code, so the first error check below cannot pass by accident.
    SetLastError(0);
    EXPECT_EQ(OpenSCManagerA("OTHERPC", nullptr, SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_EQ(OpenSCManagerA(nullptr, "ServicesFailed", SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DATABASE_DOES_NOT_EXIST));

    // An empty machine name and the active database given by name are accepted just as two nulls
    // are.
    SC_HANDLE manager = OpenSCManagerW(u"", SERVICES_ACTIVE_DATABASEW, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(OpenServiceA(manager, "NoSuchService", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    // Names are matched without regard to case, in either width.
    SC_HANDLE spooler = OpenServiceA(manager, "spooler", SERVICE_QUERY_STATUS);
    ASSERT_NE(spooler, nullptr);
    SC_HANDLE wide = OpenServiceW(manager, u"SPOOLER", SERVICE_QUERY_STATUS);
    ASSERT_NE(wide, nullptr);
    // Opening the same service twice gives two handles, each to be closed on its own.
    EXPECT_NE(wide, spooler);
    // A service's handle is not a manager's.
    EXPECT_EQ(OpenServiceA(spooler, "Spooler", SERVICE_QUERY_STATUS), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SERVICE_STATUS status = {};
    // The same mix-up the other way round: a manager's handle is no service's.
    EXPECT_FALSE(QueryServiceStatus(manager, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    EXPECT_TRUE(CloseServiceHandle(wide));
    EXPECT_TRUE(CloseServiceHandle(spooler));
    // The first close ended the handle, so a second one is an error and not a silent success.
    EXPECT_FALSE(CloseServiceHandle(spooler));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(CloseServiceHandle(manager));
}

TEST_F(Services, SpoolerRunsOnAFreshMachine) {
    Service spooler;
    ASSERT_NE(spooler.get(), nullptr);
    SERVICE_STATUS status = spooler.Status();
    EXPECT_EQ(status.dwServiceType,
              static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS));
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    // Tested as a bit, since other accepted controls may be set beside it.
    EXPECT_TRUE(status.dwControlsAccepted & SERVICE_ACCEPT_STOP);
    EXPECT_EQ(status.dwCheckPoint, 0u);
    EXPECT_EQ(status.dwWaitHint, 0u);
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_INTERROGATE), std::make_pair(TRUE, 0u));
    EXPECT_TRUE(plat::svc::ServiceRunning("SPOOLER"));
    // An unknown service gives 0, which is no service state: the lowest, SERVICE_STOPPED, is 1.
    EXPECT_EQ(plat::svc::ServiceState("NoSuchService"), 0u);
}

TEST_F(Services, StopAndStartAnswerAsTheStateAllows) {
    Service spooler;
    // A start of a running service fails, yet it is recorded, as "start refused" in the list at
    // the end.
    EXPECT_EQ(spooler.Start(), std::make_pair(FALSE, DWORD(ERROR_SERVICE_ALREADY_RUNNING)));
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_PAUSE),
              std::make_pair(FALSE, DWORD(ERROR_INVALID_SERVICE_CONTROL)));

    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP), std::make_pair(TRUE, 0u));
    // Without a slow stop script the service is already stopped when ControlService returns; no
    // pending state is seen.
    EXPECT_EQ(spooler.Status().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(spooler.Status().dwControlsAccepted, 0u);
    // Another process of the root sees the same state.
    EXPECT_EQ(plat::svc::ServiceState(kSpoolerService), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP),
              std::make_pair(FALSE, DWORD(ERROR_SERVICE_NOT_ACTIVE)));
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_INTERROGATE),
              std::make_pair(FALSE, DWORD(ERROR_SERVICE_NOT_ACTIVE)));

    EXPECT_EQ(spooler.Start(), std::make_pair(TRUE, 0u));
    EXPECT_EQ(spooler.Status().dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    // Six requests were made but four are listed: the pause and the interrogation leave no entry,
    // whether or not they succeed.
    EXPECT_EQ(plat::svc::ServiceRequests(kSpoolerService),
              (std::vector<std::string>{"start refused", "stop", "stop refused", "start"}));
}

TEST_F(Services, HandleRightsAreChecked) {
    // The open itself succeeds with few rights; it is the later use of the handle that is refused.
    Service queryOnly("Spooler", SERVICE_QUERY_STATUS);
    EXPECT_EQ(queryOnly.Control(SERVICE_CONTROL_STOP),
              std::make_pair(FALSE, DWORD(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(queryOnly.Start(), std::make_pair(FALSE, DWORD(ERROR_ACCESS_DENIED)));
    Service stopOnly("Spooler", SERVICE_STOP);
    SERVICE_STATUS status = {};
    EXPECT_FALSE(QueryServiceStatus(stopOnly.get(), &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(plat::svc::ServiceState(kSpoolerService), static_cast<DWORD>(SERVICE_RUNNING));
    // A request refused for lack of rights leaves no entry, unlike one refused because of the
    // service's state, which is listed as "stop refused" or "start refused".
    EXPECT_TRUE(plat::svc::ServiceRequests(kSpoolerService).empty());
}

TEST_F(Services, ScriptedSlowStopShowsCheckPointsAndWaitHint) {
    // The sleeps below add up to 21000 ms of layer time, which at this speed is about 0.2 s of
    // real time.
    plat::SetClockSpeed(100);
    // The script's values are the stop's length in ms (20000), the wait hint reported meanwhile
    // (300) and the ms between check points (500).
    ASSERT_TRUE(plat::svc::SetSlowStop(kSpoolerService, {20000, 300, 500}));
    Service spooler;
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP), std::make_pair(TRUE, 0u));
    SERVICE_STATUS first = spooler.Status();
    EXPECT_EQ(first.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_EQ(first.dwWaitHint, 300u);
    // A lower bound, because the fast clock may already have passed a check point between the stop
    // and this query.
    EXPECT_GE(first.dwCheckPoint, 1u);
    // Stopping already: neither a stop nor a start is taken.
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP),
              std::make_pair(FALSE, DWORD(ERROR_SERVICE_CANNOT_ACCEPT_CTRL)));
    // A service that is still stopping counts as running for a start, hence this error.
    EXPECT_EQ(spooler.Start(), std::make_pair(FALSE, DWORD(ERROR_SERVICE_ALREADY_RUNNING)));
    EXPECT_FALSE(plat::svc::ServiceRunning(kSpoolerService));

    Sleep(1000);  // the layer clock moves on; two more check points at least
    SERVICE_STATUS later = spooler.Status();
    EXPECT_EQ(later.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    // 1000 ms at one check point per 500 ms gives 1000 / 500 = 2 more.
    EXPECT_GE(later.dwCheckPoint, first.dwCheckPoint + 2);

    // With the 1000 ms before, 21000 ms have passed, more than the 20000 of the script.
    Sleep(20000);
    EXPECT_EQ(spooler.Status().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(spooler.Status().dwCheckPoint, 0u);
    EXPECT_EQ(spooler.Start(), std::make_pair(TRUE, 0u));
    EXPECT_EQ(plat::svc::ServiceRequests(kSpoolerService),
              (std::vector<std::string>{"stop", "stop refused", "start refused", "start"}));
}

TEST_F(Services, StopWhoseCheckPointNeverGrows) {
    plat::SetClockSpeed(100);
    // With an interval of 0 the check point stays at its first value, and the hint is 0 too. A
    // caller that waits for progress sees none and must give up by its own limit.
    ASSERT_TRUE(plat::svc::SetSlowStop(kSpoolerService, {60000, 0, 0}));
    Service spooler;
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP), std::make_pair(TRUE, 0u));
    // Far less than the 60000 ms of the script, so the stop must still be pending.
    Sleep(5000);
    SERVICE_STATUS status = spooler.Status();
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_EQ(status.dwCheckPoint, 1u);
    EXPECT_EQ(status.dwWaitHint, 0u);
    EXPECT_FALSE(plat::svc::SetSlowStop("NoSuchService", {}));
}

TEST_F(Services, SeededStoppedSpooler) {
    // Sets the state directly without recording a request, which is why the list below holds only
    // "start".
    ASSERT_TRUE(plat::svc::SetServiceState(kSpoolerService, SERVICE_STOPPED));
    // A pending state cannot be seeded, and the refused call leaves the service stopped.
    EXPECT_FALSE(plat::svc::SetServiceState(kSpoolerService, SERVICE_STOP_PENDING));
    Service spooler;
    EXPECT_EQ(spooler.Status().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(spooler.Start(), std::make_pair(TRUE, 0u));
    EXPECT_EQ(plat::svc::ServiceRequests(kSpoolerService), std::vector<std::string>{"start"});
}

// The reset puts every service back as a fresh root has it and forgets the
// requests.
TEST_F(Services, AResetGivesTheServicesOfAFreshRoot) {
    Service spooler;
    ASSERT_TRUE(plat::svc::SetSlowStop(kSpoolerService, {60000, 0, 0}));
    // Leaves the spooler in the middle of a 60000 ms stop, so the reset has to end a pending state
    // as well as drop the script.
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP), std::make_pair(TRUE, 0u));
    Service wzc("wzcsvc");
    ASSERT_TRUE(ChangeServiceConfigA(wzc.get(), SERVICE_NO_CHANGE, SERVICE_DISABLED,
                                     SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr));
    // Two pending queries, one failing start and the error it gives.
    ASSERT_TRUE(plat::svc::SetSlowStart(plat::svc::kWzcService, {2, 1, 1053}));

    // Both Service objects stay open across the reset, and their handles are used again below.
    plat::svc::ResetServices();
    EXPECT_TRUE(plat::svc::ServiceRunning(kSpoolerService));
    EXPECT_TRUE(plat::svc::ServiceRequests(kSpoolerService).empty());
    EXPECT_EQ(plat::svc::ServiceStartType(plat::svc::kWzcService), DWORD(SERVICE_AUTO_START));
    // Without their scripts: a stop ends at once, a start is not refused nor pending.
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP), std::make_pair(TRUE, 0u));
    EXPECT_EQ(spooler.Status().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(wzc.Control(SERVICE_CONTROL_STOP), std::make_pair(TRUE, 0u));
    // This start would fail if either the failing start of the script or the disabled start type
    // had survived.
    EXPECT_EQ(wzc.Start(), std::make_pair(TRUE, 0u));
    // Left in place, the script would show SERVICE_START_PENDING for the first two queries.
    EXPECT_EQ(wzc.Status().dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
}

// The runner prints nothing while the spooler is stopped, and goes on once it runs.
TEST_F(Services, StoppingTheSpoolerStopsItsJobRunner) {
    using namespace plat::spool;
    std::unique_ptr<FakeDevice> device;
    ASSERT_NO_FATAL_FAILURE(AddUsbPrinter(u"Photo", u"Plain Driver", nullptr, "USB321", &device));

    plat::SetClockSpeed(10);
    StartRunner();
    Service spooler;
    // The runner is already going, so this checks that a live runner holds back, not that one
    // fails to start.
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP), std::make_pair(TRUE, 0u));
    DWORD job = 0, result = 0;
    // The 4 is the length of "page" in bytes. A stopped spooler still lets a job be added here.
    ASSERT_EQ(AddJob(u"Photo", u"doc", u"RAW", "page", 4, &job), static_cast<DWORD>(ERROR_SUCCESS));
    // Several looks of the runner go by without the job.
    EXPECT_FALSE(WaitForJobOutcome(job, 1000, &result));
    // The job waits in the queue; it has neither failed nor been dropped.
    EXPECT_EQ(ListJobs(u"Photo").size(), 1u);

    // StartRunner is not called again: the runner started above must pick the job up by itself.
    EXPECT_EQ(spooler.Start(), std::make_pair(TRUE, 0u));
    EXPECT_TRUE(WaitForJobOutcome(job, 60000, &result));
    EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
    StopRunner();
    // Asks the device too, so the job's success does not rest on the queue's word alone.
    EXPECT_TRUE(device->WaitSessions(1));
}

// A spooler that stops lets its language monitors go, so they can be deleted.
TEST_F(Services, StoppedSpoolerUnloadsLanguageMonitors) {
    using namespace plat::spool;
    // The monitor is added before the driver that names it.
    MONITOR_INFO_2W monitor{const_cast<LPWSTR>(u"Test Language Monitor"), nullptr,
                            const_cast<LPWSTR>(u"TestLangMon.dll")};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)));
    std::unique_ptr<FakeDevice> device;
    ASSERT_NO_FATAL_FAILURE(AddUsbPrinter(u"Monitored", u"Monitored Driver",
                                          u"Test Language Monitor", "USB322", &device));

    plat::DebugCapture capture;
    DWORD job = 0;
    ASSERT_EQ(AddJob(u"Monitored", u"doc", u"RAW", "page", 4, &job),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Prints in this call, without the runner, and so gets the language monitor loaded.
    ASSERT_EQ(PrintJob(job), static_cast<DWORD>(ERROR_SUCCESS));
    // Counts the captured lines that are exactly "TLM Shutdown", each match adding 1. The lines
    // are read anew at every call, so counts before and after the stop can be compared.
    auto shutdowns = [&] {
        int n = 0;
        for (const auto& line : capture.Lines()) n += line == "TLM Shutdown";
        return n;
    };
    // The monitor stays loaded after its job has ended; the end of a job does not shut it down.
    EXPECT_EQ(shutdowns(), 0);
    // Loaded, the monitor cannot be deleted; once the spooler let it go, it can.
    LPWSTR name = const_cast<LPWSTR>(u"Test Language Monitor");
    EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, name));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_IN_USE));
    Service spooler;
    EXPECT_EQ(spooler.Control(SERVICE_CONTROL_STOP), std::make_pair(TRUE, 0u));
    // The shutdown has already run, once, by the time the stop returns.
    EXPECT_EQ(shutdowns(), 1);
    EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, name));
}

// Adds nothing to the fixture; it gives the tests below their own group name with the same resets.
class WirelessService : public Services {};

}  // namespace

namespace {

TEST_F(WirelessService, StartsAfterItsScriptedPollsAndFailures) {
    Service wzc("WZCSVC");
    ASSERT_NE(wzc.get(), nullptr);
    EXPECT_EQ(wzc.Status().dwCurrentState, DWORD(SERVICE_RUNNING));
    EXPECT_EQ(wzc.Status().dwServiceType, DWORD(SERVICE_WIN32_SHARE_PROCESS));
    // A running service would refuse the start before the script came into play.
    ASSERT_EQ(wzc.Control(SERVICE_CONTROL_STOP), (std::pair<BOOL, DWORD>{TRUE, 0}));

    // Two refused starts, then one that stays pending for three queries.
    ASSERT_TRUE(
        plat::svc::SetSlowStart(plat::svc::kWzcService, {3, 2, ERROR_SERVICE_REQUEST_TIMEOUT}));
    EXPECT_EQ(wzc.Start(), (std::pair<BOOL, DWORD>{FALSE, ERROR_SERVICE_REQUEST_TIMEOUT}));
    EXPECT_EQ(wzc.Start(), (std::pair<BOOL, DWORD>{FALSE, ERROR_SERVICE_REQUEST_TIMEOUT}));
    // A failed start leaves the service stopped, not pending.
    EXPECT_EQ(wzc.Status().dwCurrentState, DWORD(SERVICE_STOPPED));
    EXPECT_EQ(wzc.Start(), (std::pair<BOOL, DWORD>{TRUE, 0}));
    std::vector<DWORD> states;
    // The script counts queries, not time, so no sleep is needed: queries 0 to 2 use up the three
    // pending answers and 3 and 4 see it running. Another Status() call before this loop would
    // shift the list.
    for (int i = 0; i < 5; ++i) states.push_back(wzc.Status().dwCurrentState);
    EXPECT_EQ(states,
              (std::vector<DWORD>{SERVICE_START_PENDING, SERVICE_START_PENDING,
                                  SERVICE_START_PENDING, SERVICE_RUNNING, SERVICE_RUNNING}));
    // A service still starting takes no stop.
    ASSERT_EQ(wzc.Control(SERVICE_CONTROL_STOP), (std::pair<BOOL, DWORD>{TRUE, 0}));
    // The failures are used up, but the pending queries apply to this start again. Status() is not
    // called before the stop, so the service is still starting.
    EXPECT_EQ(wzc.Start(), (std::pair<BOOL, DWORD>{TRUE, 0}));
    EXPECT_EQ(wzc.Control(SERVICE_CONTROL_STOP),
              (std::pair<BOOL, DWORD>{FALSE, ERROR_SERVICE_CANNOT_ACCEPT_CTRL}));
    // A start that fails by the script is listed as "start failed", while "stop refused" marks one
    // that the state does not allow.
    EXPECT_EQ(plat::svc::ServiceRequests(plat::svc::kWzcService),
              (std::vector<std::string>{"stop", "start failed", "start failed", "start", "stop",
                                        "start", "stop refused"}));
}

TEST_F(WirelessService, KeepsItsStartType) {
    EXPECT_EQ(plat::svc::ServiceStartType(plat::svc::kWzcService), DWORD(SERVICE_AUTO_START));
    {
        // The right to query does not include the right to change the configuration.
        Service readOnly("wzcsvc", SERVICE_QUERY_STATUS);
        EXPECT_FALSE(ChangeServiceConfigA(readOnly.get(), SERVICE_NO_CHANGE, SERVICE_DEMAND_START,
                                          SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    Service wzc("wzcsvc");
    struct Case {
        DWORD startType;
        BOOL ok;
        DWORD kept;
    };
    // The order matters, as each row starts from the type the row before left: SERVICE_NO_CHANGE
    // keeps the demand start, and 7, which is no start type, is refused and keeps it too.
    const Case cases[] = {{SERVICE_DEMAND_START, TRUE, SERVICE_DEMAND_START},
                          {SERVICE_NO_CHANGE, TRUE, SERVICE_DEMAND_START},
                          {7, FALSE, SERVICE_DEMAND_START},
                          {SERVICE_DISABLED, TRUE, SERVICE_DISABLED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startType);
        EXPECT_EQ(
            ChangeServiceConfigA(wzc.get(), SERVICE_NO_CHANGE, c.startType, SERVICE_NO_CHANGE,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            c.ok);
        EXPECT_EQ(plat::svc::ServiceStartType("wzcsvc"), c.kept);
    }
    // Disabled, it does not start again once stopped.
    ASSERT_EQ(wzc.Control(SERVICE_CONTROL_STOP), (std::pair<BOOL, DWORD>{TRUE, 0}));
    // Disabling did not end the running service, since the stop above still succeeded; it bars the
    // next start.
    EXPECT_EQ(wzc.Start(), (std::pair<BOOL, DWORD>{FALSE, ERROR_SERVICE_DISABLED}));
}

}  // namespace
