/*
 * Prints the stage's heading, then runs suite-demo-wifi.exe as a separate process and returns
 * whether it exited with 0.
 */
#include "WifiStage.h"

#include <cstdio>

#include "OwnProgram.h"

namespace demo {

bool RunWifiStage() {
    std::printf("\n== Airbrack, the Wi-Fi library ==\n");
    std::printf(
        "  (the library stands on the 8-bit framework and runs as its own program, "
        "suite-demo-wifi)\n");
    return RunOwnProgram(u"suite-demo-wifi.exe", "Wi-Fi library");
}

}  // namespace demo
