// The shared-record device reading what the language monitor's own CPrinterAccess
// published in another process, and its behaviour outside any job.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "VirDevice.h"
#include "machine/Clock.h"
#include "ChildProcess.h"

namespace {

class VirDeviceTest : public testing::Test {
protected:
    void SetUp() override { CDevice::s_dwStatusPeriod = INFINITE; }
    void TearDown() override { CDevice::s_dwStatusPeriod = 250; }
};

TEST_F(VirDeviceTest, OutsideAJobHoldsTheDefaultRecord) {
    CVirDevice device(nullptr, "Printer", "USB005", "USB005");
    EXPECT_FALSE(device.IsStarted());
    CStatusRecord expected = CStatusRecord::MakeDefault(VQ_READY);
    CStatusRecord record = device.GetRecord();
    EXPECT_EQ(std::memcmp(&record.Get(), &expected.Get(), sizeof(DeviceStatusRecord)), 0);
    CStatusRecord out;
    EXPECT_EQ(device.ReadStatus(&out), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_EQ(device.Start("USB005", &out), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    BYTE info[78];
    EXPECT_EQ(device.ReadInfo(info), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // No job on the port: nothing is signalled for a later one.
    EXPECT_EQ(device.OnCancel(), static_cast<DWORD>(ERROR_NOT_READY));
}

TEST_F(VirDeviceTest, ReadsWhatTheMonitorPublishedInAnotherProcess) {
    HANDLE published = CreateEventA(nullptr, TRUE, FALSE, "Global\\AgentTest.Published");
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, "Global\\AgentTest.Done");
    ASSERT_NE(published, nullptr);
    ASSERT_NE(done, nullptr);
    int exitCode = -1;
    std::string output;
    std::thread child([&] {
        exitCode = plat::testing::RunProgram({plat::testing::BuiltProgram("agent-record-publisher"),
                                              "USB007", "3", "0x80000001", "SERIAL0123456789"},
                                             &output);
        SetEvent(published);  // also when it could not run: the test must not hang
    });
    ASSERT_EQ(WaitForSingleObject(published, INFINITE), WAIT_OBJECT_0);
    {
        CVirDevice device(nullptr, "Printer", "USB007", "USB007");
        EXPECT_TRUE(device.IsStarted()) << output;
        EXPECT_EQ(device.GetState(), VQ_PRINTING);
        EXPECT_EQ(device.GetStatus(), 0x80000001u);
        EXPECT_EQ(device.GetProductId(), VQ_DEFAULT_PRODUCT_ID);
        char serial[17];
        device.GetRecord().GetSerial(serial, sizeof serial);
        EXPECT_STREQ(serial, "SERIAL0123456789");  // 16 characters, no terminator

        SetEvent(done);
        child.join();
        EXPECT_EQ(exitCode, 0) << output;
        // The monitor's side has gone; the device's own handle keeps the last record.
        CStatusRecord record;
        EXPECT_EQ(device.ReadStatus(&record), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(record.GetStatus(), 0x80000001u);
    }
    CloseHandle(published);
    CloseHandle(done);
}

}  // namespace
