// Fuzz target: a translated text formatted with the wizard's arguments, as a
// string-table file may hold it. The first byte picks the arguments: their count
// (bits 0-2, at most four), the kind of each (bits 3-6: a text, or a number) and the
// texts given (bit 7); the rest is the text.
//
// Besides the sanitizers' findings it checks the promises: a text that does not fit
// its arguments comes back as it is, and a formatted one is no longer than the text
// with every argument at its widest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CheckedFormat.h"
#include "FuzzCheck.h"

namespace {

constexpr size_t kMaxText = 4096;
constexpr size_t kWidest = 255;       // a width or precision above it is refused
constexpr size_t kNumberDigits = 24;  // sign, base prefix and digits of 64 bits

const char* const kTexts[] = {"HomeNet", "", "Open system or shared key", "%s%d%n"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    const std::string text(
        reinterpret_cast<const char*>(data + 1),
        strnlen(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kMaxText)));
    const size_t count = std::min<size_t>(pick & 7u, 4);
    std::vector<CFormatArg> args;
    size_t widest = text.size();
    for (size_t i = 0; i < count; ++i) {
        if (pick & (8u << i)) {
            const char* value = kTexts[((pick >> 7) + i) % 4];
            args.emplace_back(value);
            widest += kWidest + strlen(value);
        } else {
            args.emplace_back(static_cast<int64_t>(pick) * -0x1234567);
            widest += kWidest + kNumberDigits;
        }
    }
    const CString formatted = CheckedFormat(text.c_str(), std::span<const CFormatArg>(args));
    CHECK(static_cast<size_t>(formatted.GetLength()) <= widest);
    if (text.find('%') == std::string::npos) CHECK(text == formatted.GetString());
    return 0;
}
