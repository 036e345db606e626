// Every test program runs against its own temporary machine root, so tests never
// touch the user's root and may run in parallel.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "machine/Root.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A child started by a test (cross-process tests) inherits the parent's root.
    bool own = getenv("PLATFORM_ROOT") == nullptr || getenv("PLATFORM_TEST_KEEP_ROOT") == nullptr;
    std::string root;
    if (own) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "suite-root-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        root = pattern;
        setenv("PLATFORM_ROOT", root.c_str(), 1);
        plat::ResetRootCache();
    }
    int rc = RUN_ALL_TESTS();
    if (own) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    return rc;
}
