/*
 * Prints the stage's heading and a note, then launches the separate program and returns
 * RunOwnProgram's verdict as its own.
 */
#include "DevliftStage.h"

#include <cstdio>

#include "OwnProgram.h"

namespace demo {

bool RunDevliftStage() {
    std::printf("\n== Devlift, the device proxy ==\n");
    std::printf(
        "  (the library's UNICODE build, as the updater links it, runs as its own "
        "program, suite-demo-devlift)\n");
    return RunOwnProgram(u"suite-demo-devlift.exe", "device proxy");
}

}  // namespace demo
