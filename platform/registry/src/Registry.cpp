// The registry API over the store, with its own table of key handles (registry
// handles are not kernel handles: CloseHandle does not take them). Each operation
// is one template over the character type; the A and W forms both call it, and the
// A forms' text goes through the ANSI code page on the way (see RegistryCore.h).
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "PerformanceData.h"
#include "RegistryCore.h"
#include "RegistryHive.h"
#include "RegistryNotify.h"
#include "RegistryStore.h"
#include "machine/Root.h"
#include "machine/Paths.h"
#include "machine/Unicode.h"
#include "plat/Paths.h"
#include "win32/files.h"
#include "win32/security.h"
#include "win32/sync.h"
#include "win32/system.h"

namespace plat::reg {
namespace {

// Limits in UTF-16 units, except the last, which is in bytes: 16 << 20 is 16,777,216. A length
// equal to its limit passes. The first applies to one component of a path, not to the path as a
// whole.
constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;
constexpr size_t kMaxPathChars = 32767;
constexpr size_t kMaxClassChars = 32767;
constexpr size_t kMaxDataBytes = 16u << 20;

// What a registry handle stands for: the key's id in the store, the rights granted at opening, and
// the store generation under which the id was found. Resolve accepts the id only while that
// generation is current.
struct OpenKey {
    KeyId id;
    REGSAM access;
    uint64_t generation;
};

// Maps handle values to OpenKey records. It has its own mutex, apart from the store's, so handles
// can be added and looked up with or without a transaction open. Add steps by 4 from 0x1000, so
// the first handle is 0x1004.
class HandleTable {
public:
    HKEY Add(const OpenKey& key) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Values are never reused, so a stale handle cannot reach another key.
        next_ += 4;
        keys_.emplace(next_, key);
        return reinterpret_cast<HKEY>(next_);
    }
    // Copies the record out under the lock, so the caller can go on using it after another thread
    // closes the handle.
    bool Find(HKEY handle, OpenKey* out) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = keys_.find(reinterpret_cast<uintptr_t>(handle));
        if (it == keys_.end()) return false;
        *out = it->second;
        return true;
    }
    bool Remove(HKEY handle) {
        std::lock_guard<std::mutex> guard(mutex_);
        return keys_.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
    }

private:
    std::mutex mutex_;
    uintptr_t next_ = 0x1000;
    std::unordered_map<uintptr_t, OpenKey> keys_;
};

// Allocated once and not deleted, so no destructor runs at exit and code that closes keys late in
// shutdown still finds the table.
HandleTable& Handles() {
    static HandleTable* table = new HandleTable;
    return *table;
}

// A range test from HKEY_CLASSES_ROOT to HKEY_DYN_DATA, both included. It does not tell whether a
// root is served: Resolve refuses HKEY_DYN_DATA and HKEY_PERFORMANCE_DATA though they pass here.
bool IsPredefined(HKEY key) {
    auto v = reinterpret_cast<uintptr_t>(key);
    auto first = reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT);
    return v >= first && v <= reinterpret_cast<uintptr_t>(HKEY_DYN_DATA);
}

// Turns generic rights into the specific bits that Resolve tests. Other unknown bits are dropped
// without an error. GENERIC_READ alone becomes KEY_READ; MAXIMUM_ALLOWED, which OpenKey and
// CreateKey pass, becomes KEY_ALL_ACCESS.
REGSAM MapAccess(REGSAM sam) {
    REGSAM out = sam & (KEY_ALL_ACCESS | SYNCHRONIZE);
    if (sam & GENERIC_READ) out |= KEY_READ;
    if (sam & GENERIC_WRITE) out |= KEY_WRITE;
    if (sam & GENERIC_EXECUTE) out |= KEY_EXECUTE;
    if (sam & (GENERIC_ALL | MAXIMUM_ALLOWED)) out |= KEY_ALL_ACCESS;
    return out;
}

// The result of Resolve: the id to work on, and the handle's rights, which CreateKeyEx needs later
// for a check of its own.
struct KeyRef {
    KeyId id = 0;
    REGSAM access = 0;
};

