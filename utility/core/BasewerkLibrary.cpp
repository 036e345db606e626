#include "BasewerkLibrary.h"

#include <memory>
#include <mutex>
#include <type_traits>

#include "Debug.h"
#include "DebugFilter.h"
#include "DebugHtml.h"
#include "MemoryLeakFinder.h"
#include "SerialPort.h"
#include "Utility.h"

namespace {

// Both are ready before any code of the library runs (constant initialisation)
// and go with the library, which detaches before its static objects are
// destroyed; the lock has nothing to destroy.
static_assert(std::is_trivially_destructible_v<std::mutex>);
constinit std::mutex g_startLock;

struct Globals {
    std::unique_ptr<CDebugStub> stub;
    std::unique_ptr<CDebugArray> array;
    std::unique_ptr<CDebugHtml> html;
    std::unique_ptr<CDebugModule> module;
    std::unique_ptr<CDebugFilterArray> filters;
    CDebug* utility = nullptr;  // owned; made by GetDebugOutput
};

constinit Globals g_globals;

std::mutex& StartLock() { return g_startLock; }

Globals& TheGlobals() { return g_globals; }

bool g_started = false;

}  // namespace

void CBasewerkLibrary::StartUp() {
    Globals& g = TheGlobals();
    // The global debug objects, the default output first.
    g.stub = std::make_unique<CDebugStub>();
    CDebug::ResetStatics(g.stub.get());
    g.array = std::make_unique<CDebugArray>();
    g.html = std::make_unique<CDebugHtml>();
    g.module = std::make_unique<CDebugModule>();
    g.filters = std::make_unique<CDebugFilterArray>();
    // The running program's debug-filter file, "<program>_Logs.xml" in its folder.
    // The program is named by its own handle: its application object is not made yet.
    const HMODULE program = ::GetModuleHandle(nullptr);
    g.filters->LoadFilters(
        CUtility::GetModulePath(CUtility::GetModuleName(program) + _T("_Logs.xml"), program));
    g.utility = CUtility::GetDebugOutput(_T("Utility"));
    CUtility::FillLocalizeNames();
    CSerialPort::StartUp();
    g_started = true;
}

void CBasewerkLibrary::Unload() {
    Globals& g = TheGlobals();
    CSerialPort::Unload();
    delete g.utility;
    g.utility = nullptr;
    g.filters.reset();
    g.module.reset();
    g.html.reset();
    g.array.reset();
    CDebug::ResetStatics(nullptr);
    g.stub.reset();
    CMemoryLeakFinder::DestroyMemoryLeakFinder();
    g_started = false;
}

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

CDebugFilterArray* CBasewerkLibrary::GetDebugFilters() { return TheGlobals().filters.get(); }

extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) CBasewerkLibrary::Attach();
    if (reason == DLL_PROCESS_DETACH) CBasewerkLibrary::Detach();
    return TRUE;
}
