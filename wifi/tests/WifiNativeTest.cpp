// The native Wi-Fi interface of the later systems: its binding, and the interface
// operations that go through it instead of the NDIS device and the service.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "NetworkInterface.h"
#include "NetworkInterfaceList.h"
#include "VistaNativeWifiApi.h"
#include "WifiLog.h"
#include "WizmoraLogFile.h"
#include "machine/Adapters.h"
#include "machine/Paths.h"
#include "machine/Root.h"
#include "machine/Wlan.h"

namespace {

using plat::wlan::AccessPoint;

// Exercises the native Wi-Fi binding and the interface operations built on it, with the simulated
// system set to Vista. The fixture installs a wired and a wireless adapter and three access
// points, and Interface hands out a copy of one listed adapter in a class that opens the
// operations under test. Reading goes by the stored SSID: a test sets it, the interface looks it
// up among the available networks, and encryption, network type and signal follow from the match.
// The last test goes the other way and turns security settings into the texts of a native profile.
const char kWired[] = "{4E000000-0000-4000-8000-0000000000E1}";
const char kWifi[] = "{4E000000-0000-4000-8000-0000000000F1}";

using airbrack_test::LogFile;

// Searches the whole log, so a line written by an earlier step matches too. Where that matters,
// the tests delete the log file first.
bool Logged(const std::string& line) { return LogFile().find(line) != std::string::npos; }

// Adds no state; the using declarations make the named base operations public so that tests can
// call them directly.
class Native : public CNetworkInterface {
public:
    explicit Native(const CNetworkInterface& other) : CNetworkInterface(other) {}
    using CNetworkInterface::FillNativeProfile;
    using CNetworkInterface::RetrieveEncryptionType;
    using CNetworkInterface::RetrieveNetworkType;
    using CNetworkInterface::RetrieveWiFiParameters;
};

class NativeWifi : public testing::Test {
protected:
    void SetUp() override {
        ::DeleteFileA(WifiLogPath());
        // Must come before a list or a binding is created, because the version decides whether the
        // native interface is used.
        ASSERT_TRUE(plat::SetSetting("version", "vista"));
        plat::net::Adapter wired;
        wired.name = kWired;
        wired.description = "Onboard Ethernet";
        plat::net::Adapter wifi;
        wifi.name = kWifi;
        wifi.description = "Wireless LAN Card";
        wifi.wifi = true;
        ASSERT_TRUE(plat::net::SetAdapters({wired, wifi}));
        // Together the three networks cover no encryption, WEP and WPA, and both network kinds.
        // The cipher 0x100 is the one CipherEncryption maps to ET_WPA.
        ASSERT_TRUE(plat::wlan::SetAccessPoints({
            AccessPoint{"Lobby", 6, plat::wlan::kBssInfrastructure, -48, plat::wlan::kCipherNone,
                        ""},
            AccessPoint{"Printer-7F", 11, plat::wlan::kBssIndependent, -62,
                        plat::wlan::kCipherWep40, "12345"},
            AccessPoint{"Studio", 1, plat::wlan::kBssInfrastructure, -71, 0x100, ""},
        }));
    }
    void TearDown() override {
        plat::SetSetting("version", "");
        // The binding test hides wlanapi.dll and leaves it hidden, so it is restored here.
        plat::SetSetting("absentmodules", "");
        plat::wlan::ClearWlan();
        plat::net::SetAdapters({});
    }
    // The list's copy of the machine's interface at `index`.
    static std::unique_ptr<Native> Interface(int index) {
        // The list lives only inside this function, so the interface found is copied before it
        // goes away.
        CNetworkInterfaceList list;
        EXPECT_EQ(list.RetrieveNetworkInterfaces(), 0u);
        CNetworkInterface* found = list.GetNetworkInterface(index);
        // Null when the list has no interface at that index; the tests assert on the pointer
        // before using it.
        return found ? std::make_unique<Native>(*found) : nullptr;
    }
};

TEST_F(NativeWifi, CipherAndBssMaps) {
    struct Cipher {
        DWORD cipher;
        _ENCRYPTION_TYPE type;
    };
    // The numbers 3 and 0x102 give ET_NONE just as 0 does, while 2, 4 and the two values with the
    // top bit set give ET_UNKNOWN. A result of ET_NONE therefore does not by itself mean cipher 0.
    const Cipher ciphers[] = {{0, ET_NONE},
                              {1, ET_WEP},
                              {5, ET_WEP},
                              {0x101, ET_WEP},
                              {2, ET_UNKNOWN},
                              {4, ET_UNKNOWN},
                              {0x80000000, ET_UNKNOWN},
                              {0xFFFFFFFF, ET_UNKNOWN},
                              {0x100, ET_WPA},
                              {3, ET_NONE},
                              {0x102, ET_NONE}};
    for (const Cipher& c : ciphers) EXPECT_EQ(CipherEncryption(c.cipher), c.type) << c.cipher;
    struct Bss {
        DWORD bss;
        // An int, because a kind other than 1 or 2 gives the plain number 2, which is neither of
        // the two named types in this table.
        int type;
        const char* line;
    };
    const Bss types[] = {
        {1, NT_INFRASTRUCTURE, "dot11_BSS_type_infrastructure"},
        {2, NT_ADHOC, "dot11_BSS_type_independent"},
        {3, 2, "dot11_BSS_type_any"},
        {0, 2, "default"},
        {9, 2, "default"},
    };
    for (const Bss& b : types) {
        SCOPED_TRACE(b.bss);
        ::DeleteFileA(WifiLogPath());
        // The log is emptied before each call. Kinds 0 and 9 both log "default", so without that
        // the second would pass on the line left by the first.
        EXPECT_EQ(BssNetworkType(b.bss), b.type);
        EXPECT_TRUE(Logged(std::string("CNetworkInterface::RetrieveNetworkType() : ") + b.line));
    }
}

TEST_F(NativeWifi, BindingListsAnInterfacesNetworksWithOrWithoutBraces) {
    CVistaNativeWifiApi api;
    ASSERT_TRUE(api.IsBound());
    HANDLE client = nullptr;
    ASSERT_EQ(api.WlanOpenHandle(&client), 0u);
    ASSERT_NE(client, nullptr);
    // The text with braces is 38 characters long; skipping the first and taking 36 leaves the bare
    // GUID.
    std::string bare = std::string(kWifi).substr(1, 36);
    for (const std::string& guid : {std::string(kWifi), bare}) {
        SCOPED_TRACE(guid);
        PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
        ASSERT_EQ(api.WlanGetAvailableNetworkList(client, guid.c_str(), &list), 0u);
        EXPECT_EQ(list->dwNumberOfItems, 3u);
        // The list is allocated by the call that fills it, so each successful call needs its own
        // WlanFreeMemory.
        EXPECT_EQ(api.WlanFreeMemory(list), 0u);
    }
    EXPECT_TRUE(Logged("guid = " + bare));
    PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
    EXPECT_EQ(api.WlanGetAvailableNetworkList(client, "not-a-guid", &list),
              DWORD(ERROR_INVALID_PARAMETER));
    // A refused call leaves the pointer null, so there is nothing to free.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(api.WlanCloseHandle(client), 0u);

    // A system without the library: the binding loads, its operations fail.
    ASSERT_TRUE(plat::SetSetting("absentmodules", "wlanapi.dll"));
    // The library is looked up during construction, so the module has to be hidden before this
    // object is created.
    CVistaNativeWifiApi missing;
    EXPECT_FALSE(missing.IsBound());
    // Starts as a non-null value to show that the failing open writes null to it and does not just
    // leave it alone.
    HANDLE none = reinterpret_cast<HANDLE>(1);
    EXPECT_NE(missing.WlanOpenHandle(&none), 0u);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(Logged("LoadLibrary failed \n"));
    EXPECT_TRUE(
        Logged("CVistaNativeWifiApi:: ********** WlanOpenHandle() = NULL !!! ********** \n"));
}

TEST_F(NativeWifi, InterfacesAreTypedAndReadThroughTheNativeList) {
    auto wired = Interface(0);
    auto wifi = Interface(1);
    ASSERT_TRUE(wired && wifi);
    EXPECT_EQ(wired->GetInterfaceType(), IT_ETHERNET);
    EXPECT_EQ(wifi->GetInterfaceType(), IT_WIFI);
    // No SSID is read here: with none stored no network matches.
    EXPECT_EQ(wifi->GetSsidLength(), 0);
    EXPECT_EQ(wifi->GetEncryptionType(), ET_UNKNOWN);
    // With no match the channel keeps its default of 1.
    EXPECT_EQ(wifi->GetChannelNumber(), 1);
    EXPECT_TRUE(Logged("SSID not found among available network list !!!!!"));

    struct Case {
        const char* ssid;
        _ENCRYPTION_TYPE encryption;
        int network;
        BYTE signal;  // the network's quality, 2 x (dBm + 100)
        const char* line;
    };
    // At -62 dBm the quality is 2 x 38 = 76, and at -71 it is 2 x 29 = 58. Lobby's -48 would give
    // 104, and the expected value is the upper limit of 100.
    const Case cases[] = {
        {"Lobby", ET_NONE, NT_INFRASTRUCTURE, 100,
         "CNetworkInterface::RetrieveEncryptionType() Encryption Type = ET_NONE"},
        {"Printer-7F", ET_WEP, NT_ADHOC, 76,
         "CNetworkInterface::RetrieveEncryptionType() Encryption Type = ET_WEP"},
        {"Studio", ET_WPA, NT_INFRASTRUCTURE, 58,
         "CNetworkInterface::RetrieveEncryptionType() Encryption Type = ET_WPA"},
        {"Elsewhere", ET_UNKNOWN, 2, 0, "SSID not found among available network list !!!!!"},
    };
    // The same interface is used throughout. "Elsewhere" comes after "Studio", so its ET_UNKNOWN
    // and signal 0 show that a failed lookup replaces the earlier results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ssid);
        ::DeleteFileA(WifiLogPath());
        // The SSID has to be stored first, because RetrieveWiFiParameters looks for the network by
        // it.
        ASSERT_EQ(wifi->SetSsid(reinterpret_cast<const BYTE*>(c.ssid),
                                static_cast<BYTE>(std::strlen(c.ssid))),
                  0u);
        ASSERT_EQ(wifi->RetrieveWiFiParameters(), 0u);
        EXPECT_EQ(wifi->GetEncryptionType(), c.encryption);
        EXPECT_EQ(wifi->GetNetworkType(), c.network);
        EXPECT_TRUE(Logged(c.line));
        _WIFI_STATUS status;
        // Filled with a marker so that the zero in Reserved shows that the call wrote the field.
        std::memset(&status, 0xEE, sizeof status);
        EXPECT_EQ(wifi->GetWiFiStatus(&status), 0u);
        EXPECT_EQ(status.SignalLevel, c.signal);
        EXPECT_EQ(status.Reserved[0], 0);
    }
    _WIFI_STATUS status;
    EXPECT_EQ(wired->GetWiFiStatus(&status), DWORD(ERROR_NOT_SUPPORTED));
}

