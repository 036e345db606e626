#include "LanStage.h"

#include <cstdio>
#include <string>

#include "LanDevice.h"
#include "OwnProgram.h"

namespace demo {
namespace {

// The device's own loopback address; where port 80 of it cannot be had, the
// device serves on a free port that it records for the machine.
const char kAddress[] = "127.0.0.5";
const char kStatusXml[] =
    "<?xml version=\"1.0\"?>\n<Status><Model>Tessaro LAN</Model><Power>On</Power>"
    "<Paper>Loaded</Paper></Status>\n";
const char kSettingXml[] = "<Settings><SleepMinutes>30</SleepMinutes></Settings>";

}  // namespace

bool RunLanStage() {
    std::printf("\n== Nettrove, the LAN device interface ==\n");
    emu::LanDevice device(emu::LanDeviceConfig{kAddress, 80});
    device.SetPage("/status.xml", kStatusXml);
    device.SetPage("/settings.xml", "<Settings><SleepMinutes>10</SleepMinutes></Settings>");
    std::string error;
    if (!device.Start(&error)) {
        std::printf("the emulated LAN device cannot serve: %s\n", error.c_str());
        return false;
    }
    std::printf("the emulated LAN device serves http://%s/ (port %d)\n", kAddress, device.Port());
    std::printf(
        "  (nettrove-call, a program outside the suite, loads Nettrove by name and calls its "
        "exports)\n");
    const std::u16string arguments =
        u"connect 127.0.0.5 get /status.xml put /settings.xml "
        u"\"<Settings><SleepMinutes>30</SleepMinutes></Settings>\" get /settings.xml "
        u"power broadcast query broadcast suspend broadcast resume unpower disconnect";
    const bool ran = RunOwnProgram(u"nettrove-call.exe", "LAN interface", arguments);
    bool received = false;
    for (const emu::LanDeviceRequest& request : device.Received()) {
        std::printf("the device received: %s %s %s\n", request.method.c_str(), request.path.c_str(),
                    request.body.c_str());
        received = received || (request.method == "PUT" && request.path == "/settings.xml" &&
                                request.body == kSettingXml);
    }
    device.Stop();
    return ran && received;
}

}  // namespace demo
