// Libraries' application objects. The loader tells the framework when a library
// attaches (after its static objects, the application object among them, are
// made) and detaches (before they are destroyed); the application object of that
// library starts and ends then, in the library's module state.
#include "AppLibrary.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "plat/ModuleAttach.h"

// This library's own handle for the C++ run-time's exit handlers.
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;
extern "C" int __cxa_atexit(void (*func)(void*), void* arg, void* dsoHandle);

namespace afx {
namespace {

struct LibraryApp {
    CWinApp* app;
    AFX_MODULE_STATE* state;
    bool started;
};

struct LibraryApps {
    std::mutex lock;
    std::vector<LibraryApp> apps;
};

// Never destroyed: a library's application object may go after this library's
// statics at process exit.
LibraryApps& Apps() {
    static LibraryApps* apps = new LibraryApps;
    return *apps;
}

// The command line a library's application object is given: none.
TCHAR g_noCommandLine[1] = {0};

BOOL StartApps(HMODULE module);
void EndApps(HMODULE module);

void StopWatching(void*) { plat::UnwatchModuleAttach(StartApps, EndApps); }

// The applications of the module, with their started flag as it is now.
std::vector<LibraryApp> AppsOf(HMODULE module, bool started) {
    LibraryApps& a = Apps();
    std::lock_guard<std::mutex> guard(a.lock);
    std::vector<LibraryApp> found;
    for (const LibraryApp& entry : a.apps)
        if (entry.state->m_hCurrentInstanceHandle == module && entry.started == started)
            found.push_back(entry);
    return found;
}

void MarkStarted(CWinApp* app, bool started) {
    LibraryApps& a = Apps();
    std::lock_guard<std::mutex> guard(a.lock);
    for (LibraryApp& entry : a.apps)
        if (entry.app == app) entry.started = started;
}

BOOL StartApps(HMODULE module) {
    for (const LibraryApp& entry : AppsOf(module, false)) {
        AFX_MANAGE_STATE(entry.state);
        CWinApp* app = entry.app;
        app->m_hInstance = module;
        app->m_lpCmdLine = g_noCommandLine;
        app->m_nCmdShow = 0;  // SW_HIDE: a library shows nothing of its own
        app->SetCurrentHandles();
        if (!app->InitInstance()) {
            app->ExitInstance();
            return FALSE;
        }
        MarkStarted(app, true);
    }
    return TRUE;
}

void EndApps(HMODULE module) {
    for (const LibraryApp& entry : AppsOf(module, true)) {
        AFX_MANAGE_STATE(entry.state);
        entry.app->ExitInstance();
        MarkStarted(entry.app, false);
    }
}

}  // namespace

void AddLibraryApp(CWinApp* app, AFX_MODULE_STATE* state) {
    static std::once_flag watching;
    std::call_once(watching, [] {
        plat::WatchModuleAttach(StartApps, EndApps);
        // Until this library itself is unloaded.
        __cxa_atexit(StopWatching, nullptr, &__dso_handle);
    });
    LibraryApps& a = Apps();
    std::lock_guard<std::mutex> guard(a.lock);
    a.apps.push_back({app, state, false});
}

void RemoveLibraryApp(CWinApp* app) {
    LibraryApps& a = Apps();
    std::lock_guard<std::mutex> guard(a.lock);
    a.apps.erase(std::remove_if(a.apps.begin(), a.apps.end(),
                                [app](const LibraryApp& entry) { return entry.app == app; }),
                 a.apps.end());
}

}  // namespace afx
