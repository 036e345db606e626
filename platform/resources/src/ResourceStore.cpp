// The process's resource store (see ResourceStore.h).
#include "ResourceStore.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "plat/Ansi.h"
#include "plat/StringResources.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/module.h"
#include "win32/resources.h"
#include "win32/system.h"

namespace plat::res {
namespace {

// String resources are stored in blocks of 16 consecutive ids, and the block number serves as the
// resource name.
constexpr size_t kStringsPerBlock = 16;

// What one module registered, together with the index derived from it. Changes touch only sources
// and table and set dirty; the index is rebuilt at the next lookup.
struct ModuleState {
    // Keyed by token. Tokens only increase, so iteration follows the order of registration, and
    // that decides which duplicate wins.
    std::map<uint64_t, ModuleResources> sources;
    bool hasTable = false;
    std::map<UINT, std::u16string> table;  // registered the older way, LANG_NEUTRAL
    bool dirty = true;
    // type -> name -> language -> entry
    std::map<Key, std::map<Key, std::map<LANGID, std::unique_ptr<Entry>>>> index;
};

// One lock guards the whole store. It is recursive because RemoveAllStringTables calls
// RemoveStringTable while holding it.
struct State {
    std::recursive_mutex lock;
    uint64_t nextToken = 1;
    std::map<HMODULE, ModuleState> modules;
    // Maps a token to its module, so that Remove needs nothing but the token.
    std::map<uint64_t, HMODULE> owners;
    // Addresses of the entries in the current indexes; IsLive checks a pointer against them.
    std::set<const void*> live;
};

State& TheState() {
    static State* state = new State;  // outlives the registrars of every module
    return *state;
}

// Folds ASCII and Latin-1 letters only. 0xF7 is the division sign and has no capital; 0xFF is left
// out because its capital lies outside Latin-1.
char16_t Upper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    return c;
}

// Turns a textual name into a key: "#101" becomes the number 101, other text becomes an upper-case
// name, so that lookups ignore case. "#12a" and "#70000" are not valid numbers and stay names, as
// does a lone "#".
Key FromText(std::u16string_view text) {
    Key key;
    if (text.size() > 1 && text[0] == u'#') {
        DWORD number = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            // Testing the number before it is multiplied keeps it at 655359 or less, so a long row
            // of digits cannot overflow.
            if (c < u'0' || c > u'9' || number > 0xFFFF) {
                digits = false;
                break;
            }
            number = number * 10 + (c - u'0');
        }
        if (digits && number <= 0xFFFF) {
            key.id = static_cast<WORD>(number);
            return key;
        }
    }
    key.name.reserve(text.size());
    for (char16_t c : text) key.name.push_back(Upper(c));
    return key;
}

void AddEntry(ModuleState& m, std::unique_ptr<Entry> entry) {
    auto& slot = m.index[entry->type][entry->name][entry->language];
    // A later duplicate is freed on return. It has not been on the live list, which Build fills
    // only at the end.
    if (!slot) slot = std::move(entry);  // the first declaration of a resource wins
}

// Packs 16 consecutive strings into one block, each as a 16-bit length followed by its UTF-16
// units, low byte first. Absent ids still take a zero length, which keeps the positions right.
std::unique_ptr<Entry> StringBlock(LANGID language, WORD block,
                                   const std::map<UINT, std::u16string>& strings) {
    auto entry = std::make_unique<Entry>();
    entry->type.id = RT_STRING_ID;
    entry->name.id = block;
    entry->language = language;
    // Block numbers start at 1, so block 7 holds ids 96 to 111.
    UINT first = (static_cast<UINT>(block) - 1) * kStringsPerBlock;
    for (UINT i = 0; i < kStringsPerBlock; ++i) {
        auto it = strings.find(first + i);
        std::u16string_view text;
        if (it != strings.end()) {
            // An absent string and a registered empty one both have length zero; only this bit
            // tells them apart.
            entry->present |= static_cast<WORD>(1u << i);
            text = it->second;
            // The length field has 16 bits, so longer text is cut to fit it.
            if (text.size() > 0xFFFF) text = text.substr(0, 0xFFFF);
        }
        auto length = static_cast<WORD>(text.size());
        entry->owned.push_back(static_cast<BYTE>(length & 0xFF));
        entry->owned.push_back(static_cast<BYTE>(length >> 8));
        for (char16_t c : text) {
            entry->owned.push_back(static_cast<BYTE>(c & 0xFF));
            entry->owned.push_back(static_cast<BYTE>(c >> 8));
        }
    }
    // The pointer is taken only after the last push_back, since growth moves the buffer.
    entry->data = entry->owned.data();
    entry->size = static_cast<DWORD>(entry->owned.size());
    return entry;
}

