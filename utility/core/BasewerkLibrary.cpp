#include "BasewerkLibrary.h"

#include <memory>
#include <mutex>

#include "Debug.h"
#include "MemoryLeakFinder.h"
#include "Utility.h"

namespace {

// Never destroyed: the detach may run after the library's other statics are gone.
std::mutex& StartLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

struct Globals {
    std::unique_ptr<CDebugStub> stub;
    CDebug* utility = nullptr;  // owned; made by GetDebugOutput
};

Globals& TheGlobals() {
    static Globals* globals = new Globals;
    return *globals;
}

bool g_started = false;

void StartUp() {
    Globals& g = TheGlobals();
    g.stub = std::make_unique<CDebugStub>();
    CDebug::ResetStatics(g.stub.get());
    g.utility = CUtility::GetDebugOutput(_T("Utility"));
    g_started = true;
}

void Unload() {
    Globals& g = TheGlobals();
    delete g.utility;
    g.utility = nullptr;
    CDebug::ResetStatics(nullptr);
    g.stub.reset();
    CMemoryLeakFinder::DestroyMemoryLeakFinder();
    g_started = false;
}

}  // namespace

void CBasewerkLibrary::Attach() {
    std::lock_guard<std::mutex> guard(StartLock());
    if (!g_started) StartUp();
}

void CBasewerkLibrary::Detach() {
    std::lock_guard<std::mutex> guard(StartLock());
    if (g_started) Unload();
}

void CBasewerkLibrary::Reset() {
    std::lock_guard<std::mutex> guard(StartLock());
    if (g_started) Unload();
    StartUp();
}

CDebug* CBasewerkLibrary::GetUtilityOutput() { return TheGlobals().utility; }

CDebugFilterArray* CBasewerkLibrary::GetDebugFilters() { return nullptr; }

extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) CBasewerkLibrary::Attach();
    if (reason == DLL_PROCESS_DETACH) CBasewerkLibrary::Detach();
    return TRUE;
}
