// How a program or library declares its resources: plain C++ tables in one of
// its source files, registered for the module that holds them when it is loaded
// and withdrawn when it is unloaded:
//
//     const plat::ResourceString kStrings[] = {
//         {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 101, u"Ready"},
//         {MAKELANGID(LANG_GERMAN, SUBLANG_NEUTRAL), 101, u"Bereit"}};
//     const BYTE kLogo[] = {...};
//     const plat::ResourceData kData[] = {
//         {RT_BITMAP_ID, 200, LANG_NEUTRAL, kLogo, sizeof kLogo},
//         {u"FIRMWARE", u"IMAGE", LANG_NEUTRAL, kImage, sizeof kImage}};
//     const plat::ResourceVersion kVersion = {...};
//     plat::ResourceRegistrar registrar({kData, kStrings, &kVersion});
//
// The registrar finds its module from its own address, so a library's table
// lands under the library's HMODULE and a program's under GetModuleHandle(NULL).
// The tables are referred to, not copied: they must live as long as the module.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "win32/types.h"

namespace plat {

// Resource type numbers for the tables (RT_* are pointers).
enum : WORD {
    RT_BITMAP_ID = 2,
    RT_ICON_ID = 3,
    RT_MENU_ID = 4,
    RT_DIALOG_ID = 5,
    RT_STRING_ID = 6,
    RT_RCDATA_ID = 10,
    RT_GROUP_ICON_ID = 14,
    RT_VERSION_ID = 16,
};

// A type or name: a number, or a text matched without regard to case.
struct ResourceKey {
    constexpr ResourceKey(WORD number) : id(number), name(nullptr) {}
    constexpr ResourceKey(const char16_t* text) : id(0), name(text) {}
    WORD id;
    const char16_t* name;
};

// Bytes kept as they are (dialogs, icons, bitmaps, raw and custom data).
struct ResourceData {
    ResourceKey type;
    ResourceKey name;
    LANGID language;
    const void* bytes;
    DWORD size;
};

// One string of a string table; LoadString finds it by id and language.
struct ResourceString {
    LANGID language;
    UINT id;
    const char16_t* text;
};

struct ResourceVersionString {
    const char16_t* key;  // "ProductVersion", "FileDescription", ...
    const char16_t* value;
};

// One language of the version block's string values.
struct ResourceVersionTable {
    LANGID language;
    WORD codePage;  // 1200 (Unicode) or 1252, as the block declares it
    std::span<const ResourceVersionString> strings;
};

// The version block (RT_VERSION 1). Versions are four parts, high to low.
struct ResourceVersion {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlags;  // VS_FF_*
    DWORD fileOS;     // VOS_*
    DWORD fileType;   // VFT_*
    DWORD fileSubtype;
    std::span<const ResourceVersionTable> tables;
};

struct ModuleResources {
    std::span<const ResourceData> data;
    std::span<const ResourceString> strings;
    const ResourceVersion* version = nullptr;
};

// A plain icon for a module's tables: the bytes of a 16 x 16, 32-bit image in one
// colour (RGB) with a one-pixel frame of the darker shade, so that images tell
// apart, and an empty mask; and the group entry (RT_GROUP_ICON) naming one such
// image by its id and size.
PLATFORM_API std::vector<BYTE> PlainIconImage(DWORD rgb);
PLATFORM_API std::vector<BYTE> PlainIconGroup(WORD imageId, DWORD imageSize);

// Registers the tables for the module that holds the registrar itself (so
// declare it as a static object of the module) and withdraws them on
// destruction.
class PLATFORM_API ResourceRegistrar {
public:
    explicit ResourceRegistrar(const ModuleResources& resources);
    ~ResourceRegistrar();
    ResourceRegistrar(const ResourceRegistrar&) = delete;
    ResourceRegistrar& operator=(const ResourceRegistrar&) = delete;
    HMODULE Module() const { return module_; }

private:
    HMODULE module_;
    uint64_t token_;
};

// The same for a module handle given explicitly (tests, emulated modules).
// Returns a token for UnregisterModuleResources.
PLATFORM_API uint64_t RegisterModuleResources(HMODULE module, const ModuleResources& resources);
PLATFORM_API void UnregisterModuleResources(uint64_t token);

// The module holding an address, as GetModuleHandle would name it (the program
// for an address in the program).
PLATFORM_API HMODULE ModuleOfAddress(const void* address);

}  // namespace plat
