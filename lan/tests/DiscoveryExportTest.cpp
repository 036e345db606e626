// The discovery exports against emulated LAN devices on loopback addresses of
// this process's own: the broadcast search over the platform's emulated LAN, the
// reachability test, the passive search of announcements, and unloading while a
// search runs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DiscoveryResponder.h"
#include "LoadedNettrove.h"
#include "LoopbackAddress.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/DebugSink.h"

namespace {

using DevSyncSearchFn = decltype(&::DevSyncSearch);
using DevStartAsyncSearchFn = decltype(&::DevStartAsyncSearch);
using DevStopAsyncSearchFn = decltype(&::DevStopAsyncSearch);
using DevIsReachableFn = decltype(&::DevIsReachable);
using DevReleaseInfoFn = decltype(&::DevReleaseInfo);
using DevEnumInfoFn = decltype(&::DevEnumInfo);
using DevGetPCLinkFn = decltype(&::DevGetPCLink);
using DevIsSyncSearchSupportedFn = decltype(&::DevIsSyncSearchSupported);

using Fields = std::vector<std::pair<std::string, std::string>>;

const char kNetwork[] = "192.168.213.0";
const char kWifiNetwork[] = "10.77.0.0";

// Builds the texts from the name, so that Expected can work out a device's fields again from its
// address alone. The two functions must be changed together.
emu::LanDeviceIdentity Identity(const std::string& name) {
    emu::LanDeviceIdentity id;
    id.deviceType = 0x0102;
    id.serialNumber = "SN-" + name;
    // The length of 6 is needed because the first byte is zero: without it the string would be
    // built as empty.
    id.ieeeAddress = std::string("\x00\x80\x92\x01\x02\x03", 6);
    id.mnemo = "Room " + name;
    id.registered = true;
    id.netBiosName1 = "NB-" + name;
    id.netBiosName2 = "WORKGROUP";
    return id;
}

// What the found callback heard, for a test to wait on.
struct Found {
    // Guards devices, which Callback fills while a test waits in WaitFor.
    std::mutex lock;
    std::condition_variable changed;
    // The link and handle of each call, in the order the calls came. The handles are the test's to
    // release.
    std::vector<std::pair<std::string, TROVIX_DEV_HANDLE>> devices;

    // The user data must be the Found given to DevStartAsyncSearch, so that object has to outlive
    // the search. The link is copied into a std::string and does not depend on the CString
    // afterwards.
    static BOOL Callback(CString* pstrLink, LPVOID pUserData, TROVIX_DEV_HANDLE hDevice) {
        auto* self = static_cast<Found*>(pUserData);
        std::lock_guard<std::mutex> hold(self->lock);
        self->devices.emplace_back(static_cast<LPCSTR>(*pstrLink), hDevice);
        self->changed.notify_all();
        return TRUE;
    }
    // Returns true once at least n devices are listed, also when they came before the wait began,
    // and false after 20 seconds. More than n is no failure here, so a test that wants an exact
    // count has to check it itself.
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(20),
                                [&] { return devices.size() >= n; });
    }
};

// Calls the discovery exports through pointers looked up by name, with one wired and one wireless
// adapter in place and the emulated devices a test asks for.
class Discovery : public LoadedNettrove {
protected:
    void SetUp() override {
        LoadedNettrove::SetUp();
        Find(DevSyncSearch, "DevSyncSearch");
        Find(DevStartAsyncSearch, "DevStartAsyncSearch");
        Find(DevStopAsyncSearch, "DevStopAsyncSearch");
        Find(DevIsReachable, "DevIsReachable");
        Find(DevReleaseInfo, "DevReleaseInfo");
        Find(DevEnumInfo, "DevEnumInfo");
        Find(DevGetPCLink, "DevGetPCLink");
        Find(DevIsSyncSearchSupported, "DevIsSyncSearchSupported");
        // The two adapters lie on different networks with masks of different length, so a
        // broadcast search has two separate networks to cover.
        plat::net::Adapter wired;
        wired.name = "{5A5A0000-0000-4000-8000-0000000000D1}";
        wired.description = "Emulated wired adapter";
        wired.addresses = {{"192.168.213.10", "255.255.255.0"}};
        plat::net::Adapter wifi;
        wifi.name = "{5A5A0000-0000-4000-8000-0000000000D2}";
        wifi.description = "Emulated wireless adapter";
        wifi.wifi = true;
        wifi.addresses = {{"10.77.0.5", "255.255.0.0"}};
        ASSERT_TRUE(plat::net::SetAdapters({wired, wifi}));
    }
    void TearDown() override {
        // The responders are stopped and destroyed before the base takes its own set-up down.
        for (auto& d : devices) d->Stop();
        devices.clear();
        // Some tests here run the clock 20 or 100 times faster; the normal speed is put back for
        // whatever runs next.
        plat::SetClockSpeed(1.0);
        LoadedNettrove::TearDown();
    }

