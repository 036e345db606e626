// The wireless configuration service as the library drives it: start and stop
// with their waits, the start type, the service's view of its interfaces, and the
// support test's four conditions.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WiFiHelper.h"
#include "WifiLog.h"
#include "WizmoraLogFile.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Paths.h"
#include "machine/Root.h"
#include "machine/Services.h"
#include "machine/Wlan.h"

namespace {

using plat::svc::kWzcService;

// Drives the wireless configuration service through the library's helper functions on a simulated
// machine that records each request the service gets. The tests set the service's state, or a
// script that delays or fails its start, call the helper, and compare the new requests and the
// final state. Other tests cover the start type, the service's answer about its interfaces, and
// the support test that combines driver, adapter, service and library version. The machine's clock
// runs fast so that the waits pass quickly, and TearDown restores its speed along with the
// adapters and settings.
const char kWired[] = "{5D000000-0000-4000-8000-0000000000E1}";
const char kWifi[] = "{5D000000-0000-4000-8000-0000000000F1}";

using airbrack_test::LogFile;

size_t Count(const std::vector<std::string>& list, const std::string& item) {
    size_t n = 0;
    // The comparison is evaluated first and adds 1 for an equal entry and 0 for another.
    for (const std::string& entry : list) n += entry == item;
    return n;
}

bool Logged(const std::string& line) { return LogFile().find(line) != std::string::npos; }

class WifiService : public testing::Test {
protected:
    void SetUp() override {
        ::DeleteFileA(WifiLogPath());
        speed_ = plat::ClockSpeed();
        plat::SetClockSpeed(1000);  // the waits are 100 ms and 10 s of the layer clock
        SetMachine(true);
    }
    void TearDown() override {
        plat::SetClockSpeed(speed_);
        plat::wlan::ClearWlan();
        plat::net::SetAdapters({});
        // These are the settings the tests below change. Left in place, they would hide devices or
        // modules from later tests.
        for (const char* setting :
             {"absentdevices", "absentmodules", "wzcunmanaged", plat::wlan::kWzcVersionSetting})
            plat::SetSetting(setting, "");
    }
    // ASSERT_TRUE may only be used in a function returning void. A failure here is recorded, but
    // it ends only this function and the calling test goes on.
    static void SetMachine(bool withWifi) {
        plat::net::Adapter wired;
        wired.name = kWired;
        wired.description = "Onboard Ethernet";
        plat::net::Adapter wifi;
        wifi.name = kWifi;
        wifi.description = "Wireless LAN Card";
        wifi.wifi = true;
        std::vector<plat::net::Adapter> adapters{wired};
        // Leaving the wireless card out gives the wired-only machine on which condition 2 of the
        // support test fails.
        if (withWifi) adapters.push_back(wifi);
        ASSERT_TRUE(plat::net::SetAdapters(adapters));
    }

private:
    double speed_ = 1;
};

TEST_F(WifiService, StartAndStopSendAsManyRequestsAsTheServiceNeeds) {
    struct Case {
        const char* name;
        bool startIt;  // else stop it
        bool runningBefore;
        // The first number is how many status queries find the start still pending and the second
        // is how many starts fail: {3, 0, 1053} stays pending for three queries, {0, 2, 1053}
        // fails twice and then starts.
        plat::svc::SlowStart script;
        // What the service should receive during this case alone, in order. It stays empty when
        // the service is already in the wanted state.
        std::vector<std::string> requests;
        bool runningAfter;
        const char* errorLine;
    };
    // With 1000 failures scripted, the helper gives up after 49 starts and logs an error. A change
    // to its number of attempts or its waits changes this count.
    const std::vector<std::string> fortyNineFailures(49, "start failed");
    // In the pending case a second start is sent while the first is under way. The service refuses
    // it, and the helper still ends with the service running.
    const Case cases[] = {
        {"start, already running", true, true, {}, {}, true, nullptr},
        {"start", true, false, {}, {"start"}, true, nullptr},
        {"start pending for three queries",
         true,
         false,
         {3, 0, 1053},
         {"start", "start refused"},
         true,
         nullptr},
        {"start failing twice",
         true,
         false,
         {0, 2, 1053},
         {"start failed", "start failed", "start"},
         true,
         nullptr},
        {"a service that never starts",
         true,
         false,
         {0, 1000, 1053},
         fortyNineFailures,
         false,
         "ERROR : CWiFiHelper::StartWzcService() : unable to start the service"},
        {"stop, already stopped", false, false, {}, {}, false, nullptr},
        {"stop", false, true, {}, {"stop"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileA(WifiLogPath());
        ASSERT_TRUE(plat::svc::SetServiceState(
            kWzcService, c.runningBefore ? SERVICE_RUNNING : SERVICE_STOPPED));
        ASSERT_TRUE(plat::svc::SetSlowStart(kWzcService, c.script));
        // The request history grows from case to case, so its length is noted first and only later
        // entries are compared. With 4 entries before and 6 after, entries 4 and 5 belong to this
        // case.
        size_t before = plat::svc::ServiceRequests(kWzcService).size();
        if (c.startIt)
            CWiFiHelper::StartWzcService();
        else
            CWiFiHelper::StopWzcService();
        std::vector<std::string> all = plat::svc::ServiceRequests(kWzcService);
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  c.requests);
        EXPECT_EQ(CWiFiHelper::IsWzcServiceRunning(), c.runningAfter);
        if (c.errorLine) {
            EXPECT_TRUE(Logged(c.errorLine));
        }
        // TearDown does not touch the start script, so it is cleared here; a failing script would
        // otherwise reach the next test.
        ASSERT_TRUE(plat::svc::SetSlowStart(kWzcService, {}));
    }
}

TEST_F(WifiService, StartTypeTurnsOnDemand) {
    EXPECT_EQ(plat::svc::ServiceStartType(kWzcService), DWORD(SERVICE_AUTO_START));
    CWiFiHelper::ChangeWzcServiceStartingModeToOnDemand();
    EXPECT_EQ(plat::svc::ServiceStartType(kWzcService), DWORD(SERVICE_DEMAND_START));
    bool running = false;
    // For an unknown service the error comes back as the result and the flag stays false, so a
    // false flag alone does not tell a stopped service from a missing one.
    EXPECT_EQ(IsServiceRunning("nosuchservice", running), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_FALSE(running);
    EXPECT_EQ(SetServiceStartOnDemand("nosuchservice"), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
}

TEST_F(WifiService, TheServiceSaysWhetherItConfiguresItsInterfaces) {
    struct Case {
        const char* name;
        const char* unmanaged;
        const char* absent;
        DWORD result;
        bool enabled;
    };
    // The result and the flag are separate answers. An interface left to its own software gives
    // result 0 with false, and a missing library gives an error with false.
    const Case cases[] = {
        {"configured", "", "", 0, true},
        {"left to its own software", kWifi, "", 0, false},
        {"no library", "", "wzcsapi.dll", DWORD(ERROR_MOD_NOT_FOUND), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::SetSetting("wzcunmanaged", c.unmanaged));
        ASSERT_TRUE(plat::SetSetting("absentmodules", c.absent));
        bool enabled = false;
        EXPECT_EQ(IsWirelessZeroConfigurationEnabled(enabled), c.result);
        EXPECT_EQ(enabled, c.enabled);
    }
}

TEST_F(WifiService, SupportTestChecksItsFourConditions) {
    struct Case {
        const char* name;
        bool wifi;
        const char* absentDevices;
        const char* unmanaged;
        const char* version;
        bool serviceRunning;
        bool supported;
        const char* line;
    };
    // Each case that ends in NOK breaks one condition and keeps the others met, so the logged line
    // can only come from that condition.
    const Case cases[] = {
        {"everything in place", true, "", "", plat::wlan::kWzcOlderVersion, true, true,
         "IsWifiConfigurationSupported() : Condition #1 OK (CreateDriverHandler succeeds)"},
        {"newer library", true, "", "", plat::wlan::kWzcNewerVersion, true, true,
         "INFORMATION : wzcsapi.dll version is 5.1.2600.2658"},
        {"no driver", true, "Ndisuio", "", plat::wlan::kWzcOlderVersion, true, false,
         "IsWifiConfigurationSupported() : Condition #1 NOK (CreateDriverHandler fails)"},
        {"wired only", false, "", "", plat::wlan::kWzcOlderVersion, true, false,
         "IsWifiConfigurationSupported() : Condition #2 NOK (no WiFi interfaces found)"},
        {"not configured by the service", true, "", kWifi, plat::wlan::kWzcOlderVersion, true,
         false,
         "IsWifiConfigurationSupported() : Condition #3 NOK (WZC is NOT set up to use Windows to "
         "configure WiFi)"},
        {"unknown library version", true, "", "", "5.1.2600.5512", true, false,
         "IsWifiConfigurationSupported() : Condition #4 NOK (wzcsapi.dll version is NOT "
         "supported)"},
        {"service stopped: started for the test and stopped again", true, "", "",
         plat::wlan::kWzcOlderVersion, false, true, "IsWifiConfigurationSupported() returns true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileA(WifiLogPath());
        // Set again for each case, because the wired-only case removes the card that the next one
        // needs.
        SetMachine(c.wifi);
        ASSERT_TRUE(plat::SetSetting("absentdevices", c.absentDevices));
        ASSERT_TRUE(plat::SetSetting("wzcunmanaged", c.unmanaged));
        // All the settings are written in each round, empty ones included, so that no case runs
        // with the device, interface or version of the one before.
        ASSERT_TRUE(plat::SetSetting(plat::wlan::kWzcVersionSetting, c.version));
        ASSERT_TRUE(plat::svc::SetServiceState(
            kWzcService, c.serviceRunning ? SERVICE_RUNNING : SERVICE_STOPPED));
        size_t before = plat::svc::ServiceRequests(kWzcService).size();
        // Runs the conditions anew at each call, which is why the result can follow the settings
        // of each case.
        EXPECT_EQ(RunWifiConfigurationSupportTest(), c.supported);
        EXPECT_TRUE(Logged(c.line)) << LogFile();
        // The closing line must agree with the returned value, whichever condition decided it.
        EXPECT_TRUE(Logged(std::string("IsWifiConfigurationSupported() returns ") +
                           (c.supported ? "true" : "false")));
        // The service is left as it was found.
        EXPECT_EQ(plat::svc::ServiceRunning(kWzcService), c.serviceRunning);
        std::vector<std::string> all = plat::svc::ServiceRequests(kWzcService);
        std::vector<std::string> requests(all.begin() + static_cast<long>(before), all.end());
        // A service found running gets neither request. One found stopped gets exactly one start
        // and one stop, so the test neither retries needlessly nor leaves it running.
        EXPECT_EQ(Count(requests, "start"), c.serviceRunning ? 0u : 1u);
        EXPECT_EQ(Count(requests, "stop"), c.serviceRunning ? 0u : 1u);
    }
}

}  // namespace
