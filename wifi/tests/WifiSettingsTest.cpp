// An interface's Wi-Fi settings through the NDIS user-mode I/O device and the
// wireless configuration service library: the interface types the list decides,
// the settings written and read back, the preferred network handed to the service
// in both entry layouts, and the signal level.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NetworkInterface.h"
#include "NetworkInterfaceList.h"
#include "WifiLog.h"
#include "WizmoraLogFile.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Paths.h"
#include "machine/Root.h"
#include "machine/Wlan.h"
#include "ntddndis.h"

namespace {

using plat::wlan::AccessPoint;
using plat::wlan::Radio;

// The two names double as the device names that radios, scripted failures and preferred lists are
// keyed by. In the fixture the wired adapter sits at list index 0 and the Wi-Fi one at index 1.
const char kWired[] = "{6C000000-0000-4000-8000-0000000000E1}";
const char kWifi[] = "{6C000000-0000-4000-8000-0000000000F1}";

using airbrack_test::LogFile;

// The search moves on one character after a hit, so overlapping matches count too. Tests use it
// where a line must appear an exact number of times, since a plain find cannot tell one warning
// from several.
size_t Count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// A test's view of the protected members.
class Inspected : public CNetworkInterface {
public:
    using CNetworkInterface::CNetworkInterface;
    // Inheriting constructors does not bring in the base's copy constructor, so this one is
    // written out. WifiInterface() relies on it to turn an interface owned by a list into an
    // Inspected object.
    explicit Inspected(const CNetworkInterface& other) : CNetworkInterface(other) {}
    using CNetworkInterface::AddNetworkToFavorites;
    using CNetworkInterface::HexToAscii;
    using CNetworkInterface::RetrieveWiFiParameters;
};

// Each test starts with one wired and one Wi-Fi adapter and a radio tuned to "HomeNet". The
// simulated machine lives outside the fixture object, so whatever a test scripts has to be undone
// in TearDown or it would reach the next test.
class WifiSettings : public testing::Test {
protected:
    // The log is deleted first because the tests search the whole file, and a line left by an
    // earlier test would satisfy them. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ::DeleteFileA(WifiLogPath());
        plat::net::Adapter wired;
        wired.name = kWired;
        wired.description = "Onboard Ethernet";
        wired.addresses = {{"192.168.1.20", "255.255.255.0"}};
        plat::net::Adapter wifi;
        wifi.name = kWifi;
        wifi.description = "Wireless LAN Card";
        wifi.wifi = true;
        wifi.addresses = {{"169.254.3.4", "255.255.0.0"}};
        // The order given here fixes the indexes 0 and 1 that the tests pass to
        // GetNetworkInterface().
        ASSERT_TRUE(plat::net::SetAdapters({wired, wifi}));
        Radio radio;
        radio.ssid = "HomeNet";
        // The length is separate from the string, so a test can make the adapter report a length
        // that does not match its name. AdapterValuesReadAsTheirTypes uses this to report 40 for a
        // 32-character name.
        radio.ssidLength = 7;
        ASSERT_TRUE(plat::wlan::SetRadio(kWifi, radio));
    }
    // Radios, scripted failures and recorded preferred lists go first, then the adapters, then the
    // service version that one test switches for each case.
    void TearDown() override {
        plat::wlan::ClearWlan();
        plat::net::SetAdapters({});
        plat::SetSetting(plat::wlan::kWzcVersionSetting, "");
    }

    // The machine's Wi-Fi interface as the list reads it.
    static std::unique_ptr<Inspected> WifiInterface() {
        // The list is local, so its interface is copied before it goes away. Every call reads the
        // adapter afresh, which is how tests see changed radio values. The check on the next line
        // is an EXPECT because ASSERT macros cannot be used in a function that returns a value;
        // callers check for null instead.
        CNetworkInterfaceList list;
        EXPECT_EQ(list.RetrieveNetworkInterfaces(), 0u);
        CNetworkInterface* found = list.GetNetworkInterface(1);
        if (!found) return nullptr;
        // Copies carry the type and parameters the list read.
        return std::make_unique<Inspected>(*found);
    }
};

