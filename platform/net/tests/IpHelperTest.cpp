// IP Helper and the emulated ipconfig over the machine root's adapters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "iphlpapi.h"
#include "machine/Adapters.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

using plat::net::Adapter;

const char kWired[] = "{1B2C3D4E-0000-4000-8000-00000000000A}";
const char kWifi[] = "{1B2C3D4E-0000-4000-8000-00000000000B}";

// The tests rely on this order. Index 0 has DHCP, two addresses and a gateway; index 1 has DHCP
// off, one address and no gateway, so release and renew can succeed on the first and be refused on
// the second.
std::vector<Adapter> TwoAdapters() {
    Adapter wired;
    wired.name = kWired;
    wired.description = "Onboard Gigabit Controller";
    wired.dhcp = true;
    wired.addresses = {{"192.168.10.5", "255.255.255.0"}, {"10.1.2.3", "255.0.0.0"}};
    wired.gateways = {"192.168.10.1"};
    Adapter wifi;
    wifi.name = kWifi;
    wifi.description = "Wireless Mini PCI Adapter";
    wifi.wifi = true;
    wifi.dhcp = false;
    wifi.addresses = {{"169.254.7.9", "255.255.0.0"}};
    return {wired, wifi};
}

class IpHelper : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::net::SetAdapters({})); }
    // Runs after a failed ASSERT in the test body too, so adapters or settings changed by one test
    // do not reach the next.
    void TearDown() override {
        plat::SetSetting("absentmodules", "");
        plat::net::SetAdapters({});
    }
};

// Asks twice: a null buffer yields the needed size, then a buffer of that size is filled. Any
// first answer other than ERROR_BUFFER_OVERFLOW, such as ERROR_NO_DATA without adapters, comes
// back in result with an empty vector, so check result before reading a record. The records link
// to each other by pointers into the buffer, so the vector must outlive their use.
std::vector<BYTE> AdaptersInfo(DWORD* result) {
    ULONG size = 0;
    *result = GetAdaptersInfo(nullptr, &size);
    if (*result != ERROR_BUFFER_OVERFLOW) return {};
    std::vector<BYTE> buffer(size);
    *result = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    return buffer;
}

TEST_F(IpHelper, NoAdaptersIsNoData) {
    ULONG size = 0;
    EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<DWORD>(ERROR_NO_DATA));
    EXPECT_EQ(GetInterfaceInfo(nullptr, &size), static_cast<DWORD>(ERROR_NO_DATA));
    // The missing size pointer is reported ahead of the empty adapter list, which would otherwise
    // give ERROR_NO_DATA.
    EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(IpHelper, AdaptersReadBackInOrderWithEveryAddress) {
    ASSERT_TRUE(plat::net::SetAdapters(TwoAdapters()));
    DWORD result = 0;
    std::vector<BYTE> buffer = AdaptersInfo(&result);
    ASSERT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
    auto* first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
    EXPECT_STREQ(first->AdapterName, kWired);
    EXPECT_STREQ(first->Description, "Onboard Gigabit Controller");
    EXPECT_EQ(first->DhcpEnabled, 1u);
    EXPECT_EQ(first->Type, static_cast<UINT>(MIB_IF_TYPE_ETHERNET));
    EXPECT_STREQ(first->IpAddressList.IpAddress.String, "192.168.10.5");
    EXPECT_STREQ(first->IpAddressList.IpMask.String, "255.255.255.0");
    // Has to be an ASSERT, because the next lines dereference Next.
    ASSERT_NE(first->IpAddressList.Next, nullptr);
    EXPECT_STREQ(first->IpAddressList.Next->IpAddress.String, "10.1.2.3");
    EXPECT_STREQ(first->IpAddressList.Next->IpMask.String, "255.0.0.0");
    EXPECT_EQ(first->IpAddressList.Next->Next, nullptr);
    EXPECT_STREQ(first->GatewayList.IpAddress.String, "192.168.10.1");
    EXPECT_EQ(first->GatewayList.Next, nullptr);

    PIP_ADAPTER_INFO second = first->Next;
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->AdapterName, kWifi);
    EXPECT_EQ(second->Type, static_cast<UINT>(IF_TYPE_IEEE80211));
    EXPECT_EQ(second->DhcpEnabled, 0u);
    // The head of GatewayList is a struct member and cannot be null, so a missing gateway shows in
    // its address text.
    EXPECT_STREQ(second->GatewayList.IpAddress.String, "");
    EXPECT_EQ(second->Next, nullptr);
    // Release and renew pick their adapter by Index, so two adapters sharing one would be
    // indistinguishable.
    EXPECT_NE(first->Index, second->Index);

    // A buffer one byte short is refused and told the size.
    ULONG shortSize = static_cast<ULONG>(buffer.size() - 1);
    EXPECT_EQ(GetAdaptersInfo(first, &shortSize), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(shortSize, buffer.size());
}