// Rebuilds a module's index from its registrations. This frees the previous entries, so Entry
// pointers handed out earlier for the module are no longer valid afterwards.
void Build(State& s, ModuleState& m) {
    // Entries leave the live list before clear() frees them, or the list would keep addresses of
    // freed memory.
    for (auto& [type, names] : m.index)
        for (auto& [name, languages] : names)
            for (auto& [language, entry] : languages) s.live.erase(entry.get());
    m.index.clear();

    // Strings are pooled by language before blocks are cut, because two sources may each hold part
    // of one block. Separate blocks would collide in AddEntry and the second would be lost.
    std::map<LANGID, std::map<UINT, std::u16string>> strings;
    const ResourceVersion* version = nullptr;
    for (auto& [token, source] : m.sources) {
        for (const ResourceData& d : source.data) {
            auto entry = std::make_unique<Entry>();
            entry->type = KeyFrom(d.type);
            entry->name = KeyFrom(d.name);
            entry->language = d.language;
            // The entry points at the registrant's bytes without copying them, so they must stay
            // in place as long as the registration does.
            entry->data = static_cast<const BYTE*>(d.bytes);
            entry->size = d.bytes ? d.size : 0;
            AddEntry(m, std::move(entry));
        }
        for (const ResourceString& str : source.strings) {
            if (str.id > 0xFFFF) continue;
            // emplace keeps the string already there, so the earliest registration of an id wins.
            strings[str.language].emplace(str.id, str.text ? str.text : u"");
        }
        if (!version) version = source.version;
    }
    // The older table comes last and therefore only fills neutral-language ids that no source has
    // supplied.
    if (m.hasTable) {
        for (auto& [id, text] : m.table)
            if (id <= 0xFFFF) strings[MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)].emplace(id, text);
    }
    for (auto& [language, table] : strings) {
        std::set<WORD> blocks;
        // Only blocks holding at least one string are made. Id 100 falls in block 100 / 16 + 1 =
        // 7.
        for (auto& [id, text] : table) blocks.insert(static_cast<WORD>(id / kStringsPerBlock + 1));
        // Where a source already supplied this block as raw data in the same language, that entry
        // stays.
        for (WORD block : blocks) AddEntry(m, StringBlock(language, block, table));
    }
    if (version) {
        auto entry = std::make_unique<Entry>();
        entry->type.id = RT_VERSION_ID;
        entry->name.id = VS_VERSION_INFO;
        // The version resource is filed under the language of its first string table, or under
        // neutral when it has none.
        entry->language = version->tables.empty() ? LANGID(0) : version->tables[0].language;
        entry->owned = BuildVersionBlock(*version);
        entry->data = entry->owned.data();
        entry->size = static_cast<DWORD>(entry->owned.size());
        AddEntry(m, std::move(entry));
    }
    // Done once the index is complete, so rejected duplicates are never listed as live.
    for (auto& [type, names] : m.index)
        for (auto& [name, languages] : names)
            for (auto& [language, entry] : languages) s.live.insert(entry.get());
    m.dirty = false;
}

// The module's state with its index up to date; null when it has none. Lock held.
ModuleState* Indexed(State& s, HMODULE module) {
    auto it = s.modules.find(module);
    if (it == s.modules.end()) return nullptr;
    if (it->second.dirty) Build(s, it->second);
    return &it->second;
}

// Forgets a module that has neither sources nor an older table left, which is what lets HasModule
// answer from the map alone.
void DropIfEmpty(State& s, HMODULE module) {
    auto it = s.modules.find(module);
    if (it == s.modules.end() || !it->second.sources.empty() || it->second.hasTable) return;
    // With nothing registered, this build merely empties the index.
    Build(s, it->second);  // takes its entries off the live list
    s.modules.erase(it);
}

// Uses find rather than operator[], so that a failed lookup adds no empty branches to the index,
// which Types and Names would then report.
const std::map<LANGID, std::unique_ptr<Entry>>* LanguagesOf(ModuleState& m, const Key& type,
                                                            const Key& name) {
    auto t = m.index.find(type);
    if (t == m.index.end()) return nullptr;
    auto n = t->second.find(name);
    return n == t->second.end() ? nullptr : &n->second;
}

// Takes the first fallback language that is present. If none is, the lowest language id stands in,
// so a resource that exists in some language is still found.
const Entry* Choose(const std::map<LANGID, std::unique_ptr<Entry>>& languages, LANGID requested) {
    for (LANGID candidate : LanguageFallback(requested)) {
        auto it = languages.find(candidate);
        if (it != languages.end()) return it->second.get();
    }
    return languages.empty() ? nullptr : languages.begin()->second.get();
}

}  // namespace

// The store is keyed by handle, so null and the program's own handle must become one value before
// they reach it.
HMODULE Canonical(HMODULE module) { return module ? module : GetModuleHandleW(nullptr); }

