// Interfaces made from the machine's adapters, their list, the lease renewal
// through IP Helper, and the version reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileVersionInfo.h"
#include "NetworkInterface.h"
#include "NetworkInterfaceList.h"
#include "WifiLog.h"
#include "WizmoraLogFile.h"
#include "WmiHelper.h"
#include "iphlpapi.h"
#include "machine/Adapters.h"
#include "machine/Paths.h"
#include "machine/Root.h"
#include "win32/resource_script.h"

namespace {

using plat::net::Adapter;

const char kWired[] = "{5F0E1D2C-3B4A-4958-8776-A5B4C3D2E1F0}";
const char kWifi[] = "{5F0E1D2C-3B4A-4958-8776-A5B4C3D2E1F1}";

// The tests rely on this order: index 0 is the wired adapter with DHCP, index 1 the wireless one
// with a fixed address. The wired adapter has two addresses but one gateway, to show how an
// unequal pairing is handled.
std::vector<Adapter> Machine() {
    Adapter wired;
    wired.name = kWired;
    wired.description = "Onboard Ethernet";
    wired.dhcp = true;
    wired.addresses = {{"192.168.1.20", "255.255.255.0"}, {"192.168.7.20", "255.255.0.0"}};
    wired.gateways = {"192.168.1.1"};
    Adapter wifi;
    wifi.name = kWifi;
    wifi.description = "Wireless LAN Card";
    wifi.wifi = true;
    wifi.addresses = {{"169.254.3.4", "255.255.0.0"}};
    return {wired, wifi};
}

using airbrack_test::LogFile;

class Interfaces : public testing::Test {
protected:
    // Each test starts with no log file and a fresh adapter table, so a line found in the log was
    // written by that test.
    void SetUp() override {
        ::DeleteFileA(WifiLogPath());
        ASSERT_TRUE(plat::net::SetAdapters(Machine()));
    }
    // Runs even after a failed ASSERT, so a library marked absent or a changed adapter table does
    // not reach the next test.
    void TearDown() override {
        plat::SetSetting("absentmodules", "");
        plat::net::SetAdapters({});
    }
};

// A test's view of the protected members.
class InspectedInterface : public CNetworkInterface {
public:
    using CNetworkInterface::CNetworkInterface;
    using CNetworkInterface::GetWiFiParameters;
};

TEST_F(Interfaces, MadeFromTheAdapterRecords) {
    CNetworkInterfaceList list;
    // 0 is the Windows success code; the list passes it on from the adapter query.
    ASSERT_EQ(list.RetrieveNetworkInterfaces(), 0u);
    ASSERT_EQ(list.GetCount(), 2);
    CNetworkInterface* wired = list.GetNetworkInterface(0);
    EXPECT_EQ(wired->GetID(), 0u);
    EXPECT_STREQ(wired->GetName(), kWired);
    EXPECT_STREQ(wired->GetDescription(), "Onboard Ethernet");
    EXPECT_TRUE(wired->GetIsActive());
    EXPECT_TRUE(wired->GetDhcpEnabled());
    // Its adapter has no 802.11 objects.
    EXPECT_EQ(wired->GetInterfaceType(), IT_ETHERNET);
    // Two addresses and one gateway: the second has none.
    ASSERT_EQ(wired->GetIpConfigurationsCount(), 2);
    EXPECT_STREQ(wired->GetIpConfiguration(0)->m_strIp, "192.168.1.20");
    EXPECT_STREQ(wired->GetIpConfiguration(0)->m_strMask, "255.255.255.0");
    EXPECT_STREQ(wired->GetIpConfiguration(0)->m_strGateway, "192.168.1.1");
    EXPECT_STREQ(wired->GetIpConfiguration(1)->m_strIp, "192.168.7.20");
    EXPECT_STREQ(wired->GetIpConfiguration(1)->m_strGateway, "");
    // Valid indexes are 0 and 1. The count itself and a negative index both give null instead of
    // an element.
    EXPECT_EQ(wired->GetIpConfiguration(2), nullptr);
    EXPECT_EQ(wired->GetIpConfiguration(-1), nullptr);
    CNetworkInterface* wifi = list.GetNetworkInterface(1);
    EXPECT_EQ(wifi->GetID(), 1u);
    EXPECT_FALSE(wifi->GetDhcpEnabled());
    EXPECT_EQ(list.GetNetworkInterface(2), nullptr);
    EXPECT_EQ(list.GetNetworkInterface(-1), nullptr);

    // The log is read after the out-of-range calls above, because the last two expected lines come
    // from them. The texts must match exactly, including the double space before the adapter
    // count.
    std::string log = LogFile();
    for (const char* line :
         {"<Airbrack> RetrieveNetworkInterfaces()\n", "<Airbrack> GetAdaptersInfo returns 0\n",
          "<Airbrack> RetrieveNetworkInterfaces : adding adapter #0...\n",
          "<Airbrack> RetrieveNetworkInterfaces : adding adapter #1...\n",
          "<Airbrack> GetAdaptersInfo found  2 adapter(s)\n",
          "<Airbrack> RetrieveNetworkInterfacesType()\n",
          "<Airbrack> ERROR : Index out of bound GetNetworkInterface(nIndex=2)\n",
          "<Airbrack> ERROR : Index out of bound GetNetworkInterface(nIndex=-1)\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(Interfaces, ListFailuresKeepTheirCodes) {
    CNetworkInterfaceList list;
    ASSERT_EQ(list.RetrieveNetworkInterfaces(), 0u);
    ASSERT_TRUE(plat::net::SetAdapters({}));
    // A machine without adapters is reported as ERROR_NO_DATA, and the two interfaces retrieved
    // before are dropped instead of being left in the list.
    EXPECT_EQ(list.RetrieveNetworkInterfaces(), static_cast<DWORD>(ERROR_NO_DATA));
    EXPECT_EQ(list.GetCount(), 0);

    ASSERT_TRUE(plat::net::SetAdapters(Machine()));
    // The adapters are back, so the failure that follows can only come from the library that
    // cannot be loaded.
    ASSERT_TRUE(plat::SetSetting("absentmodules", "Iphlpapi.dll"));
    CPtrArray result;
    // The error code reaches the caller unchanged, and the result array stays empty.
    EXPECT_EQ(list.GetNetworkInterfaces(IT_ALL, result), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(result.GetSize(), 0);
    EXPECT_NE(LogFile().find("<Airbrack> ERROR : LoadLibrary(Iphlpapi.dll) fails\n"),
              std::string::npos);

    // A null pointer is logged and not stored, so the count stays 0.
    list.AddNetworkInterface(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_NE(LogFile().find("<Airbrack> ERROR : NULL pointer passed to AddNetworkInterface()\n"),
              std::string::npos);
}

TEST_F(Interfaces, CopiesAreIndependent) {
    CNetworkInterfaceList list;
    // The arrays hold plain pointers to copies that belong to the caller, which has to delete
    // them. The list keeps its own objects.
    CPtrArray first, second;
    ASSERT_EQ(list.GetNetworkInterfaces(IT_ALL, first), 0u);
    ASSERT_EQ(list.GetNetworkInterfaces(IT_ALL, second), 0u);
    ASSERT_EQ(first.GetSize(), 2);
    ASSERT_EQ(second.GetSize(), 2);
    // For each adapter there are three distinct objects: one in each array and one in the list.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(first[i], second[i]);
        EXPECT_NE(first[i], list.GetNetworkInterface(i));
    }
    // The first set is deleted before the second set and the list are read. If the copies shared
    // strings or address entries, the checks below would touch freed memory.
    for (int i = 0; i < first.GetSize(); ++i) delete static_cast<CNetworkInterface*>(first[i]);
    auto* kept = static_cast<CNetworkInterface*>(second[0]);
    EXPECT_STREQ(kept->GetName(), kWired);
    EXPECT_STREQ(kept->GetIpConfiguration(1)->m_strIp, "192.168.7.20");
    EXPECT_STREQ(list.GetNetworkInterface(0)->GetName(), kWired);
    for (int i = 0; i < second.GetSize(); ++i) delete static_cast<CNetworkInterface*>(second[i]);
}

TEST_F(Interfaces, EmptyAndNullRecordObjects) {
    // A default-made interface is inactive and of unknown type, but it already owns wireless
    // parameters, with channel 1 preset.
    InspectedInterface empty;
    EXPECT_EQ(empty.GetID(), 0u);
    EXPECT_FALSE(empty.GetIsActive());
    EXPECT_EQ(empty.GetInterfaceType(), IT_UNKNOWN);
    EXPECT_EQ(empty.GetIpConfigurationsCount(), 0);
    ASSERT_NE(empty.GetWiFiParameters(), nullptr);
    EXPECT_EQ(empty.GetWiFiParameters()->m_ucChannelNumber, 1u);

    // Made from a null adapter record, the object keeps the ID it was given but has no wireless
    // parameters and no bound library.
    InspectedInterface bare(7, nullptr);
    EXPECT_EQ(bare.GetID(), 7u);
    EXPECT_EQ(bare.GetWiFiParameters(), nullptr);
    EXPECT_FALSE(bare.IsWzcDllBound());
    // The copy constructor has to cope with the missing parameters: the copy has none either, and
    // still takes over the ID 7.
    InspectedInterface copy(bare);
    EXPECT_EQ(copy.GetWiFiParameters(), nullptr);
    EXPECT_EQ(copy.GetID(), 7u);

    // A machine without the wireless configuration service library.
    ASSERT_TRUE(plat::SetSetting("absentmodules", "wzcsapi.dll"));
    // Made after the setting, since construction is where the library would be bound. Opening and
    // closing it by hand then both answer 0.
    InspectedInterface unbound;
    EXPECT_FALSE(unbound.IsWzcDllBound());
    EXPECT_EQ(unbound.InitWzcDll(), 0);
    EXPECT_EQ(unbound.CloseWzcDll(), 0);
}

TEST_F(Interfaces, TraceNamesEveryField) {
    CNetworkInterfaceList list;
    ASSERT_EQ(list.RetrieveNetworkInterfaces(), 0u);
    ::DeleteFileA(WifiLogPath());
    // The log was deleted just before, so the lines come from Trace and not from retrieving the
    // list.
    list.GetNetworkInterface(0)->Trace();
    std::string log = LogFile();
    for (const char* line :
         {"<Airbrack> ----------------------------------------\n",
          "<Airbrack> m_nID              = 0\n",
          "<Airbrack> m_strDescription   = Onboard Ethernet\n",
          "<Airbrack> m_bIsActive        = TRUE\n", "<Airbrack> m_eInterfaceType   = IT_ETHERNET\n",
          "<Airbrack> m_bDhcpEnabled\t\t= TRUE\n", "<Airbrack> IP parameters #0:\n",
          "<Airbrack> IP parameters #1:\n", "<Airbrack> m_strIp      = 192.168.7.20\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    // Checked apart from the table because the expected line is put together with the adapter's
    // name.
    EXPECT_NE(log.find(std::string("<Airbrack> m_strName          = ") + kWired + "\n"),
              std::string::npos);
}

TEST_F(Interfaces, DhcpLeaseRenewal) {
    CNetworkInterfaceList list;
    ASSERT_EQ(list.RetrieveNetworkInterfaces(), 0u);
    CNetworkInterface* wired = list.GetNetworkInterface(0);
    CNetworkInterface* wifi = list.GetNetworkInterface(1);

    // One renewal is one release followed by one renew: both counters stand at 1, and the adapter
    // is not left released.
    EXPECT_TRUE(wired->RenewDhcpLease());
    Adapter stored = plat::net::Adapters().at(0);
    EXPECT_EQ(stored.releases, 1u);
    EXPECT_EQ(stored.renewals, 1u);
    EXPECT_FALSE(stored.released);
    std::string log = LogFile();
    EXPECT_NE(log.find("<Airbrack> CNetworkInterface::RenewDhcpLease() dwError=0\n"),
              std::string::npos);
    EXPECT_NE(log.find("<Airbrack> CNetworkInterface::RenewDhcpLease() success=true\n"),
              std::string::npos);

    // Without DHCP: false at once, nothing asked of IP Helper.
    EXPECT_FALSE(wifi->RenewDhcpLease());
    // The counter shows that the refusal came before any request to the adapter.
    EXPECT_EQ(plat::net::Adapters().at(1).renewals, 0u);
    EXPECT_NE(LogFile().find("<Airbrack> ERROR CNetworkInterface::RenewDhcpLease() called on an "
                             "interface which does NOT have DHCP enabled.\n"),
              std::string::npos);

    // An adapter the interface table does not list.
    CNetworkInterface gone(*wired);
    gone.SetName("{00000000-0000-0000-0000-000000000000}");
    EXPECT_FALSE(gone.RenewDhcpLease());
    // Names are compared exactly: another case is another adapter.
    CString lower = wired->GetName();
    // The name contains the hexadecimal letters A to F in upper case, so the lower-case form
    // really differs.
    lower.MakeLower();
    gone.SetName(lower);
    EXPECT_FALSE(gone.RenewDhcpLease());
    // Still the one renewal from the start of the test: neither of the two wrong names reached the
    // adapter.
    EXPECT_EQ(plat::net::Adapters().at(0).renewals, 1u);

    // Without IP Helper.
    ASSERT_TRUE(plat::SetSetting("absentmodules", "Iphlpapi.dll"));
    ::DeleteFileA(WifiLogPath());
    // The same interface renewed its lease above, so only the absent library makes the difference.
    // The logged 1114 is ERROR_DLL_INIT_FAILED.
    EXPECT_FALSE(wired->RenewDhcpLease());
    EXPECT_NE(LogFile().find("<Airbrack> CNetworkInterface::RenewDhcpLease() dwError=1114\n"),
              std::string::npos);
}

TEST_F(Interfaces, EnableDhcpThroughTheInstrumentation) {
    // One search text with the expected result, the DHCP state of both adapters afterwards and a
    // log line that tells why.
    struct Case {
        const char* description;
        bool result;
        std::vector<bool> dhcpAfter;  // per adapter
        const char* line;
    };
    const Case cases[] = {
        {"Wireless LAN Card", true, {true, true}, "<Airbrack> EnableDHCP succeeded\n"},
        // Descriptions are compared exactly: no adapter is touched.
        {"wireless lan card",
         false,
         {true, false},
         "<Airbrack> ERROR : The searched Itf has NOT been found !\n"},
        {"", false, {true, false}, "<Airbrack> ERROR : The searched Itf has NOT been found !\n"},
    };
    for (const Case& c : cases) {
        // The table is rebuilt for each case. The first case turns DHCP on for the wireless
        // adapter, and without the reset the next one, which expects it off, would fail.
        ASSERT_TRUE(plat::net::SetAdapters(Machine()));
        ::DeleteFileA(WifiLogPath());
        EXPECT_EQ(WmiHelper::EnableDhcp(c.description), c.result) << c.description;
        std::vector<Adapter> after = plat::net::Adapters();
        EXPECT_EQ(after.at(0).dhcp, c.dhcpAfter[0]) << c.description;
        EXPECT_EQ(after.at(1).dhcp, c.dhcpAfter[1]) << c.description;
        std::string log = LogFile();
        EXPECT_NE(log.find(c.line), std::string::npos) << c.description;
        // The closing line is logged for both outcomes, so its last word has to agree with the
        // returned value.
        EXPECT_NE(log.find(std::string("<Airbrack> EnableDhcp : ") +
                           (c.result ? "SUCCESS" : "FAILED") + "\n"),
                  std::string::npos);
        // The wired adapter comes first in the enumeration and is logged in each case, although
        // none of them looks for it. Its Index is 2 while its place in the table is 0, so the two
        // must not be mixed up.
        EXPECT_NE(log.find("<Airbrack> Found itf : Description=Onboard Ethernet (Index=2)\n"),
                  std::string::npos);
    }
    // Only the last case is covered here, because each round deletes the log.
    EXPECT_NE(LogFile().find("<Airbrack> COM library successfully initialized\n"),
              std::string::npos);
}

TEST_F(Interfaces, SaveDhcpEnabledActsOnlyOnAFlaggedInterface) {
    CNetworkInterfaceList list;
    ASSERT_EQ(list.RetrieveNetworkInterfaces(), 0u);
    CNetworkInterface* wifi = list.GetNetworkInterface(1);
    // The interface was read with DHCP off, so saving it changes nothing on the machine.
    wifi->SaveDhcpEnabled();
    EXPECT_FALSE(plat::net::Adapters().at(1).dhcp);
    // Sets the flag in the object only; the adapter changes with the save that follows.
    wifi->SetDhcpEnabled(TRUE);
    wifi->SaveDhcpEnabled();
    EXPECT_TRUE(plat::net::Adapters().at(1).dhcp);
}

// A version block given to a loaded library of this process (the system's
// kernel library, which the layer answers for).
const plat::ResourceVersionString kStrings[] = {{u"ProductVersion", u"5.1.2600.2180"},
                                                {u"CompanyName", u"Corvane"}};
const plat::ResourceVersionTable kTables[] = {{0x0409, 1252, kStrings}};
const plat::ResourceVersion kVersion = {
    {5, 1, 2600, 2180}, {5, 1, 2600, 2180}, 0, VOS_NT_WINDOWS32, VFT_DLL, VFT2_UNKNOWN, kTables};

TEST(FileVersionInfo, ReadsTheTextsOfALoadedModule) {
    // GetModuleHandleA takes no reference on the module, so there is nothing to free at the end.
    HMODULE module = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(module, nullptr);
    // The registration holds a pointer to kVersion, which is static and so outlives it. The token
    // is needed to take the registration back.
    uint64_t token = plat::RegisterModuleResources(module, {{}, {}, &kVersion});
    CFileVersionInfo info;
    EXPECT_TRUE(info.Create("kernel32.dll"));
    EXPECT_STREQ(info.GetString("ProductVersion"), "5.1.2600.2180");
    EXPECT_STREQ(info.GetString("CompanyName"), "Corvane");
    // A text that the block does not contain comes back empty, not as an error.
    EXPECT_STREQ(info.GetString("FileDescription"), "");
    // Undone here so that the version block does not stay attached to the module for the rest of
    // the process.
    plat::UnregisterModuleResources(token);

    // A module that is not loaded makes Create fail. GetString may still be called on such an
    // object and gives an empty text.
    CFileVersionInfo missing;
    EXPECT_FALSE(missing.Create("notloaded.dll"));
    EXPECT_STREQ(missing.GetString("ProductVersion"), "");
}

}  // namespace