TEST_F(IpHelper, LeasesReleaseAndRenewByIndex) {
    ASSERT_TRUE(plat::net::SetAdapters(TwoAdapters()));
    ULONG size = 0;
    // GetInterfaceInfo reports a short buffer with a different code from the ERROR_BUFFER_OVERFLOW
    // of GetAdaptersInfo, so the size check in AdaptersInfo does not fit here.
    ASSERT_EQ(GetInterfaceInfo(nullptr, &size), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(size);
    auto* table = reinterpret_cast<PIP_INTERFACE_INFO>(buffer.data());
    ASSERT_EQ(GetInterfaceInfo(table, &size), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(table->NumAdapters, 2);
    EXPECT_EQ(plat::Utf16ToUtf8(table->Adapter[0].Name), std::string("\\DEVICE\\TCPIP_") + kWired);
    EXPECT_EQ(plat::Utf16ToUtf8(table->Adapter[1].Name), std::string("\\DEVICE\\TCPIP_") + kWifi);

    EXPECT_EQ(IpReleaseAddress(&table->Adapter[0]), static_cast<DWORD>(ERROR_SUCCESS));
    DWORD result = 0;
    std::vector<BYTE> info = AdaptersInfo(&result);
    auto* first = reinterpret_cast<PIP_ADAPTER_INFO>(info.data());
    // A release zeroes both addresses but keeps their nodes in the list.
    EXPECT_STREQ(first->IpAddressList.IpAddress.String, "0.0.0.0");
    EXPECT_STREQ(first->IpAddressList.Next->IpAddress.String, "0.0.0.0");
    EXPECT_EQ(IpRenewAddress(&table->Adapter[0]), static_cast<DWORD>(ERROR_SUCCESS));
    info = AdaptersInfo(&result);
    // The assignment replaced the vector's contents, so the old pointer must not be used again.
    first = reinterpret_cast<PIP_ADAPTER_INFO>(info.data());
    EXPECT_STREQ(first->IpAddressList.IpAddress.String, "192.168.10.5");
    Adapter stored = plat::net::Adapters()[0];
    EXPECT_EQ(stored.releases, 1u);
    EXPECT_EQ(stored.renewals, 1u);

    // No DHCP on the second; an index nobody has; no record.
    EXPECT_EQ(IpRenewAddress(&table->Adapter[1]), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    IP_ADAPTER_INDEX_MAP unknown{};
    // Must differ from the Index of both adapters, or the release below would find one.
    unknown.Index = 99;
    EXPECT_EQ(IpReleaseAddress(&unknown), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(IpRenewAddress(nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(IpHelper, IsALoadableLibraryARootCanHide) {
    HMODULE module = LoadLibraryA("Iphlpapi.dll");
    ASSERT_NE(module, nullptr);
    for (const char* name :
         {"GetAdaptersInfo", "GetInterfaceInfo", "IpReleaseAddress", "IpRenewAddress"}) {
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    }
    // The exported function is called through its real signature; WINAPI has to match the callee's
    // calling convention.
    auto call = reinterpret_cast<DWORD(WINAPI*)(PIP_ADAPTER_INFO, PULONG)>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetAdaptersInfo")));
    ULONG size = 0;
    // The fixture left no adapters, so ERROR_NO_DATA shows that the exported address leads to the
    // same behaviour as the direct call.
    EXPECT_EQ(call(nullptr, &size), static_cast<DWORD>(ERROR_NO_DATA));
    FreeLibrary(module);

    ASSERT_TRUE(plat::SetSetting("absentmodules", "Iphlpapi.dll"));
    // The case differs from the setting's value on purpose: hiding a module must ignore case, as
    // Windows module names do.
    EXPECT_EQ(LoadLibraryA("IPHLPAPI.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// Runs a command line with its output on a pipe, as a hidden console command.
std::string RunCommand(const char* commandLine, bool* started) {
    // TRUE makes the pipe handles inheritable; without it the child could not write to the handle
    // named in its startup information.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, &sa, 0));
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // wShowWindow stays zero, which is SW_HIDE, so a console window would not appear.
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.hStdOutput = write;
    si.hStdError = write;
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes a writable command line, so the constant text is copied first.
    std::string line = commandLine;
    *started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &si, &pi) != FALSE;
    // Must come before the read loop. While this process holds a write end, ReadFile never sees
    // the pipe break and would wait for ever after the child exits.
    CloseHandle(write);
    std::string out;
    char block[4096];
    DWORD got = 0;
    while (*started && ReadFile(read, block, sizeof block, &got, nullptr)) out.append(block, got);
    CloseHandle(read);
    if (*started) {
        // Waiting comes after draining the pipe, since a child blocked on a full pipe could not
        // exit. Once it returns, the child's adapter changes can be checked.
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return out;
}

TEST_F(IpHelper, IpconfigInTheSystemFolderReleasesAndRenews) {
    ASSERT_TRUE(plat::net::SetAdapters(TwoAdapters()));
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    std::string program = std::string(folder) + "\\ipconfig.exe";
    EXPECT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);

    bool started = false;
    // The bare name relies on CreateProcess searching the system directory; the renewal below uses
    // the full path.
    std::string released = RunCommand("ipconfig /release_all", &started);
    ASSERT_TRUE(started);
    EXPECT_NE(released.find("Windows IP Configuration\r\n"), std::string::npos);
    EXPECT_NE(released.find("Ethernet adapter Onboard Gigabit Controller:\r\n"), std::string::npos);
    EXPECT_NE(released.find("IP Address. . . . . . . . . . . . : 0.0.0.0\r\n"), std::string::npos);
    // The adapter without DHCP keeps its address.
    EXPECT_NE(released.find(": 169.254.7.9\r\n"), std::string::npos);
    // The command runs as its own process, so seeing its effect here shows that both work on the
    // same adapter state.
    EXPECT_TRUE(plat::net::Adapters()[0].released);

    std::string renewed = RunCommand((program + " /renew_all").c_str(), &started);
    ASSERT_TRUE(started);
    EXPECT_NE(renewed.find(": 192.168.10.5\r\n"), std::string::npos);
    EXPECT_NE(renewed.find(": 10.1.2.3\r\n"), std::string::npos);
    EXPECT_NE(renewed.find("Default Gateway . . . . . . . . . : 192.168.10.1\r\n"),
              std::string::npos);
    EXPECT_FALSE(plat::net::Adapters()[0].released);
    // One /renew_all counts as one renewal for the adapter, although it restores two addresses.
    EXPECT_EQ(plat::net::Adapters()[0].renewals, 1u);
}

}  // namespace
