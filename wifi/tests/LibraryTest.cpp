// The exported functions as a caller links them: the interface list, the
// wireless configuration service and the support test.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Airbrack.h"
#include "WizmoraLogFile.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Paths.h"
#include "machine/Root.h"
#include "machine/Services.h"
#include "machine/Wlan.h"
#include "ChildProcess.h"

namespace {

using plat::net::Adapter;

// Calls the library's exported functions the way a linked program does, against a simulated
// machine whose adapters and services the tests set. Both fixtures install the two adapters built
// here and take them away again. The interface-list tests check the returned status, the caller's
// array and the last trace line; the service tests drive start, stop and start type and then read
// the log file. The support answer is settled when the library loads, and this process has loaded
// it already, so the tests that need another starting state run a probe program in a child process
// and read its output and log.
std::vector<Adapter> Machine() {
    Adapter wired;
    wired.name = "{0C0FFEE0-0000-4000-8000-000000000001}";
    wired.description = "Onboard Ethernet";
    wired.dhcp = true;
    wired.addresses = {{"192.168.1.20", "255.255.255.0"}};
    wired.gateways = {"192.168.1.1"};
    Adapter wifi;
    wifi.name = "{0C0FFEE0-0000-4000-8000-000000000002}";
    wifi.description = "Wireless LAN Card";
    wifi.wifi = true;
    wifi.addresses = {{"169.254.3.4", "255.255.0.0"}};
    return {wired, wifi};
}

// The caller owns the objects the library put in the array. The array holds untyped pointers, so
// each one is cast back to its class for the right destructor to run; RemoveAll alone would only
// drop the pointers.
void DeleteAll(CPtrArray& copies) {
    for (int i = 0; i < copies.GetSize(); ++i) delete static_cast<CNetworkInterface*>(copies[i]);
    copies.RemoveAll();
}

class Exported : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::net::SetAdapters(Machine())); }
    void TearDown() override {
        // The last case of ResultsByTypeAndMachine leaves the IP Helper library hidden, so the
        // setting is cleared here for the tests that follow.
        plat::SetSetting("absentmodules", "");
        plat::net::SetAdapters({});
    }
};

TEST_F(Exported, AllTypesGiveEveryAdapterAsIndependentCopies) {
    CPtrArray first, second;
    ASSERT_EQ(GetNetworkInterfaces(IT_ALL, first), WEX_SUCCESS);
    ASSERT_EQ(GetNetworkInterfaces(IT_ALL, second), WEX_SUCCESS);
    ASSERT_EQ(first.GetSize(), 2);
    ASSERT_EQ(second.GetSize(), 2);
    EXPECT_NE(first[0], second[0]);
    // Deleting the first set before reading the second shows that the copies are independent: if
    // the two calls shared objects, the reads below would touch freed memory.
    DeleteAll(first);
    auto* wired = static_cast<CNetworkInterface*>(second[0]);
    EXPECT_STREQ(wired->GetDescription(), "Onboard Ethernet");
    EXPECT_STREQ(wired->GetIpConfiguration(0)->m_strGateway, "192.168.1.1");
    EXPECT_STREQ(static_cast<CNetworkInterface*>(second[1])->GetDescription(), "Wireless LAN Card");
    DeleteAll(second);
}

TEST_F(Exported, ResultsByTypeAndMachine) {
    struct Case {
        const char* what;
        // Kept as an int so that the table can hold values outside the enumeration, such as 7 and
        // -1; the cast happens at the call.
        int type;
        std::vector<Adapter> machine;
        bool hideIpHelper;
        _WEX_STATUS status;
        const char* entry;
        const char* exit;
    };
    const Case cases[] = {
        {"unknown type", IT_UNKNOWN, Machine(), false, WEX_INCORRECTPARAMETER,
         "GetNetworkInterfaces(INTERFACE_TYPE=IT_UNKNOWN)", "WEX_INCORRECTPARAMETER"},
        {"above every type", 7, Machine(), false, WEX_INCORRECTPARAMETER,
         "GetNetworkInterfaces(INTERFACE_TYPE=UNDEFINED_INTERFACE_TYPE)", "WEX_INCORRECTPARAMETER"},
        {"below every type", -1, Machine(), false, WEX_INCORRECTPARAMETER,
         "GetNetworkInterfaces(INTERFACE_TYPE=UNDEFINED_INTERFACE_TYPE)", "WEX_INCORRECTPARAMETER"},
        {"no adapters",
         IT_ALL,
         {},
         false,
         WEX_UNKNOWNFAILURE,
         "GetNetworkInterfaces(INTERFACE_TYPE=IT_ALL)",
         "WEX_UNKNOWNFAILURE"},
        {"no IP Helper", IT_ALL, Machine(), true, WEX_UNKNOWNFAILURE,
         "GetNetworkInterfaces(INTERFACE_TYPE=IT_ALL)", "WEX_UNKNOWNFAILURE"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::net::SetAdapters(c.machine));
        // Written for each case, even when empty, so that a case does not inherit the hidden
        // module of the one before.
        ASSERT_TRUE(plat::SetSetting("absentmodules", c.hideIpHelper ? "Iphlpapi.dll" : ""));
        CPtrArray result;
        // A stack address serves as the caller's own entry. It is only compared, so this array
        // must not be handed to DeleteAll.
        int stranger = 0;
        result.Add(&stranger);  // what the caller had stays, and nothing is added
        EXPECT_EQ(GetNetworkInterfaces(static_cast<_INTERFACE_TYPE>(c.type), result), c.status)
            << c.what;
        ASSERT_EQ(result.GetSize(), 1) << c.what;
        EXPECT_EQ(result[0], &stranger);
        // The exit line is the last one traced, so it is what GetLastTrace holds. For the "no
        // adapters" case the text is "<Airbrack> GetNetworkInterfaces() : exiting
        // (WEX_STATUS=WEX_UNKNOWNFAILURE)" and a line feed.
        EXPECT_EQ(std::string(CDebugOutput::GetInstance().GetLastTrace()),
                  std::string("<Airbrack> GetNetworkInterfaces() : exiting (WEX_STATUS=") + c.exit +
                      ")\n")
            << c.what;
    }
}

}  // namespace

