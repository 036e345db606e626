// The emulated printer's Wi-Fi module: its record against the machine's emulated
// access points, the statuses it reports over USB on the way, and the printing
// port it then answers on at its own loopback address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PhotoPrinter.h"
#include "TestClient.h"
#include "WifiLink.h"
#include "machine/Clock.h"
#include "machine/EmulatedHosts.h"
#include "machine/Wlan.h"

namespace emu {
namespace {

using namespace emu::test;
using namespace std::chrono_literals;
using plat::wlan::AccessPoint;

// A record from the factory one: network type, SSID, channel, key size (1 none,
// 2 64-bit, 3 128-bit), the active key's number and bytes, NetBIOS name 2.
NetworkRecordBytes Network(uint8_t type, const std::string& ssid, uint8_t channel, uint8_t keySize,
                           uint8_t active = 1, const std::string& key = {},
                           const std::string& name2 = "VQPRN0181") {
    // Fields not set below keep their factory contents.
    NetworkRecordBytes r = BuildFactoryNetworkRecord("VQ0000000181");
    r[1] = type;
    // Cleared first, so that a short SSID is not followed by the rest of the factory one.
    std::fill(r.begin() + 2, r.begin() + 34, 0);
    // An SSID of 32 bytes fills the field with no zero after it.
    std::memcpy(r.data() + 2, ssid.data(), std::min<size_t>(ssid.size(), 32));
    r[34] = channel;
    r[35] = keySize;
    r[117] = active;
    // Numbers outside 1 to 4 have no slot, so such a record keeps just the bad number, which is
    // what the tests of active keys 0 and 5 need.
    if (active >= 1 && active <= 4 && !key.empty()) {
        // Four slots of 6 bytes start at 37 and four of 14 at 61. Key 3 of 64 bits lies at 37 + 12
        // = 49, key 4 of 128 bits at 61 + 42 = 103, and that slot ends right before the active
        // key's number at 117.
        size_t at = keySize == 2 ? 37 + 6 * (active - 1u) : 61 + 14 * (active - 1u);
        // The key is copied at its full length without a check: callers pass 5 characters for a
        // 64-bit slot and 13 for a 128-bit one.
        std::memcpy(r.data() + at, key.data(), key.size());
    }
    // The name's 16 bytes are cleared as well; a name of full length has no terminator.
    std::fill(r.begin() + 151, r.begin() + 167, 0);
    std::memcpy(r.data() + 151, name2.data(), std::min<size_t>(name2.size(), 16));
    return r;
}

AccessPoint Point(const std::string& ssid, DWORD channel, DWORD bss, DWORD cipher,
                  const std::string& key = {}) {
    AccessPoint p;
    p.ssid = ssid;
    p.channel = channel;
    p.bssType = bss;
    p.cipher = cipher;
    p.key = key;
    return p;
}

const std::string kSsid32(32, 'S');

std::vector<AccessPoint> Networks() {
    using namespace plat::wlan;
    // One network for each outcome: both WEP sizes, an open ad hoc cell, one with a cipher the
    // record cannot express, and one whose SSID fills the field.
    return {Point("HomeNet", 6, kBssInfrastructure, kCipherWep40, "ABCDE"),
            Point("Cell", 11, kBssIndependent, kCipherNone),
            Point("Wide", 1, kBssInfrastructure, kCipherWep104, "0123456789abc"),
            Point("Guarded", 1, kBssInfrastructure, kCipherCcmp),
            Point(kSsid32, 3, kBssInfrastructure, kCipherNone)};
}

TEST(WifiLink, RecordsMeetTheNetworksInRange) {
    struct Case {
        const char* what;
        NetworkRecordBytes record;
        uint8_t status;
    };
    // First the records that join, then those with no fitting network, then those whose network is
    // found but whose key or cipher does not fit. The mismatched rows mostly change one thing in a
    // record that would join, so the status can be put down to that change.
    const Case cases[] = {
        {"WEP 64, key 1", Network(1, "HomeNet", 6, 2, 1, "ABCDE"), kWifiIpConfig},
        {"an access point chooses the channel", Network(1, "HomeNet", 10, 2, 3, "ABCDE"),
         kWifiIpConfig},
        {"ad hoc on the cell's channel", Network(2, "Cell", 11, 1), kWifiIpConfig},
        {"WEP 128, key 4", Network(1, "Wide", 1, 3, 4, "0123456789abc"), kWifiIpConfig},
        {"a 32-byte SSID fills its field", Network(1, kSsid32, 1, 1), kWifiIpConfig},
        {"no network of the SSID", Network(1, "Elsewhere", 6, 1), kWifiAccessPointError},
        {"SSIDs differ in case", Network(1, "homenet", 6, 2, 1, "ABCDE"), kWifiAccessPointError},
        {"ad hoc, but an access point", Network(2, "HomeNet", 6, 2, 1, "ABCDE"),
         kWifiAccessPointError},
        {"ad hoc on another channel", Network(2, "Cell", 10, 1), kWifiAccessPointError},
        {"unknown network type", Network(7, "HomeNet", 6, 2, 1, "ABCDE"), kWifiAccessPointError},
        {"keys differ", Network(1, "HomeNet", 6, 2, 1, "ABCDF"), kWifiEncryptionError},
        {"the active key is another", Network(1, "HomeNet", 6, 2, 2, "ABCDF"),
         kWifiEncryptionError},
        {"no encryption against WEP", Network(1, "HomeNet", 6, 1), kWifiEncryptionError},
        {"WEP against an open cell", Network(2, "Cell", 11, 2, 1, "ABCDE"), kWifiEncryptionError},
        {"a 64-bit key against a 128-bit network", Network(1, "Wide", 1, 2, 1, "01234"),
         kWifiEncryptionError},
        {"WPA is not WEP", Network(1, "Guarded", 1, 2, 1, "ABCDE"), kWifiEncryptionError},
        {"active key 0", Network(1, "HomeNet", 6, 2, 0), kWifiEncryptionError},
        {"active key 5", Network(1, "HomeNet", 6, 2, 5), kWifiEncryptionError},
        {"unknown key size", Network(1, "HomeNet", 6, 9, 1, "ABCDE"), kWifiEncryptionError},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinStatus(c.record, Networks()), c.status) << c.what;
    // The same record gets an encryption error when HomeNet is in range; with no networks at all
    // the missing access point is what is reported.
    EXPECT_EQ(JoinStatus(Network(1, "HomeNet", 6, 1), {}), kWifiAccessPointError);
    EXPECT_EQ(RecordSsid(Network(1, kSsid32, 1, 1)), kSsid32);
    // Trailing spaces are padding and not part of the name.
    EXPECT_EQ(RecordNetbiosName2(Network(1, "x", 1, 1, 1, {}, "PRN  ")), "PRN");
    EXPECT_EQ(RecordNetbiosName2(Network(1, "x", 1, 1, 1, {}, std::string(16, 'N'))),
              std::string(16, 'N'));
    // The address depends on the serial alone, so it can be worked out again without asking the
    // printer.
    std::string address = WifiAddressFor("VQ0000000001");
    EXPECT_EQ(address, WifiAddressFor("VQ0000000001"));
    // Searching backwards from position 0 finds the text just at the start, so this checks a
    // prefix.
    EXPECT_EQ(address.rfind("127.0.0.", 0), 0u);
}

class WifiPrinter : public ::testing::Test {
protected:
    // Each test its own address: ctest may run them side by side.
    void Start(const char* address) {
        // Kept as a pointer, so callers must pass a string that outlives the test; the tests pass
        // literals.
        address_ = address;
        // The networks come before the printer, so that its first attempt to join already meets
        // them.
        ASSERT_TRUE(plat::wlan::SetAccessPoints(Networks()));
        // Each configuration takes seconds of the layer's clock.
        plat::SetClockSpeed(50);
        PrinterConfig config;
        config.usbPort = "USB061";
        config.serial = "VQ0000000181";
        config.wifi = true;
        config.wifiAddress = address;
        printer_ = std::make_unique<PhotoPrinter>(config);
        std::string error;
        // A fatal failure leaves just this helper, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(printer_->Start(&error)) << error;
    }
    void TearDown() override {
        // The printer stops before the clock and the networks are put back, so it does not run on
        // under changed conditions. There is none if Start failed early, and one test has stopped
        // it already, so Stop must bear a second call.
        if (printer_) printer_->Stop();
        plat::SetClockSpeed(1);
        plat::wlan::ClearWlan();
    }
    // One control transfer on the USB control socket: the status byte and the data.
    std::string Control(const std::string& setup, const std::string& data = {}) {
        TestClient client;
        EXPECT_TRUE(client.ConnectUnix(printer_->UsbControlPath()));
        EXPECT_TRUE(client.Send(setup + data));
        std::string head = client.ReadExactly(3);
        if (head.size() != 3) return {};
        size_t length = static_cast<uint8_t>(head[1]) | static_cast<uint8_t>(head[2]) << 8;
        // The two length bytes are left out: the result is the status byte followed by the data.
        return head.substr(0, 1) + client.ReadExactly(length);
    }
    // The Wi-Fi status as the PC reads it: byte 33 of the status record.
    int UsbWifiStatus() {
        // The length 8 is given because the packet contains zero bytes, at which a plain literal
        // would end.
        std::string answer = Control(std::string("\xC0\x14\0\0\0\0\x2C\0", 8));
        // One status byte and the 44 of the record make 45. Any other answer gives -1, which no
        // status byte can equal.
        return answer.size() == 45 && answer[0] == 0 ? static_cast<uint8_t>(answer[1 + 33]) : -1;
    }
    bool Store(const NetworkRecordBytes& record) {
        std::string bytes(record.begin(), record.end());
        // True for a bare status 0 without data. The length 0xBC in the packet is the record's 188
        // bytes and must change with its size.
        return Control(std::string("\x40\x26\0\0\0\0\xBC\0", 8), bytes) == std::string(1, '\0');
    }
    bool Reaches() {
        TestClient client;
        // Connecting is the whole check; no job data is sent.
        return client.ConnectTcp(kWifiPrintPort, address_);
    }
    const char* address_ = nullptr;
    std::unique_ptr<PhotoPrinter> printer_;
};

TEST_F(WifiPrinter, JoinsWhenItsRecordMatchesAndThenPrintsOnItsOwnAddress) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.181"));
    // The factory record names a network nobody runs.
    ASSERT_TRUE(printer_->WaitForWifiStatus(kWifiAccessPointError, 20s));
    EXPECT_EQ(UsbWifiStatus(), kWifiAccessPointError);
    EXPECT_FALSE(Reaches());