bool KeyFromWide(const WCHAR* text, Key* key) {
    // Null has to be ruled out first, since IS_INTRESOURCE would take it for the number 0.
    if (!text) return false;
    if (IS_INTRESOURCE(text)) {
        *key = Key{static_cast<WORD>(reinterpret_cast<ULONG_PTR>(text)), {}};
        return true;
    }
    *key = FromText(WideView(text));
    return true;
}

bool KeyFromAnsi(const char* text, Key* key) {
    if (!text) return false;
    if (IS_INTRESOURCE(text)) {
        *key = Key{static_cast<WORD>(reinterpret_cast<ULONG_PTR>(text)), {}};
        return true;
    }
    *key = FromText(AnsiToWide(text));
    return true;
}

Key KeyFrom(const ResourceKey& key) {
    if (!key.name) return Key{key.id, {}};
    return FromText(WideView(key.name));
}

// Lists the languages to try, best first. For Austrian German, 0x0C07, that is 0x0C07, then
// 0x0007, the user's default, neutral and 0x0409 for US English.
std::vector<LANGID> LanguageFallback(LANGID requested) {
    // A neutral request means the thread's language. This runs first so that a default marker
    // coming from the thread locale is still resolved by the next two tests.
    if (requested == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))
        requested = LANGIDFROMLCID(GetThreadLocale());
    if (requested == LANG_USER_DEFAULT) requested = GetUserDefaultLangID();
    if (requested == LANG_SYSTEM_DEFAULT) requested = GetSystemDefaultLangID();
    std::vector<LANGID> order{
        requested, static_cast<LANGID>(MAKELANGID(PRIMARYLANGID(requested), SUBLANG_NEUTRAL)),
        GetUserDefaultLangID(), static_cast<LANGID>(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)),
        static_cast<LANGID>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))};
    // Removes repeats but keeps the first position of each language, so the priority is unchanged.
    std::vector<LANGID> unique;
    for (LANGID l : order)
        if (std::find(unique.begin(), unique.end(), l) == unique.end()) unique.push_back(l);
    return unique;
}

Store& Store::Get() {
    static Store store;
    return store;
}

// Keeps a copy of the description under a fresh token and postpones the indexing. The module must
// already be canonical, as RegisterModuleResources makes it.
uint64_t Store::Add(HMODULE module, const ModuleResources& resources) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    uint64_t token = s.nextToken++;
    ModuleState& m = s.modules[module];
    m.sources.emplace(token, resources);
    m.dirty = true;
    s.owners.emplace(token, module);
    return token;
}

void Store::Remove(uint64_t token) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    auto owner = s.owners.find(token);
    // An unknown token is ignored, so removing the same one twice does no harm.
    if (owner == s.owners.end()) return;
    HMODULE module = owner->second;
    s.owners.erase(owner);
    ModuleState& m = s.modules[module];
    m.sources.erase(token);
    m.dirty = true;
    DropIfEmpty(s, module);
}

void Store::SetStringTable(HMODULE module, std::map<UINT, std::u16string> table) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    ModuleState& m = s.modules[module];
    m.hasTable = true;
    m.table = std::move(table);
    m.dirty = true;
}

void Store::RemoveStringTable(HMODULE module) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    auto it = s.modules.find(module);
    if (it == s.modules.end()) return;
    // Sources registered for the module stay; only the older table goes.
    it->second.hasTable = false;
    it->second.table.clear();
    it->second.dirty = true;
    DropIfEmpty(s, module);
}

void Store::RemoveAllStringTables() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // The handles are collected first, because RemoveStringTable may erase the module from the map
    // being walked.
    std::vector<HMODULE> modules;
    for (auto& [handle, m] : s.modules)
        if (m.hasTable) modules.push_back(handle);
    for (HMODULE handle : modules) RemoveStringTable(handle);
}

// Sets a different error for an unknown module, a missing type and a missing name. The entry
// returned belongs to the index and lasts until the module is next rebuilt or dropped.
const Entry* Store::Find(HMODULE module, const Key& type, const Key& name, LANGID requested) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    ModuleState* m = Indexed(s, module);
    if (!m) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (!m->index.count(type)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    auto* languages = LanguagesOf(*m, type, name);
    const Entry* entry = languages ? Choose(*languages, requested) : nullptr;
    if (!entry) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return entry;
}

bool Store::IsLive(const void* entry) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Only the address is compared and nothing is read through it, so a stale pointer may be
    // passed.
    return entry && s.live.count(entry) != 0;
}

