// Two processes with Nettrove loaded at once: each has its own lists and locks,
// so neither's connections or locks stand in the other's way.
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "LanDevice.h"
#include "LoadedNettrove.h"
#include "LoopbackAddress.h"

namespace {

const std::string kStatusXml = "<?xml version=\"1.0\"?>\r\n<Status><Power>On</Power></Status>\r\n";

}  // namespace

TEST_F(LoadedNettrove, ASecondProcessLoadsAndReachesTheSameDeviceMeanwhile) {
    emu::LanDevice device(emu::LanDeviceConfig{OwnLoopbackAddress(0), 80});
    device.SetPage("/status.xml", kStatusXml);
    std::string error;
    ASSERT_TRUE(device.Start(&error)) << error;

    // This process holds a connection to the device while the other runs.
    TROVIX_HTTP_HANDLE handle = nullptr;
    ASSERT_EQ(0u, api.HttpConnect(CString(device.Address().c_str()), &handle));
    for (int round = 0; round < 2; ++round) {
        std::string output;
        EXPECT_EQ(0, plat::testing::RunProgram(
                         {plat::testing::BuiltProgram("nettrove_second_process"), device.Address()},
                         &output))
            << output;
        EXPECT_EQ(kStatusXml, output);
    }
    CXmlData xml;
    EXPECT_EQ(0u, api.HttpOpenURL(handle, TROVIX_HTTP_GET, "/status.xml", 0, nullptr, xml));
    TROVIX_HTTP_HANDLE again = nullptr;
    EXPECT_EQ(2u, api.HttpConnect(CString(device.Address().c_str()), &again));
    EXPECT_EQ(handle, again);
    device.Stop();
}
