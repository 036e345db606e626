// FindResource and friends, the enumerations and LoadString over the store.
#include <cstring>

#include "ResourceStore.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/resources.h"

using namespace plat;
using plat::res::Key;
using plat::res::Store;

namespace {

// Both FindResourceEx forms convert their keys first and pass on whether that worked, so a null
// type or name ends here with ERROR_INVALID_PARAMETER before the store is asked. The handle is the
// address of the store's entry, so it goes stale once the module's resources change; EntryOf
// checks for that before the address is used.
HRSRC Find(HMODULE module, bool typeOk, const Key& type, bool nameOk, const Key& name,
           WORD language) {
    if (!typeOk || !nameOk) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const res::Entry* entry = Store::Get().Find(res::Canonical(module), type, name, language);
    return reinterpret_cast<HRSRC>(const_cast<res::Entry*>(entry));
}

// The handle comes back from the caller and may name an entry that is gone, so IsLive compares the
// address before anything reads through it. No error is set here; LoadResource and SizeofResource
// report ERROR_INVALID_HANDLE themselves.
const res::Entry* EntryOf(HRSRC resource) {
    if (!Store::Get().IsLive(resource)) return nullptr;
    return reinterpret_cast<const res::Entry*>(resource);
}

// Enumeration hands out names as Windows does: MAKEINTRESOURCE for numbers, a
// text (upper case) for names.
struct Pointer {
    // The key is copied and its ANSI form made up front, so both accessors can hand the callback a
    // writable pointer. Those pointers last only as long as this object, which is one callback
    // call in the loops below.
    explicit Pointer(const Key& key) : key_(key), ansi_(WideToAnsi(key.name)) {}
    LPWSTR Wide() { return key_.IsNamed() ? key_.name.data() : MAKEINTRESOURCEW(key_.id); }
    LPSTR Ansi() { return key_.IsNamed() ? ansi_.data() : MAKEINTRESOURCEA(key_.id); }

private:
    Key key_;
    std::string ansi_;
};

// Types returns a copy of the list, so the callback may add or remove resources without upsetting
// the loop. The proc is passed only for its null check; call wraps it with the caller's param,
// which lets one template serve both the A and W forms.
template <class Proc, class Call>
BOOL EnumTypes(HMODULE module, Proc proc, Call call) {
    if (!proc) return FailWith(ERROR_INVALID_PARAMETER);
    module = res::Canonical(module);
    std::vector<Key> types = Store::Get().Types(module);
    if (types.empty()) return FailWith(ERROR_RESOURCE_DATA_NOT_FOUND);
    for (const Key& type : types) {
        Pointer p(type);
        // A callback that returns FALSE ends the enumeration, and the whole call then fails too,
        // so a caller that stops early on purpose sees ERROR_RESOURCE_ENUM_USER_STOP.
        if (!call(module, p)) return FailWith(ERROR_RESOURCE_ENUM_USER_STOP);
    }
    return TRUE;
}

// The callers fold the null check of their callback into typeOk, so false means a bad type or a
// missing callback.
template <class Call>
BOOL EnumNames(HMODULE module, bool typeOk, const Key& type, Call call) {
    if (!typeOk) return FailWith(ERROR_INVALID_PARAMETER);
    module = res::Canonical(module);
    std::vector<Key> names = Store::Get().Names(module, type);
    // An empty list has two causes: a module with resources but none of this type gives
    // ERROR_RESOURCE_TYPE_NOT_FOUND, a module without resources gives
    // ERROR_RESOURCE_DATA_NOT_FOUND.
    if (names.empty())
        return FailWith(Store::Get().HasModule(module) ? ERROR_RESOURCE_TYPE_NOT_FOUND
                                                       : ERROR_RESOURCE_DATA_NOT_FOUND);
    for (const Key& name : names) {
        Pointer p(name);
        if (!call(module, p)) return FailWith(ERROR_RESOURCE_ENUM_USER_STOP);
    }
    return TRUE;
}

template <class Call>
BOOL EnumLanguages(HMODULE module, bool keysOk, const Key& type, const Key& name, Call call) {
    if (!keysOk) return FailWith(ERROR_INVALID_PARAMETER);
    module = res::Canonical(module);
    std::vector<LANGID> languages = Store::Get().Languages(module, type, name);
    if (languages.empty()) return FailWith(ERROR_RESOURCE_NAME_NOT_FOUND);
    for (LANGID language : languages)
        if (!call(module, language)) return FailWith(ERROR_RESOURCE_ENUM_USER_STOP);
    return TRUE;
}

}  // namespace

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    // FindResource takes the name before the type and FindResourceEx the type before the name,
    // hence the swap. Language 0 is the neutral one and leaves the choice to the store's
    // fall-back.
    return FindResourceExA(module, type, name, 0);
}
HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return FindResourceExW(module, type, name, 0);
}
HRSRC WINAPI FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language) {
    Key t, n;
    bool typeOk = res::KeyFromAnsi(type, &t), nameOk = res::KeyFromAnsi(name, &n);
    return Find(module, typeOk, t, nameOk, n, language);
}
HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    Key t, n;
    bool typeOk = res::KeyFromWide(type, &t), nameOk = res::KeyFromWide(name, &n);
    return Find(module, typeOk, t, nameOk, n, language);
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
    const res::Entry* entry = EntryOf(resource);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An empty resource still gets a handle that is not null.
    static const BYTE kEmpty[1] = {0};
    // The handle is the address of the bytes themselves, not a copy, so it holds only as long as
    // the entry does.
    return const_cast<BYTE*>(entry->size ? entry->data : kEmpty);
}