    // The record says channel 10 and the access point is on 6, which does not matter for an access
    // point. The key sits in slot 2 and is the active one.
    ASSERT_TRUE(Store(Network(1, "HomeNet", 10, 2, 2, "ABCDE", "VQPRN0181")));
    ASSERT_TRUE(printer_->WaitForWifiStatus(kWifiReady, 20s));
    EXPECT_EQ(UsbWifiStatus(), kWifiReady);
    // The whole history, not just the last status: two for the attempt with the factory record,
    // then three for the one that succeeds. A new record starts again from the network
    // configuration.
    EXPECT_EQ(printer_->WifiStatuses(),
              (std::vector<uint8_t>{kWifiNetworkConfig, kWifiAccessPointError, kWifiNetworkConfig,
                                    kWifiIpConfig, kWifiReady}));
    // The name was stored in capitals and is looked up in small letters: case does not count.
    EXPECT_EQ(plat::net::EmulatedHostAddress("vqprn0181"), address_);

    // A job over the network, taken as over USB.
    TestClient client;
    ASSERT_TRUE(client.ConnectTcp(kWifiPrintPort, address_));
    // Two pages of 700 data bytes, the 1400 expected in the log below.
    std::string job = kJobHeader + Record(kRecordDebDoc, 0) + PageRecords(2, 700) +
                      Record(kRecordFinDoc, 0) + kEndOfJob;
    ASSERT_TRUE(client.Send(job));
    ASSERT_TRUE(printer_->WaitForJobFinished(1, 20s));
    JobLog log = *printer_->Job(1);
    EXPECT_EQ(log.via, "tcp");
    EXPECT_EQ(log.pagesPrinted, 2u);
    EXPECT_EQ(log.dataBytes, 1400u);
    EXPECT_TRUE(log.endOfJob);
    client.Close();
    // The job's connection is gone before the record changes, so the later check of the port is
    // not mixed up with it.
    ASSERT_TRUE(printer_->WaitForConnectionsClosed(1, 20s));

