// A library loaded by name for the length of one operation: unloaded with its
// owner, its entry points found by name.
#pragma once

#include <windows.h>

class CLoadedLibrary {
public:
    explicit CLoadedLibrary(LPCSTR name) : m_hModule(::LoadLibraryA(name)) {}
    ~CLoadedLibrary() { Free(); }
    CLoadedLibrary(const CLoadedLibrary&) = delete;
    CLoadedLibrary& operator=(const CLoadedLibrary&) = delete;

    bool IsLoaded() const { return m_hModule != nullptr; }
    HMODULE Module() const { return m_hModule; }
    // Unloads now; the result of FreeLibrary (TRUE when nothing was loaded).
    BOOL Free() {
        BOOL ok = m_hModule ? ::FreeLibrary(m_hModule) : TRUE;
        m_hModule = nullptr;
        return ok;
    }
    // The entry point as a pointer of type Function, or null.
    template <class Function>
    Function Entry(LPCSTR name) const {
        if (!m_hModule) return nullptr;
        return reinterpret_cast<Function>(
            reinterpret_cast<void*>(::GetProcAddress(m_hModule, name)));
    }

private:
    HMODULE m_hModule;
};
