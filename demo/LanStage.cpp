/*
 * Exercises the LAN library from a separate caller program against devices emulated in this
 * process. First a web device serves two XML pages while the caller reads, writes and reads again;
 * its request record then proves that the setting arrived. After that device stops, two responders
 * wait for a broadcast search on an emulated adapter. Devices must be started before their caller
 * and stopped after it, since the caller's run is when they are needed.
 */
#include "LanStage.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DiscoveryResponder.h"
#include "LanDevice.h"
#include "OwnProgram.h"
#include "machine/Adapters.h"

namespace demo {
namespace {

// The device's own loopback address; where port 80 of it cannot be had, the
// device serves on a free port that it records for the machine.
const char kAddress[] = "127.0.0.5";
const char kStatusXml[] =
    "<?xml version=\"1.0\"?>\n<Status><Model>Tessaro LAN</Model><Power>On</Power>"
    "<Paper>Loaded</Paper></Status>\n";
// Compared with the received body as a whole, so it must match the text in the caller's arguments
// character for character.
const char kSettingXml[] = "<Settings><SleepMinutes>30</SleepMinutes></Settings>";

// Two devices on the emulated LAN of the PC's wired adapter, each on a loopback
// address of its own, which hear the adapter's broadcasts.
const char kNetwork[] = "192.168.213.0";
const char* const kFinderAddresses[] = {"127.0.0.6", "127.0.0.7"};

// The index picks one of two devices that differ in serial number, names and registration: 0 is
// registered, 1 is not. The second NetBIOS name is common to both.
emu::LanDeviceIdentity FinderIdentity(int n) {
    emu::LanDeviceIdentity id;
    id.deviceType = 0x0201;
    id.serialNumber = n == 0 ? "TL0600123" : "TL0700456";
    id.ieeeAddress = n == 0 ? "TL-A06" : "TL-A07";
    id.mnemo = n == 0 ? "Front desk" : "Studio";
    id.registered = n == 0;
    id.netBiosName1 = n == 0 ? "TESSARO-FRONT" : "TESSARO-STUDIO";
    id.netBiosName2 = "PHOTOLAB";
    return id;
}

// Finds the two devices by broadcast and tests one for reachability.
bool RunDiscovery() {
    plat::net::Adapter wired;
    wired.name = "{7E55A0B0-0000-4000-8000-0000000000D1}";
    wired.description = "Onboard Ethernet Controller";
    // Under this mask the adapter's network is the one in kNetwork, which the responders are
    // configured with; the two must be changed together.
    wired.addresses = {{"192.168.213.10", "255.255.255.0"}};
    if (!plat::net::AddAdapter(wired)) {
        std::printf("the PC's emulated adapter cannot be set\n");
        return false;
    }
    std::vector<std::unique_ptr<emu::DiscoveryResponder>> finders;
    for (int n = 0; n < 2; ++n) {
        emu::DiscoveryConfig config;
        config.address = kFinderAddresses[n];
        config.network = kNetwork;
        config.identity = FinderIdentity(n);
        // The vector owns the responders, so leaving early on a failed start also destroys those
        // already created.
        finders.push_back(std::make_unique<emu::DiscoveryResponder>(config));
        std::string error;
        if (!finders.back()->Start(&error)) {
            std::printf("an emulated LAN device cannot answer: %s\n", error.c_str());
            return false;
        }
    }
    std::printf(
        "two emulated LAN devices answer on UDP 1001 of 127.0.0.6 and 127.0.0.7, on the network "
        "of the PC's adapter 192.168.213.10/24\n");
    // Run only once both responders have started, because the search is told to expect two
    // devices.
    const bool ran =
        RunOwnProgram(u"nettrove-call.exe", "LAN discovery", u"search 2 reach 127.0.0.7");
    for (auto& finder : finders) finder->Stop();
    return ran;
}

}  // namespace

bool RunLanStage() {
    std::printf("\n== Nettrove, the LAN device interface ==\n");
    emu::LanDevice device(emu::LanDeviceConfig{kAddress, 80});
    device.SetPage("/status.xml", kStatusXml);
    // Starts at 10 minutes while the caller puts 30, so the caller's second read can show whether
    // the change took effect.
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
    // Steps for the caller, in order: the setting is put between two reads, and the power
    // broadcasts fall between "power" and "unpower".
    const std::u16string arguments =
        u"connect 127.0.0.5 get /status.xml put /settings.xml "
        u"\"<Settings><SleepMinutes>30</SleepMinutes></Settings>\" get /settings.xml "
        u"power broadcast query broadcast suspend broadcast resume unpower disconnect";
    const bool ran = RunOwnProgram(u"nettrove-call.exe", "LAN interface", arguments);
    bool received = false;
    for (const emu::LanDeviceRequest& request : device.Received()) {
        std::printf("the device received: %s %s %s\n", request.method.c_str(), request.path.c_str(),
                    request.body.c_str());
        // One matching PUT is enough; the flag stays set whatever requests follow it.
        received = received || (request.method == "PUT" && request.path == "/settings.xml" &&
                                request.body == kSettingXml);
    }
    device.Stop();
    // Runs before the results are combined, so a failed first part does not skip discovery.
    const bool found = RunDiscovery();
    return ran && received && found;
}

}  // namespace demo
