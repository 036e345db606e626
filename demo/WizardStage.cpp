/*
 * Announces the set-up wizard's stage on standard output, then hands over to a separate program
 * whose result it returns.
 */
#include "WizardStage.h"

#include <cstdio>

#include "OwnProgram.h"

namespace demo {

bool RunWizardStage() {
    std::printf("\n== Wizmora, the set-up wizard ==\n");
    std::printf(
        "  (the wizard stands on the 8-bit framework and runs as its own program, "
        "suite-demo-wizard)\n");
    return RunOwnProgram(u"suite-demo-wizard.exe", "set-up wizard");
}

}  // namespace demo
