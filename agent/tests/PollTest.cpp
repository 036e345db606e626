// What the status poll tells the printer's status window for sequences of records:
// the test publishes each record in the port's shared record, polls the
// shared-record device once and reads what its control posted.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "PrinterListFixture.h"
#include "VirDevice.h"

namespace {

using Records = std::function<void(DeviceStatusRecord&)>;

// The changes add up: each one edits the same record_, so a step starts from what the steps before
// it left there, while posted lists only what its own poll adds.
struct Step {
    const char* what;
    Records change;
    std::vector<UINT> posted;  // WM_USER + n
};

class StatusPoll : public testing::Test {
protected:
    void SetUp() override {
        CDevice::s_dwStatusPeriod = INFINITE;  // the test polls, not the thread
        mapping_ =
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                               sizeof(DeviceStatusRecord), "Global\\VESK_DEVICE_STATUS.USB001");
        ASSERT_NE(mapping_, nullptr);
        view_ = static_cast<DeviceStatusRecord*>(
            MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DeviceStatusRecord)));
        ASSERT_NE(view_, nullptr);
        // Steps edit this private copy, which Run then copies whole into the view, so the shared
        // record starts out ready before the device under test is made.
        record_ = CStatusRecord::MakeDefault(VQ_READY).Get();
        *view_ = record_;
        // The control's own device is a default one; the device under test reports
        // to the same control.
        control_ = std::make_unique<CDeviceControl>(agent_test::RecordingParts(), nullptr,
                                                    "Poll printer", "FILE:", nullptr);
        // Without a window TakeMessages would return empty lists, and the steps that expect
        // silence would pass for the wrong reason.
        ASSERT_NE(control_->GetStatusWindow(), nullptr);
    }
    // Runs even when an ASSERT stopped SetUp halfway, hence the checks on the view and the
    // mapping.
    void TearDown() override {
        control_.reset();
        // The period is static and outlives this fixture, so later tests would inherit INFINITE if
        // it were not put back.
        CDevice::s_dwStatusPeriod = 250;
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
    }

    void Run(const std::vector<Step>& steps) {
        CVirDevice device(control_.get(), "Poll printer", "USB001", "USB001");
        ASSERT_TRUE(device.IsStarted());
        // Drops whatever was posted while the device started, so the first step sees only the
        // messages of its own poll.
        agent_test::TakeMessages(control_.get());
        for (const Step& step : steps) {
            step.change(record_);
            *view_ = record_;
            device.PollStatus();
            std::vector<UINT> posted = agent_test::TakeMessages(control_.get());
            for (UINT& m : posted) m = m >= WM_USER ? m - WM_USER : m;
            // Compares order as well as content. A mismatch names the step and the later steps
            // still run, on the same record.
            EXPECT_EQ(posted, step.posted) << step.what;
        }
    }

    HANDLE mapping_ = nullptr;
    DeviceStatusRecord* view_ = nullptr;
    DeviceStatusRecord record_{};
    std::unique_ptr<CDeviceControl> control_;
};

// The Wi-Fi status and flow control steps expect silence although the record differs. A compared
// field gives the pair 22, 25. Printing state 3 with the state still ready gives the same pair and
// no 26, so it does not count as a start of printing.
TEST_F(StatusPoll, ChangesOfTheComparedFieldsOnly) {
    Run({
        {"nothing changed", [](DeviceStatusRecord&) {}, {}},
        {"Wi-Fi status", [](DeviceStatusRecord& r) { r.VqWifiStatus = VQ_WIFI_READY; }, {}},
        {"flow control", [](DeviceStatusRecord& r) { r.VqFlowControl = 4096; }, {}},
        {"pass progress", [](DeviceStatusRecord& r) { r.VqPrintingPassProgress = 40; }, {22, 25}},
        {"serial", [](DeviceStatusRecord& r) { r.VqSerial[0] = 'X'; }, {22, 25}},
        {"printing state not counted as printing",
         [](DeviceStatusRecord& r) { r.VqPrintingState = 3; },
         {22, 25}},
    });
}

// An error that appears gives 23, 22 and one that goes gives 24, 22. Going from 0x20000004 to
// 0x20000008 swaps one error for another, so it is a plain change, 22, 25. So is 0x1, which has no
// category bit and does not begin an error.
TEST_F(StatusPoll, ErrorsBeginChangeAndEnd) {
    Run({
        {"system error (file)", [](DeviceStatusRecord& r) { r.VqStatus = 0x20000004; }, {23, 22}},
        {"system error (memory card)",
         [](DeviceStatusRecord& r) { r.VqStatus = 0x20000008; },
         {22, 25}},
        {"no error", [](DeviceStatusRecord& r) { r.VqStatus = 0; }, {24, 22}},
        {"condition bits without a category",
         [](DeviceStatusRecord& r) { r.VqStatus = 0x1; },
         {22, 25}},
    });
}

// A start posts 22, 26 and an end posts 27, 22, each followed by the plain change 22, 25 unless an
// error begins in the same poll.
TEST_F(StatusPoll, PrintingBeginsAndEnds) {
    Run({
        {"printing", [](DeviceStatusRecord& r) { r.VqState = VQ_PRINTING; }, {22, 26, 22, 25}},
        {"printing, shown apart",
         [](DeviceStatusRecord& r) { r.VqState = VQ_PRINTING_ALT; },
         {22, 25}},
        {"ready, coating pass",
         [](DeviceStatusRecord& r) {
             // Ready alone does not end printing: with printing state 5 no 27 is expected until
             // the next step sets it to 0.
             r.VqState = VQ_READY;
             r.VqPrintingState = 5;
         },
         {22, 25}},
        {"ready, done", [](DeviceStatusRecord& r) { r.VqPrintingState = 0; }, {27, 22, 22, 25}},
        {"printing into an error",
         [](DeviceStatusRecord& r) {
             // State and error change in one record, so one poll reports both: first 22, 26 for
             // the start, then 23, 22 for the error, with no closing 22, 25.
             r.VqState = VQ_PRINTING;
             r.VqStatus = 0x80000001;
         },
         {22, 26, 23, 22}},
    });
}

TEST_F(StatusPoll, RecordsWithoutTheSignatureAreNeverReported) {
    Run({
        {"signature broken",
         [](DeviceStatusRecord& r) {
             // One wrong byte of the signature is enough to silence the poll, even though the same
             // record also starts printing. When the byte is restored, the record still holds
             // VQ_PRINTING and 0x80000400, yet only 22, 25 is expected, without the 26 or 23 of a
             // start or an error.
             r.VqVeskId[0] = 'X';
             r.VqState = VQ_PRINTING;
         },
         {}},
        {"still broken, error", [](DeviceStatusRecord& r) { r.VqStatus = 0x80000400; }, {}},
        {"valid again", [](DeviceStatusRecord& r) { r.VqVeskId[0] = 'V'; }, {22, 25}},
    });
}

}  // namespace
