// The LAN device against the emulated printer on loopback: found through the
// printer list on a port of the maker's TCP/IP monitor, polled, asked for its
// information, cancelled and resumed; the language monitor's objects taking over
// while a job runs; spoiled replies; and the device deleted under a request that
// keeps the caller's messages moving.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <afxsock.h>
#include <win32/xcvdata.h>

#include "Console.h"
#include "Devices.h"
#include "LanDevice.h"
#include "PrinterListFixture.h"
#include "Printers.h"
#include "machine/Clock.h"
#include "machine/MakerTcpMonitor.h"

namespace {

using agent_test::TakeMessages;
using Messages = std::vector<UINT>;

// Must match the wide literal u"IP_LAN" given to the spooler: the status objects' names are formed
// from this one.
constexpr const char* kPort = "IP_LAN";

// Takes the messages posted so far, so each call reports only what came since the last. Private
// messages lose their WM_USER base, WM_USER + 23 becoming 23; lower ones stay as they are.
Messages Posted(CDeviceControl* control) {
    Messages out = TakeMessages(control);
    for (UINT& m : out) m = m >= WM_USER ? m - WM_USER : m;
    return out;
}

class LanPrinter : public agent_test::PrinterList {
protected:
    void SetUp() override {
        PrinterList::SetUp();
        ASSERT_TRUE(AfxSocketInit());                // as the agent does at start
        CLanDevice::s_dwLanStatusPeriod = INFINITE;  // the test polls
        emu::PrinterConfig config;
        config.tcp = true;
        // Port 0 lets the system choose a free one, so the real number is known only after Start.
        // The link and the monitor's port are therefore set up below it.
        config.tcpPort = 0;
        printers_.push_back(std::make_unique<emu::PhotoPrinter>(config));
        // Borrowed: printers_ owns the printer.
        printer_ = printers_.back().get();
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        link_ = "127.0.0.1:" + std::to_string(printer_->TcpPort());
        // The port has to exist before a printer is added on it.
        ASSERT_EQ(plat::spool::AddMakerTcpPort(u"IP_LAN", u"127.0.0.1", printer_->TcpPort()),
                  static_cast<DWORD>(ERROR_SUCCESS));
        AddPrinter(u"Gamma", u"IP_LAN", u"Tessaro Gamma");
    }
    // The clock speed and polling period are shared by the whole process, so each test must hand
    // them back. The ports go after the base has cleaned up, and their results are not checked
    // because only one test makes IP_LONG.
    void TearDown() override {
        plat::SetClockSpeed(1);
        CLanDevice::s_dwLanStatusPeriod = 1000;
        PrinterList::TearDown();
        for (const WCHAR* port : {u"IP_LAN", u"IP_LONG"}) plat::spool::DeletePort(port);
    }

    // Makes the control directly with a known link, without the printer list. The caller owns it,
    // and the device got from it lives no longer than it does.
    std::unique_ptr<CDeviceControl> MakeControl() {
        return std::make_unique<CDeviceControl>(agent_test::RecordingLanParts(), nullptr, "Gamma",
                                                kPort, link_.c_str());
    }