// Called with the store attached and a transaction open.
LONG Resolve(RegistryStore& store, HKEY key, REGSAM need, KeyRef* ref) {
    // need holds the rights the handle must have. With need 0 the test below passes for every open
    // handle, as (access & 0) != 0 is false. Predefined roots get KEY_ALL_ACCESS and are not
    // tested.
    if (!key) return ERROR_INVALID_HANDLE;
    if (IsPredefined(key)) {
        Anchor anchor;
        if (key == HKEY_LOCAL_MACHINE) {
            anchor = Anchor::Machine;
        } else if (key == HKEY_USERS) {
            anchor = Anchor::Users;
        } else if (key == HKEY_CLASSES_ROOT) {
            anchor = Anchor::Classes;
        } else if (key == HKEY_CURRENT_USER) {
            anchor = Anchor::CurrentUser;
        } else if (key == HKEY_CURRENT_CONFIG) {
            anchor = Anchor::CurrentConfig;
        } else if (key == HKEY_PERFORMANCE_DATA) {
            // Performance data has no key in the store. OpenKeyEx and QueryValueEx answer this
            // handle before they get here; operations that do reach Resolve with it return this
            // code.
            return ERROR_NOT_SUPPORTED;
        } else {
            return ERROR_INVALID_HANDLE;
        }
        ref->id = store.AnchorKey(anchor);
        ref->access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    OpenKey open;
    if (!Handles().Find(key, &open)) return ERROR_INVALID_HANDLE;
    if ((open.access & need) != need) return ERROR_ACCESS_DENIED;
    // The generation is compared first, so KeyExists is not asked about an id found under another
    // one. The handle stays in the table and must still be closed.
    if (open.generation != store.Generation() || !store.KeyExists(open.id)) {
        return ERROR_KEY_DELETED;
    }
    ref->id = open.id;
    ref->access = open.access;
    return ERROR_SUCCESS;
}

// Runs one operation under the process's lock, in one transaction that is kept
// only when the operation succeeds.
template <class F>
LONG Run(bool write, F&& body) {
    // The body gets a store that is attached and in a transaction. It must not call Run again,
    // directly or through a Reg function: the lock is a std::mutex, which a thread cannot take
    // twice. Operations with two steps, such as SetValue, make one Run after another.
    try {
        RegistryStore& store = RegistryStore::Instance();
        std::lock_guard<std::mutex> guard(store.Mutex());
        store.Attach();
        // Declared after the guard and so destroyed before it: the transaction ends while the
        // mutex is still held. A body that returns an error or throws does not reach Commit.
        RegistryStore::Txn txn(store, write);
        LONG rc = body(store);
        if (rc == ERROR_SUCCESS && write) txn.Commit();
        return rc;
    } catch (const RegError& e) {
        return e.code;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    }
}

// Splits "A\B\C" into views of A, B and C. The views point into path, so the caller's text must
// outlive them. An empty path gives no parts, which callers take as the key itself.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string_view>* parts) {
    parts->clear();
    if (path.size() > kMaxPathChars) return ERROR_INVALID_PARAMETER;
    if (path.empty()) return ERROR_SUCCESS;
    if (path.front() == u'\\') {
        // The 9x family reads a leading backslash as the root key itself (programs
        // written for it pass "\SYSTEM\..." under HKEY_LOCAL_MACHINE); the NT
        // family refuses it.
        if ((GetVersion() & 0x80000000u) == 0) return ERROR_BAD_PATHNAME;
        // Reached only when the high bit of GetVersion is set, the mark of the 9x family. A lone
        // backslash then means the key itself.
        path.remove_prefix(1);
        if (path.empty()) return ERROR_SUCCESS;
    }
    // One trailing backslash is forgiven: "A\B\" gives A and B. A doubled one in the middle leaves
    // an empty part and ends in ERROR_BAD_PATHNAME.
    if (path.back() == u'\\') path.remove_suffix(1);
    size_t start = 0;
    while (true) {
        size_t end = path.find(u'\\', start);
        std::u16string_view part = path.substr(
            start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        if (part.empty()) return ERROR_BAD_PATHNAME;
        if (part.size() > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
        parts->push_back(part);
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

// Walks from a resolved key down the path; *parent receives the last key's parent.
LONG Walk(RegistryStore& store, KeyId from, const std::vector<std::u16string_view>& parts,
          KeyId* out, KeyId* parent) {
    // up trails id by one step: for "A\B", up ends as A's id and id as B's. When a part is
    // missing, neither out nor parent is written.
    KeyId id = from;
    KeyId up = 0;
    for (auto part : parts) {
        auto child = store.FindChild(id, part);
        if (!child) return ERROR_FILE_NOT_FOUND;
        up = id;
        id = *child;
    }
    *out = id;
    // With no parts the loop did not run, so the parent has to be read from the key's own record.
    if (parent) *parent = parts.empty() ? store.Key(id).value_or(KeyRecord{}).parent : up;
    return ERROR_SUCCESS;
}

HKEY AddHandle(KeyId id, REGSAM access, uint64_t generation) {
    return Handles().Add(OpenKey{id, access, generation});
}

// The store's side of the operations: UTF-16 names, whole data.

LONG QueryValueRaw(HKEY key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data) {
    // An empty name is the key's default value. A lambda's returns must agree on one type, hence
    // the casts to LONG here and in the bodies below. On failure type and data are left as they
    // were.
    return Run(false, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, key, KEY_QUERY_VALUE, &ref)) return rc;
        auto value = store.Value(ref.id, name);
        if (!value) return LONG(ERROR_FILE_NOT_FOUND);
        *type = value->type;
        *data = std::move(value->data);
        return LONG(ERROR_SUCCESS);
    });
}

// The limits are checked on the UTF-16 name and on the data as it will be stored, before a
// transaction is opened.
LONG SetValueRaw(HKEY key, std::u16string_view name, DWORD type, const BYTE* data, size_t size) {
    if (name.size() > kMaxValueNameChars || size > kMaxDataBytes) return ERROR_INVALID_PARAMETER;
    return Run(true, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, key, KEY_SET_VALUE, &ref)) return rc;
        store.PutValue(ref.id, name, type, data, size);
        return LONG(ERROR_SUCCESS);
    });
}

// Each call is a transaction of its own and looks the index up afresh, so changes between two
// calls can shift what an index refers to.
LONG EnumKeyRaw(HKEY key, DWORD index, KeyRecord* out) {
    return Run(false, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, key, KEY_ENUMERATE_SUB_KEYS, &ref)) return rc;
        auto child = store.ChildAt(ref.id, index);
        if (!child) return LONG(ERROR_NO_MORE_ITEMS);
        *out = std::move(*child);
        return LONG(ERROR_SUCCESS);
    });
}

LONG EnumValueRaw(HKEY key, DWORD index, ValueRecord* out) {
    return Run(false, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, key, KEY_QUERY_VALUE, &ref)) return rc;
        auto value = store.ValueAt(ref.id, index);
        if (!value) return LONG(ERROR_NO_MORE_ITEMS);
        *out = std::move(*value);
        return LONG(ERROR_SUCCESS);
    });
}

// Counts and maxima gathered in one transaction, so that they agree with one another when
// QueryInfoKey hands them out.
struct KeyInfo {
    std::u16string cls;
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0;
    DWORD maxClassLen = 0;
    DWORD values = 0;
    DWORD maxValueNameLen = 0;
    DWORD maxValueLen = 0;
    uint64_t lastWrite = 0;
};

