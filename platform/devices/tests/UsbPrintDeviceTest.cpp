// The USB printing-class device over a real emulated printer: vendor requests
// through DeviceIoControl, the print stream through WriteFile, and what unplugging
// does to open handles, to new opens and to the windows of the process.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"

#include "PhotoPrinter.h"
#include "dbt.h"
#include "machine/Devices.h"
#include "setupapi.h"
#include "usbprint.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr auto kWait = std::chrono::seconds(10);

// Gives every test a fresh device tree, a running emulated printer and one synchronous handle to
// it. Get and Set send through device_, so a test that wants to use another handle puts it there
// for a while, and must leave device_ holding an open handle or INVALID_HANDLE_VALUE, because
// TearDown closes it.
class UsbPrintDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearDeviceTree();
        emu::PrinterConfig config;
        // Port, product id and serial are repeated in the plug below and must be changed together.
        // VendorRequestsReachThePrinter also expects the product id and serial in an answer.
        config.usbPort = "USB007";
        config.productId = 0x3C;
        config.serial = "SN7";
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        plat::UsbPrinterPlug plug;
        plug.productId = 0x3C;
        plug.serial = "SN7";
        plug.port = "USB007";
        ASSERT_EQ(plat::PlugUsbPrinter(plug, &plugged_), 0u);
        device_ = Open();
        ASSERT_NE(device_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the handle may not have been
        // opened yet. printer_ is set before SetUp's first assertion, so it needs no check. Stop
        // can be a repeat here, since ControlRequestErrors has already stopped the printer.
        if (device_ != INVALID_HANDLE_VALUE) CloseHandle(device_);
        printer_->Stop();
        plat::ClearDeviceTree();
    }
    HANDLE Open() {
        return CreateFileA(plugged_.interfacePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    // A get request as the agent frames it: code, then the value high byte first.
    DWORD Get(uint8_t code, uint16_t value, DWORD size, Bytes* answer) {
        uint8_t header[3] = {code, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        // The 0xEE filler makes bytes the call did not write differ from the zeros in many
        // expected answers. On success the vector is cut to the returned count, so a short answer
        // shows as a shorter vector; on failure it keeps the full size and the filler.
        answer->assign(size, 0xEE);
        DWORD returned = 0;
        if (!DeviceIoControl(device_, IOCTL_USBPRINT_VENDOR_GET_COMMAND, header, sizeof header,
                             answer->data(), size, &returned, nullptr))
            return GetLastError();
        answer->resize(returned);
        return 0;
    }
    // Sends a request without a value or an answer. Returns 0 or the error, as Get does.
    DWORD Set(uint8_t code) {
        uint8_t header[3] = {code, 0, 0};
        // Starts at 1 so that the check for 0 shows that the call itself stored the count.
        DWORD returned = 1;
        if (!DeviceIoControl(device_, IOCTL_USBPRINT_VENDOR_SET_COMMAND, header, sizeof header,
                             nullptr, 0, &returned, nullptr))
            return GetLastError();
        EXPECT_EQ(returned, 0u);
        return 0;
    }
    std::unique_ptr<emu::PhotoPrinter> printer_;
    plat::PluggedUsbPrinter plugged_;
    HANDLE device_ = INVALID_HANDLE_VALUE;
};

TEST_F(UsbPrintDeviceTest, VendorRequestsReachThePrinter) {
    Bytes answer;
    ASSERT_EQ(Get(0x14, 0, 44, &answer), 0u);
    // The record is taken after the request, so the comparison relies on the printer's state
    // staying the same between the two.
    emu::StatusRecordBytes record = printer_->CurrentRecord();
    EXPECT_EQ(answer, Bytes(record.begin(), record.end()));

    ASSERT_EQ(Get(0x20, 0, 78, &answer), 0u);
    ASSERT_EQ(answer.size(), 78u);
    // Numbers in the answers come low byte first, unlike the value in the request header: bytes
    // 0x5C 0x1A read as 0x1A5C.
    EXPECT_EQ(answer[4] | answer[5] << 8, 0x1A5C);
    EXPECT_EQ(answer[6] | answer[7] << 8, 0x3C);
    EXPECT_EQ(std::string(answer.begin() + 8, answer.begin() + 11), "SN7");

    // Entry 258 travels as the value bytes 0x01 0x02.
    std::vector<emu::LogEntry> log(300);
    // A first field of ten times the index makes each entry recognisable, so an answer shows which
    // entry was fetched.
    for (size_t i = 0; i < log.size(); ++i) log[i] = {static_cast<uint32_t>(i * 10), 7, 0};
    printer_->SetLog(log);
    printer_->FailLogEntry(3);
    ASSERT_EQ(Get(0x1E, 0, 4, &answer), 0u);
    // The count 300 is 0x012C, low byte first.
    EXPECT_EQ(answer, (Bytes{0x2C, 0x01, 0, 0}));
    ASSERT_EQ(Get(0x1F, 258, 8, &answer), 0u);
    // Entry 258 holds 258 * 10 = 2580 = 0x0A14, then 7. Had the value bytes been swapped, the
    // request would name entry 513, beyond the 300 in the log, and fail.
    EXPECT_EQ(answer, (Bytes{0x14, 0x0A, 0, 0, 7, 0, 0, 0}));
    // Entry 3 was marked to fail above, and 300 is one past the last index, 299. Both refusals
    // reach the caller as the same general error.
    EXPECT_EQ(Get(0x1F, 3, 8, &answer), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_EQ(Get(0x1F, 300, 8, &answer), static_cast<DWORD>(ERROR_GEN_FAILURE));

    // The device sends no more than the buffer holds.
    ASSERT_EQ(Get(0x14, 0, 4, &answer), 0u);
    EXPECT_EQ(answer, (Bytes{'V', 'E', 'S', 'K'}));

    EXPECT_EQ(Set(0x15), 0u);
    EXPECT_EQ(Set(0x1D), 0u);
    // The counters show that the requests arrived at the printer exactly once, which the success
    // of the calls alone would not.
    EXPECT_EQ(printer_->Counters().vendorCancels, 1u);
    EXPECT_EQ(printer_->Counters().vendorResumes, 1u);

    char id[64] = {};
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device_, IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, id, sizeof id,
                                &returned, nullptr));
    // An IEEE 1284 id starts with a two-byte length. The returned count includes it, so the text
    // begins at offset 2 and is returned - 2 long.
    EXPECT_EQ(std::string(id + 2, returned - 2),
              "MFG:Kovel;CMD:VQL;MDL:Tessaro Alpha;CLS:PRINTER;");
}

// Each handle keeps its connection to the device between requests; several
// handles are served side by side, and a request on a connection the device
// closed meanwhile (the printer restarted behind a device that stayed plugged)
// goes out again on a new one.
TEST_F(UsbPrintDeviceTest, HandlesKeepTheirConnectionsAndSurviveARestart) {
    Bytes answer;
    ASSERT_EQ(Get(0x14, 0, 44, &answer), 0u);
    HANDLE first = device_;
    HANDLE second = Open();
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    for (int round = 0; round < 3; ++round) {
        for (HANDLE h : {first, second}) {
            device_ = h;
            ASSERT_EQ(Get(0x14, 0, 44, &answer), 0u) << round;
            EXPECT_EQ(answer.size(), 44u);
        }
    }
    // One request before the loop and three rounds over two handles: 1 + 3 * 2 = 7. A request sent
    // twice would raise the count.
    EXPECT_EQ(printer_->Counters().controlRequests, 7u);

    printer_->Stop();
    std::string error;
    ASSERT_TRUE(printer_->Start(&error)) << error;
    // The first request on each handle after the restart is the Get, which meets the closed
    // connection; the Set follows on the new one.
    for (HANDLE h : {first, second}) {
        device_ = h;
        ASSERT_EQ(Get(0x14, 0, 44, &answer), 0u);
        EXPECT_EQ(Set(0x15), 0u);
    }
    EXPECT_EQ(printer_->Counters().vendorCancels, 2u);  // each went out once
    CloseHandle(second);
    // The loop left device_ at the second handle, which is now closed. TearDown has to close the
    // first.
    device_ = first;
}

TEST_F(UsbPrintDeviceTest, ControlRequestErrors) {
    uint8_t header[3] = {0x14, 0, 0};
    uint8_t out[44];
    DWORD returned = 0;
    // The header array stays three bytes long; inSize is what the call is told, so the short case
    // passes 2.
    struct Case {
        const char* what;
        HANDLE handle;
        DWORD code;
        DWORD inSize;
        DWORD error;
    } cases[] = {
        {"a header too short", device_, IOCTL_USBPRINT_VENDOR_GET_COMMAND, 2,
         ERROR_INVALID_PARAMETER},
        {"a control the class driver lacks", device_, 0x220000, 3, ERROR_INVALID_FUNCTION},
        {"a closed handle", reinterpret_cast<HANDLE>(0x7777), IOCTL_USBPRINT_VENDOR_GET_COMMAND, 3,
         ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DeviceIoControl(c.handle, c.code, header, c.inSize, out, sizeof out, &returned,
                                     nullptr));
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // An event is a valid handle but not a device, so the error is about the function and not
    // about the handle as in the table above.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(DeviceIoControl(event, IOCTL_USBPRINT_VENDOR_GET_COMMAND, header, 3, out,
                                 sizeof out, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    CloseHandle(event);

    // A device whose printer does not answer fails its requests, not its open.
    printer_->Stop();
    EXPECT_FALSE(DeviceIoControl(device_, IOCTL_USBPRINT_VENDOR_GET_COMMAND, header, 3, out,
                                 sizeof out, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
}

TEST_F(UsbPrintDeviceTest, PrintStreamThroughWriteFile) {
    // This sequence leaves the current printer language. The job enters VQGDI and leaves it at
    // once, so it carries no page data, just the job commands around it.
    const std::string uel = "\x1b%-12345X";
    std::string job =
        uel + "@PJL JOB\r\n@PJL ENTER LANGUAGE=VQGDI\r\n" + uel + "\r\n@PJL EOJ\r\n" + uel;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(device_, job.data(), static_cast<DWORD>(job.size()), &written, nullptr));
    EXPECT_EQ(written, job.size());
    // A successful write says that the bytes were taken, not that the job was processed, hence the
    // wait before looking at it. The printer is new for each test, so this job is number 1.
    ASSERT_TRUE(printer_->WaitForJobFinished(1, kWait));
    EXPECT_EQ(printer_->Job(1)->via, "usb");
    EXPECT_TRUE(printer_->Job(1)->endOfJob);

    // Nothing to read: the read completes empty.
    char buffer[16];
    DWORD read = 99;
    ASSERT_TRUE(ReadFile(device_, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);

    // The device is plugged and the printer runs, so the missing GENERIC_WRITE is what makes the
    // write fail.
    HANDLE readOnly = CreateFileA(plugged_.interfacePath.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(readOnly, job.data(), 4, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(readOnly);
}

// A window that records the device-change broadcasts it gets.
// With quitOnNodesChanged, the end of a change (or a timer) ends the message loop.
struct Recorder {
    // The window procedure reaches its test through these statics. The vector belongs to the test,
    // which must set the pointer before the change it wants recorded and clear it before the
    // vector goes.
    static inline std::vector<std::pair<WPARAM, std::u16string>>* events = nullptr;
    static inline bool quitOnNodesChanged = false;
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_DEVICECHANGE && events) {
            std::u16string name;
            auto* header = reinterpret_cast<DEV_BROADCAST_HDR*>(l);
            // DBT_DEVNODES_CHANGED comes without a header, so l may be null; such events are
            // recorded with an empty name.
            if (header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
                name = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(l)->dbcc_name;
            events->push_back({w, name});
            // The quit code tells the two endings apart: 0 for the change, 1 for the timer below.
            if (quitOnNodesChanged && w == DBT_DEVNODES_CHANGED) PostQuitMessage(0);
            return TRUE;
        }
        if (m == WM_TIMER && quitOnNodesChanged) {
            PostQuitMessage(1);
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }
    static HWND Create() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"DeviceChangeRecorder";
        // The result is ignored because an earlier test in the same process may have registered
        // the class already. The window is a top-level one, the kind that gets device-change
        // broadcasts, and is not shown.
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"DeviceChangeRecorder", u"", WS_OVERLAPPED, 0, 0, 10, 10,
                               nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(UsbPrintDeviceTest, UnplugFailsOpenHandlesAndReplugAnnounces) {
    std::vector<std::pair<WPARAM, std::u16string>> events;
    Recorder::events = &events;
    HWND window = Recorder::Create();
    ASSERT_NE(window, nullptr);
    const std::u16string path(plugged_.interfacePath.begin(), plugged_.interfacePath.end());

    ASSERT_EQ(plat::UnplugDevice(plugged_.usbInstanceId), 0u);
    // No message loop runs in this test, so the broadcasts must have reached the window before
    // UnplugDevice returned. The same holds for the replug below.
    EXPECT_EQ(events, (std::vector<std::pair<WPARAM, std::u16string>>{
                          {DBT_DEVICEREMOVECOMPLETE, path}, {DBT_DEVNODES_CHANGED, u""}}));
    Bytes answer;
    EXPECT_EQ(Get(0x14, 0, 44, &answer), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(device_, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // A new open fails differently from the open handle: the path is no longer found, while the
    // handle reports a lost device.
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    events.clear();
    plat::UsbPrinterPlug plug;
    // The same identity as in SetUp gives the same interface path, so the arrival can be compared
    // with path and Open works again unchanged.
    plug.productId = 0x3C;
    plug.serial = "SN7";
    plug.port = "USB007";
    ASSERT_EQ(plat::PlugUsbPrinter(plug), 0u);
    EXPECT_EQ(events, (std::vector<std::pair<WPARAM, std::u16string>>{
                          {DBT_DEVICEARRIVAL, path}, {DBT_DEVNODES_CHANGED, u""}}));
    // The old handle stays dead; a new one reaches the printer again.
    EXPECT_EQ(Get(0x14, 0, 44, &answer), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // The dead handle still has to be closed before device_ is overwritten, as TearDown closes
    // just the current one.
    CloseHandle(device_);
    device_ = Open();
    ASSERT_NE(device_, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Get(0x14, 0, 44, &answer), 0u);
    DestroyWindow(window);
    Recorder::events = nullptr;
}

// A program that has searched for devices hears of the printers another process
// of the machine plugs, as windows hear of every device change on Windows.
TEST_F(UsbPrintDeviceTest, PlugsByAnotherProcessReachThisProcesssWindows) {
    std::vector<std::pair<WPARAM, std::u16string>> events;
    Recorder::events = &events;
    Recorder::quitOnNodesChanged = true;
    HWND window = Recorder::Create();
    ASSERT_NE(window, nullptr);
    // The search itself is what matters here; its result is dropped at once.
    HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SetupDiDestroyDeviceInfoList(set);

    std::string output;
    int rc = -1;
    // The other program runs on its own thread because this one created the window and has to
    // dispatch its messages. rc and output are read after the join, when that thread no longer
    // writes them.
    std::thread other([&] {
        rc =
            plat::testing::RunProgram({plat::testing::BuiltProgram("machine-root"),
                                       "plug-usb-printer", "1A5C", "56", "OTHER", "1.00", "USB010"},
                                      &output);
    });
    SetTimer(window, 1, 20000, nullptr);  // the bound of a broken watch
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    KillTimer(window, 1);
    other.join();
    EXPECT_EQ(rc, 0) << output;
    // GetMessageW returned 0 for WM_QUIT, whose wParam is the quit code. A 1 here would mean that
    // the timer ended the loop before the change was heard.
    EXPECT_EQ(msg.wParam, 0u);
    // The path follows from the arguments above: the ids in lower-case hex, with 56 padded to
    // 0056, and the serial OTHER in lower case.
    const std::string path =
        "\\\\?\\usb#vid_1a5c&pid_0056#other#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    EXPECT_EQ(events, (std::vector<std::pair<WPARAM, std::u16string>>{
                          {DBT_DEVICEARRIVAL, std::u16string(path.begin(), path.end())},
                          {DBT_DEVNODES_CHANGED, u""}}));
    // The statics outlive the test, so both are reset for whichever test uses the recorder next.
    Recorder::quitOnNodesChanged = false;
    Recorder::events = nullptr;
    DestroyWindow(window);
}

}  // namespace
