// The layer's start-up when libplatform.so is loaded and its finish when it is
// unloaded, in one place and one order. Each room that needs to be wired to another
// at load time offers a start function; nothing else in the library runs before
// main. The finish runs after the program's own exit handlers and static
// destructors, and after the libraries loaded above this one are gone, so nothing
// of the program uses the layer after it.

namespace plat {
// The devices room: device interface paths of the machine's device tree open
// through CreateFile (the win32 room asks it before any other device opener).
void StartDevices();
namespace wlan {
// The wlan room: the NDIS user-mode I/O device opens through CreateFile.
void StartWlan();
}  // namespace wlan
namespace reg {
// The registry room: what the process committed reaches the main database file.
void FinishRegistry();
}  // namespace reg
}  // namespace plat

namespace {

__attribute__((constructor)) void AttachPlatform() {
    plat::StartDevices();
    plat::wlan::StartWlan();
}

__attribute__((destructor)) void DetachPlatform() { plat::reg::FinishRegistry(); }

}  // namespace