// The maximum lengths are those of the names and data as width C gives them back.
template <class C>
LONG QueryInfoRaw(HKEY key, KeyInfo* out) {
    return Run(false, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, key, KEY_QUERY_VALUE, &ref)) return rc;
        auto self = store.Key(ref.id);
        if (!self) return LONG(ERROR_KEY_DELETED);
        *out = KeyInfo{};
        out->cls = self->cls;
        out->lastWrite = self->lastWrite;
        auto length = [](std::u16string_view name) {
            return static_cast<DWORD>(Encoding<C>::Length(name));
        };
        for (const auto& child : store.Children(ref.id)) {
            ++out->subKeys;
            out->maxSubKeyLen = std::max(out->maxSubKeyLen, length(child.name));
            out->maxClassLen = std::max(out->maxClassLen, length(child.cls));
        }
        for (const auto& value : store.Values(ref.id)) {
            ++out->values;
            out->maxValueNameLen = std::max(out->maxValueNameLen, length(value.name));
            // The type is needed because text can take a different number of bytes in width C than
            // in the store.
            size_t size = Encoding<C>::DataSize(value.type, value.data);
            out->maxValueLen = std::max(out->maxValueLen, static_cast<DWORD>(size));
        }
        return LONG(ERROR_SUCCESS);
    });
}

// The default value of a subkey (of key itself when subKey is null or empty); an
// unset one reads as an empty text.
LONG QueryDefaultRaw(HKEY key, const WCHAR* subKey, std::vector<BYTE>* data) {
    // Takes two transactions, one to open the subkey and one to read. A missing subkey returns
    // ERROR_FILE_NOT_FOUND from the open; the same code from the read means an unset value, and
    // only that becomes an empty text.
    HKEY sub = key;
    if (subKey && *subKey) {
        if (LONG rc = RegOpenKeyExW(key, subKey, 0, KEY_QUERY_VALUE, &sub)) return rc;
    }
    DWORD type = 0;
    LONG rc = QueryValueRaw(sub, u"", &type, data);
    // Closes only what was opened here; when sub is key, the handle belongs to the caller.
    if (sub != key) RegCloseKey(sub);
    if (rc == ERROR_FILE_NOT_FOUND) {
        data->assign(sizeof(WCHAR), 0);
        rc = ERROR_SUCCESS;
    }
    return rc;
}

// The operations of the API, once for both widths. A text argument is taken as
// Encoding<C>::Arg first, so both widths run the same checks on the same UTF-16.

template <class C>
LONG OpenKeyEx(HKEY hKey, const C* lpSubKey, REGSAM samDesired, PHKEY phkResult) {
    // Walks the path in a read transaction, so a missing part is an error and nothing is created.
    // Even an empty path gives a new handle, whose rights come from samDesired and not from hKey.
    typename Encoding<C>::Arg subKey(lpSubKey);
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // The path is ignored and the same predefined handle comes back, for QueryValueEx to
    // recognise.
    if (hKey == HKEY_PERFORMANCE_DATA) {
        *phkResult = HKEY_PERFORMANCE_DATA;
        return ERROR_SUCCESS;
    }
    std::vector<std::u16string_view> parts;
    if (LONG rc = SplitPath(subKey.view(), &parts)) return rc;
    KeyId id = 0;
    uint64_t generation = 0;
    LONG rc = Run(false, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, hKey, 0, &ref)) return rc;
        // Read in the same transaction as the id, so that the pair stored in the handle belongs
        // together.
        generation = store.Generation();
        return Walk(store, ref.id, parts, &id, nullptr);
    });
    if (rc == ERROR_SUCCESS) *phkResult = AddHandle(id, MapAccess(samDesired), generation);
    return rc;
}

// An empty path gives back hKey itself, not a duplicate, so closing the result closes hKey.
// Otherwise the path, by now UTF-16, goes to the wide OpenKeyEx with full rights.
template <class C>
LONG OpenKey(HKEY hKey, const C* lpSubKey, PHKEY phkResult) {
    typename Encoding<C>::Arg subKey(lpSubKey);
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    if (subKey.view().empty()) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return OpenKeyEx(hKey, subKey.get(), MAXIMUM_ALLOWED, phkResult);
}

