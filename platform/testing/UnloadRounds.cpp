/*
 * Loads, uses and frees a library round after round in one process. Windows are compared with the
 * count before each load, threads with the level the first round settles at, and leaks are looked
 * for once at the end. The overload taking an export's name wraps that export in a callback for
 * the general one.
 */
#include "UnloadRounds.h"

#include <gtest/gtest.h>

#include <string>

#include "LeakCheck.h"
#include "TestThreads.h"
#include "machine/Windows.h"

namespace plat::testing {

void ExpectEachFreeCleansUp(const char* library, int rounds,
                            const std::function<void(HMODULE)>& use) {
    size_t threads = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(std::string(library) + ", round " + std::to_string(round));
        const size_t windows = plat::WindowCount();
        HMODULE module = LoadLibraryA(library);
        ASSERT_NE(nullptr, module) << "error " << GetLastError();
        use(module);
        EXPECT_TRUE(FreeLibrary(module));
        EXPECT_EQ(nullptr, GetModuleHandleA(library)) << "still loaded";
        EXPECT_EQ(windows, plat::WindowCount());
        // Threads the first round leaves may be the platform's, kept for the process;
        // those still on their way out are given a moment to go.
        if (round == 0) {
            // Lowered as long as another thread goes, so a slow exit does not raise the level
            // later rounds are held to.
            threads = ThreadCount();
            while (threads > 1 && ThreadCountFallsTo(threads - 1, 200)) threads = ThreadCount();
        }
        EXPECT_TRUE(ThreadCountFallsTo(threads))
            << ThreadCount() << " threads, " << threads << " after the first round";
    }
    EXPECT_TRUE(NoLeaksFound());
}

void ExpectEachFreeCleansUp(const char* module, int rounds, const char* entry) {
    ExpectEachFreeCleansUp(module, rounds, [entry](HMODULE loaded) {
        using Entry = BOOL (*)();
        auto run = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(loaded, entry)));
        // A failed ASSERT leaves only the lambda, so the library is still freed.
        ASSERT_NE(nullptr, run) << entry;
        EXPECT_TRUE(run()) << entry;
    });
}

}  // namespace plat::testing
