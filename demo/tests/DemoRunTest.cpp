// The demo as a user runs it: the whole program on this test's fresh machine
// root, ending well and showing what each stage is there to show.
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"

namespace {

TEST(Demo, RunsToTheEndShowingEachStage) {
    std::string output;
    int rc = plat::testing::RunProgram({plat::testing::BuiltProgram("suite-demo")}, &output);
    EXPECT_EQ(rc, 0) << output;
    const char* expected[] = {
        "job 1: printed",
        "printer data: SerialNumber \"TS200-00012345\", FirmwareVersion \"2.04\"",
        "job 2: printed",
        // The applet's icon with its tip, its menu answered with "Close".
        "[0] \"Tessaro 200: ready\" icon=",
        "[ ] &Close",
        "icons left in the notification area: 0",
        "the applet's program exited with 0",
        // The device tree and the agent's list.
        "USB\\VID_1A5C&PID_002A\\TS200-00012345",
        "Tessaro 200 on USB001 (USB), connected, link \\\\?\\usb#vid_1a5c&pid_002a#ts200-00012345#",
        "information record: serial TS200-00012345, firmware 2.04",
        "the agent's window is told: an error begins",
        "status record: ready, error 0x80000001",
        "the agent's window is told: the error ends",
        "the agent's window is told: disconnected",
        "the agent's window is told: connected",
        // The driver's pages.
        "cancelled: the answer is IDCANCEL",
        "Static #12 \"TS200-00012345\"",
        "Static #11 \"2.04\"",
        "cancelled: nothing applied",
        "\nDone.\n",
    };
    for (const char* line : expected)
        EXPECT_NE(output.find(line), std::string::npos) << "missing: " << line << "\n" << output;
}

}  // namespace