// Walks the path in one write transaction, opening the parts that exist and adding the others. If
// a later part fails, nothing is committed, so parts added before it are dropped too. With "A\B\C"
// and only A present, B and C are added and the disposition is REG_CREATED_NEW_KEY; when no part
// had to be added it is REG_OPENED_EXISTING_KEY.
template <class C>
LONG CreateKeyEx(HKEY hKey, const C* lpSubKey, const C* lpClass, DWORD dwOptions, REGSAM samDesired,
                 PHKEY phkResult, LPDWORD lpdwDisposition) {
    typename Encoding<C>::Arg subKey(lpSubKey), keyClass(lpClass);
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // Other option bits are refused. Of these three, REG_OPTION_VOLATILE alone changes what
    // happens below.
    if (dwOptions &
        ~DWORD(REG_OPTION_VOLATILE | REG_OPTION_BACKUP_RESTORE | REG_OPTION_OPEN_LINK)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (hKey == HKEY_PERFORMANCE_DATA) return ERROR_NOT_SUPPORTED;
    std::vector<std::u16string_view> parts;
    if (LONG rc = SplitPath(subKey.view(), &parts)) return rc;
    std::u16string cls(keyClass.view());
    if (cls.size() > kMaxClassChars) return ERROR_INVALID_PARAMETER;
    bool isVolatile = (dwOptions & REG_OPTION_VOLATILE) != 0;
    KeyId id = 0;
    uint64_t generation = 0;
    bool created = false;
    LONG rc = Run(true, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, hKey, 0, &ref)) return rc;
        generation = store.Generation();
        id = ref.id;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (auto child = store.FindChild(id, parts[i])) {
                id = *child;
                continue;
            }
            // The right is asked for only when a part is missing, so opening existing keys works
            // without it. Directly below a hive top no key can be made this way; LoadKey is what
            // adds one there.
            if (!(ref.access & KEY_CREATE_SUB_KEY) || store.IsHiveTop(id)) {
                return LONG(ERROR_ACCESS_DENIED);
            }
            auto parent = store.Key(id);
            if (!parent) return LONG(ERROR_KEY_DELETED);
            // A lasting key must not depend on a volatile parent. The reverse, a volatile key
            // below a lasting one, passes.
            if (parent->isVolatile && !isVolatile) return LONG(ERROR_CHILD_MUST_BE_VOLATILE);
            bool last = i + 1 == parts.size();
            // The class goes to the last part alone, and only if the caller gave one. Added parts
            // share one volatile setting, so the check above also holds from each to the next.
            id = store.AddChild(id, parts[i], last && keyClass.get() ? &cls : nullptr, isVolatile);
            // Once a part is missing, those after it are missing too, so the value set at the last
            // part tells whether the named key is new.
            created = last;
        }
        return LONG(ERROR_SUCCESS);
    });
    if (rc != ERROR_SUCCESS) return rc;
    *phkResult = AddHandle(id, MapAccess(samDesired), generation);
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

template <class C>
LONG CreateKey(HKEY hKey, const C* lpSubKey, PHKEY phkResult) {
    typename Encoding<C>::Arg subKey(lpSubKey);
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    if (subKey.view().empty()) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    // The template argument is written out because the nullptr passed for the class cannot take
    // part in deducing it.
    return CreateKeyEx<WCHAR>(hKey, subKey.get(), nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED,
                              phkResult, nullptr);
}

// The whole value is read first, then converted and copied after the transaction, which leaves a
// short or absent buffer to CopyData. A data pointer without a size is refused, as its room would
// be unknown.
template <class C>
LONG QueryValueEx(HKEY hKey, const C* lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData) {
    typename Encoding<C>::Arg name(lpValueName);
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    DWORD type = 0;
    std::vector<BYTE> data;
    // The value name is a request here, such as "Global" or "230", and the block is built anew for
    // each call.
    if (hKey == HKEY_PERFORMANCE_DATA) {
        type = REG_BINARY;
        data = PerformanceData(name.view());
    } else if (LONG rc = QueryValueRaw(hKey, name.view(), &type, &data)) {
        return rc;
    }
    // Set before the copy, so the caller learns the type even when CopyData reports an error.
    if (lpType) *lpType = type;
    return CopyData(Encoding<C>::Data(type, data), lpData, lpcbData);
}

// Null data passes with a count of 0 but not with a larger one. What is stored, and measured
// against the size limit, is DataArg's result, whose size can differ from cbData.
template <class C>
LONG SetValueEx(HKEY hKey, const C* lpValueName, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    typename Encoding<C>::Arg name(lpValueName);
    if (!lpData && cbData) return ERROR_NOACCESS;
    typename Encoding<C>::DataArg data(dwType, lpData, cbData);
    return SetValueRaw(hKey, name.view(), dwType, data.data(), data.size());
}

// Deleting a value that is not there gives ERROR_FILE_NOT_FOUND, and the transaction is then not
// committed.
template <class C>
LONG DeleteValue(HKEY hKey, const C* lpValueName) {
    typename Encoding<C>::Arg valueName(lpValueName);
    std::u16string_view name = valueName.view();
    return Run(true, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, hKey, KEY_SET_VALUE, &ref)) return rc;
        return store.RemoveValue(ref.id, name) ? LONG(ERROR_SUCCESS) : LONG(ERROR_FILE_NOT_FOUND);
    });
}

// Reads a default value as text, whatever type it was stored with. With neither buffer nor size,
// the call just reports whether the read works.
template <class C>
LONG QueryValue(HKEY hKey, const C* lpSubKey, C* lpData, PLONG lpcbData) {
    typename Encoding<C>::Arg subKey(lpSubKey);
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> data;
    LONG rc = QueryDefaultRaw(hKey, subKey.get(), &data);
    if (rc != ERROR_SUCCESS || !lpcbData) return rc;
    // The size is signed in this call: a negative or zero count, or no buffer, means no room. So
    // -5 becomes 0 instead of a huge DWORD.
    DWORD cb = lpData && *lpcbData > 0 ? static_cast<DWORD>(*lpcbData) : 0;
    rc = CopyData(Encoding<C>::Data(REG_SZ, data), reinterpret_cast<LPBYTE>(lpData), &cb);
    *lpcbData = static_cast<LONG>(cb);
    return rc;
}

// Sets a default value, creating the subkey first if need be. These are two transactions, so a
// subkey created here stays when the write then fails.
template <class C>
LONG SetValue(HKEY hKey, const C* lpSubKey, DWORD dwType, const C* lpData) {
    if (dwType != REG_SZ || !lpData) return ERROR_INVALID_PARAMETER;
    typename Encoding<C>::Arg subKey(lpSubKey), text(lpData);
    HKEY key = hKey;
    if (!subKey.view().empty()) {
        LONG rc = CreateKeyEx<WCHAR>(hKey, subKey.get(), nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, &key, nullptr);
        if (rc != ERROR_SUCCESS) return rc;
    }
    // Counted from the text with its terminator: "ab" is (2 + 1) * 2 = 6 bytes.
    size_t size = (text.view().size() + 1) * sizeof(WCHAR);
    LONG rc = SetValueRaw(key, u"", REG_SZ, reinterpret_cast<const BYTE*>(text.get()), size);
    if (key != hKey) RegCloseKey(key);
    return rc;
}

