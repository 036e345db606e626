// The exported interface list as a caller links it.
#include <gtest/gtest.h>

#include <string>

#include "Airbrack.h"
#include "machine/Adapters.h"
#include "machine/Root.h"

namespace {

using plat::net::Adapter;

std::vector<Adapter> Machine() {
    Adapter wired;
    wired.name = "{0C0FFEE0-0000-4000-8000-000000000001}";
    wired.description = "Onboard Ethernet";
    wired.dhcp = true;
    wired.addresses = {{"192.168.1.20", "255.255.255.0"}};
    wired.gateways = {"192.168.1.1"};
    Adapter wifi;
    wifi.name = "{0C0FFEE0-0000-4000-8000-000000000002}";
    wifi.description = "Wireless LAN Card";
    wifi.wifi = true;
    wifi.addresses = {{"169.254.3.4", "255.255.0.0"}};
    return {wired, wifi};
}

void DeleteAll(CPtrArray& copies) {
    for (int i = 0; i < copies.GetSize(); ++i) delete static_cast<CNetworkInterface*>(copies[i]);
    copies.RemoveAll();
}

class Exported : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::net::SetAdapters(Machine())); }
    void TearDown() override {
        plat::SetSetting("absentmodules", "");
        plat::net::SetAdapters({});
    }
};

TEST_F(Exported, AllTypesGiveEveryAdapterAsIndependentCopies) {
    CPtrArray first, second;
    ASSERT_EQ(GetNetworkInterfaces(IT_ALL, first), WEX_SUCCESS);
    ASSERT_EQ(GetNetworkInterfaces(IT_ALL, second), WEX_SUCCESS);
    ASSERT_EQ(first.GetSize(), 2);
    ASSERT_EQ(second.GetSize(), 2);
    EXPECT_NE(first[0], second[0]);
    DeleteAll(first);
    auto* wired = static_cast<CNetworkInterface*>(second[0]);
    EXPECT_STREQ(wired->GetDescription(), "Onboard Ethernet");
    EXPECT_STREQ(wired->GetIpConfiguration(0)->m_strGateway, "192.168.1.1");
    EXPECT_STREQ(static_cast<CNetworkInterface*>(second[1])->GetDescription(), "Wireless LAN Card");
    DeleteAll(second);
}

TEST_F(Exported, ResultsByTypeAndMachine) {
    struct Case {
        const char* what;
        int type;
        std::vector<Adapter> machine;
        bool hideIpHelper;
        _WEX_STATUS status;
        const char* entry;
        const char* exit;
    };
    const Case cases[] = {
        {"unknown type", IT_UNKNOWN, Machine(), false, WEX_INCORRECTPARAMETER,
         "GetNetworkInterfaces(INTERFACE_TYPE=IT_UNKNOWN)", "WEX_INCORRECTPARAMETER"},
        {"above every type", 7, Machine(), false, WEX_INCORRECTPARAMETER,
         "GetNetworkInterfaces(INTERFACE_TYPE=UNDEFINED_INTERFACE_TYPE)", "WEX_INCORRECTPARAMETER"},
        {"below every type", -1, Machine(), false, WEX_INCORRECTPARAMETER,
         "GetNetworkInterfaces(INTERFACE_TYPE=UNDEFINED_INTERFACE_TYPE)", "WEX_INCORRECTPARAMETER"},
        {"no adapters",
         IT_ALL,
         {},
         false,
         WEX_UNKNOWNFAILURE,
         "GetNetworkInterfaces(INTERFACE_TYPE=IT_ALL)",
         "WEX_UNKNOWNFAILURE"},
        {"no IP Helper", IT_ALL, Machine(), true, WEX_UNKNOWNFAILURE,
         "GetNetworkInterfaces(INTERFACE_TYPE=IT_ALL)", "WEX_UNKNOWNFAILURE"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::net::SetAdapters(c.machine));
        ASSERT_TRUE(plat::SetSetting("absentmodules", c.hideIpHelper ? "Iphlpapi.dll" : ""));
        CPtrArray result;
        int stranger = 0;
        result.Add(&stranger);  // what the caller had stays, and nothing is added
        EXPECT_EQ(GetNetworkInterfaces(static_cast<_INTERFACE_TYPE>(c.type), result), c.status)
            << c.what;
        ASSERT_EQ(result.GetSize(), 1) << c.what;
        EXPECT_EQ(result[0], &stranger);
        EXPECT_EQ(std::string(CDebugOutput::GetInstance().GetLastTrace()),
                  std::string("<Airbrack> GetNetworkInterfaces() : exiting (WEX_STATUS=") + c.exit +
                      ")\n")
            << c.what;
    }
}

}  // namespace
