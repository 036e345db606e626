/*
 * Prints the stage's heading, then runs suite-demo-applet.exe and returns whether it exited with
 * 0.
 */
#include "TrayAppletStage.h"

#include <cstdio>

#include "OwnProgram.h"

namespace demo {

bool RunTrayAppletStage() {
    std::printf("\n== The tray applet ==\n");
    std::printf("  (the applet runs as its own program, suite-demo-applet)\n");
    return RunOwnProgram(u"suite-demo-applet.exe", "applet");
}

}  // namespace demo