// Removes one key without subkeys; a key that has some gives ERROR_ACCESS_DENIED and needs
// DeleteTree. A null path is an error, while an empty one names hKey's own key. Handles open on a
// removed key stay in the table, and Resolve refuses them once KeyExists fails.
template <class C>
LONG DeleteKey(HKEY hKey, const C* lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    typename Encoding<C>::Arg subKey(lpSubKey);
    std::vector<std::u16string_view> parts;
    if (LONG rc = SplitPath(subKey.view(), &parts)) return rc;
    return Run(true, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, hKey, 0, &ref)) return rc;
        KeyId target = 0;
        KeyId parent = 0;
        if (LONG rc = Walk(store, ref.id, parts, &target, &parent)) return rc;
        if (store.IsProtected(target) || store.ChildCount(target) != 0) {
            return LONG(ERROR_ACCESS_DENIED);
        }
        store.RemoveKey(target);
        if (parent) store.Touch(parent, REG_NOTIFY_CHANGE_NAME);
        return LONG(ERROR_SUCCESS);
    });
}

// With a path, removes the key and everything under it. Without one, hKey's key stays but loses
// its subkeys and values, and the handle must then have the rights listed in need.
template <class C>
LONG DeleteTree(HKEY hKey, const C* lpSubKey) {
    typename Encoding<C>::Arg subKey(lpSubKey);
    std::vector<std::u16string_view> parts;
    if (LONG rc = SplitPath(subKey.view(), &parts)) return rc;
    bool keepSelf = parts.empty();
    REGSAM need = keepSelf ? DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE : 0;
    return Run(true, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, hKey, need, &ref)) return rc;
        KeyId target = 0;
        KeyId parent = 0;
        if (LONG rc = Walk(store, ref.id, parts, &target, &parent)) return rc;
        std::vector<KeyId> below = store.Descendants(target);
        if (!keepSelf && store.IsProtected(target)) return LONG(ERROR_ACCESS_DENIED);
        // Protected keys are looked for before the first removal, so one of them anywhere below
        // refuses the whole call.
        for (KeyId id : below) {
            if (store.IsProtected(id)) return LONG(ERROR_ACCESS_DENIED);
        }
        for (KeyId id : below) store.RemoveKey(id);
        if (keepSelf) {
            store.RemoveValues(target);
            // Both flags are given because subkeys and values are gone alike.
            store.Touch(target, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET);
        } else {
            store.RemoveKey(target);
            if (parent) store.Touch(parent, REG_NOTIFY_CHANGE_NAME);
        }
        return LONG(ERROR_SUCCESS);
    });
}

// The child is fetched whole and copied out after the transaction. The first copy that fails ends
// the call, so with a short name buffer neither class nor write time is filled in.
template <class C>
LONG EnumKeyEx(HKEY hKey, DWORD dwIndex, C* lpName, LPDWORD lpcchName, LPDWORD lpReserved,
               C* lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyRecord child;
    if (LONG rc = EnumKeyRaw(hKey, dwIndex, &child)) return rc;
    if (LONG rc = CopyName<C>(Encoding<C>::Name(child.name), lpName, lpcchName)) return rc;
    if (lpClass) {
        if (LONG rc = CopyName<C>(Encoding<C>::Name(child.cls), lpClass, lpcchClass)) return rc;
    }
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(child.lastWrite);
    return ERROR_SUCCESS;
}

// If the data does not fit, the name and type have been delivered already. Both come from one
// record, so they belong to the same value even if the key changes meanwhile.
template <class C>
LONG EnumValue(HKEY hKey, DWORD dwIndex, C* lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
               LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) {
        return ERROR_INVALID_PARAMETER;
    }
    ValueRecord value;
    if (LONG rc = EnumValueRaw(hKey, dwIndex, &value)) return rc;
    if (LONG rc = CopyName<C>(Encoding<C>::Name(value.name), lpValueName, lpcchValueName)) {
        return rc;
    }
    if (lpType) *lpType = value.type;
    return CopyData(Encoding<C>::Data(value.type, value.data), lpData, lpcbData);
}

// The numbers are handed out before the class is copied, so they are filled in even when a short
// class buffer ends the call with ERROR_MORE_DATA. Null result pointers are skipped.
template <class C>
LONG QueryInfoKey(HKEY hKey, C* lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                  LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                  LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                  LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    KeyInfo info;
    if (LONG rc = QueryInfoRaw<C>(hKey, &info)) return rc;
    if (lpcSubKeys) *lpcSubKeys = info.subKeys;
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubKeyLen;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = info.maxClassLen;
    if (lpcValues) *lpcValues = info.values;
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueNameLen;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueLen;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(info.lastWrite);
    if (lpcchClass) {
        auto cls = Encoding<C>::Name(info.cls);
        if (!lpClass) {
            *lpcchClass = static_cast<DWORD>(cls.size());
        } else if (CopyName<C>(cls, lpClass, lpcchClass) != ERROR_SUCCESS) {
            *lpcchClass = static_cast<DWORD>(cls.size());
            return ERROR_MORE_DATA;
        }
    }
    return ERROR_SUCCESS;
}

