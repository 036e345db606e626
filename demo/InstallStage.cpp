/*
 * Announces the stage on the console and takes the result of a separate program as its own.
 */
#include "InstallStage.h"

#include <cstdio>

#include "OwnProgram.h"

namespace demo {

bool RunInstallStage() {
    std::printf("\n== Printer installation ==\n");
    std::printf("  (the library's UNICODE build runs as its own program, suite-demo-install)\n");
    return RunOwnProgram(u"suite-demo-install.exe", "installation");
}

}  // namespace demo
