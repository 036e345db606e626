// The system folder's modules that the machine has without a version block of
// their own: a program reads the installed system's language and version from the
// user-interface modules' blocks, so those answer from the machine root's emulated
// Windows version and system language; the wireless configuration service's
// library answers the version the root sets for it.
#include <cstdio>
#include <string>

#include "ResourceStore.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "machine/Wlan.h"
#include "win32/files.h"
#include "win32/resources.h"
#include "plat/Paths.h"
#include "win32/system.h"

namespace plat::res {
namespace {

// The modules in their own spelling; names compare without regard to case.
const char16_t* const kModules[] = {u"USER32.dll", u"USER.EXE", u"wzcsapi.dll"};

// The wireless configuration service's library carries the version the machine
// root gives it ("major.minor.build.revision"), which callers read to learn its
// structure layout.
bool ParseVersion(const std::string& text, WORD version[4]) {
    unsigned parts[4] = {};
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                    &tail) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] > 0xFFFF) return false;
        version[i] = static_cast<WORD>(parts[i]);
    }
    return true;
}

// The module a name stands for: a bare file name, or a path whose folder is the
// system folder.
const char16_t* ModuleNamed(std::u16string_view file) {
    size_t cut = file.find_last_of(u"\\/");
    std::u16string_view name = cut == std::u16string_view::npos ? file : file.substr(cut + 1);
    const char16_t* module = nullptr;
    for (const char16_t* candidate : kModules)
        if (plat::NamesEqualNoCase(name, candidate)) module = candidate;
    if (!module || cut == std::u16string_view::npos) return module;
    std::u16string given(file), full(MAX_PATH, u'\0');
    WCHAR system[MAX_PATH];
    UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
    DWORD n = GetFullPathNameW(given.c_str(), MAX_PATH, full.data(), nullptr);
    if (systemLength == 0 || systemLength >= MAX_PATH || n == 0 || n >= MAX_PATH) return nullptr;
    full.resize(n);
    std::u16string expected = std::u16string(system, systemLength) + u"\\" + module;
    return plat::NamesEqualNoCase(full, expected) ? module : nullptr;
}

}  // namespace

bool SystemModuleVersion(std::u16string_view file, std::vector<BYTE>* block) {
    const char16_t* module = ModuleNamed(file);
    if (!module) return false;
    if (module == kModules[2]) {
        std::string text = GetSetting(wlan::kWzcVersionSetting, wlan::kWzcOlderVersion);
        WORD version[4];
        if (!ParseVersion(text, version)) return false;
        std::u16string versionText = Utf8ToUtf16(text);
        const ResourceVersionString strings[] = {
            {u"FileVersion", versionText.c_str()},
            {u"ProductVersion", versionText.c_str()},
            {u"OriginalFilename", module},
        };
        const ResourceVersionTable tables[] = {{0x0409, 1200, strings}};
        ResourceVersion info{{version[0], version[1], version[2], version[3]},
                             {version[0], version[1], version[2], version[3]},
                             0,
                             static_cast<DWORD>(VOS__WINDOWS32),
                             VFT_DLL,
                             VFT2_UNKNOWN,
                             tables};
        *block = BuildVersionBlock(info);
        return true;
    }
    OSVERSIONINFOEXW os{};
    os.dwOSVersionInfoSize = sizeof os;
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&os))) {
        // The 9x family has only the plain record (and no service packs).
        os = OSVERSIONINFOEXW{};
        os.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&os));
    }
    // major.minor.build.service pack; the 9x family keeps its build in the low word.
    WORD version[4] = {static_cast<WORD>(os.dwMajorVersion), static_cast<WORD>(os.dwMinorVersion),
                       static_cast<WORD>(os.dwBuildNumber & 0xFFFF), os.wServicePackMajor};
    std::u16string versionText;
    for (int i = 0; i < 4; ++i) {
        if (i) versionText += u'.';
        for (char c : std::to_string(version[i])) versionText += static_cast<char16_t>(c);
    }
    const ResourceVersionString strings[] = {
        {u"FileVersion", versionText.c_str()},
        {u"ProductVersion", versionText.c_str()},
        {u"OriginalFilename", module},
    };
    const ResourceVersionTable tables[] = {{GetSystemDefaultLangID(), 1200, strings}};
    bool library = module == kModules[0];
    ResourceVersion info{{version[0], version[1], version[2], version[3]},
                         {version[0], version[1], version[2], version[3]},
                         0,
                         static_cast<DWORD>(library ? VOS__WINDOWS32 : VOS_UNKNOWN),
                         VFT_DLL,
                         VFT2_UNKNOWN,
                         tables};
    *block = BuildVersionBlock(info);
    return true;
}

}  // namespace plat::res