// Only this machine's registry can be reached.
template <class C>
LONG ConnectRegistry(const C* machine, HKEY hKey, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    // The result is the predefined value itself, not a new handle, so RegCloseKey on it has no
    // effect.
    if (hKey != HKEY_LOCAL_MACHINE && hKey != HKEY_USERS && hKey != HKEY_PERFORMANCE_DATA)
        return ERROR_INVALID_HANDLE;
    typename Encoding<C>::Arg arg(machine);
    std::u16string_view name = arg.view();
    // The name is taken with or without two leading backslashes. An empty one means this machine;
    // another is compared with the computername setting without regard to case.
    if (name.substr(0, 2) == u"\\\\") name.remove_prefix(2);
    if (!name.empty()) {
        std::u16string self = Utf8ToUtf16(GetSetting("computername", "PHOTO-PC"));
        if (!plat::NamesEqualNoCase(name, self)) return ERROR_BAD_NETPATH;
    }
    *phkResult = hKey;
    return ERROR_SUCCESS;
}

// The host file of a hive's Windows path, or the code why there is none.
template <class C>
LONG HiveFile(const C* file, std::string* host) {
    typename Encoding<C>::Arg name(file);
    if (!file || name.view().empty()) return ERROR_INVALID_PARAMETER;
    // Preset in case the conversion sets no code. With the fallback below, an empty host path
    // cannot be reported as success.
    DWORD error = ERROR_PATH_NOT_FOUND;
    *host = plat::WindowsToHostPath(name.view(), &error);
    return host->empty() ? LONG(error ? error : ERROR_PATH_NOT_FOUND) : LONG(ERROR_SUCCESS);
}

// Saves the open key's tree to a hive file, or (restore) replaces it by one.
template <class C>
LONG HiveOfKey(HKEY hKey, const C* lpFile, bool restore) {
    std::string host;
    if (LONG rc = HiveFile(lpFile, &host)) return rc;
    // Saving reads and restoring writes, so restore doubles as the transaction's mode; a restore
    // that fails is not committed.
    return Run(restore, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG rc = Resolve(store, hKey, 0, &ref)) return rc;
        return restore ? RestoreHive(store, ref.id, host) : SaveHive(store, ref.id, host);
    });
}

// The hive top (HKEY_LOCAL_MACHINE or HKEY_USERS) a handle stands for, and the
// single name below it that a hive takes.
template <class C>
LONG HiveTop(RegistryStore& store, HKEY hKey, const C* lpSubKey, KeyId* top, std::u16string* name) {
    KeyRef ref;
    if (LONG rc = Resolve(store, hKey, 0, &ref)) return rc;
    // Ids are compared, not handles, so a handle opened on one of these roots works as well as the
    // predefined value.
    if (ref.id != store.AnchorKey(Anchor::Machine) && ref.id != store.AnchorKey(Anchor::Users))
        return ERROR_INVALID_PARAMETER;
    typename Encoding<C>::Arg subKey(lpSubKey);
    std::u16string_view view = subKey.view();
    if (!lpSubKey || view.empty() || view.size() > kMaxKeyNameChars ||
        view.find(u'\\') != std::u16string_view::npos)
        return ERROR_INVALID_PARAMETER;
    *top = ref.id;
    *name = std::u16string(view);
    return ERROR_SUCCESS;
}

// Puts a hive file's tree under a new name below a hive top. The key is added first, for
// RestoreHive to fill; if that fails, the transaction is dropped and the key with it. AddHive then
// records the file that UnLoadKey will save to.
template <class C>
LONG LoadKey(HKEY hKey, const C* lpSubKey, const C* lpFile) {
    std::string host;
    if (LONG rc = HiveFile(lpFile, &host)) return rc;
    return Run(true, [&](RegistryStore& store) {
        KeyId top = 0;
        std::u16string name;
        if (LONG rc = HiveTop(store, hKey, lpSubKey, &top, &name)) return rc;
        if (store.FindChild(top, name)) return LONG(ERROR_ALREADY_EXISTS);
        KeyId hive = store.AddChild(top, name, nullptr, false);
        if (LONG rc = RestoreHive(store, hive, host)) return rc;
        store.AddHive(hive, host);
        return LONG(ERROR_SUCCESS);
    });
}

// Saves a loaded hive to its file and takes it away. A key with no recorded file gives
// ERROR_INVALID_PARAMETER. The save comes before the removal, so when it fails the hive stays
// loaded with its contents.
template <class C>
LONG UnLoadKey(HKEY hKey, const C* lpSubKey) {
    return Run(true, [&](RegistryStore& store) {
        KeyId top = 0;
        std::u16string name;
        if (LONG rc = HiveTop(store, hKey, lpSubKey, &top, &name)) return rc;
        std::optional<KeyId> hive = store.FindChild(top, name);
        if (!hive) return LONG(ERROR_FILE_NOT_FOUND);
        std::optional<std::string> file = store.HiveFile(*hive);
        if (!file) return LONG(ERROR_INVALID_PARAMETER);
        if (LONG rc = SaveHive(store, *hive, *file, true)) return rc;
        for (KeyId id : store.Descendants(*hive)) store.RemoveKey(id);
        store.RemoveKey(*hive);
        store.RemoveHive(*hive);
        store.Touch(top, REG_NOTIFY_CHANGE_NAME);
        return LONG(ERROR_SUCCESS);
    });
}

// Swaps the contents of a loaded hive. The present tree must be saved to the old file first, since
// RestoreHive replaces it. AddHive then ties the hive to the new file, so a later unload saves
// there.
template <class C>
LONG ReplaceKey(HKEY hKey, const C* lpSubKey, const C* lpNewFile, const C* lpOldFile) {
    std::string newHost, oldHost;
    if (LONG rc = HiveFile(lpNewFile, &newHost)) return rc;
    if (LONG rc = HiveFile(lpOldFile, &oldHost)) return rc;
    return Run(true, [&](RegistryStore& store) {
        KeyId top = 0;
        std::u16string name;
        if (LONG rc = HiveTop(store, hKey, lpSubKey, &top, &name)) return rc;
        std::optional<KeyId> hive = store.FindChild(top, name);
        if (!hive) return LONG(ERROR_FILE_NOT_FOUND);
        if (!store.HiveFile(*hive)) return LONG(ERROR_INVALID_PARAMETER);
        if (LONG rc = SaveHive(store, *hive, oldHost)) return rc;
        if (LONG rc = RestoreHive(store, *hive, newHost)) return rc;
        store.AddHive(*hive, newHost);
        return LONG(ERROR_SUCCESS);
    });
}

}  // namespace
}  // namespace plat::reg

