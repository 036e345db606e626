// A small library with resources of its own, loaded by the resource tests.
#include <windows.h>

#include "win32/resource_script.h"

namespace {

const plat::ResourceString kStrings[] = {
    {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 1, u"Library ready"},
};
const char kBytes[] = "library bytes";
const plat::ResourceData kData[] = {
    {plat::RT_RCDATA_ID, 1, LANG_NEUTRAL, kBytes, sizeof kBytes - 1},
};
const plat::ResourceVersionString kStringsEn[] = {{u"ProductVersion", u"9.8"}};
const plat::ResourceVersionTable kTables[] = {
    {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 1200, kStringsEn}};
const plat::ResourceVersion kVersion = {{9, 8, 7, 6}, {9, 8, 0, 0}, 0,      VOS_NT_WINDOWS32,
                                        VFT_DLL,      VFT2_UNKNOWN, kTables};

plat::ResourceRegistrar registrar({kData, kStrings, &kVersion});

}  // namespace

// Where the library's own code finds its module, for the tests to compare.
extern "C" __attribute__((visibility("default"))) HMODULE ResTestLibModule() {
    return registrar.Module();
}
