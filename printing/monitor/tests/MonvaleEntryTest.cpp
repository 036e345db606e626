// The library as the spooler sees it: loaded by name, its two initialisation
// functions and the tables they hand out.
#include "Monvale.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// Loads the library for the length of one test. An ASSERT macro returns from the test body on
// failure, so the release sits in the destructor to run on that path too. Function pointers and
// tables obtained from the module are usable only while this object lives.
struct Library {
    HMODULE module = LoadLibraryA("Monvale.dll");
    ~Library() {
        if (module) FreeLibrary(module);
    }
};

TEST(MonvaleEntry, RealLibraryExportsTheTables) {
    Library lib;
    ASSERT_NE(lib.module, nullptr) << GetLastError();
    // GetProcAddress returns a generic function pointer. Going through void* avoids the warning
    // some compilers give for a direct cast between unrelated function types.
    auto init2 = reinterpret_cast<PFN_InitializePrintMonitor2>(
        reinterpret_cast<void*>(GetProcAddress(lib.module, "InitializePrintMonitor2")));
    auto initEx = reinterpret_cast<PFN_InitializeMonitorEx>(
        reinterpret_cast<void*>(GetProcAddress(lib.module, "InitializeMonitorEx")));
    ASSERT_NE(init2, nullptr);
    ASSERT_NE(initEx, nullptr);
    EXPECT_NE(GetProcAddress(lib.module, "DllMain"), nullptr);
    // Nothing else of the monitor is reachable from outside.
    EXPECT_EQ(GetProcAddress(lib.module, "MonvaleOpenPortEx"), nullptr);
    EXPECT_EQ(GetProcAddress(lib.module, "MonitorTrace"), nullptr);

    for (const char* version : {"2000", "xpsp2", "vista"}) {
        ScopedVersion v(version);
        MONITORINIT init = {};
        HANDLE hMonitor = nullptr;
        LPMONITOR2 table = init2(&init, &hMonitor);
        ASSERT_NE(table, nullptr);
        // The monitor handle is the address of the caller's own MONITORINIT, so init has to
        // outlive each use of hMonitor.
        EXPECT_EQ(hMonitor, static_cast<HANDLE>(&init)) << version;
        // With four-byte pointers this is the four-byte cbSize plus the 19 entries checked below:
        // 4 + 19 * 4 = 80.
        EXPECT_EQ(table->cbSize, 80u) << version;
        EXPECT_NE(table->pfnOpenPortEx, nullptr);
        EXPECT_NE(table->pfnStartDocPort, nullptr);
        EXPECT_NE(table->pfnWritePort, nullptr);
        EXPECT_NE(table->pfnReadPort, nullptr);
        EXPECT_NE(table->pfnEndDocPort, nullptr);
        EXPECT_NE(table->pfnClosePort, nullptr);
        EXPECT_NE(table->pfnGetPrinterDataFromPort, nullptr);
        EXPECT_NE(table->pfnShutdown, nullptr);
        EXPECT_EQ(table->pfnEnumPorts, nullptr);
        EXPECT_EQ(table->pfnOpenPort, nullptr);
        EXPECT_EQ(table->pfnAddPort, nullptr);
        EXPECT_EQ(table->pfnAddPortEx, nullptr);
        EXPECT_EQ(table->pfnConfigurePort, nullptr);
        EXPECT_EQ(table->pfnDeletePort, nullptr);
        EXPECT_EQ(table->pfnSetPortTimeOuts, nullptr);
        EXPECT_EQ(table->pfnXcvOpenPort, nullptr);
        EXPECT_EQ(table->pfnXcvDataPort, nullptr);
        EXPECT_EQ(table->pfnXcvClosePort, nullptr);
        EXPECT_EQ(table->pfnSendRecvBidiDataFromPort, nullptr);
        // The table is used again after shutdown. Its functions stay callable because the module
        // is still loaded.
        table->pfnShutdown(hMonitor);
        // Bad port handles are refused, not followed.
        EXPECT_FALSE(table->pfnEndDocPort(nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }

    // The 9x table is the caller's, filled in place.
    ScopedVersion v("98");
    MONITOR table9x;
    // The fill makes untouched entries non-null, so the null checks below pass only if the call
    // really cleared those entries.
    std::memset(&table9x, 0xAB, sizeof table9x);
    EXPECT_TRUE(initEx(
        const_cast<LPWSTR>(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\M"), &table9x));
    EXPECT_NE(table9x.pfnOpenPortEx, nullptr);
    EXPECT_NE(table9x.pfnStartDocPort, nullptr);
    EXPECT_NE(table9x.pfnWritePort, nullptr);
    EXPECT_NE(table9x.pfnReadPort, nullptr);
    EXPECT_NE(table9x.pfnEndDocPort, nullptr);
    EXPECT_NE(table9x.pfnClosePort, nullptr);
    EXPECT_NE(table9x.pfnGetPrinterDataFromPort, nullptr);
    EXPECT_EQ(table9x.pfnEnumPorts, nullptr);
    EXPECT_EQ(table9x.pfnOpenPort, nullptr);
    EXPECT_EQ(table9x.pfnAddPort, nullptr);
    EXPECT_EQ(table9x.pfnConfigurePort, nullptr);
    EXPECT_EQ(table9x.pfnDeletePort, nullptr);
    EXPECT_EQ(table9x.pfnSetPortTimeOuts, nullptr);
    // Both tables share the port entries.
    MONITORINIT init = {};
    // The "98" version is still in force here, so InitializePrintMonitor2 is expected to hand out
    // its table on that system as well.
    HANDLE hMonitor = nullptr;
    LPMONITOR2 table = init2(&init, &hMonitor);
    EXPECT_EQ(reinterpret_cast<void*>(table9x.pfnWritePort),
              reinterpret_cast<void*>(table->pfnWritePort));

    for (LPWSTR root : {static_cast<LPWSTR>(nullptr), const_cast<LPWSTR>(u"")}) {
        // Earlier checks leave ERROR_INVALID_PARAMETER behind. Clearing it shows that this call
        // set the code itself, for a null and for an empty registry root.
        SetLastError(0);
        EXPECT_FALSE(initEx(root, &table9x));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

}  // namespace
