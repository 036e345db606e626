// The machine's Wi-Fi side: the NDIS user-mode I/O device over the radios kept in
// the root, the access point a radio joins, and the wireless configuration
// service's library in both of its entry layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/Adapters.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "machine/Wlan.h"
#include "ntddndis.h"
#include "nuiouser.h"
#include "wlanapi.h"
#include "wzcsapi.h"

namespace {

using plat::wlan::AccessPoint;
using plat::wlan::Radio;

// Checks the Wi-Fi layer from two sides: through the store's own functions and through the Windows
// calls a program makes. The fixture gives each test one wired and one Wi-Fi adapter and three
// access points, and clears them afterwards. Device wraps a handle to the NDIS device and turns
// each request into an error code, with 0 for success, while Entry builds the byte records that
// the service library takes. Several tests write on one side and read on the other, so that a
// wrong offset or unit shows up.
const char kWired[] = "{7A000000-0000-4000-8000-0000000000E1}";
const char kWifi[] = "{7A000000-0000-4000-8000-0000000000F1}";

// Later tests rely on this order and these numbers. The signals of -48, -62 and -71 dBm give
// qualities of 104, cut to 100, then 76 and 58. The three cover an open network, an ad hoc network
// with a short WEP key and an infrastructure network with a long one.
std::vector<AccessPoint> InRange() {
    AccessPoint open{"Lobby", 6, plat::wlan::kBssInfrastructure, -48, plat::wlan::kCipherNone, ""};
    // The key is written as two literals because a hexadecimal escape takes in every hexadecimal
    // digit after it, so the 9 would become part of the escape before it. Joined, they make the 5
    // bytes of a 40-bit key.
    AccessPoint wep{"Printer-7F",
                    11,
                    plat::wlan::kBssIndependent,
                    -62,
                    plat::wlan::kCipherWep40,
                    "ab\x01\xfe"
                    "9"};
    // The key has 13 characters, which are the 104 bits of this cipher.
    AccessPoint wide{
        "Studio",       1, plat::wlan::kBssInfrastructure, -71, plat::wlan::kCipherWep104,
        "0123456789abc"};
    return {open, wep, wide};
}

class Wlan : public testing::Test {
protected:
    void SetUp() override {
        plat::net::Adapter wired;
        wired.name = kWired;
        wired.description = "Onboard Ethernet";
        plat::net::Adapter wifi;
        wifi.name = kWifi;
        wifi.description = "Wireless Card";
        wifi.wifi = true;
        // A fatal failure in SetUp makes the test framework skip the test's body, so no test runs
        // on a half-made machine.
        ASSERT_TRUE(plat::net::SetAdapters({wired, wifi}));
        ASSERT_TRUE(plat::wlan::SetAccessPoints(InRange()));
    }
    // The settings are kept outside the fixture object, so they are put back here. A library left
    // marked as absent would otherwise fail to load in the next test.
    void TearDown() override {
        plat::wlan::ClearWlan();
        plat::net::SetAdapters({});
        plat::SetSetting("absentmodules", "");
        plat::SetSetting(plat::wlan::kWzcVersionSetting, "");
    }
};

// One open NDISUIO handle, closed at the end of its scope.
class Device {
public:
    // The constructor reports nothing when the open fails; a test finds out through Handle() or
    // through its first request.
    Device()
        : handle_(CreateFileA(NDISUIO_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Device() {
        // CreateFile reports failure with INVALID_HANDLE_VALUE and not with null, so that is the
        // value to compare with.
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    HANDLE Handle() const { return handle_; }

    // 0 or the error of the request.
    DWORD Request(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
        // The call needs this count when there is no OVERLAPPED structure. It is dropped
        // afterwards, so these tests do not check how many bytes the device says it returned.
        DWORD returned = 0;
        if (DeviceIoControl(handle_, code, const_cast<void*>(in), inSize, out, outSize, &returned,
                            nullptr))
            return 0;
        // Read straight after the failed call, before another call can replace it.
        return GetLastError();
    }
    // The name is sent without a terminator, and its size is in bytes: the 8 characters of the
    // prefix and the 38 of a GUID in braces make 92.
    DWORD Open(const std::string& adapter) {
        std::u16string name = u"\\DEVICE\\" + plat::Utf8ToUtf16(adapter);
        return Request(IOCTL_NDISUIO_OPEN_DEVICE, name.data(), static_cast<DWORD>(name.size() * 2),
                       nullptr, 0);
    }
    // Puts the object number in front of the value, which is the layout the set request reads.
    DWORD Set(DWORD oid, const std::vector<BYTE>& value) {
        std::vector<BYTE> in(4);
        std::memcpy(in.data(), &oid, 4);
        in.insert(in.end(), value.begin(), value.end());
        return Request(IOCTL_NDISUIO_SET_OID_VALUE, in.data(), static_cast<DWORD>(in.size()),
                       nullptr, 0);
    }
    DWORD SetWord(DWORD oid, DWORD value) {
        std::vector<BYTE> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return Set(oid, bytes);
    }
    // One buffer serves as input and output. The object number stays in its first four bytes, so
    // the value starts at offset 4 of the answer.
    DWORD Query(DWORD oid, std::vector<BYTE>* answer) {
        answer->assign(1024, 0);
        std::memcpy(answer->data(), &oid, 4);
        return Request(IOCTL_NDISUIO_QUERY_OID_VALUE, answer->data(), 1024, answer->data(), 1024);
    }
    DWORD QueryWord(DWORD oid, DWORD* value) {
        std::vector<BYTE> answer;
        DWORD error = Query(oid, &answer);
        // On failure *value keeps what it had, so callers look at the error first.
        if (!error) std::memcpy(value, answer.data() + 4, 4);
        return error;
    }

private:
    HANDLE handle_;
};

// An entry point of a loaded library as its type.
template <class Function>
Function EntryPoint(HMODULE library, const char* name) {
    // The step through a plain function pointer avoids the warning some compilers give for a cast
    // between unlike function types. A name that is not found stays null, which the tests check
    // before they call it.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// A short SSID is padded to the full 32-byte field, which gives 36 bytes. A longer one is kept
// whole, so 33 characters give 37 bytes and a test can send a length that the device must refuse.
std::vector<BYTE> SsidValue(const std::string& ssid) {
    std::vector<BYTE> value(4 + std::max<size_t>(32, ssid.size()), 0);
    DWORD length = static_cast<DWORD>(ssid.size());
    std::memcpy(value.data(), &length, 4);
    std::memcpy(value.data() + 4, ssid.data(), ssid.size());
    return value;
}

// The first word counts its own 12-byte header, so a 5-byte key gives 17. The key follows without
// padding.
std::vector<BYTE> WepValue(DWORD index, const std::string& key) {
    std::vector<BYTE> value(12 + key.size());
    DWORD length = static_cast<DWORD>(12 + key.size()), keyLength = static_cast<DWORD>(key.size());
    std::memcpy(value.data(), &length, 4);
    std::memcpy(value.data() + 4, &index, 4);
    std::memcpy(value.data() + 8, &keyLength, 4);
    std::memcpy(value.data() + 12, key.data(), key.size());
    return value;
}

// The points make the trip through the store's text files and back, including a negative signal
// and key bytes that are not printable.
TEST_F(Wlan, AccessPointsAndRadiosAreKeptInTheRoot) {
    std::vector<AccessPoint> points = plat::wlan::AccessPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].ssid, "Printer-7F");
    EXPECT_EQ(points[1].channel, 11u);
    EXPECT_EQ(points[1].bssType, plat::wlan::kBssIndependent);
    EXPECT_EQ(points[1].signalDbm, -62);
    EXPECT_EQ(points[1].key, std::string("ab\x01\xfe"
                                         "9"));
    // An SSID is 32 bytes at most.
    AccessPoint longName{std::string(40, 'x'), 3, 1, -80, 0, ""};
    ASSERT_TRUE(plat::wlan::SetAccessPoints({longName}));
    EXPECT_EQ(plat::wlan::AccessPoints().at(0).ssid, std::string(32, 'x'));

    Radio radio;
    // The length of 40 does not fit the 6-byte text on purpose: the store keeps both fields as
    // they are given, and only the device and the join put a limit on the length.
    radio.ssidLength = 40;
    radio.ssid = "Seeded";
    radio.wepStatus = 6;
    ASSERT_TRUE(plat::wlan::SetRadio(kWifi, radio));
    Radio back = plat::wlan::RadioOf(kWifi);
    EXPECT_EQ(back.ssidLength, 40u);
    EXPECT_EQ(back.ssid, "Seeded");
    EXPECT_EQ(back.wepStatus, 6u);
    // An adapter without a record is no error; it reads as a default radio, whose mode is 1,
    // infrastructure.
    EXPECT_EQ(plat::wlan::RadioOf("{unknown}").infrastructure, 1u);
}

TEST_F(Wlan, DeviceWritesAndReadsTheRadiosObjects) {
    Device device;
    ASSERT_NE(device.Handle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(device.Request(IOCTL_NDISUIO_BIND_WAIT, nullptr, 0, nullptr, 0), 0u);
    // Nothing is reached before an adapter is opened.
    DWORD value = 0;
    // The Windows handle is valid at this point; the error means that no adapter has been opened
    // through it.
    EXPECT_EQ(device.QueryWord(OID_802_11_INFRASTRUCTURE_MODE, &value),
              DWORD(ERROR_INVALID_HANDLE));
    ASSERT_EQ(device.Open(kWifi), 0u);

    // These writes make the radio fit the ad hoc access point, which the signal query further down
    // depends on. SSID, mode, WEP status and key all count for that; the authentication mode does
    // not.
    ASSERT_EQ(device.Set(OID_802_11_SSID, SsidValue("Printer-7F")), 0u);
    ASSERT_EQ(device.SetWord(OID_802_11_INFRASTRUCTURE_MODE, Ndis802_11IBSS), 0u);
    ASSERT_EQ(device.SetWord(OID_802_11_AUTHENTICATION_MODE, Ndis802_11AuthModeShared), 0u);
    ASSERT_EQ(device.SetWord(OID_802_11_WEP_STATUS, Ndis802_11WEPEnabled), 0u);
    ASSERT_EQ(device.Set(OID_802_11_ADD_WEP, WepValue(0x80000000u,
                                                      "ab\x01\xfe"
                                                      "9")),
              0u);

    std::vector<BYTE> answer;
    ASSERT_EQ(device.Query(OID_802_11_SSID, &answer), 0u);
    DWORD length = 0;
    std::memcpy(&length, answer.data() + 4, 4);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer.data()) + 8, 10), "Printer-7F");
    EXPECT_EQ(device.QueryWord(OID_802_11_INFRASTRUCTURE_MODE, &value), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(device.QueryWord(OID_802_11_WEP_STATUS, &value), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(device.QueryWord(OID_802_11_RSSI, &value), 0u);
    // The value arrives as an unsigned word, and the cast gives its sign back. -62 is the signal
    // of "Printer-7F", so this also shows which point was joined.
    EXPECT_EQ(static_cast<LONG>(value), -62);

    // Reads past the device, straight from the store, to show that the writes have reached the
    // machine root and not just the handle.
    Radio radio = plat::wlan::RadioOf(kWifi);
    EXPECT_EQ(radio.authMode, 1u);
    EXPECT_EQ(radio.keyIndex, 0x80000000u);
    EXPECT_EQ(radio.key, std::string("ab\x01\xfe"
                                     "9"));

    // Values the objects do not take.
    EXPECT_EQ(device.Set(OID_802_11_SSID, SsidValue(std::string(33, 's'))),
              DWORD(ERROR_INVALID_PARAMETER));
    // The record is right for this key, with length 17, until the next line spoils that one field,
    // so the refusal can only come from the length.
    std::vector<BYTE> badKey = WepValue(0, "12345");
    badKey[0] = 99;  // a length that is not 12 + the key's
    EXPECT_EQ(device.Set(OID_802_11_ADD_WEP, badKey), DWORD(ERROR_INVALID_PARAMETER));
    // The signal can be queried but not set, and Set answers as it does for an object it does not
    // know.
    EXPECT_EQ(device.SetWord(OID_802_11_RSSI, 5), DWORD(ERROR_NOT_SUPPORTED));
}

// Runs each radio twice, once through JoinedAccessPoint and once through the device's signal
// query, which must agree on whether a point was joined.
TEST_F(Wlan, ARadioJoinsOnlyTheAccessPointItMatches) {
    struct Case {
        const char* name;
        std::string ssid;
        DWORD infrastructure;
        DWORD wepStatus;
        std::string key;
        const char* joined;  // null: none
    };
    // Mode 0 is ad hoc and 1 infrastructure; WEP status 0 is on and 1 is off. The "Printer-7F"
    // cases that fail each change one field of the one that joins: the key, the mode or the WEP
    // status.
    const Case cases[] = {
        {"open network", "Lobby", 1, 1, "", "Lobby"},
        {"open network with WEP on", "Lobby", 1, 0, "", nullptr},
        {"WEP ad hoc with its key", "Printer-7F", 0, 0,
         "ab\x01\xfe"
         "9",
         "Printer-7F"},
        {"WEP ad hoc with another key", "Printer-7F", 0, 0,
         "ab\x01\xfe"
         "8",
         nullptr},
        {"WEP ad hoc in infrastructure mode", "Printer-7F", 1, 0,
         "ab\x01\xfe"
         "9",
         nullptr},
        {"WEP ad hoc with WEP off", "Printer-7F", 0, 1,
         "ab\x01\xfe"
         "9",
         nullptr},
        {"128-bit WEP", "Studio", 1, 0, "0123456789abc", "Studio"},
        {"SSID out of range", "Elsewhere", 1, 1, "", nullptr},
        {"no SSID", "", 1, 1, "", nullptr},
    };
    for (const Case& c : cases) {
        // The cases share one loop, so this puts the name of the running case into the failure
        // messages.
        SCOPED_TRACE(c.name);
        Radio radio;
        radio.ssid = c.ssid;
        radio.ssidLength = static_cast<DWORD>(c.ssid.size());
        radio.infrastructure = c.infrastructure;
        radio.wepStatus = c.wepStatus;
        radio.key = c.key;
        // SetRadio replaces the whole record, so nothing is left over from the case before.
        ASSERT_TRUE(plat::wlan::SetRadio(kWifi, radio));
        AccessPoint point;
        bool joined = plat::wlan::JoinedAccessPoint(kWifi, &point);
        EXPECT_EQ(joined, c.joined != nullptr);
        // Both are tested because a mismatch, already reported above, could leave the expected
        // name null, and that must not be compared as text.
        if (joined && c.joined) {
            EXPECT_EQ(point.ssid, c.joined);
        }

        // Made anew for each case and closed at the end of the round.
        Device device;
        ASSERT_EQ(device.Open(kWifi), 0u);
        DWORD strength = 0;
        EXPECT_EQ(device.QueryWord(OID_802_11_RSSI, &strength),
                  c.joined ? 0u : DWORD(ERROR_NOT_READY));
    }
}

TEST_F(Wlan, OpensAndRequestsThatFail) {
    Device device;
    // An adapter the machine does not have, and names that are no device names.
    EXPECT_EQ(device.Open("{7A000000-0000-4000-8000-00000000FFFF}"), DWORD(ERROR_FILE_NOT_FOUND));
    std::u16string bare = plat::Utf8ToUtf16(kWifi);
    EXPECT_EQ(device.Request(IOCTL_NDISUIO_OPEN_DEVICE, bare.data(),
                             static_cast<DWORD>(bare.size() * 2), nullptr, 0),
              DWORD(ERROR_FILE_NOT_FOUND));
    // One byte cannot be UTF-16 text, so the name is refused before the adapters are looked at.
    EXPECT_EQ(device.Request(IOCTL_NDISUIO_OPEN_DEVICE, "\\", 1, nullptr, 0),
              DWORD(ERROR_FILE_NOT_FOUND));

    // A wired adapter opens, but has no 802.11 objects.
    ASSERT_EQ(device.Open(kWired), 0u);
    std::vector<BYTE> answer;
    // The wired adapter did open, so the answer is ERROR_NOT_SUPPORTED and not the
    // ERROR_INVALID_HANDLE of a handle without an adapter.
    EXPECT_EQ(device.Query(OID_802_11_SSID, &answer), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(device.SetWord(OID_802_11_WEP_STATUS, 1), DWORD(ERROR_NOT_SUPPORTED));

    // A busy adapter answers 170 as often as scripted, every open counted.
    ASSERT_TRUE(plat::wlan::ScriptBusyOpens(kWifi, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(device.Open(kWifi), DWORD(ERROR_BUSY));
    // The handle that stood for the wired adapter now moves to the Wi-Fi one; the three busy
    // answers before it had left it where it was.
    EXPECT_EQ(device.Open(kWifi), 0u);
    // Three busy opens and the one that succeeded. The wired adapter's open was counted in that
    // adapter's own record.
    EXPECT_EQ(plat::wlan::RadioOf(kWifi).opens, 4u);

    // A scripted failure of one object, until it is lifted.
    ASSERT_TRUE(plat::wlan::ScriptOidFailure(kWifi, OID_802_11_SSID, ERROR_NOT_SUPPORTED));
    // The script works on the object number, so the query and the set below fail alike, while
    // another object of the same radio still answers.
    EXPECT_EQ(device.Query(OID_802_11_SSID, &answer), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(device.Set(OID_802_11_SSID, SsidValue("Lobby")), DWORD(ERROR_NOT_SUPPORTED));
    DWORD mode = 0;
    EXPECT_EQ(device.QueryWord(OID_802_11_INFRASTRUCTURE_MODE, &mode), 0u);
    // An error of 0 takes the entry out again.
    ASSERT_TRUE(plat::wlan::ScriptOidFailure(kWifi, OID_802_11_SSID, 0));
    EXPECT_EQ(device.Query(OID_802_11_SSID, &answer), 0u);

    // A query buffer too small for its value.
    BYTE small[8] = {};
    DWORD oid = OID_802_11_SSID;
    std::memcpy(small, &oid, 4);
    EXPECT_EQ(device.Request(IOCTL_NDISUIO_QUERY_OID_VALUE, small, 8, small, 8),
              DWORD(ERROR_INSUFFICIENT_BUFFER));
}

// A service library entry of either layout, with its GUID text.
struct Entry {
    // The record holds a bare pointer to the characters of `text`, which therefore has to live as
    // long as the record is used. A copy of an Entry would still point at the text of the first
    // one.
    explicit Entry(size_t size, const std::string& guid)
        : bytes(size, 0), text(plat::Utf8ToUtf16(guid)) {
        const char16_t* pointer = text.c_str();
        std::memcpy(bytes.data() + WZC_ENTRY_GUID, &pointer, sizeof pointer);
    }
    // The length goes to `at` and the pointer right behind it, at 72 and 76 in the older layout.
    // 76 is not a multiple of 8, so the pointer is copied as bytes and not stored through a
    // pointer type. The entry does not own the list, which must outlive the call.
    void SetList(size_t at, std::vector<BYTE>& list) {
        DWORD length = static_cast<DWORD>(list.size());
        BYTE* data = list.data();
        std::memcpy(bytes.data() + at, &length, 4);
        std::memcpy(bytes.data() + at + 4, &data, sizeof data);
    }
    std::vector<BYTE> bytes;
    std::u16string text;
};

// Runs the same steps for both layouts; only the version, the entry's size and the place of the
// list differ.
TEST_F(Wlan, ServiceLibraryRecordsThePreferredListInItsLayout) {
    struct Case {
        const char* version;
        size_t entrySize;
        size_t listAt;
    };
    const Case cases[] = {
        {plat::wlan::kWzcOlderVersion, WZC_OLD_ENTRY_SIZE, WZC_OLD_ENTRY_PREFLIST},
        {plat::wlan::kWzcNewerVersion, WZC_NEW_ENTRY_SIZE, WZC_NEW_ENTRY_PREFLIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Drops what the round before recorded, so that exactly one list is expected below.
        plat::wlan::ClearWlan();
        // Set before the library is loaded, so that the version block read below can carry it.
        ASSERT_TRUE(plat::SetSetting(plat::wlan::kWzcVersionSetting, c.version));
        HMODULE library = LoadLibraryA("wzcsapi.dll");
        ASSERT_NE(library, nullptr);

        // Its version block says which layout it takes.
        char path[MAX_PATH] = {};
        ASSERT_GT(GetModuleFileNameA(library, path, MAX_PATH), 0u);
        EXPECT_STREQ(path, "C:\\WINDOWS\\system32\\wzcsapi.dll");
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeA(path, &handle);
        ASSERT_GT(size, 0u);
        std::vector<BYTE> block(size);
        ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
        LPVOID value = nullptr;
        UINT length = 0;
        // The middle part of the path names the language and code page of the text: 0409 is US
        // English and 04b0 is Unicode.
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\ProductVersion",
                                   &value, &length));
        EXPECT_STREQ(static_cast<const char*>(value), c.version);

        auto set = EntryPoint<PFN_WZCSetInterface>(library, "WZCSetInterface");
        ASSERT_NE(set, nullptr);
        // 720 bytes are the 8-byte header and one record of 712.
        std::vector<BYTE> list(720);
        // The steps of 7 give 256 different bytes before they repeat, so a copy that starts a few
        // bytes off would not compare equal. The content is no real list, as the test only asks
        // that the bytes are kept.
        for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<BYTE>(i * 7);
        Entry entry(c.entrySize, kWifi);
        entry.SetList(c.listAt, list);
        DWORD outFlags = 0;
        EXPECT_EQ(set(nullptr, INTF_PREFLIST, entry.bytes.data(), &outFlags), 0u);
        // Unknown and wired interfaces are not the service's.
        Entry wired(c.entrySize, kWired);
        EXPECT_EQ(set(nullptr, INTF_PREFLIST, wired.bytes.data(), &outFlags),
                  DWORD(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(set(nullptr, INTF_PREFLIST, nullptr, &outFlags), DWORD(ERROR_INVALID_PARAMETER));

        // Three calls were made but one list is expected, so this also shows that the two refused
        // calls recorded nothing.
        std::vector<plat::wlan::PreferredList> lists = plat::wlan::PreferredLists();
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].guid, kWifi);
        EXPECT_EQ(lists[0].inFlags, INTF_PREFLIST);
        EXPECT_EQ(lists[0].entrySize, c.entrySize);
        EXPECT_EQ(lists[0].bytes, list);
        // Unloaded in each round, so that the next one loads the library under the other version.
        FreeLibrary(library);
    }
}

TEST_F(Wlan, ServiceLibraryListsItsInterfacesAndWhetherItConfiguresThem) {
    HMODULE library = LoadLibraryA("wzcsapi.dll");
    ASSERT_NE(library, nullptr);
    auto enumerate = EntryPoint<PFN_WZCEnumInterfaces>(library, "WZCEnumInterfaces");
    auto query = EntryPoint<PFN_WZCQueryInterface>(library, "WZCQueryInterface");
    ASSERT_NE(enumerate, nullptr);
    ASSERT_NE(query, nullptr);
    INTFS_KEY_TABLE keys{};
    ASSERT_EQ(enumerate(nullptr, &keys), 0u);
    ASSERT_EQ(keys.dwNumIntfs, 1u);  // the Wi-Fi adapter only
    // Compared while the library is still loaded, because the text belongs to it.
    EXPECT_EQ(plat::Utf16ToUtf8(reinterpret_cast<const char16_t*>(keys.pIntfs[0].wszGuid)), kWifi);

    // The setting names adapters that the service leaves alone: with the Wi-Fi adapter in it the
    // enabled flag must be clear, and with an empty setting it must be set.
    for (const char* unmanaged : {"", kWifi}) {
        SCOPED_TRACE(unmanaged);
        ASSERT_TRUE(plat::SetSetting("wzcunmanaged", unmanaged));
        Entry entry(WZC_OLD_ENTRY_SIZE, kWifi);
        DWORD outFlags = 0;
        ASSERT_EQ(query(nullptr, INTF_ENABLED_QUERY, entry.bytes.data(), &outFlags), 0u);
        DWORD flags = 0;
        std::memcpy(&flags, entry.bytes.data() + WZC_ENTRY_CTL_FLAGS, 4);
        EXPECT_EQ((flags & INTFCTL_ENABLED) != 0, *unmanaged == 0);
    }
    // TearDown does not put this setting back, so the test does so itself.
    plat::SetSetting("wzcunmanaged", "");
    // Unloaded before the check below, since loading a module that is still loaded would normally
    // just return it.
    FreeLibrary(library);

    // A machine without the library.
    ASSERT_TRUE(plat::SetSetting("absentmodules", "wzcsapi.dll"));
    EXPECT_EQ(LoadLibraryA("wzcsapi.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST_F(Wlan, NativeInterfaceListsTheAccessPointsInRange) {
    HMODULE library = LoadLibraryA("wlanapi.dll");
    ASSERT_NE(library, nullptr);
    auto open = EntryPoint<PFN_WlanOpenHandle>(library, "WlanOpenHandle");
    auto close = EntryPoint<PFN_WlanCloseHandle>(library, "WlanCloseHandle");
    auto list = EntryPoint<PFN_WlanGetAvailableNetworkList>(library, "WlanGetAvailableNetworkList");
    auto release = EntryPoint<PFN_WlanFreeMemory>(library, "WlanFreeMemory");
    ASSERT_TRUE(open && close && list && release);
    // These entry points are only looked up, not called: a program that binds them by name must
    // find each one.
    for (const char* name : {"WlanSetSecuritySettings", "WlanReasonCodeToString", "WlanGetProfile",
                             "WlanSetProfile", "WlanConnect", "WlanDisconnect"})
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;

    DWORD version = 0;
    HANDLE client = nullptr;
    ASSERT_EQ(open(2, nullptr, &version, &client), 0u);
    EXPECT_EQ(version, 2u);
    // The binary forms of kWifi and kWired. The fourth group of the text, 8000, gives the first
    // two of the last eight bytes, and the fifth group gives the other six, ending in F1 or E1.
    const GUID wifi = {0x7A000000, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xF1}};
    const GUID wired = {0x7A000000, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xE1}};
    PWLAN_AVAILABLE_NETWORK_LIST networks = nullptr;
    ASSERT_EQ(list(client, &wifi, 0, nullptr, &networks), 0u);
    ASSERT_EQ(networks->dwNumberOfItems, 3u);
    struct Expected {
        std::string ssid;
        DOT11_BSS_TYPE bss;
        ULONG quality;  // 2 x (dBm + 100)
        DWORD cipher;
    };
    const Expected expected[] = {
        {"Lobby", dot11_BSS_type_infrastructure, 100, DOT11_CIPHER_ALGO_NONE},
        {"Printer-7F", dot11_BSS_type_independent, 76, DOT11_CIPHER_ALGO_WEP40},
        {"Studio", dot11_BSS_type_infrastructure, 58, DOT11_CIPHER_ALGO_WEP104},
    };
    for (size_t i = 0; i < 3; ++i) {
        // The array is declared with one element, but the list holds dwNumberOfItems records one
        // behind the other, so the index may pass the declared bound.
        const WLAN_AVAILABLE_NETWORK& n = networks->Network[i];
        // The SSID field has no terminator, so its length has to come from uSSIDLength.
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(n.dot11Ssid.ucSSID), n.dot11Ssid.uSSIDLength),
            expected[i].ssid);
        EXPECT_EQ(n.dot11BssType, expected[i].bss);
        EXPECT_EQ(n.wlanSignalQuality, expected[i].quality);
        EXPECT_EQ(static_cast<DWORD>(n.dot11DefaultCipherAlgorithm), expected[i].cipher);
    }
    // The memory belongs to the library and goes back through its own call. From here on
    // `networks` serves only as the place for the next answer.
    release(networks);

    EXPECT_EQ(list(client, &wired, 0, nullptr, &networks), DWORD(ERROR_NOT_SUPPORTED));
    const GUID unknown = {0x7A000000, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x99}};
    EXPECT_EQ(list(client, &unknown, 0, nullptr, &networks), DWORD(ERROR_NOT_FOUND));
    // The handle outlives the library's load.
    FreeLibrary(library);
    library = LoadLibraryA("wlanapi.dll");
    // The pointers found earlier belong to the unloaded library, so those still needed are looked
    // up again before use.
    close = EntryPoint<PFN_WlanCloseHandle>(library, "WlanCloseHandle");
    list = EntryPoint<PFN_WlanGetAvailableNetworkList>(library, "WlanGetAvailableNetworkList");
    EXPECT_EQ(close(client, nullptr), 0u);
    // Closing takes the handle out for good, so a second close and a list request both find it
    // unknown.
    EXPECT_EQ(close(client, nullptr), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(list(client, &wifi, 0, nullptr, &networks), DWORD(ERROR_INVALID_HANDLE));
    FreeLibrary(library);

    ASSERT_TRUE(plat::SetSetting("absentmodules", "wlanapi.dll"));
    EXPECT_EQ(LoadLibraryA("wlanapi.dll"), nullptr);
}

}  // namespace