    // Other keys: the printer leaves the network, its port and its name.
    ASSERT_TRUE(Store(Network(1, "HomeNet", 10, 2, 2, "ABCDF", "VQPRN0181")));
    ASSERT_TRUE(printer_->WaitForWifiStatus(kWifiEncryptionError, 20s));
    EXPECT_EQ(UsbWifiStatus(), kWifiEncryptionError);
    EXPECT_FALSE(Reaches());
    // An empty address means that nobody answers to the name.
    EXPECT_EQ(plat::net::EmulatedHostAddress("VQPRN0181"), "");

    // Back to the factory record.
    EXPECT_EQ(Control(std::string("\x40\x28\0\0\0\0\0\0", 8)), std::string(1, '\0'));
    // Two statuses from the start, three from joining, two from the wrong key and two from the
    // reset make nine. Waiting for the count makes sure that the last attempt has run its course
    // before the history is measured.
    ASSERT_TRUE(printer_->WaitForWifiChanges(9, 20s));
    EXPECT_TRUE(printer_->WaitForWifiStatus(kWifiAccessPointError, 20s));
    EXPECT_EQ(printer_->WifiStatuses().size(), 9u);
}

TEST_F(WifiPrinter, AnAdHocCellIsJoinedFromARecordSetDirectly) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.183"));
    // Bypasses the USB request; the module must notice the new record all the same. The channel
    // has to be 11 here, as an ad hoc cell is not found on another one.
    printer_->SetNetworkRecord(Network(2, "Cell", 11, 1, 1, {}, "VQPRN0181"));
    ASSERT_TRUE(printer_->WaitForWifiStatus(kWifiReady, 20s));
    EXPECT_TRUE(Reaches());
    // Stopped by hand, because the checks below need the printer gone while the networks are still
    // set up.
    printer_->Stop();
    // A stopped printer is gone from the network.
    EXPECT_EQ(plat::net::EmulatedHostAddress("VQPRN0181"), "");
    EXPECT_FALSE(Reaches());
}

