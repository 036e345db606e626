// Devlift's resources, registered for the library's module: the message shown
// when the library cannot start the framework's sockets.
#include <windows.h>

#include "DevliftResource.h"
#include "win32/resource_script.h"

namespace {

const plat::ResourceString kStrings[] = {
    {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), IDP_SOCKETS_INIT_FAILED,
     u"Windows sockets initialization failed."},
};

const plat::ResourceRegistrar gRegistrar({{}, kStrings, nullptr});

}  // namespace
