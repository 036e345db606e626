// The one place the process keeps module resources: what modules declared
// (win32/resource_script.h) and the string tables registered the older way
// (plat/StringResources.h), indexed by module, type, name and language.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/resource_script.h"

namespace plat::res {

// A type or name as stored: named ones have an upper-case name, numbered ones
// an empty name. Named ones order first.
struct Key {
    WORD id = 0;
    std::u16string name;
    bool IsNamed() const { return !name.empty(); }
    bool operator<(const Key& other) const {
        if (IsNamed() != other.IsNamed()) return IsNamed();
        return IsNamed() ? name < other.name : id < other.id;
    }
};

// From a resource pointer (MAKEINTRESOURCE, "#123" or a name). False for null.
bool KeyFromWide(const WCHAR* text, Key* key);
bool KeyFromAnsi(const char* text, Key* key);
Key KeyFrom(const ResourceKey& key);

struct Entry {
    Key type;
    Key name;
    LANGID language = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    std::vector<BYTE> owned;  // built here: string blocks, the version block
    WORD present = 0;         // string blocks: which of the 16 strings exist
};

// Candidate languages in the order FindResourceEx tries them (before "any").
std::vector<LANGID> LanguageFallback(LANGID requested);

// All calls are thread-safe. Entries stay valid until the module's resources
// change; IsLive tells whether a handle still names one.
class Store {
public:
    static Store& Get();

    uint64_t Add(HMODULE module, const ModuleResources& resources);
    void Remove(uint64_t token);
    void SetStringTable(HMODULE module, std::map<UINT, std::u16string> table);
    void RemoveStringTable(HMODULE module);
    void RemoveAllStringTables();

    // Sets the error and returns null when not found.
    const Entry* Find(HMODULE module, const Key& type, const Key& name, LANGID requested);
    bool IsLive(const void* entry);
    // The string and whether it exists (an empty one does) in the block found
    // with the fall-back; *text points at the stored text.
    bool FindString(HMODULE module, UINT id, LANGID requested, const WCHAR** text, size_t* length);

    bool HasModule(HMODULE module);
    std::vector<HMODULE> Modules();
    std::vector<Key> Types(HMODULE module);
    std::vector<Key> Names(HMODULE module, const Key& type);
    std::vector<LANGID> Languages(HMODULE module, const Key& type, const Key& name);

private:
    Store() = default;
};

HMODULE Canonical(HMODULE module);

// The version block's bytes in the layer's own layout (see Version.cpp).
std::vector<BYTE> BuildVersionBlock(const ResourceVersion& version);

// The version block of a module of the system folder that the machine has without
// a file of its own ("USER32.dll", "USER.EXE"), named by its file name or its path
// in the system folder; false for any other name.
bool SystemModuleVersion(std::u16string_view file, std::vector<BYTE>* block);

}  // namespace plat::res
