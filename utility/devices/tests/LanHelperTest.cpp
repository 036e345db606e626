// The PC's network side: the hardware-identifier checksum, address texts, name
// resolution with its trace, and the interface list against Winsock's own answer.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "LANHelper.h"
#include "LanHardwareId.h"
#include "machine/Adapters.h"
#include "machine/DebugSink.h"
#include "machine/Root.h"
#include "machine/Trace.h"

namespace {

// Reads the whole log anew on each call. A test takes the size of the result as a mark and passes
// it to TracesSince() after the call it checks. A log that does not exist yet counts as empty, so
// the mark is then 0.
std::string TraceLog() {
    std::ifstream in(plat::TraceLogPath());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "Basewerk" trace texts written since the log had `from` bytes, in order.
std::vector<std::string> TracesSince(size_t from) {
    // A mark beyond the end of the log is pulled back to the end, which gives an empty result.
    std::string log = TraceLog();
    std::vector<std::string> texts;
    size_t at = std::min(from, log.size());
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        // A last line without a line break still counts and ends where the log ends.
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        // The position moves on before the line is examined, so skipping a line of another module
        // cannot stall the loop.
        at = end + 1;
        const std::string module = " Basewerk: ";
        size_t found = line.find(module);
        if (found == std::string::npos) continue;
        // Only the text after the module's name is kept; whatever stands before it in the line is
        // not compared.
        texts.push_back(line.substr(found + module.size()));
    }
    return texts;
}

TEST(WIDTH_SUITE(LanHardwareId), ChecksumAndIdentifierVectors) {
    // The third and fourth texts are the joined manufacturer and model of identifiers tested
    // below, so their values reappear there as the last four hexadecimal digits.
    struct Checksum {
        LPCTSTR text;
        WORD value;
    } checksums[] = {
        {_T(""), 0x0000},
        {_T("abc"), 0x9738},
        // The index 0xF? of the high table departs from the common 16-bit CRC (0x4521).
        {_T("ABC"), 0x4721},
        {_T("ACMEModel 1"), 0xECED},
        {_T("ACME Office SystemsLaser Model 1"), 0x4CD5},
    };
    for (const Checksum& c : checksums) {
        EXPECT_EQ(LanHardwareIdChecksum(c.text), c.value) << Shown(c.text);
    }
    // Manufacturer and model are joined without a separator, cut to 20 characters, blanks turned
    // into underscores, and the checksum added as four digits. "ACME" and "Model 1" give
    // "ACMEModel_1" and then ECED, the checksum of the text with its blank. Two empty texts leave
    // only "0000", so the digits are padded.
    struct Id {
        LPCTSTR manufacturer, model, id;
    } ids[] = {
        {_T("ACME"), _T("Model 1"), _T("ACMEModel_1ECED")},
        // Twenty characters shown, the checksum of the whole text.
        {_T("ACME Office Systems"), _T("Laser Model 1"), _T("ACME_Office_SystemsL4CD5")},
        {_T("Corvane"), _T("Tessaro Gamma"), _T("CorvaneTessaro_GammaAFE5")},
        {_T(""), _T(""), _T("0000")},
    };
    for (const Id& c : ids) {
        EXPECT_TEXT(LanHardwareId(c.manufacturer, c.model), c.id);
    }
}

TEST(WIDTH_SUITE(LanHelper), ChecksAddressTexts) {
    struct Case {
        LPCTSTR text;
        bool valid, validEx;
    } cases[] = {
        {_T("192.168.1.10"), true, true},
        {_T("192.168.1"), true, true},  // the address helper takes three parts
        {_T("10.0.0.1"), true, true},
        {_T("192.168.1.a"), false, false},
        {_T("255.255.255.255"), false, false},  // the helper's error value
        {_T("0.1.2.3"), true, false},
        {_T("00.1.2.3"), true, false},
        {_T("100.1.2.3"), true, true},
        {_T(" 10.0.0.1"), false, false},
        {_T("10.0.0.256"), false, false},
        {_T("1.2.3.4.5"), false, false},
        {_T(""), false, false},
        {_T("printer-7"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLANHelper::IsValidIPAddress(c.text), c.valid) << Shown(c.text);
        EXPECT_EQ(CLANHelper::IsValidIPAddressEx(c.text), c.validEx) << Shown(c.text);
    }
    ip_address a{htonl(0x0A000001)}, b{htonl(0x0A000001)}, c{htonl(0x0A000002)};
    EXPECT_TRUE(CLANHelper::IsSameIPAddress(a, b));
    EXPECT_FALSE(CLANHelper::IsSameIPAddress(a, c));
}

TEST(WIDTH_SUITE(LanHelper), ResolvesAddressesAndNamesWithTheirTrace) {
    // A dotted address is taken directly, so its trace has no Winsock lines. A name goes through
    // start-up, lookup and clean-up, and clean-up is traced even when the lookup fails.
    struct Case {
        LPCTSTR name;
        LPCTSTR dotted;  // empty: does not resolve
        std::vector<std::string> trace;
    } cases[] = {
        {_T("10.1.2.3"),
         _T("10.1.2.3"),
         {"ResolveHostName : 10.1.2.3", "IsValidIPAddress returned true", "Hostname resolved"}},
        {_T("localhost"),
         _T("127.0.0.1"),
         {"ResolveHostName : localhost", "IsValidIPAddress returned false",
          "ResolveHostName - WSAStartup", "Call gethostbyname", "WSAGetLastError : ERROR_SUCCESS",
          "ResolveHostName - WSACleanup", "Hostname resolved"}},
        {_T("no-such-printer.invalid"),
         _T(""),
         {"ResolveHostName : no-such-printer.invalid", "IsValidIPAddress returned false",
          "ResolveHostName - WSAStartup", "Call gethostbyname", "ResolveHostName - WSACleanup",
          "Hostname not resolved"}},
    };
    for (const Case& c : cases) {
        // The mark is taken right before the call and the trace read right after it; the later
        // calls in this loop write to the same log and would otherwise be counted.
        const size_t mark = TraceLog().size();
        // Starts with an arbitrary value, so a call that reported success without filling in the
        // address would not match. After a failed lookup this value is not checked.
        ip_address out{0x12345678};
        const bool resolved = CLANHelper::ResolveHostName(c.name, out);
        EXPECT_EQ(TracesSince(mark), c.trace) << Shown(c.name);
        EXPECT_EQ(resolved, *c.dotted != 0) << Shown(c.name);
        if (resolved) {
            EXPECT_EQ(out.ip, inet_addr(CStringA(c.dotted)));
        }
        // The overload that returns text signals failure with an empty string, which is what the
        // table holds for the unknown name.
        EXPECT_TEXT(CLANHelper::ResolveHostName(c.name), c.dotted);
        ip_address again{};
        // The resolver class must agree with the helper. Its result starts at zero and must still
        // be zero after a name that does not resolve.
        EXPECT_EQ(CIPAddressResolver::ResolveHostName(c.name, again), resolved);
        EXPECT_EQ(again.ip, resolved ? out.ip : 0u);
    }
    const size_t mark = TraceLog().size();
    const CString host = CLANHelper::GetHostName();
    // The name depends on the machine running the test, so it is only required not to be empty.
    EXPECT_FALSE(host.IsEmpty());
    EXPECT_EQ(TracesSince(mark),
              (std::vector<std::string>{"GetHostName - WSAStartup", "GetHostName - WSACleanup"}));
}

// Without the system's adapter library the subnet test answers false and says so.
TEST(WIDTH_SUITE(LanHelper), SubnetTestNeedsTheAdapterLibrary) {
    // Makes the module count as absent. The setting outlives this test, so it is cleared at the
    // end; the checks in between are EXPECT ones, which do not leave the test before that.
    ASSERT_TRUE(plat::SetSetting("absentmodules", "Iphlpapi.dll"));
    plat::DebugCapture debug;
    EXPECT_FALSE(CLANHelper::IsIPAddressInLocalSubnet(_T("127.0.0.1")));
    EXPECT_EQ(debug.Text(), "LoadLibrary(iphlp.dll) returns 0 !\n");
    plat::SetSetting("absentmodules", "");
}

// Builds an adapter from pairs of address and mask. Their order matters, because the subnet test
// looks at an adapter's first address.
plat::net::Adapter Seeded(const char* name, std::vector<plat::net::IpAddress> addresses) {
    plat::net::Adapter a;
    a.name = name;
    a.description = name;
    a.addresses = std::move(addresses);
    return a;
}

// The subnet is the one of the adapter whose first address is the PC's own (the
// address its name resolves to), with that adapter's mask.
TEST(WIDTH_SUITE(LanHelper), SubnetTestTakesTheMaskOfThePcsAdapter) {
    const std::string own(CStringA(CLANHelper::GetHostIPAddress()).GetString());
    ASSERT_FALSE(own.empty()) << "the PC's name resolves to no address";
    // The second address must differ from the PC's own, or the cases meant for a foreign adapter
    // would match it.
    const std::string other = own == "10.20.30.40" ? "10.20.31.40" : "10.20.30.40";
    struct Case {
        const char* what;
        std::vector<plat::net::Adapter> adapters;
        // The pairs hold plain pointers, some into the text of own; that string is constant and
        // lives until the test ends, so they stay valid.
        std::vector<std::pair<const char*, bool>> answers;
    } cases[] = {
        {"no adapter", {}, {{"127.0.0.1", false}}},
        {"the PC's adapter after another",
         {Seeded("{A}", {{other, "255.0.0.0"}}), Seeded("{B}", {{own, "255.255.0.0"}})},
         {{own.c_str(), true},
          {"127.0.200.9", own.rfind("127.0.", 0) == 0},
          {"126.0.0.1", false},
          {"", false}}},
        {"an empty mask", {Seeded("{B}", {{own, "0.0.0.0"}})}, {{"1.2.3.4", true}}},
        {"the PC's address second on its adapter",
         {Seeded("{A}", {{other, "255.255.255.0"}, {own, "0.0.0.0"}})},
         {{own.c_str(), false}}},
        {"the first adapter of the address wins",
         {Seeded("{A}", {{own, "255.255.255.255"}}), Seeded("{B}", {{own, "0.0.0.0"}})},
         {{own.c_str(), true}, {"1.2.3.4", false}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::net::SetAdapters(c.adapters));
        for (const auto& [address, inSubnet] : c.answers) {
            EXPECT_EQ(CLANHelper::IsIPAddressInLocalSubnet(CString(address)), inSubnet)
                << c.what << ": " << address;
        }
    }
    // Removes the seeded adapters so that later tests do not see them.
    plat::net::SetAdapters({});
}

std::vector<INTERFACE_INFO> WinsockInterfaces() {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    // The datagram socket sends nothing; the interface query merely needs a socket handle.
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    std::vector<INTERFACE_INFO> records(20);
    DWORD returned = 0;
    EXPECT_EQ(WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, records.data(),
                       DWORD(records.size() * sizeof(INTERFACE_INFO)), &returned, nullptr, nullptr),
              0);
    // Winsock reports the bytes written, not a count. Dividing by the record size drops the unused
    // part of the 20 prepared records.
    records.resize(returned / sizeof(INTERFACE_INFO));
    closesocket(s);
    WSACleanup();
    return records;
}

// The same records as Winsock's own list, on the host's interfaces and on a
// machine with emulated adapters.
TEST(WIDTH_SUITE(LanHelper), ListsTheInterfacesButTheLoopback) {
    struct Case {
        const char* what;
        std::vector<plat::net::Adapter> adapters;
        std::vector<std::string> addresses;  // empty: whatever the host has
    } cases[] = {
        {"the host's", {}, {}},
        {"emulated",
         {Seeded("{A}", {{"192.168.10.5", "255.255.255.0"}, {"10.1.2.3", "255.0.0.0"}}),
          Seeded("{B}", {{"169.254.7.9", "255.255.0.0"}})},
         {"192.168.10.5", "10.1.2.3", "169.254.7.9"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::net::SetAdapters(c.adapters));
        std::vector<INTERFACE_INFO> expected;
        for (const INTERFACE_INFO& info : WinsockInterfaces()) {
            // The loopback is taken out of Winsock's list while the order of the rest is kept,
            // because the records are compared by position below.
            if (!(info.iiFlags & IFF_LOOPBACK)) expected.push_back(info);
        }
        // The vector starts with the address of a local variable. GetNetworkInfos() must discard
        // old entries without freeing them: deleting this one would be an invalid release.
        int earlier = 0;
        std::vector<void*> infos{&earlier};  // dropped, not freed
        const size_t mark = TraceLog().size();
        ASSERT_TRUE(CLANHelper::GetNetworkInfos(infos)) << c.what;
        // Stops here if the counts differ, as the loop below uses one index for both lists.
        ASSERT_EQ(infos.size(), expected.size()) << c.what;
        std::vector<std::string> trace{"GetNetworkInfos - WSAStartup"};
        std::vector<std::string> addresses;
        for (size_t i = 0; i < infos.size(); ++i) {
            EXPECT_EQ(memcmp(infos[i], &expected[i], sizeof(INTERFACE_INFO)), 0) << c.what << i;
            // inet_ntoa() reuses one buffer for its answers, so the text is copied into a string
            // before the next call.
            addresses.push_back(inet_ntoa(expected[i].iiAddress.AddressIn.sin_addr));
            trace.push_back(addresses.back());
            trace.push_back(std::string(" and netmask ") +
                            inet_ntoa(expected[i].iiNetmask.AddressIn.sin_addr));
            ::operator delete(infos[i]);
        }
        trace.push_back("GetNetworkInfos - WSACleanup");
        EXPECT_EQ(TracesSince(mark), trace) << c.what;
        // Fixed addresses are known only for the emulated adapters; on the host's interfaces,
        // agreement with Winsock is the whole check.
        if (!c.addresses.empty()) {
            EXPECT_EQ(addresses, c.addresses);
        }
    }
    plat::net::SetAdapters({});
}

}  // namespace
