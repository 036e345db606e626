// The USB device against an emulated printer plugged into the machine's device
// tree: its start, its requests, cancel and resume, and the status mutex that
// keeps it away from the printer while the language monitor prints.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "DeviceInformationRecord.h"
#include "MachineSetup.h"
#include "PhotoPrinter.h"
#include "PrinterListFixture.h"
#include "UsbDevice.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/PrintRunner.h"

namespace {

using namespace std::chrono_literals;

class UsbDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        plat::SetClockSpeed(20.0);
        CDevice::s_dwStatusPeriod = INFINITE;  // the tests poll themselves
        plat::ClearDeviceTree();
        emu::PrinterConfig config;
        config.usbPort = "USB001";
        config.productId = 0x3C;
        config.serial = "VQ0000000042";
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        plat::PluggedUsbPrinter plugged;
        ASSERT_EQ(printer_->PlugIntoDeviceTree(&plugged), static_cast<DWORD>(ERROR_SUCCESS));
        path_ = plugged.interfacePath;
    }
    void TearDown() override {
        printer_->Stop();
        plat::ClearDeviceTree();
        CDevice::s_dwStatusPeriod = 250;
        plat::SetClockSpeed(1.0);
    }
    uint32_t ControlRequests() { return printer_->Counters().controlRequests; }

    std::unique_ptr<emu::PhotoPrinter> printer_;
    std::string path_;
};