    // Starts a device on the loopback address for kind. Devices living at once in a test need
    // different kinds. The returned reference stays good when more devices are added, since the
    // vector moves its pointers and not the responders; it ends with TearDown.
    emu::DiscoveryResponder& Device(int kind, emu::DiscoveryConfig config) {
        config.address = OwnLoopbackAddress(kind);
        // An identity counts as given only when it has a serial number. One with other fields set
        // but no serial number is replaced as a whole.
        if (config.identity.serialNumber.empty()) config.identity = Identity(config.address);
        devices.push_back(std::make_unique<emu::DiscoveryResponder>(config));
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a reference.
        EXPECT_TRUE(devices.back()->Start(&error)) << error;
        return *devices.back();
    }

    // Reads fields from index 0 until a call does not succeed, then asks for the same index again
    // to check that the reason was the end of the list. A device that fails in another way
    // therefore fails the test instead of passing as a short list.
    Fields FieldsOf(TROVIX_DEV_HANDLE device) {
        Fields fields;
        CString name, value;
        UINT i = 0;
        for (; DevEnumInfo(device, i, name, value) == TROVIX_SUCCESS; ++i)
            fields.emplace_back(static_cast<LPCSTR>(name), static_cast<LPCSTR>(value));
        EXPECT_EQ(DevEnumInfo(device, i, name, value), TROVIX_NO_MORE_FILES);
        return fields;
    }

    static Fields Expected(const std::string& address) {
        return {{"DeviceType", "258"},
                {"SerialNumber", ("SN-" + address).substr(0, 15)},
                {"IEEEAddress", ""},
                {"IP", address},
                {"Mnemo", "Room " + address},
                {"IsRegistered", "1"},
                {"NetBIOSName1", ("NB-" + address).substr(0, 16)},
                {"NetBIOSName2", "WORKGROUP"}};
    }

    // These members hide the global functions of the same names, so a call in a test goes through
    // the pointer that Find filled in. The pointers belong to one load of the library and must be
    // looked up again after another.
    DevSyncSearchFn DevSyncSearch = nullptr;
    DevStartAsyncSearchFn DevStartAsyncSearch = nullptr;
    DevStopAsyncSearchFn DevStopAsyncSearch = nullptr;
    DevIsReachableFn DevIsReachable = nullptr;
    DevReleaseInfoFn DevReleaseInfo = nullptr;
    DevEnumInfoFn DevEnumInfo = nullptr;
    DevGetPCLinkFn DevGetPCLink = nullptr;
    DevIsSyncSearchSupportedFn DevIsSyncSearchSupported = nullptr;
    std::vector<std::unique_ptr<emu::DiscoveryResponder>> devices;
};