// The program with its module, on the root's networks: the factory record's.
TEST(WifiProgram, ReportsItsStatusesAndAnswersOnceJoined) {
    // An open ad hoc cell on channel 10, which the factory record joins without any change.
    ASSERT_TRUE(plat::wlan::SetAccessPoints(
        {Point("VQ-Setup", 10, plat::wlan::kBssIndependent, plat::wlan::kCipherNone)}));
    const std::string name = "VQ00000001";  // the factory record's, from the default serial
    plat::testing::PipedProgram emulator;
    // Set around the start just for the child to inherit, and removed at once so that later
    // programs run at normal speed.
    setenv("PLATFORM_CLOCK_SPEED", "50", 1);
    ASSERT_TRUE(emulator.Start("photo-printer-emulator", {"--wifi", "127.0.0.182"}));
    unsetenv("PLATFORM_CLOCK_SPEED");
    EXPECT_EQ(emulator.ReadLine(), "READY wifi=127.0.0.182");
    // The statuses on the way to a joined network, in order and without an error between them; 3
    // is the ready status.
    for (const char* line : {"WIFI 1", "WIFI 2", "WIFI 3"}) EXPECT_EQ(emulator.ReadLine(), line);
    EXPECT_EQ(plat::net::EmulatedHostAddress(name), "127.0.0.182");
    TestClient client;
    EXPECT_TRUE(client.ConnectTcp(kWifiPrintPort, "127.0.0.182"));
    // The end of its input is the program's signal to finish, and it must then exit with 0 and
    // give up its name.
    emulator.CloseInput();
    EXPECT_EQ(emulator.WaitExit(), 0);
    EXPECT_EQ(plat::net::EmulatedHostAddress(name), "");
    plat::wlan::ClearWlan();

    plat::testing::PipedProgram refused;
    // A word is not an address: the program must end by itself with exit code 2, without waiting
    // for its input to close.
    ASSERT_TRUE(refused.Start("photo-printer-emulator", {"--wifi", "printer"}));
    EXPECT_EQ(refused.WaitExit(), 2);
}

}  // namespace
}  // namespace emu