TEST_F(NativeWifi, SecuritySettingsBecomeANativeProfile) {
    auto wifi = Interface(1);
    ASSERT_NE(wifi, nullptr);
    _PC_WEP_PARAMETER wpa{};
    wpa.EncryptionType = ET_WPA;
    BYTE ssid[33] = "Printer-7F";
    // The call returns 87, yet the SSID is stored and SetProfile is entered and left, as the
    // checks below show. A nonzero result here does not mean that nothing changed.
    EXPECT_EQ(wifi->SaveWepParametersToDevice(wpa, ssid), 87u);
    EXPECT_TRUE(plat::wlan::PreferredLists().empty());  // no service on this system
    BYTE stored[32] = {};
    ASSERT_EQ(wifi->GetSsid(stored), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored), wifi->GetSsidLength()), "Printer-7F");
    for (const char* line : {"OS is VISTA", "CPrinterParameter::SetProfile() :Entering... \n",
                             "CPrinterParameter::SetProfile() : Exiting... \n"})
        EXPECT_TRUE(Logged(line)) << line;

    struct Case {
        _ENCRYPTION_TYPE encryption;
        std::string key;
        const char* encryptionText;
        const char* material;
    };
    // The key is binary and contains a zero byte, so its length of 5 is stated. Each byte becomes
    // two lower-case hex digits: 1f a0 00 7e ff gives "1fa0007eff".
    const Case cases[] = {{ET_NONE, "", "none", ""},
                          {ET_WEP, std::string("\x1f\xa0\x00\x7e\xff", 5), "WEP", "1fa0007eff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encryptionText);
        // A new binding for each case, so that no profile text of the previous case can satisfy
        // the comparison.
        CVistaNativeWifiApi api;
        Native::FillNativeProfile(api, "Printer-7F", c.encryption,
                                  reinterpret_cast<const BYTE*>(c.key.data()),
                                  static_cast<DWORD>(c.key.size()), kWifi);
        // The order is that of the profile text indexes. Only 5, the encryption, and 9, the key
        // material, change between the cases. The loop below runs to kProfileTextCount, so this
        // table must have at least that many entries.
        const char* expected[] = {"Printer-7F", "Printer-7F",     "IBSS",  "manual",
                                  "open",       c.encryptionText, "false", "networkKey",
                                  "false",      c.material};
        for (int i = 0; i < CVistaNativeWifiApi::kProfileTextCount; ++i)
            EXPECT_STREQ(api.GetProfileText(i), expected[i]) << i;
        // The interface was given with braces, and the binding keeps it without them.
        EXPECT_EQ(std::string(api.GetInterfaceGuid()), std::string(kWifi).substr(1, 36));
    }
}

}  // namespace
