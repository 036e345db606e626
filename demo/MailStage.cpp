/*
 * Prints the stage's heading, then runs suite-demo-mail.exe as a separate process and returns
 * whether it exited with 0.
 */
#include "MailStage.h"

#include <cstdio>

#include "OwnProgram.h"

namespace demo {

bool RunMailStage() {
    std::printf("\n== Nettrove, device mail ==\n");
    std::printf(
        "  (suite-demo-mail loads Nettrove by name; the emulated LAN device runs in it at "
        "127.0.0.9)\n");
    return RunOwnProgram(u"suite-demo-mail.exe", "mail stage");
}

}  // namespace demo
