// A real agent process on the test's machine: a USB printer plugged in while it
// runs, a LAN printer on the maker's TCP/IP port, real jobs through the language
// monitor on both, paper out on the LAN printer, and the machine-wide stop. What
// is checked is what another process can see: the tray icons of the root, the
// printers' own counters and the root's debugger log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "PrinterListFixture.h"
#include "machine/Clock.h"
#include "machine/MakerTcpMonitor.h"
#include "machine/Root.h"
#include "machine/Tray.h"

namespace {

constexpr const char16_t* kTip = u"Tessaro Status Monitor";
// The tray icons by resource: printers connected, none connected.
constexpr const char* kIconNormal = "131";
constexpr const char* kIconNotConnected = "134";
// Bound of every wait on the agent (layer clock, five times real time).
constexpr DWORD kWaitMs = 60000;

std::string DebugLog() {
    std::ifstream in(plat::RootPath() + "/debug.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AgentEndToEnd : public agent_test::PrinterList {
protected:
    void SetUp() override {
        PrinterList::SetUp();
        // Every process of the root appends its debugger output to the root's log.
        ASSERT_TRUE(plat::SetSetting("debuglog", "1"));
        // The jobs, the printers and the waits here run on a faster clock; the agent
        // keeps real time, so its polls are as they will be on a user's machine.
        plat::SetClockSpeed(5);
    }
    void TearDown() override {
        if (agent_) {
            if (WaitForSingleObject(agent_, 0) == WAIT_TIMEOUT) TerminateProcess(agent_, 1);
            CloseHandle(agent_);
        }
        plat::SetClockSpeed(1);
        PrinterList::TearDown();
        plat::spool::DeletePort(u"IP_E2E");
    }

    void StartAgent() {
        std::string command = '"' + plat::testing::BuiltProgram("VqAgent") + '"';
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &info))
            << GetLastError();
        CloseHandle(info.hThread);
        agent_ = info.hProcess;
    }

    // Re-reads what the agent shows until `done` holds; the pause between reads
    // is a wait on the agent's process, so an agent that ends stops the wait at
    // once. False on the time-out or when the agent has ended.
    bool WaitUntil(const std::function<bool()>& done) {
        const DWORD start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start > kWaitMs) return false;
            if (WaitForSingleObject(agent_, 20) != WAIT_TIMEOUT) return done();
        }
        return true;
    }

    static bool TrayShows(const char* icon) {
        auto icons = plat::MachineTrayIcons();
        return icons.size() == 1 && icons[0].tip == kTip &&
               icons[0].iconText.find(icon) != std::string::npos;
    }
    static std::string TrayText() {
        std::string text;
        for (const auto& icon : plat::MachineTrayIcons()) text += icon.iconText + "; ";
        return text;
    }
    // Whether the log has `text` after its first `from` bytes.
    static bool LogHas(const char* text, size_t from = 0) {
        std::string log = DebugLog();
        return log.size() > from && log.find(text, from) != std::string::npos;
    }

    emu::PhotoPrinter* StartLanPrinter() {
        emu::PrinterConfig config;
        config.tcp = true;
        config.tcpPort = 0;
        printers_.push_back(std::make_unique<emu::PhotoPrinter>(config));
        std::string error;
        EXPECT_TRUE(printers_.back()->Start(&error)) << error;
        return printers_.back().get();
    }

    // Spools a document on the printer and prints it through the language monitor
    // in this process, as the spooler would.
    static DWORD PrintDocument(const std::u16string& printer, int pages) {
        std::string document = demo::RenderDocument(pages, 16 * 1024);
        DWORD job = demo::SpoolJob(printer, u"photo", document.data(), document.size());
        return job ? plat::spool::PrintJob(job) : GetLastError();
    }

    HANDLE agent_ = nullptr;
};

TEST_F(AgentEndToEnd, TrayAndPollsFollowThePrintersUntilDestroyAll) {
    AddUsbPrinter(u"Alpha", u"USB001", u"Tessaro Alpha");
    emu::PhotoPrinter* usb = StartUsbPrinter("USB001");
    emu::PhotoPrinter* lan = StartLanPrinter();
    ASSERT_EQ(plat::spool::AddMakerTcpPort(u"IP_E2E", u"127.0.0.1", lan->TcpPort()),
              static_cast<DWORD>(ERROR_SUCCESS));

    // Only the USB printer, not plugged in: the agent shows "not connected".
    StartAgent();
    ASSERT_TRUE(WaitUntil([] { return TrayShows(kIconNotConnected); })) << TrayText();

    // A LAN printer appears and the USB printer is plugged in: the device change
    // reaches the agent, which takes both in and polls the LAN printer itself.
    AddPrinter(u"Gamma", u"IP_E2E", u"Tessaro Gamma");
    const uint32_t lanRequests = lan->Counters().requests;
    ASSERT_EQ(usb->PlugIntoDeviceTree(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(WaitUntil([] { return TrayShows(kIconNormal); })) << TrayText();
    EXPECT_TRUE(WaitUntil([&] { return lan->Counters().requests > lanRequests; }));
    EXPECT_TRUE(WaitUntil([&] { return usb->Counters().controlRequests > 0; }));

    // A job on each printer through the language monitor; on the LAN port the
    // agent reads the monitor's record meanwhile and shows the printing.
    usb->SetPageTime(500);
    EXPECT_EQ(PrintDocument(u"Alpha", 2), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(usb->WaitForJobFinished(1, std::chrono::seconds(30)));
    EXPECT_EQ(usb->Job(1)->pagesPrinted, 2u);
    lan->SetPageTime(10000);  // two seconds of the agent's time a page
    DWORD lanPrinted = ERROR_GEN_FAILURE;
    const size_t logBefore = DebugLog().size();
    std::thread job([&] { lanPrinted = PrintDocument(u"Gamma", 2); });
    EXPECT_TRUE(WaitUntil([&] { return LogHas("Impression en cours", logBefore); }));
    job.join();
    EXPECT_EQ(lanPrinted, static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(lan->WaitForJobFinished(1, std::chrono::seconds(30)));
    EXPECT_EQ(lan->Job(1)->via, "tcp");

    // Paper out: the agent keeps polling the printer and its tray stays as it was.
    lan->SetStatus(emu::kStatusPaperOut);
    const uint32_t afterJob = lan->Counters().requests;
    EXPECT_TRUE(WaitUntil([&] { return lan->Counters().requests > afterJob + 1; }));
    EXPECT_TRUE(TrayShows(kIconNormal)) << TrayText();
    lan->SetStatus(emu::kStatusOk);

    std::string output;
    EXPECT_EQ(
        plat::testing::RunProgram({plat::testing::BuiltProgram("VqAgent"), "-DestroyAll"}, &output),
        0)
        << output;
    ASSERT_EQ(WaitForSingleObject(agent_, kWaitMs), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(agent_, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(plat::MachineTrayIcons().empty());
}

}  // namespace
