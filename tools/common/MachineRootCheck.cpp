/*
 * Looks for the root folder and, when it is missing, prints where it was expected.
 */
#include "MachineRootCheck.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "machine/Root.h"

namespace tool {

bool MachineRootIsThere(const char* program) {
    const std::string root = plat::RootLocation();
    // With an error code object the lookup does not throw; a failed one counts as no folder.
    std::error_code ec;
    if (std::filesystem::is_directory(root, ec)) return true;
    std::fprintf(stderr,
                 "%s: no machine root at %s%s (make one with: machine-root --root %s create)\n",
                 program, root.c_str(),
                 std::filesystem::exists(root, ec) ? ", which is not a folder" : "", root.c_str());
    return false;
}

}  // namespace tool