namespace {

using airbrack_test::LogFile;

// Each test starts with the services of a fresh machine and leaves them so.
class ExportedService : public testing::Test {
protected:
    void SetUp() override {
        plat::svc::ResetServices();
        // The speed must be read before it is changed, because TearDown puts this value back.
        speed_ = plat::ClockSpeed();
        plat::SetClockSpeed(1000);  // the service waits run on the layer clock
        ASSERT_TRUE(plat::net::SetAdapters(Machine()));
    }
    void TearDown() override {
        plat::SetClockSpeed(speed_);
        plat::net::SetAdapters({});
        plat::wlan::ClearWlan();
        plat::svc::ResetServices();
    }

private:
    double speed_ = 1;
};

// The steps build on one another: the reset in SetUp leaves the service running, so the first
// answer is TRUE, and each later check depends on the call before it.
TEST_F(ExportedService, StartStopAndStartTypeReportThroughTheLog) {
    EXPECT_EQ(IsWzcServiceRunning(), TRUE);
    StopWzcService();
    EXPECT_FALSE(plat::svc::ServiceRunning(plat::svc::kWzcService));
    EXPECT_EQ(IsWzcServiceRunning(), FALSE);
    StartWzcService();
    EXPECT_TRUE(plat::svc::ServiceRunning(plat::svc::kWzcService));
    ChangeWzcServiceStartingModeToOnDemand();
    EXPECT_EQ(plat::svc::ServiceStartType(plat::svc::kWzcService), DWORD(SERVICE_DEMAND_START));
    // A service that never starts.
    StopWzcService();
    // The second number is how many starts fail. 1000 is far more than StartWzcService tries, so
    // it gives up and logs the ERROR line looked for below.
    ASSERT_TRUE(plat::svc::SetSlowStart(plat::svc::kWzcService, {0, 1000, 1053}));
    StartWzcService();
    // Read once after the last call, so the loop proves that each line is present, not the order
    // in which they came.
    std::string log = LogFile();
    for (const char* line :
         {"IsWzcServiceRunning() : TRUE", "IsWzcServiceRunning() : FALSE",
          "StopWzcService() : WZC service stopped", "StartWzcService() : WZC service started",
          "ChangeWzcServiceStartingModeToOnDemand()",
          "ERROR : StartWzcService() : WZC service NOT started"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(ExportedService, SupportTestRunsOnlyWhenTheServiceRanAtLoad) {
    // This process loaded the library while the service ran.
    EXPECT_EQ(IsWifiConfigurationSupported(), TRUE);

    // A process that loads it while the service is stopped keeps the answer false,
    // even once the service runs.
    ASSERT_TRUE(plat::svc::SetServiceState(plat::svc::kWzcService, SERVICE_STOPPED));
    ::DeleteFileA("C:\\WINDOWS\\CorvaneWizmora.log");
    // The log was deleted just before, so the lines examined below come from the probe's run and
    // not from earlier calls in this process.
    std::string output;
    ASSERT_EQ(
        plat::testing::RunProgram({plat::testing::BuiltProgram("airbrack_load_probe")}, &output),
        0);
    // The probe prints the support answer before the start, the answer after it, and whether the
    // service runs: 0 and 0 show that the answer did not change, and 1 that the start worked.
    EXPECT_EQ(output, "0 0 1\n");
    std::string log = LogFile();
    EXPECT_NE(log.find("CWiFiHelper::IsWzcServiceRunning() : false"), std::string::npos);
    // With the service stopped at load, the support test ends before its first condition, so no
    // condition line is written.
    EXPECT_EQ(log.find("Condition #1"), std::string::npos);
    // Before the later systems the application makes no native binding.
    EXPECT_EQ(log.find("CVistaNativeWifiApi::InitWlanApiDll()"), std::string::npos);
    EXPECT_EQ(log.find("m_pNwapi"), std::string::npos);
}

TEST_F(ExportedService, OnTheLaterSystemsTheApplicationHoldsANativeBinding) {
    // Set before the child starts, because the binding is made while the library loads there.
    ASSERT_TRUE(plat::SetSetting("version", "vista"));
    ::DeleteFileA("C:\\WINDOWS\\CorvaneWizmora.log");
    std::string output;
    EXPECT_EQ(
        plat::testing::RunProgram({plat::testing::BuiltProgram("airbrack_load_probe")}, &output),
        0);
    // TearDown does not reset the version. The check above is an EXPECT, so this line is reached
    // even when the probe fails, and later tests do not run as the later system.
    plat::SetSetting("version", "");
    std::string log = LogFile();
    size_t bound = log.find("CVistaNativeWifiApi::InitWlanApiDll() --> LoadLibrary");
    size_t deleted =
        log.find("CAirbrackApp::ExitInstance /!\\ ***- m_pNwapi -*** is deleted !!!!! ");
    EXPECT_NE(bound, std::string::npos);
    EXPECT_NE(deleted, std::string::npos);
    // npos is the largest size_t, so a missing delete line would also compare as later than the
    // binding; the two checks above rule that out.
    EXPECT_LT(bound, deleted);
}

}  // namespace
