#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ModuleTable.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "plat/Paths.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/module.h"

namespace {

std::string ProgramPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::vector<std::string> SearchFolders() {
    std::vector<std::string> folders{Folder(ProgramPath())};
    if (const char* extra = std::getenv("PLATFORM_LIBRARY_PATH")) {
        std::string list = extra;
        size_t start = 0;
        while (start <= list.size()) {
            size_t colon = list.find(':', start);
            if (colon == std::string::npos) colon = list.size();
            if (colon > start) folders.push_back(list.substr(start, colon - start));
            start = colon + 1;
        }
    }
    return folders;
}

// The file name a Windows library name stands for, without ".dll".
std::string StemOf(const std::string& windowsName) {
    size_t cut = windowsName.find_last_of("\\/");
    std::string name = cut == std::string::npos ? windowsName : windowsName.substr(cut + 1);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0)
        name.resize(name.size() - 4);
    return name;
}

// An existing file in folder named like one of the candidates, ignoring case.
std::string FindInFolder(const std::string& folder, const std::vector<std::string>& candidates) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        for (const std::string& c : candidates) {
            if (strcasecmp(entry->d_name, c.c_str()) == 0) {
                found = folder + "/" + entry->d_name;
                break;
            }
        }
        if (!found.empty()) break;
    }
    closedir(dir);
    return found;
}

// The library that holds the layer itself: it answers for the system's kernel
// library, so the calls found there at run time are the layer's own.
std::string LayerLibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&StemOf), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

// Whether the comma-separated list holds the name, ignoring case.
bool Listed(const std::string& list, const std::string& name) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string item = list.substr(start, comma - start);
        if (!item.empty() && strcasecmp(item.c_str(), name.c_str()) == 0) return true;
        start = comma + 1;
    }
    return false;
}

// The system libraries whose calls the layer itself answers, as it does the
// kernel's (the dial-up library among them). A root may mark one of the
// installer libraries absent ("absentmodules" setting), as on a system that lacks it.
bool AnsweredByLayer(const std::string& stem) {
    // The spooler's client library is named with its own extension.
    for (const char* system : {"kernel32", "winspool.drv", "rasapi32"})
        if (strcasecmp(stem.c_str(), system) == 0) return true;
    for (const char* system : {"setupapi", "newdev", "difxapi", "iphlpapi"}) {
        if (strcasecmp(stem.c_str(), system) == 0)
            return !Listed(plat::GetSetting("absentmodules", ""), stem + ".dll");
    }
    return false;
}

// The system libraries the layer builds as libraries of their own: they load from
// beside the program as any library does, but report the system folder as theirs.
bool SystemLibrary(const std::string& stem) {
    for (const char* system : {"wzcsapi", "wlanapi"})
        if (strcasecmp(stem.c_str(), system) == 0) return true;
    return false;
}

std::string ResolveLibrary(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    std::string stem = StemOf(name);
    if (stem.empty()) return {};
    if (AnsweredByLayer(stem)) {
        std::string layer = LayerLibraryPath();
        if (!layer.empty()) return layer;
    }
    std::vector<std::string> candidates{"lib" + stem + ".so", stem + ".so"};
    for (const std::string& folder : SearchFolders()) {
        std::string path = FindInFolder(folder, candidates);
        if (!path.empty()) return path;
    }
    return "lib" + stem + ".so";  // the system's own search
}

HMODULE Load(const std::string& name) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string stem = StemOf(name);
    if (SystemLibrary(stem) && Listed(plat::GetSetting("absentmodules", ""), stem + ".dll")) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string path = ResolveLibrary(name);
    std::lock_guard<std::recursive_mutex> guard(plat::modules::Lock());
    plat::modules::LoadScope scope;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE module = reinterpret_cast<HMODULE>(handle);
    if (!plat::modules::AddReference(module, scope)) {
        dlclose(handle);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return module;
}