using namespace plat::reg;

// The A and W forms, side by side.

LSTATUS WINAPI RegConnectRegistryA(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult) {
    // C is deduced from the pointer type, char here and WCHAR in the W form, which picks the
    // matching Encoding; most pairs below work the same way.
    return ConnectRegistry(lpMachineName, hKey, phkResult);
}
LSTATUS WINAPI RegConnectRegistryW(LPCWSTR lpMachineName, HKEY hKey, PHKEY phkResult) {
    return ConnectRegistry(lpMachineName, hKey, phkResult);
}

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                             PHKEY phkResult) {
    return OpenKeyEx(hKey, lpSubKey, samDesired, phkResult);
}
LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                             PHKEY phkResult) {
    return OpenKeyEx(hKey, lpSubKey, samDesired, phkResult);
}

LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return OpenKey(hKey, lpSubKey, phkResult);
}
LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    return OpenKey(hKey, lpSubKey, phkResult);
}

// The reserved argument and the security attributes are ignored; RegSetKeySecurity is the way to
// set security.
LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR lpClass,
                               DWORD dwOptions, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                               PHKEY phkResult, LPDWORD lpdwDisposition) {
    return CreateKeyEx(hKey, lpSubKey, lpClass, dwOptions, samDesired, phkResult, lpdwDisposition);
}
LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR lpClass,
                               DWORD dwOptions, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                               PHKEY phkResult, LPDWORD lpdwDisposition) {
    return CreateKeyEx(hKey, lpSubKey, lpClass, dwOptions, samDesired, phkResult, lpdwDisposition);
}

LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return CreateKey(hKey, lpSubKey, phkResult);
}
LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    return CreateKey(hKey, lpSubKey, phkResult);
}

// Closing a predefined root has no effect. Other handles leave the table first, so when two
// threads close the same one, a single one of them goes on to DropWatches and the other gets
// ERROR_INVALID_HANDLE.
LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    if (IsPredefined(hKey)) return ERROR_SUCCESS;
    if (!Handles().Remove(hKey)) return ERROR_INVALID_HANDLE;
    DropWatches(hKey);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSaveKeyA(HKEY hKey, LPCSTR lpFile, LPSECURITY_ATTRIBUTES /*sa*/) {
    return HiveOfKey(hKey, lpFile, false);
}
LSTATUS WINAPI RegSaveKeyW(HKEY hKey, LPCWSTR lpFile, LPSECURITY_ATTRIBUTES /*sa*/) {
    return HiveOfKey(hKey, lpFile, false);
}
LSTATUS WINAPI RegRestoreKeyA(HKEY hKey, LPCSTR lpFile, DWORD /*dwFlags*/) {
    return HiveOfKey(hKey, lpFile, true);
}
LSTATUS WINAPI RegRestoreKeyW(HKEY hKey, LPCWSTR lpFile, DWORD /*dwFlags*/) {
    return HiveOfKey(hKey, lpFile, true);
}

LSTATUS WINAPI RegLoadKeyA(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpFile) {
    return LoadKey(hKey, lpSubKey, lpFile);
}
LSTATUS WINAPI RegLoadKeyW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpFile) {
    return LoadKey(hKey, lpSubKey, lpFile);
}
LSTATUS WINAPI RegUnLoadKeyA(HKEY hKey, LPCSTR lpSubKey) { return UnLoadKey(hKey, lpSubKey); }
LSTATUS WINAPI RegUnLoadKeyW(HKEY hKey, LPCWSTR lpSubKey) { return UnLoadKey(hKey, lpSubKey); }
LSTATUS WINAPI RegReplaceKeyA(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpNewFile, LPCSTR lpOldFile) {
    return ReplaceKey(hKey, lpSubKey, lpNewFile, lpOldFile);
}
LSTATUS WINAPI RegReplaceKeyW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpNewFile, LPCWSTR lpOldFile) {
    return ReplaceKey(hKey, lpSubKey, lpNewFile, lpOldFile);
}

namespace {
// The self-relative descriptor the layer hands out: a header without owner,
// group or lists, whose control bits are those last set.
const DWORD kDescriptorBytes = 20;
// Added on the way out and taken off before storing, since it describes the buffer's layout and
// not the key: 0x8004 given to RegSetKeySecurity is stored as 0x0004 and read back as 0x8004.
const WORD kSelfRelative = 0x8000;
}  // namespace

