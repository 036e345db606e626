// The library as a caller loads it: its exports by name (and nothing else), and
// the general and plug-and-play exports' answers and argument checks as a table.
#include <gtest/gtest.h>

#include <string>

#include "Nettrove.h"
#include "machine/DebugSink.h"

namespace {

// The library loaded for a test, unloaded after it.
class NettroveLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA("Nettrove.dll");
        ASSERT_NE(nullptr, module);
    }
    void TearDown() override {
        if (module) {
            EXPECT_TRUE(FreeLibrary(module));
        }
    }

    template <class F>
    F* Export(const char* name) {
        auto* address = reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        EXPECT_NE(nullptr, address) << name;
        return address;
    }

    HMODULE module = nullptr;
};

void PnpCallback(LPVOID) {}

}  // namespace

TEST_F(NettroveLibrary, ExportsOnlyItsPlainFunctions) {
    for (const char* name : {"GetConnectionType", "PnpIsSupported", "PnpRegister", "PnpUnregister"})
        EXPECT_NE(nullptr, GetProcAddress(module, name)) << name;
    // The classes stay inside: their members are not reachable by name.
    for (const char* name : {"_ZN15CConnectionList3AddEP11CConnection", "_ZN11CConnection4OpenEv",
                             "_Z16TrovixStatusTextj", "_ZN9CRegistry17GetSearchDurationEv"})
        EXPECT_EQ(nullptr, GetProcAddress(module, name)) << name;
}

TEST_F(NettroveLibrary, GeneralAndPlugAndPlayExportsAnswerByTheirArguments) {
    auto* getConnectionType = Export<decltype(GetConnectionType)>("GetConnectionType");
    auto* pnpIsSupported = Export<decltype(PnpIsSupported)>("PnpIsSupported");
    auto* pnpRegister = Export<decltype(PnpRegister)>("PnpRegister");
    auto* pnpUnregister = Export<decltype(PnpUnregister)>("PnpUnregister");
    ASSERT_TRUE(getConnectionType && pnpIsSupported && pnpRegister && pnpUnregister);

    EXPECT_EQ(3u, getConnectionType());
    EXPECT_EQ(0u, pnpIsSupported());

    int stranger = 0;
    const TROVIX_PNP_HANDLE untouched = &stranger;
    struct Case {
        const char* what;
        const char* link;
        TROVIX_STATUS status;
        const char* trace;
    };
    const Case cases[] = {
        {"empty link", "", 8, "PnpRegister() : strLink parameter is empty\n"},
        {"device link", "192.168.0.20", 10, ""},
        {"host name", "printer.local", 10, ""},
    };
    for (const Case& c : cases) {
        plat::DebugCapture capture;
        TROVIX_PNP_HANDLE handle = untouched;
        EXPECT_EQ(c.status, pnpRegister(CString(c.link), PnpCallback, &stranger, &handle))
            << c.what;
        EXPECT_EQ(untouched, handle) << c.what;  // no registration is ever written
        EXPECT_EQ(std::string(c.trace), capture.Text()) << c.what;
    }

    for (TROVIX_PNP_HANDLE handle : {static_cast<TROVIX_PNP_HANDLE>(nullptr), untouched,
                                     reinterpret_cast<TROVIX_PNP_HANDLE>(module)})
        EXPECT_EQ(4u, pnpUnregister(handle));
}
