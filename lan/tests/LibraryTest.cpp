// The library as a caller loads it: its exports by name (and nothing else), and
// the general and plug-and-play exports' answers and argument checks as a table.
#include <string>

#include "LoadedNettrove.h"
#include "machine/DebugSink.h"

namespace {

void PnpCallback(LPVOID) {}

}  // namespace

TEST_F(LoadedNettrove, ExportsOnlyItsPlainFunctions) {
    // The classes stay inside: their members are not reachable by name.
    for (const char* name : {"_ZN15CConnectionList3AddEP11CConnection", "_ZN11CConnection4OpenEv",
                             "_Z16TrovixStatusTextj", "_ZN9CRegistry17GetSearchDurationEv"})
        EXPECT_EQ(nullptr, GetProcAddress(module, name)) << name;
}

TEST_F(LoadedNettrove, GeneralAndPlugAndPlayExportsAnswerByTheirArguments) {
    EXPECT_EQ(3u, api.GetConnectionType());
    EXPECT_EQ(0u, api.PnpIsSupported());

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
        EXPECT_EQ(c.status, api.PnpRegister(CString(c.link), PnpCallback, &stranger, &handle))
            << c.what;
        EXPECT_EQ(untouched, handle) << c.what;  // no registration is ever written
        EXPECT_EQ(std::string(c.trace), capture.Text()) << c.what;
    }

    for (TROVIX_PNP_HANDLE handle : {static_cast<TROVIX_PNP_HANDLE>(nullptr), untouched,
                                     reinterpret_cast<TROVIX_PNP_HANDLE>(module)})
        EXPECT_EQ(4u, api.PnpUnregister(handle));
}
