#include "LoadString.h"

#include <set>
#include <string>

#include "Trace.h"

// Ties the resource tables into every program that loads texts.
void AgentResourcesLinked();

namespace {

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
    reinterpret_cast<std::set<WORD>*>(param)->insert(language);
    return TRUE;
}

// The string-table block of the language, or null. The layer's FindResourceEx
// falls back to other languages by itself, so the languages the block really
// exists in are asked first and only an exact one is looked up.
HRSRC FindBlock(HMODULE module, WORD block, LANGID language, const std::set<WORD>& present) {
    if (present.count(language) == 0) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return nullptr;
    }
    return FindResourceExA(module, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(block), language);
}

// The string's UTF-16 text in one block; false when the block does not hold it.
// Every count is checked against the block's size.
bool ReadFromBlock(HMODULE module, HRSRC found, UINT index, std::u16string* text) {
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) {
        Trace("LoadString() : LoadResource() failed. GetLastError() = %d\n", GetLastError());
        return false;
    }
    const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    if (bytes == nullptr) {
        Trace("LoadString() : LockResource() failed. GetLastError() = %d\n", GetLastError());
        return false;
    }
    size_t offset = 0;
    for (UINT i = 0; i <= index; ++i) {
        if (offset + 2 > size) return false;
        const size_t count = bytes[offset] | (bytes[offset + 1] << 8);
        offset += 2;
        if (offset + count * 2 > size) return false;
        if (i < index) {
            offset += count * 2;
            continue;
        }
        if (count == 0) {
            Trace("LoadString() : Error getting string %d\n", index);
            return false;
        }
        text->resize(count);
        for (size_t c = 0; c < count; ++c)
            (*text)[c] =
                static_cast<char16_t>(bytes[offset + 2 * c] | (bytes[offset + 2 * c + 1] << 8));
        return true;
    }
    return false;
}

CString Load(UINT id) {
    AgentResourcesLinked();
    HMODULE module = AfxGetResourceHandle();
    const WORD block = static_cast<WORD>(id / 16 + 1);
    const UINT index = id % 16;
    std::set<WORD> present;
    EnumResourceLanguagesA(module, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(block), &CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&present));
    std::u16string text;
    // The user's language, its primary language, then English. A block that lacks
    // the string (another part of the program may add a partial table in some
    // language) passes on to the next language too.
    for (LANGID language = GetUserDefaultLangID();;) {
        HRSRC found = FindBlock(module, block, language, present);
        if (found == nullptr)
            Trace("LoadString() : Unable to found 0x%04x resources. GetLastError() = %d\n",
                  language, GetLastError());
        else if (ReadFromBlock(module, found, index, &text))
            break;
        if (SUBLANGID(language) != SUBLANG_NEUTRAL)
            language = static_cast<LANGID>(language & 0x3FF);
        else if (PRIMARYLANGID(language) != LANG_ENGLISH)
            language = MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL);
        else
            return CString();
    }
    const int count = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return CString();
    CString out;
    LPSTR buffer = out.GetBuffer(needed);
    WideCharToMultiByte(CP_ACP, 0, text.data(), count, buffer, needed, nullptr, nullptr);
    out.ReleaseBuffer(needed);
    return out;
}

}  // namespace

CString LoadString(UINT id) { return Load(id); }
