// The layer's start-up when libplatform.so is loaded, in one place and one order.
// Each room that needs to be wired to another at load time offers a start function;
// nothing else in the library runs before main.

namespace plat {
// The devices room: device interface paths of the machine's device tree open
// through CreateFile (the win32 room asks it before any other device opener).
void StartDevices();
}  // namespace plat

namespace {

__attribute__((constructor)) void AttachPlatform() { plat::StartDevices(); }

}  // namespace
