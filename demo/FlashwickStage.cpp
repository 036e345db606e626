/*
 * Announces the update stage on the console, starts the updater's own program and passes
 * RunOwnProgram's result back unchanged.
 */
#include "FlashwickStage.h"

#include <cstdio>

#include "OwnProgram.h"

namespace demo {

bool RunFlashwickStage() {
    std::printf("\n== Firmware update ==\n");
    std::printf(
        "  (the updater Flashwick stands on the wide framework and runs as its own "
        "program, suite-demo-flashwick)\n");
    return RunOwnProgram(u"suite-demo-flashwick.exe", "firmware updater");
}

}  // namespace demo
