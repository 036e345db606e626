// "wzcsapi.dll": the client library of the wireless configuration service. It
// lists the machine's Wi-Fi adapters, tells whether the service configures each
// one, and records the preferred lists it is given in the machine root. Its entry
// layout (older 92 bytes, newer 100 bytes) follows the "ProductVersion" the root
// gives the library, as the real service's builds did.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "WlanStore.h"
#include "machine/Adapters.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "plat/Paths.h"
#include "win32/errors.h"
#include "wzcsapi.h"

#define WZC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// GUID texts longer than this are no GUID.
constexpr size_t kMaxGuidChars = 64;
constexpr DWORD kMaxListBytes = 4096;

bool NewLayout() { return plat::wlan::WzcVersion() == plat::wlan::kWzcNewerVersion; }

void* PointerAt(const void* entry, size_t offset) {
    void* pointer;
    std::memcpy(&pointer, static_cast<const BYTE*>(entry) + offset, sizeof pointer);
    return pointer;
}

DWORD WordAt(const void* entry, size_t offset) {
    DWORD value;
    std::memcpy(&value, static_cast<const BYTE*>(entry) + offset, sizeof value);
    return value;
}

void PutWordAt(void* entry, size_t offset, DWORD value) {
    std::memcpy(static_cast<BYTE*>(entry) + offset, &value, sizeof value);
}

// The entry's GUID text, or empty when it has none or it is too long.
std::string GuidOf(const void* entry) {
    const auto* text = static_cast<const char16_t*>(PointerAt(entry, WZC_ENTRY_GUID));
    if (!text) return {};
    size_t n = 0;
    while (n <= kMaxGuidChars && text[n]) ++n;
    if (n > kMaxGuidChars) return {};
    return plat::Utf16ToUtf8(std::u16string_view(text, n));
}

bool IsWifiAdapter(const std::string& guid) {
    for (const plat::net::Adapter& adapter : plat::net::Adapters())
        if (adapter.wifi &&
            plat::NamesEqualNoCase(plat::Utf8ToUtf16(adapter.name), plat::Utf8ToUtf16(guid)))
            return true;
    return false;
}

// The root setting "wzcunmanaged" lists (comma-separated) the adapters the
// service leaves to their own software.
bool ServiceConfigures(const std::string& guid) {
    std::string list = plat::GetSetting("wzcunmanaged", "");
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (plat::NamesEqualNoCase(plat::Utf8ToUtf16(list.substr(start, comma - start)),
                                   plat::Utf8ToUtf16(guid)))
            return false;
        start = comma + 1;
    }
    return true;
}

// The key tables handed out stay valid until the library is unloaded; each
// distinct text and table is kept once.
struct KeyTables {
    std::mutex mutex;
    std::set<std::u16string> texts;
    std::vector<std::unique_ptr<std::vector<INTF_KEY_ENTRY>>> tables;

    INTF_KEY_ENTRY* Keep(const std::vector<INTF_KEY_ENTRY>& table) {
        for (const auto& kept : tables) {
            if (std::equal(kept->begin(), kept->end(), table.begin(), table.end(),
                           [](const INTF_KEY_ENTRY& x, const INTF_KEY_ENTRY& y) {
                               return x.wszGuid == y.wszGuid;
                           }))
                return kept->data();
        }
        tables.push_back(std::make_unique<std::vector<INTF_KEY_ENTRY>>(table));
        return tables.back()->data();
    }
};

KeyTables& Keys() {
    static KeyTables keys;
    return keys;
}

}  // namespace

WZC_EXPORT DWORD WINAPI WZCEnumInterfaces(LPWSTR, INTFS_KEY_TABLE* keys) {
    if (!keys) return ERROR_INVALID_PARAMETER;
    KeyTables& store = Keys();
    std::lock_guard<std::mutex> guard(store.mutex);
    std::vector<INTF_KEY_ENTRY> table;
    for (const plat::net::Adapter& adapter : plat::net::Adapters()) {
        if (!adapter.wifi) continue;
        auto text = store.texts.insert(plat::Utf8ToUtf16(adapter.name)).first;
        table.push_back({const_cast<LPWSTR>(reinterpret_cast<const WCHAR*>(text->c_str()))});
    }
    keys->dwNumIntfs = static_cast<DWORD>(table.size());
    keys->pIntfs = table.empty() ? nullptr : store.Keep(table);
    return ERROR_SUCCESS;
}

WZC_EXPORT DWORD WINAPI WZCQueryInterface(LPWSTR, DWORD inFlags, void* entry, LPDWORD outFlags) {
    if (!entry) return ERROR_INVALID_PARAMETER;
    std::string guid = GuidOf(entry);
    if (guid.empty() || !IsWifiAdapter(guid)) return ERROR_FILE_NOT_FOUND;
    DWORD flags = WordAt(entry, WZC_ENTRY_CTL_FLAGS) & ~INTFCTL_ENABLED;
    if (ServiceConfigures(guid)) flags |= INTFCTL_ENABLED;
    PutWordAt(entry, WZC_ENTRY_CTL_FLAGS, flags);
    if (outFlags) *outFlags = inFlags;
    return ERROR_SUCCESS;
}

WZC_EXPORT DWORD WINAPI WZCSetInterface(LPWSTR, DWORD inFlags, void* entry, LPDWORD outFlags) {
    if (!entry) return ERROR_INVALID_PARAMETER;
    std::string guid = GuidOf(entry);
    if (guid.empty() || !IsWifiAdapter(guid)) return ERROR_FILE_NOT_FOUND;
    bool newer = NewLayout();
    size_t at = newer ? WZC_NEW_ENTRY_PREFLIST : WZC_OLD_ENTRY_PREFLIST;
    plat::wlan::PreferredList list;
    list.guid = guid;
    list.inFlags = inFlags;
    list.entrySize = newer ? WZC_NEW_ENTRY_SIZE : WZC_OLD_ENTRY_SIZE;
    if (inFlags & INTF_PREFLIST) {
        DWORD length = WordAt(entry, at);
        const auto* data = static_cast<const BYTE*>(PointerAt(entry, at + 4));
        if (length > kMaxListBytes || (length && !data)) return ERROR_INVALID_PARAMETER;
        if (length) list.bytes.assign(data, data + length);
    }
    if (!plat::wlan::RecordPreferredList(list)) return ERROR_GEN_FAILURE;
    if (outFlags) *outFlags = inFlags;
    return ERROR_SUCCESS;
}

WZC_EXPORT DWORD WINAPI WZCRefreshInterface(LPWSTR, DWORD inFlags, void* entry, LPDWORD outFlags) {
    if (!entry) return ERROR_INVALID_PARAMETER;
    if (outFlags) *outFlags = inFlags;
    return ERROR_SUCCESS;
}

// The queried entries hold nothing the library allocated.
WZC_EXPORT void WINAPI WZCDeleteIntfObj(void*) {}