std::string HostPathOf(HMODULE module) {
    if (!module) return ProgramPath();
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    if (!map->l_name || !*map->l_name) return ProgramPath();
    return map->l_name;
}

bool EndsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::u16string WindowsPathOf(const std::string& host) {
    std::u16string inside;
    if (plat::HostToWindowsPath(host, inside)) return inside;
    std::string file = host.substr(host.rfind('/') + 1);
    if (EndsWith(file, ".so")) {
        file.resize(file.size() - 3);
        if (file.compare(0, 3, "lib") == 0) file = file.substr(3);
        if (SystemLibrary(file))
            return plat::SystemFolder() + u"\\" + plat::Utf8ToUtf16(file + ".dll");
        file += ".dll";
    } else if (file.find('.') == std::string::npos) {
        file += ".exe";
    }
    std::string folder = plat::GetSetting("programfolder", "C:\\Program Files\\Photo Suite");
    return plat::Utf8ToUtf16(folder + "\\" + file);
}

template <class Char>
DWORD ModuleFileName(HMODULE module, Char* buffer, DWORD size) {
    std::string host = HostPathOf(module);
    if (host.empty()) return plat::FailWith(ERROR_MOD_NOT_FOUND);
    std::u16string wide = WindowsPathOf(host);
    std::basic_string<Char> text;
    if constexpr (sizeof(Char) == 1) {
        text = plat::WideToAnsi(wide);
    } else {
        text = wide;
    }
    if (!buffer || size == 0) return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
    if (text.size() >= size) {
        std::memcpy(buffer, text.data(), (size - 1) * sizeof(Char));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
    buffer[text.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

HMODULE ModuleHandle(const std::string& name) {
    std::string path = ResolveLibrary(name);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(handle);  // GetModuleHandle takes no reference
    return reinterpret_cast<HMODULE>(handle);
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR name) {
    return name ? Load(plat::Utf16ToUtf8(plat::AnsiToWide(name)))
                : (SetLastError(ERROR_INVALID_PARAMETER), nullptr);
}
HMODULE WINAPI LoadLibraryW(LPCWSTR name) {
    return name ? Load(plat::Utf16ToUtf8(plat::WideView(name)))
                : (SetLastError(ERROR_INVALID_PARAMETER), nullptr);
}
HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE, DWORD) { return LoadLibraryA(name); }
HMODULE WINAPI LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) { return LoadLibraryW(name); }

BOOL WINAPI FreeLibrary(HMODULE module) {
    std::lock_guard<std::recursive_mutex> guard(plat::modules::Lock());
    if (!plat::modules::DropReference(module)) return plat::FailWith(ERROR_INVALID_HANDLE);
    dlclose(module);
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (reinterpret_cast<uintptr_t>(name) < 0x10000) {  // by ordinal: not kept here
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* handle = module;
    bool own = false;  // a handle of our own, closed again
    if (!module) {
        handle = dlopen(nullptr, RTLD_NOW);
        own = true;
    } else if (!plat::modules::IsLoaded(module)) {
        // A module we did not load (GetModuleHandle of a linked library, the handle
        // a linked library's DllMain was given) is fine too.
        link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 ||
            !(handle = plat::modules::SearchHandle(module))) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        own = true;
    }
    // A root may take entry points away from the layer's own libraries
    // ("absententrypoints"), as an older system's library lacks them.
    if (module && HostPathOf(module) == LayerLibraryPath() &&
        Listed(plat::GetSetting("absententrypoints", ""), name)) {
        if (own) dlclose(handle);
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(handle, name);
    if (own) dlclose(handle);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    if (!name) return reinterpret_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
    return ModuleHandle(plat::Utf16ToUtf8(plat::AnsiToWide(name)));
}
HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
    if (!name) return reinterpret_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
    return ModuleHandle(plat::Utf16ToUtf8(plat::WideView(name)));
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    return ModuleFileName(module, buffer, size);
}
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    return ModuleFileName(module, buffer, size);
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE) { return TRUE; }
