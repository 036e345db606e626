// The library's start-up and unload, in one order, from one place.
//
// Programs here link Ardavel when they are built, so the loader maps it before
// main; the platform attaches it then (DllMain), or when a program that does not
// link it loads it by name. Both the mapping and the attach count as holders:
// the ELF constructor below takes one for the mapping, DllMain one per attach.
// The first holder runs the start-up, the last the unload, so the traces appear
// once.
#include "Ardavel/Library.h"

#include <mutex>
#include <type_traits>

#include "Ardavel/Memory.h"
#include "win32/debug.h"
#include "win32/text.h"

_Memory* globalProcessMemory = nullptr;
_MemoryManager* globalMemoryManager = nullptr;

namespace {

// Ready before the library's constructor below runs (constant initialisation), and
// nothing to destroy: the unload at process exit runs after static destructors.
static_assert(std::is_trivially_destructible_v<std::mutex>);
constinit std::mutex g_startLock;

std::mutex& StartLock() { return g_startLock; }

int holders = 0;

void StartUp() {
    globalProcessMemory = new (std::nothrow) _Memory();
    globalMemoryManager = new (std::nothrow) _MemoryManager(_MemoryManager::defaultCapacity);
    OutputDebugStringA("Init Orlith Ardavel Library...\r\n");
}

void TraceCount(const char* format, LONG value) {
    char line[100];
    _snprintf(line, sizeof line - 1, format, int(value));
    line[sizeof line - 1] = 0;
    OutputDebugStringA(line);
}

void Unload() {
    LONG allocations = globalProcessMemory ? globalProcessMemory->heapAllocationCount() : 0;
    LONG releases = globalProcessMemory ? globalProcessMemory->heapUnallocationCount() : 0;
    TraceCount("memory allocation count : %d\r\n", allocations);
    TraceCount("memory unallocation count : %d\r\n", releases);
    OutputDebugStringA("Done Orlith Ardavel Library...\r\n");
    if (globalMemoryManager) globalMemoryManager->traceConsole();
    // The manager's pools give their nodes back to the process memory, so it goes first.
    delete globalMemoryManager;
    globalMemoryManager = nullptr;
    delete globalProcessMemory;
    globalProcessMemory = nullptr;
}

__attribute__((constructor)) void MapAttach() { _Library::attach(); }
__attribute__((destructor)) void MapDetach() { _Library::detach(); }

}  // namespace

void _Library::attach() {
    std::lock_guard<std::mutex> guard(StartLock());
    if (holders++ == 0) StartUp();
}

void _Library::detach() {
    std::lock_guard<std::mutex> guard(StartLock());
    if (holders > 0 && --holders == 0) Unload();
}

void _Library::reset() {
    std::lock_guard<std::mutex> guard(StartLock());
    Unload();
    StartUp();
}

bool _Library::isAttached() {
    std::lock_guard<std::mutex> guard(StartLock());
    return holders > 0;
}

extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) _Library::attach();
    if (reason == DLL_PROCESS_DETACH) _Library::detach();
    // The library always loads; an allocator that could not be made stays null.
    return TRUE;
}
