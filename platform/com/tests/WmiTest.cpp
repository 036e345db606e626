// Management instrumentation over the machine root's adapters: the locator, the
// query of adapter configurations and EnableDHCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comdef.h"
#include "machine/Adapters.h"
#include "wbemidl.h"

namespace {

using plat::net::Adapter;

// A BSTR argument made from a literal, freed after the call.
class Text {
public:
    // text_ owns the string. A Text made in an argument list lives until the end of the full
    // expression, so the BSTR stays valid for the whole call but must not be kept after it.
    explicit Text(const char16_t* text) : text_(text) {}
    operator BSTR() const { return text_.GetBSTR(); }  // NOLINT(google-explicit-constructor)

private:
    _bstr_t text_;
};

// The order matters: the queries expect the wired adapter at index 2 and the wireless one at 3,
// while Adapters() counts them from 0. The dhcp flags are left at their defaults, and the
// EnableDHCP test relies on the wired one being off.
std::vector<Adapter> Machine() {
    Adapter wired;
    wired.name = "{D0D0D0D0-0000-4000-8000-000000000001}";
    wired.description = "Onboard Ethernet";
    wired.addresses = {{"192.168.1.20", "255.255.255.0"}};
    Adapter wifi;
    wifi.name = "{D0D0D0D0-0000-4000-8000-000000000002}";
    wifi.description = "Wireless LAN Card";
    wifi.wifi = true;
    return {wired, wifi};
}

class Wmi : public testing::Test {
protected:
    // COM has to be started on this thread before the locator can be created, and the locator is
    // needed to connect. An ASSERT that fails leaves this method at once, so later steps can use
    // the pointers made before them.
    void SetUp() override {
        ASSERT_TRUE(plat::net::SetAdapters(Machine()));
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWbemLocator, reinterpret_cast<void**>(&locator)),
                  S_OK);
        ASSERT_EQ(locator->ConnectServer(Text(u"ROOT\\CIMV2"), nullptr, nullptr, nullptr, 0,
                                         nullptr, nullptr, &services),
                  WBEM_S_NO_ERROR);
        EXPECT_EQ(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                    RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                    EOAC_NONE),
                  S_OK);
    }
    // This runs after a failed SetUp too, hence the null checks. The interfaces go back before COM
    // ends on the thread, and the adapter list is emptied so that the next test starts without
    // them.
    void TearDown() override {
        if (services) services->Release();
        if (locator) locator->Release();
        CoUninitialize();
        plat::net::SetAdapters({});
    }

    // The descriptions and indexes a query answers.
    std::vector<std::pair<std::string, long>> Query(const char16_t* wql, HRESULT* hr) {
        std::vector<std::pair<std::string, long>> found;
        IEnumWbemClassObject* items = nullptr;
        *hr = services->ExecQuery(Text(u"WQL"), Text(wql),
                                  WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                  &items);
        // A refused query hands its code to the caller through hr and gives an empty list; there
        // is no enumerator to read or release.
        if (*hr != WBEM_S_NO_ERROR) return found;
        IWbemClassObject* item = nullptr;
        ULONG got = 0;
        // One object is asked for at a time, with no time limit. Any answer but WBEM_S_NO_ERROR
        // ends the loop, which is how the end of the results shows.
        while (items->Next(static_cast<LONG>(WBEM_INFINITE), 1, &item, &got) == WBEM_S_NO_ERROR &&
               got == 1) {
            // Declared inside the loop so that each object fills empty variants, whose destructors
            // free the values before the next round.
            _variant_t description, index;
            EXPECT_EQ(item->Get(u"Description", 0, &description, nullptr, nullptr),
                      WBEM_S_NO_ERROR);
            EXPECT_EQ(item->Get(u"index", 0, &index, nullptr, nullptr), WBEM_S_NO_ERROR);
            // The pair's std::string copies the characters before the temporary _bstr_t is
            // destroyed at the end of this statement.
            found.emplace_back(static_cast<const char*>(static_cast<_bstr_t>(description)),
                               static_cast<long>(index));
            item->Release();
        }
        items->Release();
        return found;
    }

    IWbemLocator* locator = nullptr;
    IWbemServices* services = nullptr;
};