// Finds the block, then walks its length-prefixed strings to the wanted one. The result points
// into the block and has no terminating null, so callers must use the length.
bool Store::FindString(HMODULE module, UINT id, LANGID requested, const WCHAR** text,
                       size_t* length) {
    // Build drops such ids as well. Without the test, id 0x100000 would give block 65537, which
    // wraps to 1 in a WORD.
    if (id > 0xFFFF) return false;
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    ModuleState* m = Indexed(s, module);
    if (!m) return false;
    Key type{RT_STRING_ID, {}};
    Key name{static_cast<WORD>(id / kStringsPerBlock + 1), {}};
    auto* languages = LanguagesOf(*m, type, name);
    // The language is chosen for the block as a whole. A string missing from that block is not
    // looked up in another language.
    const Entry* block = languages ? Choose(*languages, requested) : nullptr;
    if (!block) return false;
    // Blocks built here are well formed; walk them with bounds anyway.
    size_t offset = 0;
    // Id 100 is string 4 of its block, so four strings are skipped first.
    size_t wanted = id % kStringsPerBlock;
    for (size_t i = 0; i <= wanted; ++i) {
        if (offset + 2 > block->size) return false;
        size_t n = block->data[offset] | (block->data[offset + 1] << 8);
        offset += 2;
        if (offset + n * 2 > block->size) return false;
        if (i == wanted) {
            if (!(block->present & (1u << i))) return false;
            *text = reinterpret_cast<const WCHAR*>(block->data + offset);
            *length = n;
            return true;
        }
        offset += n * 2;
    }
    return false;
}

bool Store::HasModule(HMODULE module) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.modules.count(module) != 0;
}

// Like the listing methods below, this returns a copy made under the lock, so callers may register
// or remove while going through it.
std::vector<HMODULE> Store::Modules() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    std::vector<HMODULE> list;
    for (auto& [handle, m] : s.modules) list.push_back(handle);
    return list;
}

std::vector<Key> Store::Types(HMODULE module) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    std::vector<Key> list;
    if (ModuleState* m = Indexed(s, module))
        for (auto& [type, names] : m->index) list.push_back(type);
    return list;
}

std::vector<Key> Store::Names(HMODULE module, const Key& type) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    std::vector<Key> list;
    if (ModuleState* m = Indexed(s, module)) {
        auto t = m->index.find(type);
        if (t != m->index.end())
            for (auto& [name, languages] : t->second) list.push_back(name);
    }
    return list;
}

std::vector<LANGID> Store::Languages(HMODULE module, const Key& type, const Key& name) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    std::vector<LANGID> list;
    if (ModuleState* m = Indexed(s, module))
        if (auto* languages = LanguagesOf(*m, type, name))
            for (auto& [language, entry] : *languages) list.push_back(language);
    return list;
}

}  // namespace plat::res

namespace plat {

// Finds the loaded module whose image contains the address, or null when there is none, as for
// heap memory.
HMODULE ModuleOfAddress(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return nullptr;
    // The loader gives the main program an empty name. Returning its usual handle here matches
    // what Canonical yields for null.
    if (!map->l_name || !*map->l_name) return GetModuleHandleW(nullptr);
    return reinterpret_cast<HMODULE>(map);
}

uint64_t RegisterModuleResources(HMODULE module, const ModuleResources& resources) {
    return res::Store::Get().Add(res::Canonical(module), resources);
}

void UnregisterModuleResources(uint64_t token) { res::Store::Get().Remove(token); }

// The registrar's own address identifies its module, so it should be a static object of the module
// whose resources it registers. Elsewhere, on the heap for instance, the lookup gives null and the
// resources go to the program. token_ is computed from module_, which must therefore be declared
// first.
ResourceRegistrar::ResourceRegistrar(const ModuleResources& resources)
    : module_(ModuleOfAddress(this)), token_(RegisterModuleResources(module_, resources)) {}

// For a static registrar this runs as its library unloads, taking the entries out before the bytes
// they point at are unmapped.
ResourceRegistrar::~ResourceRegistrar() { UnregisterModuleResources(token_); }

// The older registration of string tables, kept for its callers.
void RegisterStringTable(HINSTANCE module, std::map<UINT, std::u16string> table) {
    res::Store::Get().SetStringTable(res::Canonical(module), std::move(table));
}

void UnregisterStringTable(HINSTANCE module) {
    res::Store::Get().RemoveStringTable(res::Canonical(module));
}

// Language 0 is neutral, so the thread's language is tried first. The text may be null to ask only
// whether the string exists, and it is left unchanged when the lookup fails.
bool LookUpString(HINSTANCE module, UINT id, std::u16string* text) {
    const WCHAR* data = nullptr;
    size_t length = 0;
    if (!res::Store::Get().FindString(res::Canonical(module), id, 0, &data, &length)) return false;
    if (text) text->assign(data, length);
    return true;
}

// Strings registered through RegisterModuleResources remain.
void ResetStringTables() { res::Store::Get().RemoveAllStringTables(); }

}  // namespace plat