// No buffer or a short one gives ERROR_INSUFFICIENT_BUFFER and the size needed, 20 bytes. The
// handle is checked before that, so a bad one gives its own error.
LSTATUS WINAPI RegGetKeySecurity(HKEY hKey, SECURITY_INFORMATION /*SecurityInformation*/,
                                 PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                 LPDWORD lpcbSecurityDescriptor) {
    if (!lpcbSecurityDescriptor) return ERROR_INVALID_PARAMETER;
    DWORD control = 0;
    LONG rc = Run(false, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG code = Resolve(store, hKey, 0, &ref)) return code;
        // A key nobody set one on grants every process of the root everything.
        control = store.Security(ref.id).value_or(SE_DACL_PRESENT);
        return LONG(ERROR_SUCCESS);
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (!pSecurityDescriptor || *lpcbSecurityDescriptor < kDescriptorBytes) {
        *lpcbSecurityDescriptor = kDescriptorBytes;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    BYTE* out = static_cast<BYTE*>(pSecurityDescriptor);
    // An offset of 0 in a self-relative descriptor means that the part is absent, so the zeros
    // state that there is no owner, group or list.
    std::memset(out, 0, kDescriptorBytes);
    out[0] = SECURITY_DESCRIPTOR_REVISION;
    WORD bits = static_cast<WORD>(control | kSelfRelative);
    std::memcpy(out + 2, &bits, sizeof bits);
    *lpcbSecurityDescriptor = kDescriptorBytes;
    return ERROR_SUCCESS;
}

// Reads the revision and the control bits alone, so a later RegGetKeySecurity does not give back
// an owner, group or list passed here.
LSTATUS WINAPI RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION /*SecurityInformation*/,
                                 PSECURITY_DESCRIPTOR pSecurityDescriptor) {
    if (!pSecurityDescriptor) return ERROR_INVALID_PARAMETER;
    const BYTE* in = static_cast<const BYTE*>(pSecurityDescriptor);
    if (in[0] != SECURITY_DESCRIPTOR_REVISION) return ERROR_INVALID_SECURITY_DESCR;
    WORD bits = 0;
    std::memcpy(&bits, in + 2, sizeof bits);
    return Run(true, [&](RegistryStore& store) {
        KeyRef ref;
        if (LONG code = Resolve(store, hKey, 0, &ref)) return code;
        store.PutSecurity(ref.id, bits & static_cast<WORD>(~kSelfRelative));
        store.Touch(ref.id, REG_NOTIFY_CHANGE_SECURITY);
        return LONG(ERROR_SUCCESS);
    });
}

// fAsynchronous, not the presence of hEvent, chooses the mode: a synchronous call ignores hEvent
// and blocks on an event of its own.
LSTATUS WINAPI RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter,
                                       HANDLE hEvent, BOOL fAsynchronous) {
    const DWORD known = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                        REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
    if (!dwNotifyFilter || (dwNotifyFilter & ~known)) return ERROR_INVALID_PARAMETER;
    if (fAsynchronous && !hEvent) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    int64_t seen = 0;
    LONG rc = Run(false, [&](RegistryStore& store) {
        if (LONG code = Resolve(store, hKey, KEY_NOTIFY, &ref)) return code;
        // Taken in the transaction that resolved the key, so it marks a point before changes made
        // between here and AddWatch.
        seen = store.LastChange();
        return LONG(ERROR_SUCCESS);
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (fAsynchronous) {
        AddWatch(hKey, ref.id, bWatchSubtree != FALSE, dwNotifyFilter, hEvent, seen);
        return ERROR_SUCCESS;
    }
    // Run has returned, so the store's mutex is free while this thread waits; otherwise no other
    // thread of the process could make the change waited for. An event set before the wait begins
    // stays set.
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done) return static_cast<LONG>(::GetLastError());
    AddWatch(hKey, ref.id, bWatchSubtree != FALSE, dwNotifyFilter, done, seen);
    ::WaitForSingleObject(done, INFINITE);
    ::CloseHandle(done);
    return ERROR_SUCCESS;
}

// Only checks the handle. The write operations commit in their own Run before they return, so no
// change is held back here for a flush.
LSTATUS WINAPI RegFlushKey(HKEY hKey) {
    return Run(false, [&](RegistryStore& store) {
        KeyRef ref;
        return Resolve(store, hKey, 0, &ref);
    });
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
    return QueryValueEx(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}
LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
    return QueryValueEx(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

// The reserved argument is ignored, unlike lpReserved of the query functions, which must be null.
LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    return SetValueEx(hKey, lpValueName, dwType, lpData, cbData);
}
LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    return SetValueEx(hKey, lpValueName, dwType, lpData, cbData);
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return DeleteValue(hKey, lpValueName);
}
LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return DeleteValue(hKey, lpValueName);
}

// lpcbData counts bytes in both widths, not characters.
LSTATUS WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
    return QueryValue(hKey, lpSubKey, lpData, lpcbData);
}
LSTATUS WINAPI RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData) {
    return QueryValue(hKey, lpSubKey, lpData, lpcbData);
}

// cbData is ignored: the text's own terminator sets the length, so lpData must have one.
LSTATUS WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData,
                            DWORD /*cbData*/) {
    return SetValue(hKey, lpSubKey, dwType, lpData);
}
LSTATUS WINAPI RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData,
                            DWORD /*cbData*/) {
    return SetValue(hKey, lpSubKey, dwType, lpData);
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) { return DeleteKey(hKey, lpSubKey); }
LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKey(hKey, lpSubKey); }

LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) { return DeleteTree(hKey, lpSubKey); }
LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteTree(hKey, lpSubKey); }

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                             LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                             PFILETIME lpftLastWriteTime) {
    return EnumKeyEx(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass,
                     lpftLastWriteTime);
}
LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                             LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                             PFILETIME lpftLastWriteTime) {
    return EnumKeyEx(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass,
                     lpftLastWriteTime);
}

LSTATUS WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    // The size is this function's own copy, so a length written back does not reach the caller. C
    // is written out because the nullptr arguments cannot be used to deduce it.
    return EnumKeyEx<char>(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}
LSTATUS WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
    return EnumKeyEx<WCHAR>(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    return EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData,
                     lpcbData);
}
LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    return EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData,
                     lpcbData);
}

// The maxima returned here are for the A forms of the enumeration calls; the W form can give
// others for the same key, as Encoding<C> measures the text.
LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                                LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    return QueryInfoKey(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                        lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                        lpcbSecurityDescriptor, lpftLastWriteTime);
}
LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                                LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    return QueryInfoKey(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                        lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                        lpcbSecurityDescriptor, lpftLastWriteTime);
}
