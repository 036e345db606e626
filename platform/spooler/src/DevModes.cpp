// The printers' device modes: checking the sizes a device mode declares before
// any of its bytes are read, and converting between the wide form the printer
// keeps and the ANSI form of the A calls.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "SpoolCore.h"
#include "winddiui.h"

namespace plat::spool {
namespace {

// A device mode must at least say which fields it carries; it may be shorter than
// this layout (an older version) but not longer, so that both widths map field
// for field.
template <class DevMode>
constexpr size_t kMinSize = offsetof(DevMode, dmFields) + sizeof(DWORD);

// The two widths differ only in the two names: the device name at the start, and
// the form name between the same runs of numeric fields.
constexpr size_t kWideNumbers = offsetof(DEVMODEW, dmFormName) - offsetof(DEVMODEW, dmSpecVersion);
constexpr size_t kWideTail = sizeof(DEVMODEW) - offsetof(DEVMODEW, dmLogPixels);
static_assert(kWideNumbers == offsetof(DEVMODEA, dmFormName) - offsetof(DEVMODEA, dmSpecVersion));
static_assert(kWideTail == sizeof(DEVMODEA) - offsetof(DEVMODEA, dmLogPixels));

struct Sizes {
    WORD size = 0, extra = 0;
};

template <class DevMode>
bool ReadSizes(const BYTE* bytes, size_t available, Sizes* sizes) {
    if (available < offsetof(DevMode, dmDriverExtra) + sizeof(WORD)) return false;
    std::memcpy(&sizes->size, bytes + offsetof(DevMode, dmSize), sizeof(WORD));
    std::memcpy(&sizes->extra, bytes + offsetof(DevMode, dmDriverExtra), sizeof(WORD));
    return sizes->size >= kMinSize<DevMode> && sizes->size <= sizeof(DevMode) &&
           static_cast<size_t>(sizes->size) + sizes->extra <= available;
}

// The public part's size in the other width: each name counts one byte per
// character narrow, two wide, and a size that ends inside the form name keeps
// the characters it holds.
WORD AnsiSizeOf(WORD wideSize) {
    constexpr size_t form = offsetof(DEVMODEW, dmFormName), end = offsetof(DEVMODEW, dmLogPixels);
    constexpr size_t shift = offsetof(DEVMODEW, dmSpecVersion) - offsetof(DEVMODEA, dmSpecVersion);
    if (wideSize <= form) return static_cast<WORD>(wideSize - shift);
    if (wideSize <= end)
        return static_cast<WORD>(offsetof(DEVMODEA, dmFormName) +
                                 (wideSize - form) / sizeof(WCHAR));
    return static_cast<WORD>(wideSize - (sizeof(DEVMODEW) - sizeof(DEVMODEA)));
}

WORD WideSizeOf(WORD ansiSize) {
    constexpr size_t form = offsetof(DEVMODEA, dmFormName), end = offsetof(DEVMODEA, dmLogPixels);
    constexpr size_t shift = offsetof(DEVMODEW, dmSpecVersion) - offsetof(DEVMODEA, dmSpecVersion);
    if (ansiSize <= form) return static_cast<WORD>(ansiSize + shift);
    if (ansiSize <= end)
        return static_cast<WORD>(offsetof(DEVMODEW, dmFormName) +
                                 (ansiSize - form) * sizeof(WCHAR));
    return static_cast<WORD>(ansiSize + (sizeof(DEVMODEW) - sizeof(DEVMODEA)));
}

// A fixed name field, converted and cut to leave its terminator.
template <size_t N>
void NarrowName(const WCHAR (&from)[N], BYTE (&to)[N]) {
    std::u16string_view text(from, std::find(from, from + N, u'\0') - from);
    std::string narrow = WideToAnsi(text);
    std::memset(to, 0, N);
    std::memcpy(to, narrow.data(), std::min(narrow.size(), N - 1));
}

template <size_t N>
void WidenName(const BYTE (&from)[N], WCHAR (&to)[N]) {
    const char* text = reinterpret_cast<const char*>(from);
    std::u16string wide =
        AnsiToWide(std::string_view(text, std::find(text, text + N, '\0') - text));
    std::fill(to, to + N, u'\0');
    std::copy_n(wide.begin(), std::min(wide.size(), N - 1), to);
}

std::vector<BYTE> Join(const void* publicPart, WORD size, const BYTE* extra, WORD extraSize) {
    std::vector<BYTE> out(static_cast<size_t>(size) + extraSize);
    std::memcpy(out.data(), publicPart, size);
    if (extraSize) std::memcpy(out.data() + size, extra, extraSize);
    return out;
}

std::vector<BYTE> WideToAnsiDevMode(const BYTE* bytes, Sizes sizes) {
    DEVMODEW wide{};
    std::memcpy(&wide, bytes, sizes.size);
    DEVMODEA ansi{};
    NarrowName(wide.dmDeviceName, ansi.dmDeviceName);
    std::memcpy(&ansi.dmSpecVersion, &wide.dmSpecVersion, kWideNumbers);
    NarrowName(wide.dmFormName, ansi.dmFormName);
    std::memcpy(&ansi.dmLogPixels, &wide.dmLogPixels, kWideTail);
    ansi.dmSize = AnsiSizeOf(sizes.size);
    return Join(&ansi, ansi.dmSize, bytes + sizes.size, sizes.extra);
}

std::vector<BYTE> AnsiToWideDevMode(const BYTE* bytes, Sizes sizes) {
    DEVMODEA ansi{};
    std::memcpy(&ansi, bytes, sizes.size);
    DEVMODEW wide{};
    WidenName(ansi.dmDeviceName, wide.dmDeviceName);
    std::memcpy(&wide.dmSpecVersion, &ansi.dmSpecVersion, kWideNumbers);
    WidenName(ansi.dmFormName, wide.dmFormName);
    std::memcpy(&wide.dmLogPixels, &ansi.dmLogPixels, kWideTail);
    wide.dmSize = WideSizeOf(sizes.size);
    return Join(&wide, wide.dmSize, bytes + sizes.size, sizes.extra);
}

}  // namespace

std::vector<BYTE> CheckedDevMode(std::vector<BYTE> bytes) {
    Sizes sizes;
    if (!ReadSizes<DEVMODEW>(bytes.data(), bytes.size(), &sizes) ||
        static_cast<size_t>(sizes.size) + sizes.extra != bytes.size())
        return {};
    return bytes;
}

DWORD DevModeFromCaller(const void* devMode, bool wide, std::vector<BYTE>* out) {
    const BYTE* bytes = static_cast<const BYTE*>(devMode);
    Sizes sizes;
    // The caller's buffer has no size of its own: its header says how much to read,
    // and nothing past the header is read before those sizes are checked.
    if (wide ? !ReadSizes<DEVMODEW>(bytes, SIZE_MAX, &sizes)
             : !ReadSizes<DEVMODEA>(bytes, SIZE_MAX, &sizes))
        return ERROR_INVALID_PARAMETER;
    if (wide)
        *out = Join(bytes, sizes.size, bytes + sizes.size, sizes.extra);
    else
        *out = AnsiToWideDevMode(bytes, sizes);
    return ERROR_SUCCESS;
}

std::vector<BYTE> DevModeForCaller(const std::vector<BYTE>& wideBytes, bool wide) {
    Sizes sizes;
    if (!ReadSizes<DEVMODEW>(wideBytes.data(), wideBytes.size(), &sizes)) return {};
    if (wide) return wideBytes;
    return WideToAnsiDevMode(wideBytes.data(), sizes);
}

}  // namespace plat::spool
