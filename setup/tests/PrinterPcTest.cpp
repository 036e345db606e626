// The printer model and the PC's own Wi-Fi: the wireless configuration service
// stopped for the model's lifetime, the record read from the PC's interface and
// the interface configured from the record, against the machine's adapters, radios,
// access points and services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PrinterParameter.h"
#include "WizmoraSystem.h"
#include "WizmoraTestSupport.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Root.h"
#include "machine/Services.h"
#include "machine/Wlan.h"

namespace {

using plat::svc::kWzcService;
using plat::wlan::AccessPoint;
using plat::wlan::Radio;

// These names tie the parts of the machine together: the same string identifies an adapter, its
// radio, its entry in the preferred lists and its place in the unmanaged setting.
const char kWired[] = "{7A000000-0000-4000-8000-0000000000E1}";
const char kWifi[] = "{7A000000-0000-4000-8000-0000000000F1}";

// DHCP is left at its default, which the tests rely on being off: a later true can then only come
// from the model. Listing fresh copies with SetAdapters puts it back between cases.
plat::net::Adapter Wired() {
    plat::net::Adapter adapter;
    adapter.name = kWired;
    adapter.description = "Onboard Ethernet";
    adapter.addresses = {{"192.168.1.20", "255.255.255.0"}};
    return adapter;
}

plat::net::Adapter Wifi() {
    plat::net::Adapter adapter;
    adapter.name = kWifi;
    adapter.description = "Wireless LAN Card";
    adapter.wifi = true;
    adapter.addresses = {{"169.254.3.4", "255.255.0.0"}};
    return adapter;
}

// Reads the machine's adapters and not the model's list, so it shows what really reached the PC.
// An adapter that is not present also gives false.
bool AdapterDhcp(const std::string& name) {
    for (const plat::net::Adapter& adapter : plat::net::Adapters())
        if (adapter.name == name) return adapter.dhcp;
    return false;
}

AccessPoint Point(const std::string& ssid, DWORD channel, DWORD bssType,
                  DWORD cipher = plat::wlan::kCipherNone, const std::string& key = "") {
    AccessPoint point;
    point.ssid = ssid;
    point.channel = channel;
    point.bssType = bssType;
    point.cipher = cipher;
    point.key = key;
    return point;
}

// The whole field is cleared first so that a shorter SSID leaves no tail of the previous one.
// Longer text is cut to the field, and one that fills it exactly has no terminator.
void SetSsid(GlxParam& record, const std::string& ssid) {
    std::memset(record.wifiSSID, 0, sizeof record.wifiSSID);
    std::memcpy(record.wifiSSID, ssid.data(), std::min(ssid.size(), sizeof record.wifiSSID));
}

// The log keeps growing over the cases, so a search has to begin at the size noted before the step
// under test. When nothing was added since, the result is empty.
std::string LogSince(size_t from) {
    std::string log = wizmora_test::ReadLog();
    return from < log.size() ? log.substr(from) : std::string();
}

class PrinterPcTest : public testing::Test {
protected:
    void SetUp() override {
        plat::SetClockSpeed(1000.0);  // the service's waits and the adapter's settling
        ASSERT_TRUE(plat::net::SetAdapters({Wired(), Wifi()}));
        // This known starting state lets the refusal tests prove that nothing was written: the
        // radio must still be on HomeNet afterwards.
        Radio radio;
        radio.ssid = "HomeNet";
        radio.ssidLength = 7;
        ASSERT_TRUE(plat::wlan::SetRadio(kWifi, radio));
    }
    void TearDown() override {
        plat::wlan::ClearWlan();
        plat::net::SetAdapters({});
        for (const char* setting : {"version", "wzcunmanaged"}) plat::SetSetting(setting, "");
        ResetOSVersionInfo();
        plat::SetClockSpeed(1.0);
    }
    // The cached version information has to be reset after the setting changes, or the model could
    // go on using the earlier system. A failed ASSERT leaves only this helper, so the calling test
    // carries on.
    static void SetVersion(const char* version) {
        ASSERT_TRUE(plat::SetSetting("version", version));
        ResetOSVersionInfo();
    }
};

// The service is stopped while the model lives and runs again after it only when
// it ran before; in between the wizard can start it again and stop it again.
TEST_F(PrinterPcTest, ServiceStoppedForTheModelsLifetime) {
    struct Case {
        const char* what;
        bool runningBefore;
        bool withAdapters;
        bool restoreInBetween;
        // The exact requests expected during the row, in order. An empty list means the service
        // must not be asked for anything, which is how an already stopped service is treated.
        std::vector<std::string> requests;
    } cases[] = {
        {"running", true, true, false, {"stop", "start"}},
        {"stopped", false, true, false, {}},
        {"running, restored and stopped in between",
         true,
         true,
         true,
         {"stop", "start", "stop", "start"}},
        {"stopped, restored in between", false, true, true, {}},
        {"running, no interface", true, false, false, {"stop", "start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plat::svc::SetServiceState(
            kWzcService, c.runningBefore ? SERVICE_RUNNING : SERVICE_STOPPED));
        if (!c.withAdapters) {
            ASSERT_TRUE(plat::net::SetAdapters({}));
        }
        // Requests pile up across the rows. This snapshot is taken after the row's own setup, and
        // its length is later used to cut off everything older.
        std::vector<std::string> before = plat::svc::ServiceRequests(kWzcService);
        size_t logged = wizmora_test::ReadLog().size();
        {
            // The model lives in a block of its own because its destructor is what starts the
            // service again. The checks after the block see the machine once the model is gone.
            CPrinterParameter model;
            EXPECT_EQ(model.HasNoEquipment(), c.withAdapters ? FALSE : TRUE);
            EXPECT_FALSE(plat::svc::ServiceRunning(kWzcService));
            if (c.restoreInBetween) {
                // Restoring goes by the state found at construction: a service that was stopped
                // before the model stays stopped here.
                model.RestoreWzc();
                EXPECT_EQ(plat::svc::ServiceRunning(kWzcService), c.runningBefore);
                model.StopWzcIfRunning();
                EXPECT_FALSE(plat::svc::ServiceRunning(kWzcService));
                model.StopWzcIfRunning();  // stopped already: nothing asked
            }
        }
        EXPECT_EQ(plat::svc::ServiceRunning(kWzcService), c.runningBefore);
        std::vector<std::string> requests = plat::svc::ServiceRequests(kWzcService);
        // In the row with a restore in between, what remains is stop from the constructor, start
        // from RestoreWzc, stop from the first StopWzcIfRunning and start from the destructor. The
        // second StopWzcIfRunning must add nothing.
        requests.erase(requests.begin(), requests.begin() + static_cast<long>(before.size()));
        EXPECT_EQ(requests, c.requests);
        // The line is expected in every row, even where the service was not running and no stop
        // was requested.
        EXPECT_NE(LogSince(logged).find("-- CPrinterParameter::CPrinterParameter() : "
                                        "StopWzcService \n"),
                  std::string::npos);
        // One row takes all adapters away, so they are listed again here and the rows stay
        // independent of their order.
        ASSERT_TRUE(plat::net::SetAdapters({Wired(), Wifi()}));
    }
}

// The current interface: the first Wi-Fi interface, else the last one.
TEST_F(PrinterPcTest, TheFirstWifiInterfaceIsCurrentElseTheLast) {
    plat::net::Adapter dock = Wired();
    dock.name = "{7A000000-0000-4000-8000-0000000000E2}";
    dock.description = "Docking Ethernet";
    plat::net::Adapter usbWifi = Wifi();
    usbWifi.name = "{7A000000-0000-4000-8000-0000000000F2}";
    usbWifi.description = "USB Wireless Stick";
    // The Wi-Fi card wins from either position and against a second Wi-Fi adapter behind it. The
    // two wired adapters appear in both orders to show that position, not name, picks the last
    // one.
    struct Case {
        std::vector<plat::net::Adapter> machine;
        const char* current;
        BOOL wired;
    } cases[] = {
        {{Wired(), Wifi()}, "Wireless LAN Card", FALSE},
        {{Wifi(), Wired()}, "Wireless LAN Card", FALSE},
        {{Wired(), Wifi(), usbWifi, dock}, "Wireless LAN Card", FALSE},
        {{Wired(), dock}, "Docking Ethernet", TRUE},
        {{dock, Wired()}, "Onboard Ethernet", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        ASSERT_TRUE(plat::net::SetAdapters(c.machine));
        CPrinterParameter model;
        ASSERT_NE(model.GetCurrentInterface(), nullptr);
        EXPECT_EQ(std::string(model.GetCurrentInterface()->GetDescription()), c.current);
        EXPECT_EQ(model.IsCurrentInterfaceWired(), c.wired);
    }
}

// The record takes the interface's SSID, network type and 802.11 mode, and always
// channel 10; every other byte stays.
TEST_F(PrinterPcTest, ReadFromPcFillsTheRecordFromTheCurrentInterface) {
    // Exactly 32 characters fill the SSID field without a terminator, so GetSsid must stop at the
    // field's size.
    const std::string full32 = "An-SSID-Of-Exactly-32-Characters";
    struct Case {
        const char* what;
        bool wiredCurrent;
        std::string radioSsid;
        DWORD infrastructure;
        std::string ssid;
        BYTE networkType;
    } cases[] = {
        {"infrastructure", false, "HomeNet", 1, "HomeNet", GLX_NT_INFRASTRUCTURE},
        {"ad hoc, a full SSID", false, full32, 0, full32, GLX_NT_ADHOC},
        {"a wired interface", true, "HomeNet", 1, "", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Radio radio;
        radio.ssid = c.radioSsid;
        radio.ssidLength = static_cast<DWORD>(c.radioSsid.size());
        radio.infrastructure = c.infrastructure;
        ASSERT_TRUE(plat::wlan::SetRadio(kWifi, radio));
        // On an access point of another channel than the printer is given.
        ASSERT_TRUE(plat::wlan::SetAccessPoints({Point(
            c.radioSsid, 11,
            c.infrastructure ? plat::wlan::kBssInfrastructure : plat::wlan::kBssIndependent)}));
        CPrinterParameter model;
        // The constructor picks the Wi-Fi adapter, so the wired one has to be selected by hand. It
        // is at index 0 because SetUp lists it first.
        if (c.wiredCurrent)
            model.SetCurrentInterface(
                static_cast<CNetworkInterface*>(model.GetInterfaceList()->GetAt(0)));
        GlxParam& record = model.GetRecord();
        // A nonzero pattern in every byte makes a stray write visible, including one that merely
        // clears bytes.
        std::memset(&record, 0x5A, sizeof record);
        record.networkType = 9;  // neither type: stays unless the PC says
        record.mode80211 = 3;
        // The copy is taken after the presets, and then only the fields ReadFromPC may touch are
        // changed. The single memcmp below therefore checks both the new values and that
        // everything else stayed.
        GlxParam expected = record;
        // For the wired interface the expected SSID is empty, so the pattern in the field must be
        // replaced by zeros and not left alone. The network type, in contrast, keeps its 9.
        SetSsid(expected, c.ssid);
        expected.networkType = c.networkType;
        // The access point is on channel 11, so a 10 here cannot have been copied from the PC.
        expected.channel = 10;
        expected.mode80211 = 0;  // the adapters do not tell their 802.11 mode

        ASSERT_TRUE(model.ReadFromPC());
        EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
        EXPECT_EQ(std::string(model.GetSsid()), c.ssid);
    }
}

TEST_F(PrinterPcTest, ReadFromPcWithoutAnInterfaceChangesNothing) {
    ASSERT_TRUE(plat::net::SetAdapters({}));
    CPrinterParameter model;
    // A successful read would put 10 here, so a channel that is still 3 shows that the call gave
    // up before touching the record.
    model.GetRecord().channel = 3;
    GlxParam before = model.GetRecord();
    EXPECT_FALSE(model.ReadFromPC());
    EXPECT_EQ(std::memcmp(&model.GetRecord(), &before, sizeof before), 0);
}

// The record's settings reach the Wi-Fi adapter and the service's preferred list;
// keys reach the PC as the raw bytes the record holds, whether they were entered as
// characters or as hex digits. The adapter then joins the matching access point
// and is switched to DHCP.
TEST_F(PrinterPcTest, StoreToPcConfiguresTheWifiInterface) {
    // In these rows the authentication values 2, 3 and 4 arrive at the adapter as modes 0, 1 and
    // 2, and the WEP status is 0 with a key and 1 without.
    struct Case {
        const char* what;
        const char* ssid;
        BYTE networkType;
        BYTE wepKeySize;
        BYTE authentication;
        BYTE activeKey;
        const char* keyText;  // entered for the active key
        AccessPoint point;
        DWORD infrastructure;
        DWORD wepStatus;
        DWORD authMode;
        std::string key;  // the key bytes the adapter gets; empty: none sent
        // The low bits hold the key entry counted from zero and the top bit is set: entry 3 gives
        // 0x80000002 and entry 4 gives 0x80000003.
        DWORD keyIndex;
    } cases[] = {
        {"no encryption, open", "Studio-Open", GLX_NT_INFRASTRUCTURE, GLX_WEP_NONE, 2, 1, "",
         Point("Studio-Open", 6, plat::wlan::kBssInfrastructure), 1, 1, 0, "", 0},
        {"64-bit key 3 in hex, shared, ad hoc", "Printer-Direct", GLX_NT_ADHOC, GLX_WEP_64, 3, 3,
         "0A1b2C3d4E",
         Point("Printer-Direct", 10, plat::wlan::kBssIndependent, plat::wlan::kCipherWep40,
               std::string("\x0a\x1b\x2c\x3d\x4e", 5)),
         0, 0, 1, std::string("\x0a\x1b\x2c\x3d\x4e", 5), 0x80000002u},
        {"64-bit key 1 as characters, open", "Studio-64", GLX_NT_INFRASTRUCTURE, GLX_WEP_64, 2, 1,
         "Ab3#z",
         Point("Studio-64", 1, plat::wlan::kBssInfrastructure, plat::wlan::kCipherWep40, "Ab3#z"),
         1, 0, 0, "Ab3#z", 0x80000000u},
        {"128-bit key 4 as characters, both", "Studio-128", GLX_NT_INFRASTRUCTURE, GLX_WEP_128, 4,
         4, "0123456789abc",
         Point("Studio-128", 1, plat::wlan::kBssInfrastructure, plat::wlan::kCipherWep104,
               "0123456789abc"),
         1, 0, 2, "0123456789abc", 0x80000003u},
    };
    SetVersion("xpsp2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the radio, the joined access point and the preferred lists of the previous row.
        // Without this the check for exactly one preferred list would fail from the second row on.
        plat::wlan::ClearWlan();
        ASSERT_TRUE(plat::net::SetAdapters({Wired(), Wifi()}));
        ASSERT_TRUE(plat::wlan::SetAccessPoints({c.point}));
        CPrinterParameter model;
        ASSERT_TRUE(model.IsPCConfigurable());
        GlxParam& record = model.GetRecord();
        SetSsid(record, c.ssid);
        record.networkType = c.networkType;
        // The infrastructure access points are on channels 6 and 1, so those rows also show that
        // the record's channel does not keep the adapter from joining.
        record.channel = 10;
        record.wepKeySize = c.wepKeySize;
        record.authentication = c.authentication;
        record.activeKey = c.activeKey;
        // Another entry holds another key, which must not be the one sent.
        model.SetSecKey(c.activeKey == 1 ? 2 : 1, "zzzzz");
        // Thirteen characters fill the 128-bit key of that entry, where the five above filled its
        // 64-bit key. Picking the wrong entry would send a row of z at either key size.
        model.SetSecKey(c.activeKey == 1 ? 2 : 1, "zzzzzzzzzzzzz");
        if (*c.keyText) model.SetSecKey(c.activeKey, c.keyText);
        size_t logged = wizmora_test::ReadLog().size();

        EXPECT_TRUE(model.StoreToPC());
        Radio radio = plat::wlan::RadioOf(kWifi);
        EXPECT_EQ(radio.ssid, c.ssid);
        EXPECT_EQ(radio.infrastructure, c.infrastructure);
        EXPECT_EQ(radio.wepStatus, c.wepStatus);
        EXPECT_EQ(radio.authMode, c.authMode);
        // The adapter gets bytes, not text: the ten digits 0A1b2C3d4E must arrive as the five
        // bytes 0A 1B 2C 3D 4E, while Ab3#z arrives as its own five characters.
        EXPECT_EQ(radio.key, c.key);
        // Without encryption no key is sent, so the index has no expected value in that row.
        if (!c.key.empty()) {
            EXPECT_EQ(radio.keyIndex, c.keyIndex);
        }
        AccessPoint joined;
        ASSERT_TRUE(plat::wlan::JoinedAccessPoint(kWifi, &joined));
        EXPECT_EQ(joined.ssid, c.ssid);
        std::vector<plat::wlan::PreferredList> lists = plat::wlan::PreferredLists();
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].guid, kWifi);
        EXPECT_TRUE(AdapterDhcp(kWifi));
        // The wired adapter must keep its setting, as only the current interface is switched.
        EXPECT_FALSE(AdapterDhcp(kWired));

        // The current interface is the new copy of the same adapter.
        ASSERT_NE(model.GetCurrentInterface(), nullptr);
        EXPECT_EQ(std::string(model.GetCurrentInterface()->GetName()), kWifi);
        // Still two entries: the new listing replaces the old one and is not added to it.
        EXPECT_EQ(model.GetInterfaceList()->GetSize(), 2);
        std::string log = LogSince(logged);
        size_t saved = log.find("-- CPrinterParameter::StoreToPC() : SaveWiFiParametersToDevice\n");
        size_t newSsid =
            log.find(std::string("-- CPrinterParameter::StoreToPC() : NewSSID : ") + c.ssid + "\n");
        size_t security =
            log.find("-- CPrinterParameter::StoreToPC() : SaveWepParametersToDevice\n");
        // A missing line gives npos, the largest value there is, and would pass as the right-hand
        // side of the order checks below. Presence is therefore checked separately.
        EXPECT_NE(saved, std::string::npos);
        EXPECT_NE(newSsid, std::string::npos);
        EXPECT_NE(security, std::string::npos);
        EXPECT_LT(saved, newSsid);
        EXPECT_LT(newSsid, security);
        EXPECT_NE(log.find("-- CPrinterParameter::StoreToPC() : OldSSID : "), std::string::npos);
    }
}

// Listed again after the adapter took its settings: the current interface is the
// new copy of the same interface; when none matches it stays current and stays in
// the list (deleted with it), and when nothing can be listed the list stays.
TEST_F(PrinterPcTest, StoreToPcKeepsTheCurrentInterfaceOwned) {
    struct Case {
        const char* what;
        const char* version;
        // In the renumbered row the Wi-Fi adapter keeps its name but moves from second to first
        // place, and that is enough for it not to count as the same interface.
        std::vector<plat::net::Adapter> after;  // the machine once the model was made
        // The 2 comes about differently in each row: two new copies, then one new entry plus the
        // old current interface that was kept, and last the old list left as it was.
        INT_PTR listed;
        bool sameObject;
        bool newSsidLogged;
    } cases[] = {
        {"the same adapters", "xpsp2", {Wired(), Wifi()}, 2, false, true},
        {"the Wi-Fi adapter renumbered", "xpsp2", {Wifi()}, 2, true, false},
        // Vista does not ask whether the PC can be configured, which needs an adapter.
        {"no adapter left", "vista", {}, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVersion(c.version);
        ASSERT_TRUE(plat::net::SetAdapters({Wired(), Wifi()}));
        CPrinterParameter model;
        // After the store this pointer is only compared, not followed, because the object may have
        // been replaced by its new copy.
        CNetworkInterface* current = model.GetCurrentInterface();
        ASSERT_NE(current, nullptr);
        SetSsid(model.GetRecord(), "Studio");
        model.GetRecord().wepKeySize = GLX_WEP_NONE;
        model.GetRecord().authentication = 2;
        // The machine changes after the model has made its list, so the difference first shows
        // when StoreToPC lists the adapters again.
        ASSERT_TRUE(plat::net::SetAdapters(c.after));
        size_t logged = wizmora_test::ReadLog().size();
        EXPECT_TRUE(model.StoreToPC());
        EXPECT_EQ(model.GetInterfaceList()->GetSize(), c.listed);
        EXPECT_EQ(model.GetCurrentInterface() == current, c.sameObject);
        ASSERT_NE(model.GetCurrentInterface(), nullptr);
        EXPECT_EQ(std::string(model.GetCurrentInterface()->GetName()), kWifi);
        // The list owns its interfaces, so a current interface outside it would belong to nobody.
        // Membership is checked by address, since an equal name could be a different object.
        bool inList = false;
        for (INT_PTR i = 0; i < model.GetInterfaceList()->GetSize(); ++i)
            inList = inList || model.GetInterfaceList()->GetAt(i) == model.GetCurrentInterface();
        EXPECT_TRUE(inList);
        // Comparing with the flag also checks absence: the new SSID is logged only when a new copy
        // of the interface was found.
        EXPECT_EQ(LogSince(logged).find("-- CPrinterParameter::StoreToPC() : NewSSID : Studio\n") !=
                      std::string::npos,
                  c.newSsidLogged);
    }
}

// A wired current interface only gets DHCP (outside Vista); the radio is left.
TEST_F(PrinterPcTest, StoreToPcOnAWiredInterfaceOnlySetsDhcp) {
    struct Case {
        const char* version;
        bool dhcp;
    } cases[] = {{"xpsp2", true}, {"vista", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SetVersion(c.version);
        // Fresh copies switch DHCP off again. Otherwise the Vista row would find it still on from
        // the row before.
        ASSERT_TRUE(plat::net::SetAdapters({Wired(), Wifi()}));
        CPrinterParameter model;
        model.SetCurrentInterface(
            static_cast<CNetworkInterface*>(model.GetInterfaceList()->GetAt(0)));
        // The SSID differs from the radio's HomeNet, and key 1 is a valid entry, so settings that
        // wrongly reached the radio would show and the key check is not what holds them back.
        SetSsid(model.GetRecord(), "Elsewhere");
        model.GetRecord().wepKeySize = GLX_WEP_64;
        model.GetRecord().activeKey = 1;
        // The result is TRUE in the Vista row too, although nothing on the PC changes there.
        EXPECT_TRUE(model.StoreToPC());
        EXPECT_EQ(AdapterDhcp(kWired), c.dhcp);
        EXPECT_FALSE(AdapterDhcp(kWifi));
        EXPECT_EQ(plat::wlan::RadioOf(kWifi).ssid, "HomeNet");
        EXPECT_TRUE(plat::wlan::PreferredLists().empty());
    }
}

// Where the PC cannot be configured, or the record names no key entry for its WEP
// key, nothing reaches the PC.
TEST_F(PrinterPcTest, StoreToPcRefusesChangingNothing) {
    // The first four rows use a valid key entry and no WEP, so only the state of the PC can cause
    // the refusal. The last two are on a configurable PC, so only the key entry can.
    struct Case {
        const char* what;
        const char* version;
        const char* unmanaged;  // adapters the service does not configure
        bool adapters;
        BYTE wepKeySize;
        BYTE activeKey;
        BOOL configurable;
        const char* line;  // logged, or nullptr
    } cases[] = {
        {"XP before Service Pack 2", "xp", "", true, GLX_WEP_NONE, 1, FALSE, nullptr},
        {"2000", "2000", "", true, GLX_WEP_NONE, 1, FALSE, nullptr},
        {"the service does not configure the adapter", "xpsp2", kWifi, true, GLX_WEP_NONE, 1, FALSE,
         nullptr},
        {"no interface", "xpsp2", "", false, GLX_WEP_NONE, 1, FALSE, nullptr},
        {"64-bit WEP, active key 0", "xpsp2", "", true, GLX_WEP_64, 0, TRUE,
         "-- CPrinterParameter::StoreToPC() : Active key 0 out of range, nothing stored\n"},
        {"128-bit WEP, active key 5", "xpsp2", "", true, GLX_WEP_128, 5, TRUE,
         "-- CPrinterParameter::StoreToPC() : Active key 5 out of range, nothing stored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVersion(c.version);
        ASSERT_TRUE(plat::SetSetting("wzcunmanaged", c.unmanaged));
        ASSERT_TRUE(c.adapters ? plat::net::SetAdapters({Wired(), Wifi()})
                               : plat::net::SetAdapters({}));
        CPrinterParameter model;
        // In the row without adapters only the refusal by StoreToPC is checked.
        if (c.adapters) {
            EXPECT_EQ(model.IsPCConfigurable(), c.configurable);
        }
        GlxParam& record = model.GetRecord();
        SetSsid(record, "Studio");
        // The radio starts in infrastructure mode, so asking for ad hoc makes even a partly done
        // store visible in the checks below.
        record.networkType = GLX_NT_ADHOC;
        record.wepKeySize = c.wepKeySize;
        record.activeKey = c.activeKey;
        record.authentication = 2;
        // Entry 1 holds a key in every row, so a radio that still has none afterwards shows that
        // no fallback to another entry took place.
        model.Set64SecKey(1, "12345", GLX_KF_ASCII);
        size_t logged = wizmora_test::ReadLog().size();
        EXPECT_FALSE(model.StoreToPC());
        Radio radio = plat::wlan::RadioOf(kWifi);
        EXPECT_EQ(radio.ssid, "HomeNet");
        EXPECT_EQ(radio.infrastructure, 1u);
        EXPECT_TRUE(radio.key.empty());
        EXPECT_TRUE(plat::wlan::PreferredLists().empty());
        EXPECT_FALSE(AdapterDhcp(kWifi));
        if (c.line) {
            EXPECT_NE(LogSince(logged).find(c.line), std::string::npos);
        }
        // The key texts of an entry outside 1 to 4 are empty.
        EXPECT_EQ(
            std::string(model.GetSecKey(c.activeKey)),
            c.activeKey >= 1 && c.activeKey <= 4 && c.wepKeySize == GLX_WEP_64 ? "12345" : "");
        plat::SetSetting("wzcunmanaged", "");
    }
}

TEST_F(PrinterPcTest, IsPcConfigurableBySystemAndLibrary) {
    // Of these systems only XP with Service Pack 2 can be configured, and even there not when the
    // service leaves the adapter alone. The adapter named is the Wi-Fi one, which the constructor
    // makes current.
    struct Case {
        const char* version;
        const char* unmanaged;
        BOOL configurable;
    } cases[] = {
        {"xpsp2", "", TRUE}, {"xpsp2", kWifi, FALSE}, {"xp", "", FALSE},
        {"2003", "", FALSE}, {"2000", "", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.unmanaged);
        SetVersion(c.version);
        ASSERT_TRUE(plat::SetSetting("wzcunmanaged", c.unmanaged));
        // The model is made after the version and the setting are in place, and a new one for each
        // row, so no answer can be carried over from an earlier system.
        CPrinterParameter model;
        EXPECT_EQ(model.IsPCConfigurable(), c.configurable);
    }
}

}  // namespace
