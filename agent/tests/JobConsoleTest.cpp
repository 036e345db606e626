// The agent's cancel and resume reaching a job that the language monitor prints in
// another process: print-file spools and prints the job, as any program of the
// user's logon session would, while this process holds the agent's device of the
// printer's port and the emulated printer. Each kind of device that hands cancel
// and resume to the monitor is tried; none may fall back to asking the printer
// itself while the monitor prints.
#include <gtest/gtest.h>

#include <afxsock.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "DefDevice.h"
#include "LanDevice.h"
#include "PrinterListFixture.h"
#include "UsbDevice.h"
#include "VirDevice.h"
#include "machine/MakerTcpMonitor.h"
#include "machine/Root.h"

namespace {

using namespace std::chrono_literals;

enum class Kind { Usb, Vir, Def, Lan };

struct DeviceCase {
    const char* name;
    Kind kind;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kPrinter = "Tessaro";
// Pages slow enough that the job is still printing when the agent asks; a job that
// is never cancelled still ends within the waits below.
constexpr uint32_t kPageTimeMs = 10000;

// A thread joined when the test leaves, however it leaves.
struct Joined {
    std::thread thread;
    ~Joined() {
        if (thread.joinable()) thread.join();
    }
};

class JobConsole : public agent_test::PrinterList, public testing::WithParamInterface<DeviceCase> {
protected:
    void SetUp() override {
        PrinterList::SetUp();
        CDevice::s_dwStatusPeriod = INFINITE;  // nothing polls but the monitor
        CLanDevice::s_dwLanStatusPeriod = INFINITE;
        emu::PrinterConfig config;
        if (GetParam().kind == Kind::Lan) {
            ASSERT_TRUE(AfxSocketInit());
            config.tcp = true;
            config.tcpPort = 0;
        } else {
            config.usbPort = "USB001";
        }
        config.pageTimeMs = kPageTimeMs;
        printers_.push_back(std::make_unique<emu::PhotoPrinter>(config));
        printer_ = printers_.back().get();
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        if (GetParam().kind == Kind::Lan) {
            port_ = "IP_LAN";
            link_ = "127.0.0.1:" + std::to_string(printer_->TcpPort());
            ASSERT_EQ(plat::spool::AddMakerTcpPort(u"IP_LAN", u"127.0.0.1", printer_->TcpPort()),
                      static_cast<DWORD>(ERROR_SUCCESS));
            AddPrinter(u"Tessaro", u"IP_LAN", u"Tessaro Gamma");
        } else {
            port_ = "USB001";
            plat::PluggedUsbPrinter plugged;
            ASSERT_EQ(printer_->PlugIntoDeviceTree(&plugged), static_cast<DWORD>(ERROR_SUCCESS));
            link_ = GetParam().kind == Kind::Usb ? plugged.interfacePath : port_;
            AddUsbPrinter(u"Tessaro", u"USB001", u"Tessaro Alpha");
        }
    }
    void TearDown() override {
        device_.reset();
        CDevice::s_dwStatusPeriod = 250;
        CLanDevice::s_dwLanStatusPeriod = 1000;
        PrinterList::TearDown();
        plat::spool::DeletePort(u"IP_LAN");
    }

    // The agent's device of the printer, made before any job, as the agent has it.
    void MakeDevice() {
        const char* port = port_.c_str();
        const char* link = link_.c_str();
        switch (GetParam().kind) {
            case Kind::Usb:
                device_ = std::make_unique<CUsbDevice>(nullptr, kPrinter, port, link);
                break;
            case Kind::Vir:
                device_ = std::make_unique<CVirDevice>(nullptr, kPrinter, port, link);
                break;
            case Kind::Def:
                device_ = std::make_unique<CDefDevice>(nullptr, kPrinter, port, link);
                break;
            case Kind::Lan:
                device_ = std::make_unique<CLanDevice>(nullptr, kPrinter, port, link);
                break;
        }
    }

    // Waits until `done` holds, looking again at each request the printer reads;
    // false after a minute.
    bool WaitForPrinter(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) return false;
            printer_->WaitForRequests(printer_->Counters().requests + 1, left);
        }
        return true;
    }

    emu::PhotoPrinter* printer_ = nullptr;
    std::string port_;
    std::string link_;
    std::unique_ptr<CDevice> device_;
};

TEST_P(JobConsole, ResumeAndCancelReachTheJobThatTheMonitorPrintsInAnotherProcess) {
    MakeDevice();
    std::string file = plat::RootPath() + "/job.prn";
    std::ofstream(file, std::ios::binary) << demo::RenderDocument(2, 16 * 1024);

    // The monitor's traces go to the root's debug log, where the test finds them.
    ASSERT_TRUE(plat::SetSetting("debuglog", "1"));
    const std::string debugLog = plat::RootPath() + "/debug.log";
    // Only this job's lines count: the root may hold an earlier test's.
    const std::streamoff logStart =
        std::max<std::streamoff>(0, std::ifstream(debugLog, std::ios::ate).tellg());
    int exitCode = -1;
    std::string output;
    Joined printing{std::thread([&] {
        exitCode = plat::testing::RunProgram(
            {plat::testing::BuiltProgram("print-file"), kPrinter, file}, &output);
    })};
    // The agent's requests reach the job thread once it waits on its events: a
    // request set before the thread has cleared those left from an earlier job
    // would be lost. Its first poll's trace says it has waited.
    ASSERT_TRUE(WaitForPrinter([&] {
        std::ifstream in(debugLog);
        in.seekg(logStart);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("ThreadProc ==> WAIT_TIMEOUT") != std::string::npos;
    })) << output;

    EXPECT_EQ(device_->OnResume(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(WaitForPrinter([&] {
        auto job = printer_->Job(1);
        return job && job->resumeRequests > 0;
    }));
    EXPECT_EQ(device_->OnCancel(), static_cast<DWORD>(ERROR_SUCCESS));
    printing.thread.join();

    // The monitor took both and told the printer within the job; the job ended
    // cancelled, its remaining pages dropped.
    EXPECT_EQ(exitCode, 1) << output;
    EXPECT_NE(output.find("cancelled"), std::string::npos) << output;
    auto job = printer_->Job(1);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->resumeRequests, 1u);
    EXPECT_EQ(job->cancelRequests, 1u);
    EXPECT_TRUE(job->cancelled);
    EXPECT_LT(job->pagesPrinted, 2u);
    // Nothing went to the printer past the monitor.
    emu::PrinterCounters counters = printer_->Counters();
    EXPECT_EQ(counters.vendorCancels + counters.vendorResumes, 0u);
    EXPECT_EQ(counters.lanCancels + counters.lanResumes, 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, JobConsole,
                         testing::Values(DeviceCase{"Usb", Kind::Usb}, DeviceCase{"Vir", Kind::Vir},
                                         DeviceCase{"Def", Kind::Def},
                                         DeviceCase{"Lan", Kind::Lan}),
                         [](const testing::TestParamInfo<DeviceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