TEST_F(UsbDeviceTest, StartsAndAnswersItsRequests) {
    CUsbDevice device(nullptr, "Printer", "USB001", path_.c_str());
    ASSERT_TRUE(device.IsStarted());
    EXPECT_TRUE(device.IsConnected());
    EXPECT_EQ(device.GetProductId(), 0x3C);
    EXPECT_EQ(device.GetState(), VQ_READY);
    EXPECT_TRUE(device.IsTessaroModel());
    char serial[17];
    device.GetRecord().GetSerial(serial, sizeof serial);
    EXPECT_STREQ(serial, "VQ0000000042");

    DeviceInformationRecord info;
    ASSERT_EQ(device.ReadInfo(reinterpret_cast<BYTE*>(&info)), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(info.VendorId, VQ_VENDOR_ID);
    EXPECT_EQ(info.ProductId, 0x3C);
    EXPECT_EQ(std::string(info.Serial, 12), "VQ0000000042");

    // Entry 258 travels as value bytes 0x01 0x02: the printer answers that entry.
    std::vector<emu::LogEntry> log(300);
    for (uint32_t i = 0; i < log.size(); ++i) log[i] = {i * 10, static_cast<uint16_t>(i), 1};
    printer_->SetLog(log);
    WORD count = 0;
    ASSERT_EQ(device.GetNumberOfLogs(&count), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(count, 300);
    DeviceLogEntry entry;
    ASSERT_EQ(device.GetLogs(258, reinterpret_cast<BYTE*>(&entry)),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(entry.Pages, 2580u);
    EXPECT_EQ(entry.Event, 258);

    // A failed request leaves the output as it was.
    printer_->FailLogEntry(5);
    std::memset(&entry, 0xEE, sizeof entry);
    EXPECT_NE(device.GetLogs(5, reinterpret_cast<BYTE*>(&entry)),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(entry.Pages, 0xEEEEEEEEu);
}

TEST_F(UsbDeviceTest, HoldsTheDefaultRecordWhenItCannotStart) {
    struct Case {
        const char* link;
        BOOL connected;
    } cases[] = {{nullptr, FALSE}, {"\\\\?\\usb#vid_1a5c&pid_0099#none#{28d78fad}", TRUE}};
    for (const Case& c : cases) {
        CUsbDevice device(nullptr, "Printer", "USB001", c.link);
        EXPECT_FALSE(device.IsStarted());
        EXPECT_EQ(device.IsConnected(), c.connected);
        CStatusRecord expected = CStatusRecord::MakeDefault(VQ_READY);
        CStatusRecord record = device.GetRecord();
        EXPECT_EQ(std::memcmp(&record.Get(), &expected.Get(), sizeof(DeviceStatusRecord)), 0);
    }
}

TEST_F(UsbDeviceTest, PollsKeepTheLastRecordWhenAReadFailsAndRestartOnConnection) {
    CUsbDevice device(nullptr, "Printer", "USB001", path_.c_str());
    ASSERT_TRUE(device.IsStarted());
    printer_->SetStatus(0x80000400);
    device.PollStatus();
    EXPECT_EQ(device.GetStatus(), 0x80000400u);

    printer_->StallRequest(0x14);
    printer_->SetStatus(0);
    device.PollStatus();
    EXPECT_EQ(device.GetStatus(), 0x80000400u);
    CStatusRecord out;
    EXPECT_NE(device.ReadStatus(&out), static_cast<DWORD>(ERROR_SUCCESS));
    printer_->StallRequest(std::nullopt);

    device.OnDisconnected();
    EXPECT_FALSE(device.IsConnected());
    EXPECT_FALSE(device.IsStarted());
    EXPECT_EQ(device.GetStatus(), 0x80000400u);  // the record survives a stop
    device.OnConnected(path_.c_str());
    EXPECT_TRUE(device.IsStarted());
    EXPECT_EQ(device.GetStatus(), 0u);
}

TEST_F(UsbDeviceTest, CancelAndResumeGoToTheMonitorWhileItPrintsElseToThePrinter) {
    CUsbDevice device(nullptr, "Printer", "USB001", path_.c_str());
    EXPECT_EQ(device.OnCancel(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(device.OnResume(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(printer_->Counters().vendorCancels, 1u);
    EXPECT_EQ(printer_->Counters().vendorResumes, 1u);

    printer_->StallRequest(0x15);
    EXPECT_NE(device.OnCancel(), static_cast<DWORD>(ERROR_SUCCESS));
    printer_->StallRequest(std::nullopt);

    // The events alone (somebody keeps them open, no job runs): to the printer, and
    // nothing is left waiting in the event.
    HANDLE cancel = CreateEventA(nullptr, FALSE, FALSE, "Global\\KOVEL.Vqlm.Console.USB001.Cancel");
    HANDLE resume = CreateEventA(nullptr, FALSE, FALSE, "Global\\KOVEL.Vqlm.Console.USB001.Resume");
    EXPECT_EQ(device.OnCancel(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(cancel, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(printer_->Counters().vendorCancels, 2u);

    // A job on the port: only the monitor's event is signalled.
    HANDLE job = CreateMutexA(nullptr, FALSE, "Global\\KOVEL.Vqlm.Status.USB001.Mutex");
    EXPECT_EQ(device.OnCancel(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(device.OnResume(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(cancel, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(resume, 0), WAIT_OBJECT_0);
    EXPECT_EQ(printer_->Counters().vendorCancels, 2u);
    EXPECT_EQ(printer_->Counters().vendorResumes, 1u);
    for (HANDLE h : {cancel, resume, job}) CloseHandle(h);
}

TEST_F(UsbDeviceTest, StatusReadWaitsWhileAnotherThreadHoldsTheStatusMutex) {
    CUsbDevice device(nullptr, "Printer", "USB001", path_.c_str());
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Global\\KOVEL.Vqlm.Status.USB001.Mutex");
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE readDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(mutex);
    });
    ASSERT_EQ(WaitForSingleObject(held, INFINITE), WAIT_OBJECT_0);
    uint32_t before = ControlRequests();
    DWORD rc = ERROR_GEN_FAILURE;
    CStatusRecord record;
    std::thread reader([&] {
        rc = device.ReadStatus(&record);
        SetEvent(readDone);
    });
    // Two seconds of the layer's clock with the mutex held: no request went out.
    EXPECT_EQ(WaitForSingleObject(readDone, 2000), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(ControlRequests(), before);
    SetEvent(release);
    reader.join();
    holder.join();
    EXPECT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(ControlRequests(), before + 1);
    for (HANDLE h : {mutex, held, release, readDone}) CloseHandle(h);
}

TEST_F(UsbDeviceTest, InformationWaitsForTheLanguageMonitorsJobToEnd) {
    ASSERT_EQ(demo::InstallPrintingRoad(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(demo::AddUsbPrinter(u"Tessaro 300", u"USB001"), static_cast<DWORD>(ERROR_SUCCESS));
    CUsbDevice device(nullptr, "Tessaro 300", "USB001", path_.c_str());
    ASSERT_TRUE(device.IsStarted());
    printer_->SetPageTime(2000);  // the job lasts a while on the layer's clock
    std::string document = demo::RenderDocument(2, 16 * 1024);
    DWORD job = demo::SpoolJob(u"Tessaro 300", u"page", document.data(), document.size());
    ASSERT_NE(job, 0u);

    DWORD printed = ERROR_GEN_FAILURE;
    std::thread spooler([&] { printed = plat::spool::PrintJob(job); });
    // The job thread's polls come after it took the status mutex.
    ASSERT_TRUE(printer_->WaitForRequests(2, 60s));
    BYTE info[78];
    DWORD rc = device.ReadInfo(info);
    uint32_t requestsWhenAnswered = printer_->Counters().requests;
    spooler.join();
    EXPECT_EQ(printed, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
    // The job thread gives the mutex up after its last poll: no poll of the job
    // may come after the agent's request was answered.
    EXPECT_EQ(requestsWhenAnswered, printer_->Counters().requests)
        << "the request went out while the monitor printed";
}

// Collects what the control's window receives until `count` messages came, or a
// minute of the layer's clock passed.
std::vector<UINT> WaitForMessages(CDeviceControl* control, size_t count) {
    std::vector<UINT> got;
    DWORD start = GetTickCount();
    while (got.size() < count && GetTickCount() - start < 60000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        for (UINT m : agent_test::TakeMessages(control)) got.push_back(m);
    }
    return got;
}

TEST_F(UsbDeviceTest, StatusThreadTellsTheWindowWhatChanged) {
    CDevice::s_dwStatusPeriod = 250;
    auto control = std::make_unique<CDeviceControl>(agent_test::RecordingParts(), nullptr,
                                                    "Printer", "USB001", path_.c_str());
    ASSERT_NE(control->GetStatusWindow(), nullptr);
    ASSERT_NE(dynamic_cast<CUsbDevice*>(control->GetDevice()), nullptr);

    printer_->SetStatus(0x80000400);  // cover open
    EXPECT_EQ(WaitForMessages(control.get(), 2), (std::vector<UINT>{23, 22}));
    printer_->SetStatus(0);
    EXPECT_EQ(WaitForMessages(control.get(), 2), (std::vector<UINT>{24, 22}));

    // Gone and back: the device tells printing ends right after its new start.
    control->OnDisconnected();
    EXPECT_EQ(agent_test::TakeMessages(control.get()), (std::vector<UINT>{29, 22}));
    control->OnConnected(path_.c_str());
    EXPECT_EQ(agent_test::TakeMessages(control.get()), (std::vector<UINT>{27, 22, 22, 28}));
}

}  // namespace
