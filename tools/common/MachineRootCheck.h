// The programs that work on a machine root refuse one that is not there: looking at
// a root, or changing something in it, never makes one (`machine-root create` does).
#pragma once

namespace tool {

// True when the root this process works on (--root, PLATFORM_ROOT or the user's
// default) is a folder; otherwise false once "<program>: no machine root at ..."
// is on standard error, with the command that makes one.
bool MachineRootIsThere(const char* program);

}  // namespace tool
