// The shell link's object, for the COM room's CoCreateInstance.
#pragma once

#include <shobjidl.h>

namespace plat {

// A new, empty shell link holding one reference.
IShellLinkW* NewShellLink();

}  // namespace plat
