// Every test program runs against its own temporary machine root, so tests never
// touch the user's root and may run in parallel.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "machine/Root.h"

namespace {

// Set in the environment of a program that runs in the root it made for itself.
const char kOwnRoot[] = "PLATFORM_TEST_OWN_ROOT";

bool Given() { return getenv("PLATFORM_ROOT") && getenv("PLATFORM_TEST_KEEP_ROOT"); }

// Libraries that start when they are loaded (and look at the machine then) must
// find the test's root already, so the root is made before any of them starts:
// the program's pre-initialisers run first, and the program starts over with the
// root in its environment (an environment changed here would not survive the C
// library's own start). Only the C library is used here.
// The value of a variable of the environment the program started with (the C
// library's own view of the environment is not set up yet).
const char* Start(char** envp, const char* name) {
    const size_t length = strlen(name);
    for (size_t i = 0; envp && envp[i]; ++i)
        if (strncmp(envp[i], name, length) == 0 && envp[i][length] == '=')
            return envp[i] + length + 1;
    return nullptr;
}

void ChooseRoot(int, char** argv, char** envp) {
    if ((Start(envp, "PLATFORM_ROOT") && Start(envp, "PLATFORM_TEST_KEEP_ROOT")) ||
        Start(envp, kOwnRoot))
        return;
    const char* temp = Start(envp, "TMPDIR");
    if (!temp || !*temp) temp = "/tmp";
    static char root[4096];
    snprintf(root, sizeof root, "%s/suite-root-XXXXXX", temp);
    if (!mkdtemp(root)) return;  // main makes one the late way
    static char rootEntry[4200];
    snprintf(rootEntry, sizeof rootEntry, "PLATFORM_ROOT=%s", root);
    static char ownEntry[] = "PLATFORM_TEST_OWN_ROOT=1";
    size_t count = 0;
    while (envp && envp[count]) ++count;
    char** env = static_cast<char**>(calloc(count + 3, sizeof(char*)));
    if (!env) return;
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (strncmp(envp[i], "PLATFORM_ROOT=", 14) != 0) env[n++] = envp[i];
    env[n++] = rootEntry;
    env[n++] = ownEntry;
    execve("/proc/self/exe", argv, env);
    // Still here: main makes a root the late way.
    free(env);
    rmdir(root);
}

__attribute__((section(".preinit_array"), used)) void (*const kChooseRoot)(int, char**,
                                                                           char**) = ChooseRoot;

}  // namespace

int main(int argc, char** argv) {
    // The runner's file that says the tests are still running (cmake/RunTestProgram.sh):
    // removed once the last test has run, so that a program that ends before (a test
    // that calls exit) leaves it behind and fails. It leaves the environment here, so
    // that neither googletest nor a child (this program started again for a
    // cross-process test) makes or removes it.
    const char* unfinished = getenv("TEST_PREMATURE_EXIT_FILE");
    std::string unfinishedFile = unfinished ? unfinished : "";
    unsetenv("TEST_PREMATURE_EXIT_FILE");
    testing::InitGoogleTest(&argc, argv);
    // A child started by a test (cross-process tests) inherits the parent's root
    // when the test asks for it; any other child makes its own.
    bool own = getenv(kOwnRoot) != nullptr;
    unsetenv(kOwnRoot);
    std::string root = own ? getenv("PLATFORM_ROOT") : "";
    if (!own && !Given()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "suite-root-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        root = pattern;
        own = true;
        setenv("PLATFORM_ROOT", root.c_str(), 1);
    }
    plat::ResetRootCache();
    // Message boxes stay off standard error also when a test program is started
    // from a terminal (its children inherit this); a test that looks at them there
    // says so itself.
    setenv("PLATFORM_PROMPTS_STDERR", "0", 0);
    int rc = RUN_ALL_TESTS();
    if (!unfinishedFile.empty()) remove(unfinishedFile.c_str());
    if (own) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    return rc;
}