TEST_F(Wmi, QueriesListTheAdapterConfigurations) {
    struct Case {
        const char16_t* wql;
        HRESULT hr;
        std::vector<std::pair<std::string, long>> found;
    };
    // The comparison is exact, so the order of the rows counts as well as their contents.
    const std::vector<std::pair<std::string, long>> both = {{"Onboard Ethernet", 2},
                                                            {"Wireless LAN Card", 3}};
    // Keywords and the class name match in any case. The wireless adapter has no address and is
    // still listed under IPEnabled=TRUE. A condition that matches nothing is a success with an
    // empty list, whereas an unknown class and a malformed query each have an error of their own.
    const Case cases[] = {
        {u"SELECT * FROM Win32_NetWorkAdapterConfiguration WHERE IPEnabled=TRUE", WBEM_S_NO_ERROR,
         both},
        {u"select * from Win32_NetworkAdapterConfiguration", WBEM_S_NO_ERROR, both},
        {u"SELECT * FROM Win32_NetworkAdapterConfiguration WHERE IPEnabled=FALSE",
         WBEM_S_NO_ERROR,
         {}},
        {u"SELECT * FROM Win32_NetworkAdapterConfiguration WHERE Description='Wireless LAN Card'",
         WBEM_S_NO_ERROR,
         {{"Wireless LAN Card", 3}}},
        {u"SELECT * FROM Win32_NetworkAdapterConfiguration WHERE Index=2",
         WBEM_S_NO_ERROR,
         {{"Onboard Ethernet", 2}}},
        {u"SELECT * FROM Win32_Process", WBEM_E_INVALID_CLASS, {}},
        {u"DELETE everything", WBEM_E_INVALID_QUERY, {}},
    };
    for (const Case& c : cases) {
        HRESULT hr = S_OK;
        EXPECT_EQ(Query(c.wql, &hr), c.found);
        EXPECT_EQ(hr, c.hr);
    }
    // The class in this query is unknown as well, but the answer is about the language: anything
    // wrong there is reported first.
    IEnumWbemClassObject* items = nullptr;
    EXPECT_EQ(services->ExecQuery(Text(u"SQL"), Text(u"SELECT * FROM x"), 0, nullptr, &items),
              WBEM_E_INVALID_QUERY_TYPE);
    IWbemServices* other = nullptr;
    EXPECT_EQ(locator->ConnectServer(Text(u"ROOT\\DEFAULT"), nullptr, nullptr, nullptr, 0, nullptr,
                                     nullptr, &other),
              WBEM_E_INVALID_NAMESPACE);
}

// The path under test runs from the class object through its method definition and an input
// instance to ExecMethod, and the effect is then read from the adapter list rather than through
// WMI. Index 3 is the second adapter, so Adapters()[1] changes and Adapters()[0] must not.
TEST_F(Wmi, EnableDhcpTurnsTheAdaptersFlagOn) {
    IWbemClassObject* cls = nullptr;
    ASSERT_EQ(
        services->GetObject(Text(u"Win32_NetWorkAdapterConfiguration"), 0, nullptr, &cls, nullptr),
        WBEM_S_NO_ERROR);
    IWbemClassObject* inDefinition = nullptr;
    ASSERT_EQ(cls->GetMethod(u"EnableDHCP", 0, &inDefinition, nullptr), WBEM_S_NO_ERROR);
    inDefinition->Release();
    EXPECT_EQ(cls->GetMethod(u"Reboot", 0, nullptr, nullptr), WBEM_E_NOT_FOUND);
    // The input instance is passed on as spawned, with no property set, and serves the refused
    // calls further down too. It is released at the end of the test.
    IWbemClassObject* input = nullptr;
    ASSERT_EQ(cls->SpawnInstance(0, &input), WBEM_S_NO_ERROR);

    IWbemClassObject* out = nullptr;
    ASSERT_EQ(services->ExecMethod(Text(u"Win32_NetWorkAdapterConfiguration.Index=3"),
                                   Text(u"EnableDHCP"), 0, nullptr, input, &out, nullptr),
              WBEM_S_NO_ERROR);
    _variant_t returnValue;
    // Success has two layers: the HRESULT says that the call was carried out, and ReturnValue says
    // how the method itself ended, with 0 for success.
    ASSERT_EQ(out->Get(u"ReturnValue", 0, &returnValue, nullptr, nullptr), WBEM_S_NO_ERROR);
    EXPECT_EQ(static_cast<long>(returnValue), 0);
    out->Release();
    EXPECT_FALSE(plat::net::Adapters()[0].dhcp);
    EXPECT_TRUE(plat::net::Adapters()[1].dhcp);

    struct Refused {
        const char16_t* path;
        const char16_t* method;
        HRESULT hr;
    };
    // Each case has one wrong part: an index that no adapter has, a method the class lacks, and a
    // path to another class. Each gets a different code.
    for (const Refused& r :
         {Refused{u"Win32_NetWorkAdapterConfiguration.Index=9", u"EnableDHCP", WBEM_E_NOT_FOUND},
          Refused{u"Win32_NetWorkAdapterConfiguration.Index=2", u"Reboot", WBEM_E_INVALID_METHOD},
          Refused{u"Win32_Process.Handle=1", u"EnableDHCP", WBEM_E_INVALID_OBJECT_PATH}}) {
        EXPECT_EQ(
            services->ExecMethod(Text(r.path), Text(r.method), 0, nullptr, input, &out, nullptr),
            r.hr);
        // Before the first round out still holds the pointer released above, so this shows that a
        // refused call sets it to null.
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_FALSE(plat::net::Adapters()[0].dhcp);
    input->Release();
    cls->Release();
}

TEST(ComSecurity, IsSetOncePerProcessOnAThreadWithCom) {
    // This thread has not started COM yet, and the call is refused for that reason before anything
    // is set for the process.
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_CONNECT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // A refused change of mode does not count as a start, so the single CoUninitialize below is
    // the right balance.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    HRESULT first = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_CONNECT,
                                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    // Security is set per process, so something that ran earlier in the same process may have set
    // it already. The second call has no such choice: it must be too late.
    EXPECT_TRUE(first == S_OK || first == RPC_E_TOO_LATE);
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_CONNECT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              RPC_E_TOO_LATE);
    CoUninitialize();
}

}  // namespace