// LoadResource already returned the address of the data, so there is nothing to lock or translate.
LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    const res::Entry* entry = EntryOf(resource);
    // A result of 0 does not prove failure, as an empty resource has that size too.
    if (!entry) return FailWith(ERROR_INVALID_HANDLE);
    return entry->size;
}

// Nothing was allocated by LoadResource, so nothing is released. FALSE is the success value of
// this function in Win32.
BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

BOOL WINAPI EnumResourceTypesA(HMODULE module, ENUMRESTYPEPROCA proc, LONG_PTR param) {
    return EnumTypes(module, proc, [&](HMODULE m, Pointer& p) { return proc(m, p.Ansi(), param); });
}
BOOL WINAPI EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW proc, LONG_PTR param) {
    return EnumTypes(module, proc, [&](HMODULE m, Pointer& p) { return proc(m, p.Wide(), param); });
}
BOOL WINAPI EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param) {
    Key t;
    bool ok = res::KeyFromAnsi(type, &t) && proc;
    // The callback gets the caller's own type pointer back, not the stored upper-case form; only
    // the name goes through Pointer.
    return EnumNames(module, ok, t,
                     [&](HMODULE m, Pointer& p) { return proc(m, type, p.Ansi(), param); });
}
BOOL WINAPI EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc,
                               LONG_PTR param) {
    Key t;
    bool ok = res::KeyFromWide(type, &t) && proc;
    return EnumNames(module, ok, t,
                     [&](HMODULE m, Pointer& p) { return proc(m, type, p.Wide(), param); });
}
BOOL WINAPI EnumResourceLanguagesA(HMODULE module, LPCSTR type, LPCSTR name, ENUMRESLANGPROCA proc,
                                   LONG_PTR param) {
    Key t, n;
    bool ok = res::KeyFromAnsi(type, &t) && res::KeyFromAnsi(name, &n) && proc;
    return EnumLanguages(module, ok, t, n,
                         [&](HMODULE m, LANGID l) { return proc(m, type, name, l, param); });
}
BOOL WINAPI EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name,
                                   ENUMRESLANGPROCW proc, LONG_PTR param) {
    Key t, n;
    bool ok = res::KeyFromWide(type, &t) && res::KeyFromWide(name, &n) && proc;
    return EnumLanguages(module, ok, t, n,
                         [&](HMODULE m, LANGID l) { return proc(m, type, name, l, param); });
}

int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR* text = nullptr;
    size_t length = 0;
    bool found = Store::Get().FindString(res::Canonical(instance), id, 0, &text, &length);
    // With size 0 the buffer argument is really the address of a pointer. This branch must stay
    // ahead of the not-found one, which writes a single character and would leave most of that
    // pointer unset.
    if (bufferMax == 0) {
        // The caller gets the stored text itself, read-only and not terminated.
        *reinterpret_cast<const WCHAR**>(buffer) = found ? text : nullptr;
        if (!found) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return found ? static_cast<int>(length) : 0;
    }
    if (!found) {
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // bufferMax is at least 1 here, so the subtraction cannot wrap. A 10-character string with
    // bufferMax 4 copies 3 characters, adds the terminator and returns 3.
    size_t copied = std::min(length, static_cast<size_t>(bufferMax) - 1);
    std::memcpy(buffer, text, copied * sizeof(WCHAR));
    buffer[copied] = 0;
    return static_cast<int>(copied);
}

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    // Size 0 is refused here, unlike in LoadStringW: the stored text is UTF-16, so there is no
    // lasting ANSI text to point at.
    if (!buffer || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR* text = nullptr;
    size_t length = 0;
    if (!Store::Get().FindString(res::Canonical(instance), id, 0, &text, &length)) {
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // The text is converted whole before it is cut, because bufferMax and the result count ANSI
    // bytes, which need not match the number of UTF-16 units.
    std::string ansi = WideToAnsi(std::u16string_view(text, length));
    size_t copied = std::min(ansi.size(), static_cast<size_t>(bufferMax) - 1);
    std::memcpy(buffer, ansi.data(), copied);
    buffer[copied] = 0;
    return static_cast<int>(copied);
}
