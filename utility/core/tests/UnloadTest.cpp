// Basewerk loaded and freed several times in one process: alone, with the
// program's debug-filter file (whose filter keeps a text and an HTML log open
// while the library is loaded), and brought in by a module of the program that
// runs a task with its worker thread and timer. Built once per text width
// (UNLOAD_LIBRARY, UNLOAD_MODULE); the program links the framework of the width,
// as the library's callers do, so that the framework, which stays once loaded,
// is not part of what comes and goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "UnloadRounds.h"
#include "machine/Paths.h"

namespace {

// "<program>_Logs.xml" beside the program, which the library reads at start-up:
// one filter with a text and an HTML log.
std::string FilterFile() {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path = program;
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > path.rfind('\\')) path.erase(dot);
    return path + "_Logs.xml";
}

bool WriteFilterFile() {
    const std::string windows = FilterFile();
    const std::string host =
        plat::WindowsToHostPath(std::u16string(windows.begin(), windows.end()));
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host) << "<DebugFilterArray Class=\"CDebugFilterArray\"><DebugFilter "
                           "Class=\"CDebugFilter\"><LogName>Unload</LogName><IsActivated>TRUE"
                           "</IsActivated><UseHtml>TRUE</UseHtml><UseTxt>TRUE</UseTxt>"
                           "</DebugFilter></DebugFilterArray>";
    return std::filesystem::exists(host);
}

class UNLOAD_SUITE : public testing::Test {
protected:
    void TearDown() override { DeleteFileA(FilterFile().c_str()); }
};

TEST_F(UNLOAD_SUITE, EachFreeLeavesNothingBehind) {
    plat::testing::ExpectEachFreeCleansUp(UNLOAD_LIBRARY, 2, [](HMODULE) {});
    ASSERT_TRUE(WriteFilterFile());
    plat::testing::ExpectEachFreeCleansUp(UNLOAD_LIBRARY, 2, [](HMODULE) {});
    plat::testing::ExpectEachFreeCleansUp(UNLOAD_MODULE, 3, "RunTimerTask");
}

}  // namespace
