/*
 * Builds the binary block that a read of HKEY_PERFORMANCE_DATA returns, laid out like the Windows
 * PERF_DATA_BLOCK family of structures. PerformanceData writes the block header, asks
 * WantsProcesses whether the value name calls for the process object, and if so appends the object
 * header, one counter definition and, for each listed process, an instance with its counter block.
 * Writer grows the buffer as fields are put, so the total lengths of the object and of the block
 * are filled in last.
 */
#include "PerformanceData.h"

#include <cstring>
#include <string>

#include "machine/Unicode.h"
#include "plat/RootProcesses.h"

namespace plat::reg {
namespace {

constexpr DWORD kBlockHeader = 88;
constexpr DWORD kObjectHeader = 64;
constexpr DWORD kCounterDefinition = 40;
constexpr DWORD kInstanceHeader = 24;
constexpr DWORD kCounterBlock = 16;  // length, then the id at offset 8
constexpr DWORD kIdOffset = 8;
constexpr DWORD kRawCount = 0x00010000;
constexpr DWORD kDetailNovice = 100;

class Writer {
public:
    std::vector<BYTE> bytes;
    // The buffer grows with zeros to fit the four bytes, so fields that are not put read as zero;
    // memcpy allows unaligned offsets.
    void Put(size_t at, DWORD value) {
        if (bytes.size() < at + 4) bytes.resize(at + 4, 0);
        std::memcpy(bytes.data() + at, &value, 4);
    }
};

bool WantsProcesses(std::u16string_view name) {
    std::string text = Utf16ToUtf8(name);
    if (text == "Global" || text == "global" || text.empty()) return true;
    size_t at = 0;
    // Whole tokens are compared, so "2 230" matches at its second token and "2300" does not.
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (text.substr(at, end - at) == std::to_string(kProcessObjectIndex)) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

std::vector<BYTE> PerformanceData(std::u16string_view valueName) {
    Writer w;
    w.bytes.assign(kBlockHeader, 0);
    const char16_t signature[] = u"PERF";
    std::memcpy(w.bytes.data(), signature, 8);
    w.Put(8, 1);   // little-endian
    w.Put(12, 1);  // version
    w.Put(16, 1);  // revision
    w.Put(24, kBlockHeader);
    w.Put(32, static_cast<DWORD>(-1));  // no default object
    if (WantsProcesses(valueName)) {
        const std::vector<RootProcess> processes = ListRootProcesses();
        const size_t object = kBlockHeader;
        const DWORD definition = kObjectHeader + kCounterDefinition;
        w.Put(28, 1);
        w.Put(object + 4, definition);
        w.Put(object + 8, kObjectHeader);
        w.Put(object + 12, kProcessObjectIndex);
        w.Put(object + 28, kDetailNovice);
        w.Put(object + 32, 1);
        w.Put(object + 36, 0);
        w.Put(object + 40, static_cast<DWORD>(processes.size()));
        const size_t counter = object + kObjectHeader;
        w.Put(counter, kCounterDefinition);
        w.Put(counter + 4, kIdProcessIndex);
        w.Put(counter + 12, kIdProcessIndex + 1);
        w.Put(counter + 24, kDetailNovice);
        w.Put(counter + 28, kRawCount);
        w.Put(counter + 32, 4);
        w.Put(counter + 36, kIdOffset);
        size_t at = object + definition;
        for (const RootProcess& p : processes) {
            std::u16string name = Utf8ToUtf16(p.name);
            if (name.size() >= 4 && name.compare(name.size() - 4, 4, u".exe") == 0)
                name.resize(name.size() - 4);
            const DWORD nameBytes = static_cast<DWORD>((name.size() + 1) * 2);
            // Rounded up to a multiple of 8: "app.exe" becomes "app", its name takes (3 + 1) * 2 =
            // 8 bytes, and (24 + 8 + 7) & ~7 gives 32.
            const DWORD length = (kInstanceHeader + nameBytes + 7) & ~7u;
            w.Put(at, length);
            w.Put(at + 12, static_cast<DWORD>(-1));  // no unique id
            w.Put(at + 16, kInstanceHeader);
            w.Put(at + 20, nameBytes);
            // Must come before the memcpy: it makes the room and leaves the zeros that end the
            // name.
            w.bytes.resize(at + length + kCounterBlock, 0);
            std::memcpy(w.bytes.data() + at + kInstanceHeader, name.data(), name.size() * 2);
            w.Put(at + length, kCounterBlock);
            w.Put(at + length + kIdOffset, p.pid);
            at += length + kCounterBlock;
        }
        w.Put(object, static_cast<DWORD>(at - object));
    }
    w.Put(20, static_cast<DWORD>(w.bytes.size()));
    return w.bytes;
}

}  // namespace plat::reg