TEST_F(Discovery, DevicesOnEachInterfacesNetworkAnswerTheBroadcastUnderTheirSenders) {
    emu::DiscoveryConfig plain;
    plain.network = kNetwork;
    emu::DiscoveryResponder& first = Device(1, plain);
    // This one is on the network of the second adapter, and names another
    // address in its answer: it is still listed, under the address it sent from.
    emu::DiscoveryConfig other = plain;
    other.network = kWifiNetwork;
    // The whole identity is built here, before the ip is changed, because Device would replace one
    // without a serial number and the other address would be lost.
    other.identity = Identity(OwnLoopbackAddress(2));
    other.identity.ip = "10.20.30.40";
    emu::DiscoveryResponder& second = Device(2, other);

    // Starts before the search, so that the trace about the differing address is caught.
    plat::DebugCapture capture;
    Found found;
    TROVIX_SEARCH_HANDLE search = nullptr;
    // The upper half of the parameter is not zero, which shows that it is dropped: 0xABCD1234 goes
    // out as 0x1234, low byte first.
    ASSERT_EQ(DevStartAsyncSearch(0xABCD1234, &Found::Callback, &found, &search), TROVIX_SUCCESS);
    TROVIX_SEARCH_HANDLE again = nullptr;
    // One search at a time: a second start is refused while the first runs, and its handle stays
    // null.
    EXPECT_EQ(DevStartAsyncSearch(7, &Found::Callback, &found, &again), TROVIX_ALREADY_REGISTERED);
    EXPECT_EQ(again, nullptr);
    ASSERT_TRUE(found.WaitFor(2));
    EXPECT_EQ(DevStopAsyncSearch(search), TROVIX_SUCCESS);
    // The first stop ended the registration, so the same handle is unknown now.
    EXPECT_EQ(DevStopAsyncSearch(search), TROVIX_NOT_REGISTERED);

    // Each device heard one discovery request with the host name and the search
    // parameter's low 16 bits.
    // A name longer than 15 characters does not fit: the field is spaces then.
    char host[64] = {};
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    // Sixteen spaces fill the whole field. A shorter name is followed by the zeros host was
    // initialised with, and these are sent as they are.
    if (strlen(host) > 15) memset(host, ' ', 16);
    // The request is 24 bytes: 4 of head, 16 of host name and 4 with the parameter.
    std::vector<BYTE> request = {1, 1, ' ', ' '};
    request.insert(request.end(), host, host + 16);
    request.insert(request.end(), {0x34, 0x12, ' ', ' '});
    for (auto* device : {&first, &second}) {
        // Exactly one, although two adapters are searched: a device must not hear the request
        // meant for the other network.
        ASSERT_EQ(device->Requests().size(), 1u);
        EXPECT_EQ(device->Requests()[0], request);
    }

    std::vector<std::string> links;
    // Read without found.lock, which relies on no callback coming after the stop above.
    for (const auto& [link, handle] : found.devices) {
        links.push_back(link);
        EXPECT_EQ(FieldsOf(handle), Expected(link)) << link;
    }
    // The answers may arrive in either order, so both lists are sorted before they are compared.
    std::sort(links.begin(), links.end());
    std::vector<std::string> expected = {first.Address(), second.Address()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(links, expected);
    EXPECT_NE(capture.Text().find("IP address from MESSAGE_QZHELLO does not match sender IP !!!\n"),
              std::string::npos);

    // The handles outlive the search and are released one by one. A released handle is refused,
    // both for a second release and for reading fields.
    for (const auto& [link, handle] : found.devices) {
        EXPECT_EQ(DevReleaseInfo(handle), TROVIX_SUCCESS);
        EXPECT_EQ(DevReleaseInfo(handle), TROVIX_INVALID_PARAMETER);
        CString name, value;
        EXPECT_EQ(DevEnumInfo(handle, 0, name, value), TROVIX_INVALID_PARAMETER);
    }
}

TEST_F(Discovery, UnloadingWhileASearchRunsStopsItsThread) {
    emu::DiscoveryConfig plain;
    plain.network = kNetwork;
    Device(1, plain);
    Found found;
    TROVIX_SEARCH_HANDLE search = nullptr;
    ASSERT_EQ(DevStartAsyncSearch(0, &Found::Callback, &found, &search), TROVIX_SUCCESS);
    ASSERT_TRUE(found.WaitFor(1));
    // The search and the found device are the library's to free.
    ASSERT_TRUE(FreeLibrary(module));
    module = nullptr;
    // A second load starts with no search running.
    module = LoadLibraryA("Nettrove.dll");
    ASSERT_NE(module, nullptr);
    // The old pointers lead into the unloaded library. Just the two exports used below are looked
    // up again; the other members must not be called from here on.
    Find(DevStartAsyncSearch, "DevStartAsyncSearch");
    Find(DevStopAsyncSearch, "DevStopAsyncSearch");
    // Success instead of TROVIX_ALREADY_REGISTERED shows that nothing of the first search was
    // carried over. A search may also be started without a callback.
    ASSERT_EQ(DevStartAsyncSearch(0, nullptr, nullptr, &search), TROVIX_SUCCESS);
    EXPECT_EQ(DevStopAsyncSearch(search), TROVIX_SUCCESS);
    // Still the one device from before the unload: neither the stopped thread nor the second
    // search called back into found.
    EXPECT_EQ(found.devices.size(), 1u);
}

TEST_F(Discovery, ReachabilityFollowsTheHelloExchange) {
    // Two of the cases below run into their time-out; at this speed a wait of 3000 should take
    // about 150 of real time.
    plat::SetClockSpeed(20.0);
    emu::DiscoveryConfig plain;
    emu::DiscoveryResponder& answering = Device(1, plain);
    emu::DiscoveryConfig quiet;
    quiet.silent = true;
    emu::DiscoveryResponder& silent = Device(2, quiet);
    emu::DiscoveryConfig cut;
    // One byte less than the 84 of a whole answer.
    cut.answerSize = 83;
    emu::DiscoveryResponder& shortAnswer = Device(3, cut);
    // A longer answer is taken by its first 84 bytes.
    emu::DiscoveryConfig padded;
    padded.answerSize = 100;
    emu::DiscoveryResponder& longAnswer = Device(0, padded);

    struct Case {
        std::string link;
        TROVIX_STATUS status;
    } cases[] = {
        {answering.Address(), TROVIX_SUCCESS},
        {silent.Address(), TROVIX_TIMEOUT},
        {shortAnswer.Address(), TROVIX_UNSUCCESSFUL},
        {longAnswer.Address(), TROVIX_SUCCESS},
        // A host name never matches an answer's address.
        {"localhost", TROVIX_TIMEOUT},
        {"", TROVIX_INVALID_PARAMETER},
    };
    // The cases run one after another, each with a fresh null handle, so the check below can tell
    // that a failed call did not set it.
    for (const Case& c : cases) {
        TROVIX_DEV_HANDLE device = nullptr;
        EXPECT_EQ(DevIsReachable(c.link.c_str(), "abc", 3000, &device), c.status) << c.link;
        if (c.status != TROVIX_SUCCESS) {
            EXPECT_EQ(device, nullptr);
            continue;
        }
        EXPECT_EQ(FieldsOf(device), Expected(c.link));
        EXPECT_EQ(DevReleaseInfo(device), TROVIX_SUCCESS);
    }
    // The text field is 16 bytes after a head of 4 and is filled up with spaces: "abc" is followed
    // by 13 of them.
    std::vector<BYTE> hello = {1, 3, ' ', ' ', 'a', 'b', 'c'};
    hello.resize(20, ' ');
    ASSERT_EQ(answering.Requests().size(), 1u);
    EXPECT_EQ(answering.Requests()[0], hello);
    // A device that does not answer is asked once; the hello is not repeated before the time-out.
    EXPECT_EQ(silent.Requests().size(), 1u);
}

TEST_F(Discovery, SyncSearchIsNotSupportedAndThePcLinkIsTheHostName) {
    EXPECT_EQ(DevIsSyncSearchSupported(), 0u);
    CString link;
    char host[64] = {};
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    // Fifteen characters and the zero byte fill a 16-byte buffer. The expected result follows the
    // length of the real host name, so the test holds on machines with long names too.
    const bool fits = strlen(host) <= 15;
    EXPECT_EQ(DevGetPCLink(link), fits ? TROVIX_SUCCESS : TROVIX_UNSUCCESSFUL);
    if (fits) {
        EXPECT_EQ(std::string(link), host);
    }
}

// Every use of port 999 is in this one test: tests run at once must not share it.
TEST_F(Discovery, ThePassiveSearchListsEachAnnouncingSenderOnceUnderABound) {
    // The passive search waits through its tries; the fast clock keeps the three runs below short.
    plat::SetClockSpeed(100.0);
    // The searches' traces explain a failure.
    plat::DebugCapture capture;
    emu::DiscoveryConfig plain;
    emu::DiscoveryResponder& first = Device(1, plain);
    emu::DiscoveryResponder& second = Device(2, plain);

    // Announcements come until the search returns: both devices, again and
    // again.
    {
        std::atomic<bool> done{false};
        // DevSyncSearch blocks until it ends, so the announcements need a thread of their own. It
        // uses done and the devices by reference and must be joined before this block is left.
        std::thread announcer([&] {
            while (!done) {
                first.Announce("127.0.0.1");
                second.Announce("127.0.0.1");
                std::this_thread::yield();
            }
        });
        CStringList list;
        // Not among the expected senders below, so the search has to empty the list it is given.
        list.AddTail("left over");
        EXPECT_EQ(DevSyncSearch(list), TROVIX_SUCCESS);
        // Set before the join, as the announcer loops until it sees it.
        done = true;
        announcer.join();
        std::vector<std::string> senders;
        for (POSITION p = list.GetHeadPosition(); p;)
            senders.push_back(static_cast<LPCSTR>(list.GetNext(p)));
        std::sort(senders.begin(), senders.end());
        std::vector<std::string> expected = {first.Address(), second.Address()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(senders, expected) << capture.Text();
    }

    // Nothing heard: the list is empty once the tries ran out.
    {
        CStringList list;
        EXPECT_EQ(DevSyncSearch(list), TROVIX_SUCCESS);
        EXPECT_TRUE(list.IsEmpty()) << capture.Text();
    }

    // A new sender at every try: the list stops growing at its bound and the
    // search still ends.
    {
        // One hundred senders are more than the bound of 64, so the list would grow past it if
        // nothing stopped it.
        std::vector<int> senders;
        for (int i = 0; i < 100; ++i) {
            int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(0x7F1D0001 + i);  // 127.29.0.1 onwards
            ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            senders.push_back(s);
        }
        std::atomic<bool> done{false};
        std::thread flood([&] {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(999);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            for (size_t i = 0; !done; ++i) {
                // A single byte is enough to be listed: the search goes by the sender and not by
                // what was sent.
                sendto(senders[i % senders.size()], "x", 1, 0, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
                std::this_thread::yield();
            }
        });
        CStringList list;
        EXPECT_EQ(DevSyncSearch(list), TROVIX_SUCCESS);
        done = true;
        flood.join();
        EXPECT_EQ(list.GetCount(), 64) << capture.Text();
        // Closed after the join, since the flood thread sends through these sockets until then.
        for (int s : senders) close(s);
    }
}

}  // namespace