TEST_F(WifiSettings, TheListTypesEachInterfaceFromItsAdapter) {
    CNetworkInterfaceList list;
    ASSERT_EQ(list.RetrieveNetworkInterfaces(), 0u);
    CNetworkInterface* wired = list.GetNetworkInterface(0);
    CNetworkInterface* wifi = list.GetNetworkInterface(1);
    EXPECT_EQ(wired->GetInterfaceType(), IT_ETHERNET);
    EXPECT_EQ(wifi->GetInterfaceType(), IT_WIFI);
    // The SSID comes back as raw bytes without a promised terminator, so the text is built from
    // the buffer and a length, here 7.
    BYTE ssid[32] = {};
    EXPECT_EQ(wifi->GetSsid(ssid), 0u);
    EXPECT_EQ(wifi->GetSsidLength(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ssid), 7), "HomeNet");
    // The radio in SetUp names neither a channel nor a profile type, so channel 1 and PT_UNKNOWN
    // are what an interface reports when nobody has set them.
    EXPECT_EQ(wifi->GetChannelNumber(), 1);
    EXPECT_EQ(wifi->GetProfileType(), PT_UNKNOWN);
    EXPECT_EQ(wifi->GetNetworkType(), NT_INFRASTRUCTURE);
    EXPECT_EQ(wifi->GetEncryptionType(), ET_NONE);
    // The wired adapter has no radio, so its SSID query is refused. That refusal is logged but
    // does not fail the list: RetrieveNetworkInterfaces() still returned 0 above.
    std::string log = LogFile();
    EXPECT_NE(log.find("RetrieveSSId() returns ERROR_NOT_SUPPORTED (perhaps this interface is not "
                       "a WiFi one)"),
              std::string::npos);

    // The type filters.
    struct Case {
        _INTERFACE_TYPE type;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {IT_ALL, {kWired, kWifi}},
        {IT_ETHERNET, {kWired}},
        {IT_WIFI, {kWifi}},
        {IT_UNKNOWN, {}},
    };
    // Names are compared as ordered vectors, so a filter must keep the list's own order as well as
    // pick the right interfaces. A type that matches nothing gives an empty array and still
    // returns 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CPtrArray found;
        ASSERT_EQ(list.GetNetworkInterfaces(c.type, found), 0u);
        std::vector<std::string> names;
        for (int i = 0; i < found.GetSize(); ++i) {
            // The array holds untyped pointers, hence the cast. Each element is a heap copy owned
            // by the caller, so it is deleted here once its name has been taken.
            auto* copy = static_cast<CNetworkInterface*>(found[i]);
            names.push_back(static_cast<LPCSTR>(copy->GetName()));
            delete copy;
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(WifiSettings, AdapterValuesReadAsTheirTypes) {
    struct Case {
        const char* name;
        DWORD ssidLength;
        DWORD wepStatus;
        DWORD infrastructure;
        BYTE expectedLength;
        _ENCRYPTION_TYPE encryption;
        _NETWORK_TYPE network;
    };
    // Only an enabled WEP status reads as ET_WEP; a WEP key that is absent reads as no encryption,
    // while an absent AES key reads as ET_UNKNOWN. In the last row the length 40 is cut to 32, and
    // the infrastructure value 2 passes through unchanged instead of being mapped to a named type.
    const Case cases[] = {
        {"WEP enabled, ad hoc", 7, Ndis802_11WEPEnabled, 0, 7, ET_WEP, NT_ADHOC},
        {"WEP disabled", 7, Ndis802_11WEPDisabled, 1, 7, ET_NONE, NT_INFRASTRUCTURE},
        {"key absent", 7, Ndis802_11WEPKeyAbsent, 1, 7, ET_NONE, NT_INFRASTRUCTURE},
        {"TKIP", 7, Ndis802_11Encryption2Enabled, 1, 7, ET_WPA, NT_INFRASTRUCTURE},
        {"AES", 7, Ndis802_11Encryption3Enabled, 1, 7, ET_WPA, NT_INFRASTRUCTURE},
        {"AES key absent", 7, Ndis802_11Encryption3KeyAbsent, 1, 7, ET_UNKNOWN, NT_INFRASTRUCTURE},
        {"a length of 40", 40, Ndis802_11WEPDisabled, 2, 32, ET_NONE,
         static_cast<_NETWORK_TYPE>(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileA(WifiLogPath());
        Radio radio;
        // The name fills all 32 bytes in every case, so only the reported length differs between 7
        // and 40.
        radio.ssid = std::string(32, 'N');
        radio.ssidLength = c.ssidLength;
        radio.wepStatus = c.wepStatus;
        radio.infrastructure = c.infrastructure;
        ASSERT_TRUE(plat::wlan::SetRadio(kWifi, radio));
        // The interface is made after SetRadio because its parameters are read while the list is
        // retrieved; an older object would still hold the previous case's values.
        auto wifi = WifiInterface();
        ASSERT_NE(wifi, nullptr);
        EXPECT_EQ(wifi->GetSsidLength(), c.expectedLength);
        EXPECT_EQ(wifi->GetEncryptionType(), c.encryption);
        EXPECT_EQ(wifi->GetNetworkType(), c.network);
        // The cut must be reported exactly once for length 40 and not at all for 7.
        EXPECT_EQ(Count(LogFile(), "ERROR RetrieveSSId() : SSIdLength=40 > max=32"),
                  c.ssidLength == 40 ? 1u : 0u);
    }
}

TEST_F(WifiSettings, NonWifiInterfacesRefuseTheParameters) {
    CNetworkInterfaceList list;
    ASSERT_EQ(list.RetrieveNetworkInterfaces(), 0u);
    CNetworkInterface* wired = list.GetNetworkInterface(0);
    BYTE ssid[32] = {};
    const BYTE name[] = "Lobby";
    // Setters on a wired interface answer with an error code. The getters that return the value
    // itself cannot, so they give fixed values: length 0, network type 2, channel 255, PT_UNKNOWN
    // and ET_NONE. Callers should check the interface type before using those.
    EXPECT_EQ(wired->SetSsid(name, 5), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(wired->GetSsid(ssid), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(wired->GetSsidLength(), 0);
    EXPECT_EQ(wired->SetNetworkType(NT_ADHOC), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(wired->GetNetworkType(), static_cast<_NETWORK_TYPE>(2));
    EXPECT_EQ(wired->SetChannelNumber(6), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(wired->GetChannelNumber(), 255);
    EXPECT_EQ(wired->SetProfileType(PT_802_11G), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(wired->GetProfileType(), PT_UNKNOWN);
    EXPECT_EQ(wired->SetEncryptionType(ET_WEP), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(wired->GetEncryptionType(), ET_NONE);
    EXPECT_EQ(wired->SaveWiFiParametersToDevice(), DWORD(ERROR_NOT_SUPPORTED));
    std::string log = LogFile();
    EXPECT_NE(log.find("ERROR : SetSsid() method not supported for a non-wifi itf."),
              std::string::npos);
    EXPECT_NE(log.find("ERROR : GetChannelNumber() method not supported for a non-wifi itf."),
              std::string::npos);
    EXPECT_NE(log.find("ERROR : SaveWiFiParametersToDevice() called on a non-wifi interface"),
              std::string::npos);

    // A Wi-Fi interface without parameters (made from no record).
    Inspected bare(3, nullptr);
    // Forcing the type gets the call past the interface type check, so it stops at the later check
    // for missing parameters. Both checks return the same code, and only the log line tells them
    // apart.
    bare.SetInterfaceType(IT_WIFI);
    EXPECT_EQ(bare.SetSsid(name, 5), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_NE(LogFile().find("ERROR : SetSsid() no wifi parameters for this interface."),
              std::string::npos);
}

TEST_F(WifiSettings, StoredSsidAndNetworkTypeReachTheAdapter) {
    auto wifi = WifiInterface();
    ASSERT_NE(wifi, nullptr);
    const BYTE ssid[] = "Printer-7F";
    // The length is passed explicitly and leaves out the terminator: "Printer-7F" is 10 bytes.
    ASSERT_EQ(wifi->SetSsid(ssid, 10), 0u);
    ASSERT_EQ(wifi->SetNetworkType(NT_ADHOC), 0u);
    // The setters change only the object; this call sends the values to the adapter. The failing
    // save further down shows it, since a new network type set there never reaches the radio.
    ASSERT_EQ(wifi->SaveWiFiParametersToDevice(), 0u);
    Radio radio = plat::wlan::RadioOf(kWifi);
    EXPECT_EQ(radio.ssidLength, 10u);
    EXPECT_EQ(radio.ssid, "Printer-7F");
    EXPECT_EQ(radio.infrastructure, 0u);

    // Read back into a fresh interface.
    auto again = WifiInterface();
    // Bytes beyond the reported length are not part of the name, so the string is cut by
    // GetSsidLength().
    BYTE back[32] = {};
    ASSERT_EQ(again->GetSsid(back), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), again->GetSsidLength()), "Printer-7F");
    EXPECT_EQ(again->GetNetworkType(), NT_ADHOC);

    // A failing set is the result, and the network type is not sent after it.
    ASSERT_EQ(wifi->SetNetworkType(NT_INFRASTRUCTURE), 0u);
    ASSERT_TRUE(plat::wlan::ScriptOidFailure(kWifi, OID_802_11_SSID, ERROR_GEN_FAILURE));
    EXPECT_EQ(wifi->SaveWiFiParametersToDevice(), DWORD(ERROR_GEN_FAILURE));
    // The radio still holds 0 from the first save although the object now says infrastructure. The
    // SSID is sent first, and its failure ends the save before the network type goes out.
    EXPECT_EQ(plat::wlan::RadioOf(kWifi).infrastructure, 0u);
    EXPECT_NE(LogFile().find("ERROR : SaveSSIdToDevice() failed (LastError=31)"),
              std::string::npos);
}

// Builds the settings structure from plain values. A lengthCode of 0 asks for a 64-bit key and 1
// for a 128-bit key; index is the key slot, and key is either text or hex digits depending on
// format.
_PC_WEP_PARAMETER Wep(_ENCRYPTION_TYPE encryption, int auth, int lengthCode, int index, int format,
                      const std::string& key) {
    _PC_WEP_PARAMETER wep{};
    wep.EncryptionType = encryption;
    wep.AuthMode = auth;
    wep.KeyLength = lengthCode;
    wep.KeyIndex = index;
    wep.KeyFormat = format;
    // The copy stops at the size of the Key field, so a key that fills it has no terminator. The
    // structure was zeroed above, so a shorter key is followed by zero bytes.
    std::memcpy(wep.Key, key.data(), std::min(key.size(), sizeof wep.Key));
    return wep;
}

// The preferred list the service is handed, from its documented offsets.
std::vector<BYTE> ExpectedList(const std::string& ssid, const std::string& key) {
    // The buffer is 720 bytes: two 4-byte values, then one entry whose first field holds its own
    // size, 720 - 8 = 712. Tests compare the whole buffer, so any byte not set here must be zero
    // in what the service receives.
    std::vector<BYTE> list(720, 0);
    auto put = [&](size_t at, DWORD value) { std::memcpy(&list[at], &value, 4); };
    put(0, 1);
    put(4, 1);
    put(8, 712);
    put(12, 3);
    // Names and keys are stored as a length followed by raw bytes: the SSID length at 24 and its
    // bytes from 28, the key length at 120 and its bytes from 124.
    put(24, static_cast<DWORD>(ssid.size()));
    std::memcpy(&list[28], ssid.data(), ssid.size());
    put(104, 0);
    put(116, 0);
    put(120, static_cast<DWORD>(key.size()));
    std::memcpy(&list[124], key.data(), key.size());
    put(156, 0);
    return list;
}

TEST_F(WifiSettings, SecuritySettingsReachTheAdapterAndTheService) {
    // These are the bytes that the hex cases must decode to: "1F2E3D4C5B" is ten digits and gives
    // five bytes, and 26 digits give the 13 bytes of key128.
    const std::string key64("\x1f\x2e\x3d\x4c\x5b", 5);
    const std::string key128("\xa0\xb1\xc2\xd3\xe4\xf5\x06\x17\x28\x39\x4a\x5b\x6c", 13);
    struct Case {
        const char* name;
        _PC_WEP_PARAMETER wep;
        const char* version;
        DWORD result;
        DWORD wepStatus;  // as the adapter holds it afterwards
        DWORD authMode;
        std::string key;  // the key bytes the adapter and the service get
        bool keySent;
    };
    // AuthMode 1, 2 and 3 reach the adapter as 0, 1 and 2, and 0 is treated like 3. The length
    // code sets how many key bytes are used: 5 for code 0 and 13 for code 1, so the 16-character
    // ASCII key is cut to "0123456789abc".
    const Case cases[] = {
        {"no key", Wep(ET_NONE, 1, 0, 0, KF_ASCII, ""), plat::wlan::kWzcOlderVersion, 0, 1, 0, "",
         false},
        {"64-bit ASCII", Wep(ET_WEP, 2, 0, 1, KF_ASCII, "Ab3#z"), plat::wlan::kWzcOlderVersion, 0,
         0, 1, "Ab3#z", true},
        {"64-bit hex, upper case", Wep(ET_WEP, 3, 0, 0, KF_HEXA, "1F2E3D4C5B"),
         plat::wlan::kWzcNewerVersion, 0, 0, 2, key64, true},
        {"64-bit hex, lower case", Wep(ET_WEP, 3, 0, 0, KF_HEXA, "1f2e3d4c5b"),
         plat::wlan::kWzcOlderVersion, 0, 0, 2, key64, true},
        {"128-bit ASCII", Wep(ET_WEP, 1, 1, 3, KF_ASCII, "0123456789abcdef"),
         plat::wlan::kWzcNewerVersion, 0, 0, 0, "0123456789abc", true},
        {"128-bit hex", Wep(ET_WEP, 2, 1, 2, KF_HEXA, "A0B1C2D3E4F5061728394A5B6C"),
         plat::wlan::kWzcOlderVersion, 0, 0, 1, key128, true},
        {"authentication 0 is automatic", Wep(ET_NONE, 0, 0, 0, KF_ASCII, ""),
         plat::wlan::kWzcNewerVersion, 0, 1, 2, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the earlier radio and recorded lists gives every case its own single preferred
        // list. The version and radio are then set before the interface is made, so it is built
        // against this case's service and adapter.
        plat::wlan::ClearWlan();
        ::DeleteFileA(WifiLogPath());
        ASSERT_TRUE(plat::SetSetting(plat::wlan::kWzcVersionSetting, c.version));
        Radio seeded;
        seeded.wepStatus = 7;  // neither value the settings write
        seeded.authMode = 0;
        ASSERT_TRUE(plat::wlan::SetRadio(kWifi, seeded));
        auto wifi = WifiInterface();
        ASSERT_NE(wifi, nullptr);
        EXPECT_EQ(wifi->IsNewWzcLayout(),
                  std::string(c.version) == plat::wlan::kWzcNewerVersion ? TRUE : FALSE);
        // 32 name bytes and a terminator fit here; the name is passed without a length, so its end
        // is found from the terminator.
        BYTE ssid[33] = "Printer-7F";
        EXPECT_EQ(wifi->SaveWepParametersToDevice(c.wep, ssid), c.result);

        Radio radio = plat::wlan::RadioOf(kWifi);
        EXPECT_EQ(radio.wepStatus, c.wepStatus);
        EXPECT_EQ(radio.authMode, c.authMode);
        if (c.keySent) {
            EXPECT_EQ(radio.key, c.key);
            // The top bit marks the key as the one used for transmitting, and the low bits carry
            // the slot. Slot 3 is therefore sent as 0x80000003.
            EXPECT_EQ(radio.keyIndex, 0x80000000u | static_cast<DWORD>(c.wep.KeyIndex));
        } else {
            EXPECT_TRUE(radio.key.empty());
        }
        std::vector<plat::wlan::PreferredList> lists = plat::wlan::PreferredLists();
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].guid, kWifi);
        EXPECT_EQ(lists[0].inFlags, 0x40000u);
        // The service version changes the entry size, 100 bytes for the newer layout and 92 for
        // the older, while the preferred list inside is the same for both.
        EXPECT_EQ(lists[0].entrySize,
                  std::string(c.version) == plat::wlan::kWzcNewerVersion ? 100u : 92u);
        EXPECT_EQ(lists[0].bytes, ExpectedList("Printer-7F", c.key));
        std::string log = LogFile();
        // Only AuthMode 0 falls back to the default, so the warning must appear once there and
        // never for 1, 2 or 3.
        EXPECT_EQ(Count(log,
                        "SaveWepParametersToDevice() : invalid AuthMode ; using "
                        "AuthModeAutoSwitch as default"),
                  c.wep.AuthMode == 0 ? 1u : 0u);
        EXPECT_NE(log.find("AddNetworkToFavorites() succeed !"), std::string::npos);
    }
}

TEST_F(WifiSettings, RefusedSecuritySettingsSendNothingAndKeepTheFirstError) {
    struct Case {
        const char* name;
        _PC_WEP_PARAMETER wep;
        DWORD result;
        const char* line;
        std::string registeredKey;
    };
    // Result 87 is ERROR_INVALID_PARAMETER. Since all three cases share it, the log line is what
    // shows which check refused: the encryption type, a length code other than 0 or 1, or an
    // unknown key format.
    const Case cases[] = {
        {"WPA", Wep(ET_WPA, 1, 0, 0, KF_ASCII, "Ab3#z"), 87,
         "ERROR : SaveWepParametersToDevice() : WPA encryption not supported", ""},
        {"unknown key length", Wep(ET_WEP, 1, 2, 0, KF_ASCII, "Ab3#z"), 87,
         "ERROR : SaveWepKeyToDevice() (Unmanaged KeyLength)", ""},
        {"unknown key format", Wep(ET_WEP, 1, 0, 0, 2, "Ab3#z"), 87,
         "ERROR : SaveWepKeyToDevice() (Unknown KeyFormat)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the wireless state leaves the adapters in place, so the Wi-Fi interface is
        // still found without a new SetRadio call.
        plat::wlan::ClearWlan();
        ::DeleteFileA(WifiLogPath());
        auto wifi = WifiInterface();
        ASSERT_NE(wifi, nullptr);
        BYTE ssid[33] = "Printer-7F";
        EXPECT_EQ(wifi->SaveWepParametersToDevice(c.wep, ssid), c.result);
        EXPECT_TRUE(plat::wlan::RadioOf(kWifi).key.empty());
        EXPECT_NE(LogFile().find(c.line), std::string::npos);
        // The network is still registered, and its success does not hide the error.
        ASSERT_EQ(plat::wlan::PreferredLists().size(), 1u);
        // A refused key must not reach the service either: the network is registered with a key
        // length of 0.
        EXPECT_EQ(plat::wlan::PreferredLists()[0].bytes,
                  ExpectedList("Printer-7F", c.registeredKey));
    }

    // A failing driver request is the result, even though the registration succeeds.
    plat::wlan::ClearWlan();
    auto wifi = WifiInterface();
    ASSERT_TRUE(plat::wlan::ScriptOidFailure(kWifi, OID_802_11_AUTHENTICATION_MODE, 31));
    BYTE ssid[33] = "Printer-7F";
    // Error 31 from the authentication request survives the successful registration that follows,
    // so a nonzero result does not mean the network is missing from the preferred list.
    EXPECT_EQ(wifi->SaveWepParametersToDevice(Wep(ET_NONE, 1, 0, 0, KF_ASCII, ""), ssid), 31u);
    EXPECT_EQ(plat::wlan::PreferredLists().size(), 1u);

    // An SSID of more than 32 bytes without a terminator is cut at 32.
    plat::wlan::ClearWlan();
    // All 40 bytes are 'L', so a search for a terminator must stop by itself at 32, the most an
    // SSID can hold.
    BYTE longName[40];
    std::memset(longName, 'L', sizeof longName);
    EXPECT_EQ(wifi->SaveWepParametersToDevice(Wep(ET_NONE, 1, 0, 0, KF_ASCII, ""), longName), 0u);
    // The list from the previous step was cleared, so the single one found here comes from the
    // long name.
    ASSERT_EQ(plat::wlan::PreferredLists().size(), 1u);
    EXPECT_EQ(plat::wlan::PreferredLists()[0].bytes, ExpectedList(std::string(32, 'L'), ""));
}

TEST_F(WifiSettings, FavoritesRefuseIncompleteNetworks) {
    auto wifi = WifiInterface();
    ASSERT_NE(wifi, nullptr);
    const BYTE key[5] = {1, 2, 3, 4, 5};
    struct Case {
        const char* guid;
        const char* ssid;
        const BYTE* key;
        DWORD length;
        DWORD result;
    };
    // A key length needs key bytes behind it, so a null key with length 5 is refused. Length 64
    // must be refused before the key is read, because the array holds only 5 bytes. The wired
    // adapter passes the argument checks and fails with ERROR_FILE_NOT_FOUND.
    const Case cases[] = {
        {"", "Lobby", nullptr, 0, 87},
        {kWifi, "", nullptr, 0, 87},
        {kWifi, "Lobby", nullptr, 5, 87},
        {kWifi, "Lobby", key, 64, 87},
        {kWired, "Lobby", key, 5, DWORD(ERROR_FILE_NOT_FOUND)},
        {kWifi, "Lobby", key, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.guid) + "/" + c.ssid);
        EXPECT_EQ(wifi->AddNetworkToFavorites(c.guid, c.ssid, c.key, c.length, Ndis802_11IBSS),
                  c.result);
    }
    // Only the last case gets as far as a recorded list; the refused ones, the wired adapter
    // included, leave nothing behind.
    ASSERT_EQ(plat::wlan::PreferredLists().size(), 1u);
    EXPECT_EQ(plat::wlan::PreferredLists()[0].bytes,
              ExpectedList("Lobby", std::string("\x01\x02\x03\x04\x05", 5)));
}

TEST_F(WifiSettings, HexDigitPairsGiveTheirByte) {
    struct Case {
        const char* digits;
        BYTE value;
    };
    // The first digit is the high half of the byte, so "7e" is 7 * 16 + 14 = 126, and letter case
    // does not matter. A character that is no hex digit counts as 0 without an error, so "g1"
    // gives 1; callers get no sign of bad input.
    const Case cases[] = {{"00", 0x00}, {"09", 0x09}, {"a0", 0xA0}, {"A0", 0xA0},
                          {"fF", 0xFF}, {"7e", 0x7E}, {"g1", 0x01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        // The function is given a writable local copy, three bytes with the terminator included.
        char digits[3];
        std::memcpy(digits, c.digits, 3);
        EXPECT_EQ(Inspected::HexToAscii(digits), c.value);
    }
}

TEST_F(WifiSettings, SignalLevelFollowsTheAccessPointsStrength) {
    struct Case {
        LONG dbm;
        BYTE percent;
    };
    // The division truncates toward zero: -70 dBm is 100 - 62, not 100 - 63.
    const Case cases[] = {{-50, 60}, {-90, 15}, {-10, 100}, {-5, 100}, {-110, 0},
                          {-120, 0}, {-30, 83}, {-70, 38},  {-100, 3}};
    // One interface object serves all cases while the access point changes, so the level has to be
    // queried on each call and not kept from when the object was made.
    auto wifi = WifiInterface();
    ASSERT_NE(wifi, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbm);
        // The access point carries the SSID that SetUp gave the radio, so it is the network the
        // interface is on. Strengths beyond the scale are held at its ends: -5 dBm gives 100 like
        // -10, and -120 gives 0 like -110.
        ASSERT_TRUE(plat::wlan::SetAccessPoints({AccessPoint{
            "HomeNet", 6, plat::wlan::kBssInfrastructure, c.dbm, plat::wlan::kCipherNone, ""}}));
        _WIFI_STATUS status;
        // Filling the structure with 0xEE first shows that the call itself writes the level and
        // clears the reserved bytes.
        std::memset(&status, 0xEE, sizeof status);
        EXPECT_EQ(wifi->GetWiFiStatus(&status), 0u);
        EXPECT_EQ(status.SignalLevel, c.percent);
        EXPECT_EQ(status.Reserved[0], 0);
        EXPECT_EQ(status.Reserved[1], 0);
    }
    std::string log = LogFile();
    EXPECT_NE(log.find("GetWiFiStatus() : wifiSignalStrength=-50 dBm (60 %)"), std::string::npos);

    // Out of range: the query's error, and 100 beside it.
    ASSERT_TRUE(plat::wlan::SetAccessPoints({}));
    _WIFI_STATUS status{};
    EXPECT_EQ(wifi->GetWiFiStatus(&status), DWORD(ERROR_NOT_READY));
    // The level is 100 even though the query failed, so it means nothing unless the result is 0.
    EXPECT_EQ(status.SignalLevel, 100);
    EXPECT_EQ(wifi->GetWiFiStatus(nullptr), DWORD(ERROR_INVALID_PARAMETER));

    CNetworkInterfaceList list;
    ASSERT_EQ(list.RetrieveNetworkInterfaces(), 0u);
    // The fill removes the 100 left by the earlier failure, so the value checked below must have
    // been written by this call.
    std::memset(&status, 0xEE, sizeof status);
    EXPECT_EQ(list.GetNetworkInterface(0)->GetWiFiStatus(&status), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(status.SignalLevel, 100);
    EXPECT_EQ(status.Reserved[0], 0);
}

TEST_F(WifiSettings, ABusyAdapterIsOpenedAgain) {
    struct Case {
        DWORD busy;
        DWORD result;
        size_t retries;
        bool recovered;
    };
    // At most 100 opens are made. With 4 busy answers there are 4 retries and the fifth open
    // succeeds; with 100, the first open and 99 retries all fail and ERROR_BUSY is returned.
    const Case cases[] = {{0, 0, 0, false}, {4, 0, 4, true}, {100, ERROR_BUSY, 99, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busy);
        ::DeleteFileA(WifiLogPath());
        double speed = plat::ClockSpeed();
        // In the longest case 99 waits of 100 ms make 9.9 seconds on that clock, which at this
        // speed pass in about 10 ms.
        plat::SetClockSpeed(1000);  // the retries wait 100 ms each on the layer clock
        ASSERT_TRUE(plat::wlan::ScriptBusyOpens(kWifi, c.busy));
        // The interface is made directly because retrieving a list would open the adapter as well,
        // using up busy answers and adding to the open count.
        Inspected wifi(1, nullptr);
        wifi.SetName(kWifi);
        EXPECT_EQ(wifi.RetrieveWiFiParameters(), c.result);
        // Restored right after the timed call, so the faster clock covers nothing but the retries.
        plat::SetClockSpeed(speed);
        std::string log = LogFile();
        EXPECT_EQ(Count(log, "OpenNdisDevice() : ERROR_BUSY ; trying again ("), c.retries);
        // The first retry reports 99 attempts left, so this line must be there whenever a retry
        // took place, however many followed.
        if (c.retries) {
            EXPECT_NE(log.find("OpenNdisDevice() : ERROR_BUSY ; trying again (99 attempts left)"),
                      std::string::npos);
        }
        EXPECT_EQ(Count(log, "OpenNdisDevice() : success after several attempts"),
                  c.recovered ? 1u : 0u);
        // One open more than the busy answers, up to the limit: 0 gives 1, 4 gives 5 and 100 gives
        // 100.
        EXPECT_EQ(plat::wlan::RadioOf(kWifi).opens, c.busy > 99 ? 100u : c.busy + 1);
        // The type follows from the outcome: a successful read makes the interface IT_WIFI, while
        // a device that stays busy leaves it IT_UNKNOWN.
        EXPECT_EQ(wifi.GetInterfaceType(), c.result ? IT_UNKNOWN : IT_WIFI);
        // Clears the adapter's open count, so the next case starts counting from zero.
        plat::wlan::ClearWlan();
    }
}

}  // namespace
