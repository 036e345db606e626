// Airbrack loaded by name and freed several times in one process, on XP with the
// wireless configuration service and on Vista with the native Wi-Fi interface,
// each time asked whether the service runs and for the support test (which goes
// through the PC's interfaces and their Wi-Fi settings).
#include <gtest/gtest.h>

#include <string>

#include "Airbrack.h"
#include "MachineSettings.h"
#include "UnloadRounds.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Root.h"
#include "machine/Wlan.h"

namespace {

using plat::testing::Export;

class AirbrackUnload : public testing::Test {
protected:
    void SetUp() override {
        speed_ = plat::ClockSpeed();
        plat::SetClockSpeed(1000);  // the service waits run on the layer clock
        plat::net::Adapter wifi;
        wifi.name = "{0C0FFEE0-0000-4000-8000-0000000000A2}";
        wifi.description = "Wireless LAN Card";
        wifi.wifi = true;
        wifi.addresses = {{"169.254.3.4", "255.255.0.0"}};
        ASSERT_TRUE(plat::net::SetAdapters({wifi}));
    }
    void TearDown() override {
        plat::SetClockSpeed(speed_);
        plat::net::SetAdapters({});
        plat::wlan::ClearWlan();
    }

private:
    const plat::testing::SavedSettings saved_{"version"};
    double speed_ = 1;
};

TEST_F(AirbrackUnload, EachFreeLeavesNothingBehind) {
    for (const char* version : {"xpsp2", "vista"}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(plat::SetSetting("version", version));
        plat::testing::ExpectEachFreeCleansUp("Airbrack.dll", 3, [](HMODULE module) {
            EXPECT_EQ(TRUE,
                      Export<decltype(&::IsWzcServiceRunning)>(module, "IsWzcServiceRunning")());
            Export<decltype(&::IsWifiConfigurationSupported)>(module,
                                                              "IsWifiConfigurationSupported")();
        });
    }
}

}  // namespace