    emu::PhotoPrinter* printer_ = nullptr;
    std::string link_;
};

TEST_F(LanPrinter, IsFoundAndPolledThroughThePrinterList) {
    CPrinters printers(agent_test::RecordingLanParts());
    // The device list is given the function that finds a port's address and number, so the link
    // checked below comes from the port monitor's data and not from the test.
    CDevices devices(&CLanDevice::GetPortInfo2K);
    printers.Synchronise(devices);
    CDeviceControl* control = nullptr;
    ASSERT_TRUE(printers.m_map.Lookup("Gamma", control));
    // The cast checks the choice of class too: a TCP/IP port must give a CLanDevice.
    auto* device = dynamic_cast<CLanDevice*>(control->GetDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(std::string(device->GetLink()), link_);
    EXPECT_TRUE(device->IsStarted());
    emu::StatusRecordBytes bytes = printer_->CurrentRecord();
    // No poll has been made by the test yet, so these bytes were read while the device was
    // started.
    EXPECT_EQ(std::memcmp(&device->GetRecord().Get(), bytes.data(), bytes.size()), 0);
    // Throws away what starting posted, so that the first step sees only its own messages.
    Posted(control);

    // Paper out comes and goes; then the printer goes away.
    const struct {
        const char* what;
        std::function<void()> script;
        Messages posted;
        DWORD status;
    } steps[] = {
        {"paper out",
         [&] { printer_->SetStatus(emu::kStatusPaperOut); },
         {23, 22},
         emu::kStatusPaperOut},
        {"nothing new", [] {}, {}, emu::kStatusPaperOut},
        {"paper back", [&] { printer_->SetStatus(emu::kStatusOk); }, {24, 22}, 0},
        {"unreachable", [&] { printer_->Stop(); }, {22}, VQ_STATUS_CONNECTION_LOST},
    };
    // Each step starts from the state the last one left. Message 22 comes with each change of
    // status, preceded by 23 when paper runs out and 24 when it returns; a poll that finds the
    // same status posts nothing.
    for (const auto& step : steps) {
        step.script();
        // Called directly because the period is INFINITE; the messages are there to be taken when
        // it returns.
        device->PollStatus();
        EXPECT_EQ(Posted(control), step.posted) << step.what;
        EXPECT_EQ(device->GetStatus(), step.status) << step.what;
    }
}

TEST_F(LanPrinter, CancelResumeAndInformationReachThePrinter) {
    auto control = MakeControl();
    CDevice* device = control->GetDevice();
    EXPECT_EQ(device->OnCancel(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(device->OnResume(), static_cast<DWORD>(ERROR_SUCCESS));
    // From here the printer answers with codes other than zero, and the device must report both
    // requests as failed.
    printer_->SetLanAnswers(1, 2);
    EXPECT_EQ(device->OnCancel(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_EQ(device->OnResume(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    emu::PrinterCounters counters = printer_->Counters();
    // Two of each: the refused requests did reach the printer, so the failures above come from its
    // answers and not from a lost connection.
    EXPECT_EQ(counters.lanCancels, 2u);
    EXPECT_EQ(counters.lanResumes, 2u);

    // A default configuration. The fixture changes only the TCP settings, so these fields hold the
    // values the emulated printer reports.
    emu::PrinterConfig config;
    emu::InformationFields fields;
    fields.vendorId = config.vendorId;
    fields.productId = config.productId;
    fields.serial = config.serial;
    fields.firmware = config.firmware;
    fields.bootVersion = config.bootVersion;
    fields.firmwareCheck = config.firmwareCheck;
    fields.bootCheck = config.bootCheck;
    fields.photoCounter1 = config.photoCounterBase;
    fields.photoCounter2 = config.photoCounter2;
    fields.headResistor = config.headResistor;
    fields.internalCounter1 = config.internalCounter1;
    fields.internalCounter2 = config.internalCounter2;
    fields.internalCounter3 = config.internalCounter3;
    fields.internalCounter4 = config.internalCounter4;
    emu::InformationRecordBytes expected = emu::BuildInformationRecord(fields);
    // ReadInfo is given no length, so the caller must supply room for the whole 78-byte record.
    BYTE info[78] = {};
    ASSERT_EQ(device->ReadInfo(info), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(std::memcmp(info, expected.data(), sizeof info), 0);
    EXPECT_EQ(printer_->Counters().infoRequests, 1u);
}

// The test plays the language monitor by creating the port's named objects itself. While they
// exist, the device must read and cancel through them and leave the network alone.
TEST_F(LanPrinter, WhileAJobRunsTheMonitorsObjectsStandForThePrinter) {
    auto control = MakeControl();
    CDevice* device = control->GetDevice();
    char name[MAX_PATH];
    ASSERT_TRUE(FormatStatusMutexName(kPort, name, sizeof name));
    // Created without an owner, so a reader can take it at once.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    ASSERT_TRUE(FormatStatusMappingName(kPort, name, sizeof name));
    // Backed by the paging file, so the shared record exists only while a handle or a view is
    // open.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(DeviceStatusRecord), name);
    auto* view = static_cast<DeviceStatusRecord*>(
        MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DeviceStatusRecord)));
    // Also covers a mapping that could not be created, since mapping a view of it would fail.
    ASSERT_NE(view, nullptr);
    *view = CStatusRecord::MakeDefault(VQ_PRINTING).Get();
    // TRUE asks for the name of the cancel event, which is the one OnCancel has to set.
    ASSERT_TRUE(CConsole::FormatEventName(kPort, TRUE, name, sizeof name));
    // Auto-reset and not signalled at first, so finding it set below proves that OnCancel set it.
    HANDLE cancel = CreateEventA(nullptr, FALSE, FALSE, name);

    uint32_t connections = printer_->Counters().connectionsAccepted;
    CStatusRecord record;
    ASSERT_EQ(device->ReadStatus(&record), static_cast<DWORD>(ERROR_SUCCESS));
    // The state written into the shared record; the idle printer itself would say VQ_READY, as it
    // does at the end.
    EXPECT_EQ(record.GetState(), VQ_PRINTING);
    EXPECT_EQ(device->OnCancel(), static_cast<DWORD>(ERROR_SUCCESS));
    // The wait of zero means that the event must already be set when OnCancel returns.
    EXPECT_EQ(WaitForSingleObject(cancel, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // No new connection: neither the status nor the cancel went to the printer.
    EXPECT_EQ(printer_->Counters().connectionsAccepted, connections);

    // The job ends: the printer is asked again.
    UnmapViewOfFile(view);
    // A named object lives until its last handle is closed. One left open would make the device
    // believe that the job is still running.
    for (HANDLE h : {mutex, mapping, cancel}) CloseHandle(h);
    ASSERT_EQ(device->ReadStatus(&record), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(record.GetState(), VQ_READY);
    // Exactly one connection for the one status read.
    EXPECT_EQ(printer_->Counters().connectionsAccepted, connections + 1);
}

TEST_F(LanPrinter, AJobPrintsThroughTheMakersMonitorWhileTheAgentReadsItsRecord) {
    plat::SetClockSpeed(5);
    auto control = MakeControl();
    CDevice* device = control->GetDevice();
    printer_->SetPageTime(2000);  // the job lasts a while on the layer's clock
    std::string document = demo::RenderDocument(2, 16 * 1024);
    DWORD job = demo::SpoolJob(u"Gamma", u"page", document.data(), document.size());
    ASSERT_NE(job, 0u);
    // Taken before the spooler thread starts, so the job's first request cannot be missed.
    uint32_t before = printer_->Counters().requests;
    // Starts as a failure, so success can only come from the thread. It is read after the join,
    // when the thread no longer writes it.
    DWORD printed = ERROR_GEN_FAILURE;
    std::thread spooler([&] { printed = plat::spool::PrintJob(job); });
    // The job thread polls the printer once it holds the port's status mutex.
    ASSERT_TRUE(printer_->WaitForRequests(before + 1, std::chrono::seconds(60)));
    // The job's own connection is already counted here, so a rise after ReadStatus would mean that
    // the agent went to the printer itself.
    uint32_t connections = printer_->Counters().connectionsAccepted;
    CStatusRecord record;
    EXPECT_EQ(device->ReadStatus(&record), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(printer_->Counters().connectionsAccepted, connections);
    spooler.join();
    EXPECT_EQ(printed, static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(printer_->WaitForJobFinished(1, std::chrono::seconds(60)));
    EXPECT_EQ(printer_->Job(1)->via, "tcp");
    EXPECT_EQ(printer_->Job(1)->pagesPrinted, 2u);
}

TEST_F(LanPrinter, SpoiledRepliesFailOrReadWithinTheirBytes) {
    // At fifty times the speed, three seconds pass in about 60 milliseconds.
    plat::SetClockSpeed(50);  // the 3-second reply time-out
    auto control = MakeControl();
    CDevice* device = control->GetDevice();
    const struct {
        emu::ReplyGarble garble;
        DWORD expected;
        // Compared only when the read succeeds. A reply with a bad signature is such a case: the
        // request succeeds, but the record it gives is not valid.
        BOOL valid;
    } cases[] = {
        {emu::ReplyGarble::None, ERROR_SUCCESS, TRUE},
        {emu::ReplyGarble::LowerCaseHex, ERROR_SUCCESS, TRUE},
        {emu::ReplyGarble::BadSignature, ERROR_SUCCESS, FALSE},
        {emu::ReplyGarble::ShortHex, ERROR_SUCCESS, TRUE},
        {emu::ReplyGarble::BrokenKey, ERROR_INVALID_DATA, FALSE},
        {emu::ReplyGarble::MissingFinalUel, ERROR_TIMEOUT, FALSE},
    };
    for (const auto& c : cases) {
        printer_->SetGarble(c.garble);
        CStatusRecord record;
        EXPECT_EQ(device->ReadStatus(&record), c.expected) << static_cast<int>(c.garble);
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_EQ(record.IsValid(), c.valid) << static_cast<int>(c.garble);
        }
    }
    printer_->SetGarble(emu::ReplyGarble::BrokenKey);
    BYTE info[78];
    // A pattern other than zero, so that clearing the buffer on failure would show as well.
    std::memset(info, 0xEE, sizeof info);
    EXPECT_EQ(device->ReadInfo(info), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(info[0], 0xEE);  // a failed request leaves the caller's bytes alone
}

TEST_F(LanPrinter, PortMonitorTellsTheAddress) {
    HANDLE xcv = nullptr;
    // This form of name opens the port itself, not a printer that uses it.
    ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>(",XcvPort IP_LAN"), &xcv, nullptr));
    // Longer than the 276 bytes announced to the monitor, with a pattern that shows a write past
    // them.
    BYTE answer[300];
    std::memset(answer, 0xAA, sizeof answer);
    DWORD needed = 0, status = 0;
    // The call returns TRUE once the monitor has been asked; what the monitor made of the request
    // is in `status`. The refusals below therefore also expect TRUE.
    ASSERT_TRUE(XcvDataW(xcv, u"GetConfigInfo", nullptr, 0, answer, 276, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(needed, 276u);
    // The address field takes bytes 256 to 271 and the port number 272 to 275, which makes 276 in
    // all.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer + 256)), "127.0.0.1");
    DWORD port = 0;
    // Copied, since a byte array need not be aligned for a DWORD.
    std::memcpy(&port, answer + 272, 4);
    EXPECT_EQ(port, printer_->TcpPort());
    EXPECT_EQ(answer[276], 0xAA);  // nothing beyond the record
    // One byte too few: refused, with the full size still reported so that a caller can try again.
    EXPECT_TRUE(XcvDataW(xcv, u"GetConfigInfo", nullptr, 0, answer, 275, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, 276u);
    EXPECT_TRUE(XcvDataW(xcv, u"SomethingElse", nullptr, 0, answer, 276, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(ClosePrinter(xcv));
    // Here the call itself fails: with the handle closed no monitor is asked, and the reason is in
    // the last error, not in `status`.
    EXPECT_FALSE(XcvDataW(xcv, u"GetConfigInfo", nullptr, 0, answer, 276, &needed, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // The agent's reading of it, and the 9x family's reading of the registry.
    CString address;
    DWORD tcpPort = 0;
    ASSERT_EQ(CLanDevice::GetPortInfoNt(kPort, address, tcpPort),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(address, CString("127.0.0.1"));
    EXPECT_EQ(tcpPort, printer_->TcpPort());
    // An unknown port cannot be opened, and that error reaches the caller.
    EXPECT_EQ(CLanDevice::GetPortInfoNt("IP_NONE", address, tcpPort),
              static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

    // Thirty characters, more than the record's address field can hold, and a port number other
    // than the default of 9100.
    ASSERT_EQ(plat::spool::AddMakerTcpPort(u"IP_LONG", u"printer-with-a-long-name.local", 9101),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(CLanDevice::GetPortInfoNt("IP_LONG", address, tcpPort),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(address, CString("printer-with-a-l"));  // the record's 16 bytes
    // The registry reading is not bound to the record's field and returns the whole name.
    ASSERT_EQ(CLanDevice::GetPortInfo9x("IP_LONG", address, tcpPort),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(address, CString("printer-with-a-long-name.local"));
    EXPECT_EQ(tcpPort, 9101u);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane TCP/IP "
                            "Monitor\\Ports\\IP_LONG",
                            0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // With the value gone, 9100 must be used. The 9101 stored before makes the difference visible.
    RegDeleteValueA(key, "PortNumber");
    RegCloseKey(key);
    ASSERT_EQ(CLanDevice::GetPortInfo9x("IP_LONG", address, tcpPort),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(tcpPort, 9100u);
    EXPECT_EQ(CLanDevice::GetPortInfo9x("IP_NONE", address, tcpPort),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A window whose message deletes the printer's control, as a synchronisation of the
// printer list would while a request pumps the user-interface thread's messages.
class CDeleterWnd : public CWnd {
public:
    static constexpr UINT kDelete = WM_USER + 100;
    // Owns the control, so resetting it destroys the printer's device too.
    std::unique_ptr<CDeviceControl> m_pVictim;
    // What IsInPumpingRequest said just before the deletion; proves that the message ran inside
    // the request.
    BOOL m_bInRequest = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The check for a victim makes a second message do nothing.
        if (message == kDelete && m_pVictim) {
            // Must be read before the reset, while the request is still in progress.
            m_bInRequest = CLanDevice::IsInPumpingRequest();
            m_pVictim.reset();
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(LanPrinter, DeletingTheDeviceDuringAPumpingRequestAbandonsItSafely) {
    plat::SetClockSpeed(10);
    CDeleterWnd deleter;
    ASSERT_TRUE(deleter.CreateEx(0, nullptr, "Deleter", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    deleter.m_pVictim = MakeControl();
    CDevice* device = deleter.m_pVictim->GetDevice();
    // About 100 milliseconds at ten times the speed, long enough for the waiting request to
    // dispatch the posted message before the reply arrives.
    printer_->SetReplyDelay(1000);
    // Posted, not sent: it stays in the queue until ReadInfo pumps messages. Sent, it would delete
    // the device before the request began.
    ASSERT_TRUE(deleter.PostMessage(CDeleterWnd::kDelete));
    BYTE info[78] = {};
    // The device is destroyed while its own ReadInfo is still on the stack, so the call must
    // return without touching its members. `device` dangles from here on.
    EXPECT_EQ(device->ReadInfo(info), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(deleter.m_pVictim, nullptr);
    EXPECT_TRUE(deleter.m_bInRequest);
    // The process-wide mark must be cleared on the abandoned path as well, or later requests would
    // seem to be nested in one.
    EXPECT_FALSE(CLanDevice::IsInPumpingRequest());
    deleter.DestroyWindow();
}

TEST_F(LanPrinter, AQuitMetWhileWaitingStaysForTheCallersLoop) {
    plat::SetClockSpeed(10);
    auto control = MakeControl();
    printer_->SetReplyDelay(1000);
    // Queued before the request, so the pump is certain to meet it while waiting for the delayed
    // reply.
    PostQuitMessage(3);
    BYTE info[78] = {};
    // The quit must not cut the request short.
    EXPECT_EQ(control->GetDevice()->ReadInfo(info), static_cast<DWORD>(ERROR_SUCCESS));
    MSG msg;
    // The message has to be in the queue again with its exit code. Removing it here also keeps it
    // from ending a message loop in a later test.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(LanPrinter, DeletingTheDeviceDuringAPollWaitsForThePoll) {
    plat::SetClockSpeed(10);
    auto control = MakeControl();
    printer_->SetReplyDelay(1000);
    // A period this short makes the polling thread ask almost at once. The device is stopped and
    // started again because it was made with an infinite period.
    CLanDevice::s_dwLanStatusPeriod = 1;
    uint32_t before = printer_->Counters().requests;
    auto* device = static_cast<CLanDevice*>(control->GetDevice());
    device->Stop();
    CStatusRecord record;
    ASSERT_EQ(device->Start(&record), static_cast<DWORD>(ERROR_SUCCESS));
    // Start's own read, then the thread's first poll, whose reply is still delayed.
    ASSERT_TRUE(printer_->WaitForRequests(before + 2, std::chrono::seconds(10)));
    // Destroys the device while the thread waits for its reply, so the destructor has to see that
    // poll through before the members go.
    control.reset();
    // No request beyond the two: the thread had ended when the reset returned.
    EXPECT_EQ(printer_->Counters().requests, before + 2);
}

}  // namespace
