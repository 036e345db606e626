// The version block. Its bytes are the layer's own layout (below), built from a
// module's ResourceVersion; what VerQueryValue hands out are Windows' answers:
// a VS_FIXEDFILEINFO, the translation array and terminated texts, all pointing
// into the block.
//
// Layout, little-endian, records 4-byte aligned:
//   DWORD magic, DWORD total size, VS_FIXEDFILEINFO,
//   DWORD translation count, DWORD string count, DWORD translations[count],
//   per string: DWORD translation (language << 16 | code page, as its hex key
//   reads), DWORD key chars, DWORD value chars, DWORD ANSI offset, DWORD ANSI
//   bytes (each count with its terminator), then key and value in UTF-16;
//   then the values in the ANSI code page, each terminated.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "ResourceStore.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/module.h"
#include "win32/resources.h"

namespace plat::res {
namespace {

// PutDword writes the low byte first, so a block starts with the bytes 50 56 42 31. Open refuses
// data that does not start with this value.
constexpr DWORD kMagic = 0x31425650;  // "PVB1"
// Magic and total size take 8 bytes, the fixed info 52 and the two counts 8, so the translations
// start at offset 68. Open, Query and BuildVersionBlock must agree on this.
constexpr size_t kHeader = 8 + sizeof(VS_FIXEDFILEINFO) + 8;
// The five DWORDs ahead of the key text; the ANSI offset and byte count sit at 12 and 16 within
// them.
constexpr size_t kRecord = 20;

void PutDword(std::vector<BYTE>& out, DWORD value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Overwrites four bytes that must already exist, since indexing does not grow the vector. It fills
// in fields whose value is known only after later parts are written.
void PutDwordAt(std::vector<BYTE>& out, size_t offset, DWORD value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

// The terminator is written even for an empty text, which is why the stored counts are the text's
// size plus one.
void PutText(std::vector<BYTE>& out, std::u16string_view text) {
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// Reading byte by byte lets p have any alignment. The top byte is widened first so that it is not
// shifted into the sign bit of an int.
DWORD Dword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24); }

// Joins two neighbouring version parts, the more significant one at index high. For 6.1.7601.0,
// index 0 gives 0x00060001 and index 2 gives 0x1DB10000.
DWORD Pair(const WORD parts[4], int high) { return (DWORD(parts[high]) << 16) | parts[high + 1]; }

// A view into the caller's block that owns nothing, so answers taken from it last only as long as
// that block.
struct Block {
    const BYTE* base = nullptr;
    DWORD size = 0;
    DWORD translations = 0;
    DWORD strings = 0;
};

// VerQueryValue is given no length, so the size is taken from the block itself, and Query measures
// its bounds against it.
bool Open(LPCVOID data, Block* block) {
    if (!data) return false;
    const BYTE* base = static_cast<const BYTE*>(data);
    if (Dword(base) != kMagic) return false;
    block->base = base;
    block->size = Dword(base + 4);
    // This has to come before the two counts are read, and it keeps the subtraction below from
    // wrapping.
    if (block->size < kHeader) return false;
    block->translations = Dword(base + kHeader - 8);
    block->strings = Dword(base + kHeader - 4);
    // Dividing the room instead of multiplying the count avoids overflow: a block of 76 bytes has
    // room for (76 - 68) / 4 = 2 translations. The string count is not checked here; Query checks
    // each record as it reaches it.
    return block->translations <= (block->size - kHeader) / 4;
}

// Folds ASCII letters only; other characters must match exactly in SameText.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - 0x20 : c; }

bool SameText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Takes exactly eight digits in either case and leaves *value alone on failure. "040904B0" becomes
// 0x040904B0, language 0x0409 and code page 1200, the form in which a string record stores its
// translation.
bool ParseHex8(std::u16string_view text, DWORD* value) {
    if (text.size() != 8) return false;
    DWORD v = 0;
    for (char16_t c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        v = (v << 4) | static_cast<DWORD>(digit);
    }
    *value = v;
    return true;
}

// Empty pieces are dropped, so "\" gives no parts, and a path gives the same parts with or without
// a leading backslash. The parts are views into path and must not outlive it.
std::vector<std::u16string_view> Split(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find(u'\\', start);
        if (slash == std::u16string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The length of a text that must end inside its record of `units` units: up to and with
// its first zero unit, or 0 when the record holds none. A block is the caller's bytes,
// and a text without its terminator there would be read on past the block.
template <class Unit>
UINT TerminatedLength(const BYTE* text, size_t units) {
    // The units are copied out with memcpy because the text may lie at an odd address. "Hi" in a
    // record of 3 units returns 3, as the terminator counts.
    for (size_t i = 0; i < units; ++i) {
        Unit unit;
        std::memcpy(&unit, text + i * sizeof(Unit), sizeof(Unit));
        if (unit == 0) return static_cast<UINT>(i + 1);
    }
    return 0;
}

// The answer for a sub-block: the pointer and its length as VerQueryValue gives it, or
// the error: ERROR_RESOURCE_TYPE_NOT_FOUND when the block has no such value,
// ERROR_INVALID_DATA when the value's text does not end inside its record.
DWORD Query(const Block& block, std::u16string_view path, bool ansi, LPVOID* buffer, PUINT length) {
    std::vector<std::u16string_view> parts = Split(path);
    // An empty path or a lone backslash asks for the fixed info, which follows the magic and the
    // size.
    if (parts.empty()) {
        *buffer = const_cast<BYTE*>(block.base + 8);
        *length = sizeof(VS_FIXEDFILEINFO);
        return ERROR_SUCCESS;
    }
    // The length here is in bytes, four for each translation, while a string value below reports
    // characters with the terminator.
    if (parts.size() == 2 && SameText(parts[0], u"VarFileInfo") &&
        SameText(parts[1], u"Translation")) {
        if (block.translations == 0) return ERROR_RESOURCE_TYPE_NOT_FOUND;
        *buffer = const_cast<BYTE*>(block.base + kHeader);
        *length = block.translations * 4;
        return ERROR_SUCCESS;
    }
    DWORD translation = 0;
    if (parts.size() != 3 || !SameText(parts[0], u"StringFileInfo") ||
        !ParseHex8(parts[1], &translation))
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    // The string records have no index; they follow the translations back to back and are walked
    // from the first.
    size_t offset = kHeader + size_t(block.translations) * 4;
    for (DWORD i = 0; i < block.strings; ++i) {
        // The record's fixed part must fit before its fields are read, and passing this check
        // keeps the subtraction in the text check from wrapping.
        if (offset + kRecord > block.size) return ERROR_RESOURCE_TYPE_NOT_FOUND;
        const BYTE* record = block.base + offset;
        DWORD keyChars = Dword(record + 4), valueChars = Dword(record + 8);
        DWORD ansiOffset = Dword(record + 12), ansiBytes = Dword(record + 16);
        size_t textBytes = (size_t(keyChars) + valueChars) * 2;
        // Both counts include a terminator, so 0 is malformed, and a key count of 0 would make
        // keyChars - 1 wrap below.
        if (keyChars == 0 || valueChars == 0 || textBytes > block.size - offset - kRecord)
            return ERROR_RESOURCE_TYPE_NOT_FOUND;
        auto key = reinterpret_cast<const WCHAR*>(record + kRecord);
        if (Dword(record) == translation && SameText({key, keyChars - 1}, parts[2])) {
            const BYTE* text;
            UINT units;
            if (ansi) {
                // The ANSI value lies outside the record, so it needs its own range check.
                // Comparing with the room left avoids a sum that could overflow.
                if (ansiBytes == 0 || ansiOffset > block.size ||
                    ansiBytes > block.size - ansiOffset)
                    return ERROR_RESOURCE_TYPE_NOT_FOUND;
                text = block.base + ansiOffset;
                units = TerminatedLength<char>(text, ansiBytes);
            } else {
                text = record + kRecord + size_t(keyChars) * 2;
                units = TerminatedLength<char16_t>(text, valueChars);
            }
            if (units == 0) return ERROR_INVALID_DATA;
            *buffer = const_cast<BYTE*>(text);
            *length = units;
            return ERROR_SUCCESS;
        }
        // Steps over the padding BuildVersionBlock adds. A key of 12 and a value of 7 characters
        // take 38 bytes, rounded up to 40, so the next record starts 60 bytes on.
        offset += kRecord + ((textBytes + 3) & ~size_t(3));
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

BOOL QueryValue(LPCVOID data, std::u16string_view path, bool ansi, LPVOID* buffer, PUINT length) {
    // Both outputs are written through from here on, so they are checked first. They are cleared
    // before the block is opened, so a bad block leaves null and 0 behind.
    if (!buffer || !length) return FailWith(ERROR_INVALID_PARAMETER);
    *buffer = nullptr;
    *length = 0;
    Block block;
    if (!Open(data, &block)) return FailWith(ERROR_INVALID_DATA);
    if (DWORD error = Query(block, path, ansi, buffer, length); error != ERROR_SUCCESS) {
        *buffer = nullptr;
        *length = 0;
        return FailWith(error);
    }
    return TRUE;
}

// The process's loaded objects, the program first.
std::vector<HMODULE> LoadedObjects() {
    std::vector<HMODULE> list;
    // A null name opens the program itself, whose link_map is an entry in the loader's list;
    // walking back from it reaches the head.
    void* self = dlopen(nullptr, RTLD_NOW);
    link_map* map = nullptr;
    if (!self || dlinfo(self, RTLD_DI_LINKMAP, &map) != 0) map = nullptr;
    // This only drops the reference just taken. The program stays loaded, so map can still be
    // followed.
    if (self) dlclose(self);
    while (map && map->l_prev) map = map->l_prev;
    for (; map; map = map->l_next) list.push_back(reinterpret_cast<HMODULE>(map));
    return list;
}

std::u16string_view FileNameOf(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// The version entry of the module a file name names; sets the error when none.
const Entry* VersionOf(std::u16string_view file) {
    if (file.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A bare name is compared with the file name part of each loaded object, a name with a folder
    // with the whole path.
    bool bare = file.find_first_of(u"\\/") == std::u16string_view::npos;
    for (HMODULE module : LoadedObjects()) {
        WCHAR path[1024];
        DWORD n = GetModuleFileNameW(module, path, 1024);
        // 0 means no path was given, and a result that fills the buffer may be cut short, so such
        // an object is passed over.
        if (n == 0 || n >= 1024) continue;
        std::u16string_view windows(path, n);
        if (!SameText(bare ? FileNameOf(windows) : windows, file)) continue;
        Key type{RT_VERSION_ID, {}}, name{VS_VERSION_INFO, {}};
        // The first object whose name matches decides: if it has no version entry the search ends
        // there, and later objects of the same name are not tried.
        const Entry* entry = Store::Get().Find(module, type, name, 0);
        if (!entry) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return entry;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

// The system modules are asked first, then the loaded objects; a file that is neither gives 0 with
// ERROR_FILE_NOT_FOUND. The handle has no use here and is just set to 0.
DWORD InfoSize(std::u16string_view file, LPDWORD handle) {
    if (handle) *handle = 0;
    if (std::vector<BYTE> block; SystemModuleVersion(file, &block)) {
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(block.size());
    }
    const Entry* entry = VersionOf(file);
    if (!entry) return 0;
    SetLastError(ERROR_SUCCESS);
    return entry->size;
}

// Looks in the same order as InfoSize, so the size a caller got there belongs to the block copied
// here. A buffer that is too short gets nothing rather than a part.
BOOL Info(std::u16string_view file, DWORD length, LPVOID data) {
    if (!data) return FailWith(ERROR_INVALID_PARAMETER);
    if (std::vector<BYTE> block; SystemModuleVersion(file, &block)) {
        if (length < block.size()) return FailWith(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(data, block.data(), block.size());
        return TRUE;
    }
    const Entry* entry = VersionOf(file);
    if (!entry) return FALSE;
    if (length < entry->size) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(data, entry->data, entry->size);
    return TRUE;
}

}  // namespace

// Writes the block front to back and returns to fill in what is not known yet: each record's ANSI
// offset and size once the values are placed, and the total size at the end.
std::vector<BYTE> BuildVersionBlock(const ResourceVersion& version) {
    std::vector<BYTE> out;
    PutDword(out, kMagic);
    PutDword(out, 0);  // total size, below
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileVersionMS = Pair(version.fileVersion, 0);
    fixed.dwFileVersionLS = Pair(version.fileVersion, 2);
    fixed.dwProductVersionMS = Pair(version.productVersion, 0);
    fixed.dwProductVersionLS = Pair(version.productVersion, 2);
    fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
    fixed.dwFileFlags = version.fileFlags;
    fixed.dwFileOS = version.fileOS;
    fixed.dwFileType = version.fileType;
    fixed.dwFileSubtype = version.fileSubtype;
    const BYTE* raw = reinterpret_cast<const BYTE*>(&fixed);
    out.insert(out.end(), raw, raw + sizeof fixed);
    size_t strings = 0;
    // The records form one flat list across the tables, so the count is a sum and each record
    // repeats its table's translation.
    for (const ResourceVersionTable& table : version.tables) strings += table.strings.size();
    PutDword(out, static_cast<DWORD>(version.tables.size()));
    PutDword(out, static_cast<DWORD>(strings));
    for (const ResourceVersionTable& table : version.tables)
        PutDword(out, MAKELONG(table.language, table.codePage));

    std::vector<std::pair<size_t, std::string>> ansiValues;  // record offset, text
    for (const ResourceVersionTable& table : version.tables) {
        // The word order is the reverse of the translation array's. Language 0x0409 with code page
        // 1200 is 0x040904B0 here, but MAKELONG made it 0x04B00409 above.
        DWORD translation = (DWORD(table.language) << 16) | table.codePage;
        for (const ResourceVersionString& s : table.strings) {
            std::u16string_view key = WideView(s.key), value = WideView(s.value);
            // An offset is kept, not a pointer, because out may move as it grows.
            size_t record = out.size();
            PutDword(out, translation);
            PutDword(out, static_cast<DWORD>(key.size() + 1));
            PutDword(out, static_cast<DWORD>(value.size() + 1));
            // These two hold the place of the ANSI offset and byte count, which the last loop
            // fills in.
            PutDword(out, 0);
            PutDword(out, 0);
            PutText(out, key);
            PutText(out, value);
            while (out.size() % 4) out.push_back(0);
            ansiValues.emplace_back(record, WideToAnsi(value));
        }
    }
    // The ANSI values go after all the records so that Query can step from one record to the next.
    // Offsets count from the start of the block, and sizes are in bytes with the terminator.
    for (auto& [record, text] : ansiValues) {
        PutDwordAt(out, record + 12, static_cast<DWORD>(out.size()));
        PutDwordAt(out, record + 16, static_cast<DWORD>(text.size() + 1));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    while (out.size() % 4) out.push_back(0);
    // Done after the last padding, so the total size covers it.
    PutDwordAt(out, 4, static_cast<DWORD>(out.size()));
    return out;
}

}  // namespace plat::res

using namespace plat;

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
    return res::InfoSize(AnsiToWide(file), handle);
}
DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
    return res::InfoSize(WideView(file), handle);
}
BOOL WINAPI GetFileVersionInfoA(LPCSTR file, DWORD, DWORD length, LPVOID data) {
    // The unnamed DWORD is the handle from the size call, which carries nothing and is ignored.
    return res::Info(AnsiToWide(file), length, data);
}
BOOL WINAPI GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD length, LPVOID data) {
    return res::Info(WideView(file), length, data);
}
BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
    // The flag picks the ANSI copy of a string value, with its length in bytes; the fixed info and
    // the translations are the same for both forms.
    return res::QueryValue(block, AnsiToWide(subBlock), true, buffer, length);
}
BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
    return res::QueryValue(block, WideView(subBlock), false, buffer, length);
}
