// A machine root named by mistake: the programs that print by hand, and the
// emulated printer, refuse a root that is not there and make nothing of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "machine/Root.h"

namespace {

TEST(MissingRoot, ProgramsRefuseAMistypedRootAndMakeNothing) {
    const std::string missing = plat::RootPath() + "/mistyped";
    const std::string file = plat::RootPath() + "/page.prn";
    std::ofstream(file, std::ios::binary) << "not a job";
    const struct {
        std::string program;
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {"print-file", {"--root", missing, "Tessaro 200", file}, 3},
        {"print-file", {"--root", missing, "--test-pages", "1", "Tessaro 200"}, 3},
        {"photo-printer-emulator", {"--root", missing, "--usb", "USB001"}, 1},
        {"photo-printer-emulator", {"--root", missing, "--tcp", "0"}, 1},
        {"machine-root", {"--root", missing, "list-jobs", "Tessaro 200"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args[2]);
        plat::testing::PipedProgram program;
        ASSERT_TRUE(program.Start(c.program, c.args, true));
        // The first word is the refusal; an emulator that started anyway ends with
        // its input.
        EXPECT_EQ(program.ReadLine(), c.program + ": no machine root at " + missing +
                                          " (make one with: machine-root --root " + missing +
                                          " create)");
        program.CloseInput();
        EXPECT_EQ(program.WaitExit(), c.exitCode);
        EXPECT_FALSE(std::filesystem::exists(missing));
        std::filesystem::remove_all(missing);
    }
    std::filesystem::remove(file);
}

}  // namespace
