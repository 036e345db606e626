/*
 * Walks a performance data blob by its own lengths and offsets and turns the instances of its
 * first object type into task records. The path runs from the block header to the object header,
 * through the counter definitions to find where the process id lies, and then from instance to
 * instance. Reads past the signature go through Blob, which checks them against the blob's size. A
 * length or offset that leads outside ends the walk, and the records filled so far are kept.
 */
#include "PerfProcessData.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Offsets in the blob: the data block's header, the object type, the counter
// definitions (40 bytes each), the instances and their counter blocks.
constexpr size_t kBlockHeaderLength = 24;
constexpr size_t kBlockObjectCount = 28;
constexpr size_t kObjectSize = 64;
constexpr size_t kObjectDefinitionLength = 4;
constexpr size_t kObjectHeaderLength = 8;
constexpr size_t kObjectCounterCount = 32;
constexpr size_t kObjectInstanceCount = 40;
constexpr size_t kCounterSize = 40;
constexpr size_t kCounterNameIndex = 4;
constexpr size_t kCounterOffset = 36;
constexpr size_t kInstanceSize = 24;
constexpr size_t kInstanceNameOffset = 16;
constexpr size_t kInstanceNameLength = 20;
constexpr int kMostRecords = 255;

// Reads within the blob only.
class Blob {
public:
    Blob(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
    // Subtracts instead of adding at and length, so a huge length cannot wrap round. With 100
    // bytes, at 96 a length of 4 passes and 5 fails.
    bool Has(size_t at, size_t length) const { return at <= m_size && length <= m_size - at; }
    bool Dword(size_t at, DWORD& value) const {
        if (!Has(at, 4)) return false;
        std::memcpy(&value, m_data + at, 4);
        return true;
    }
    // A UTF-16 text of at most length bytes, ended by its terminator or the blob.
    std::u16string Text(size_t at, size_t length) const {
        std::u16string text;
        for (size_t i = 0; i + 2 <= length && Has(at + i, 2); i += 2) {
            char16_t unit;
            std::memcpy(&unit, m_data + at + i, 2);
            if (unit == 0) break;
            text.push_back(unit);
        }
        return text;
    }

private:
    const BYTE* m_data;
    size_t m_size;
};

void NameRecord(_TASK_LIST& record, const std::u16string& name) {
    CString text;
    if (name.empty()) {
        text = _T("unknown");
    } else if (name.size() + 4 < MAX_PATH) {
        text = CString(reinterpret_cast<LPCWSTR>(name.c_str())) + _T(".exe");
    }
    ::lstrcpyn(record.ProcessName, text, MAX_PATH);
}

}  // namespace

int ReadPerfProcesses(const BYTE* data, size_t size, DWORD idCounter, _TASK_LIST* records,
                      int capacity) {
    if (data == nullptr || records == nullptr || size < 8) return 0;
    static const char kSignature[] = {'P', 0, 'E', 0, 'R', 0, 'F', 0};
    if (std::memcmp(data, kSignature, 8) != 0) return 0;
    const Blob blob(data, size);
    DWORD headerLength = 0, objects = 0;
    if (!blob.Dword(kBlockHeaderLength, headerLength) || !blob.Dword(kBlockObjectCount, objects) ||
        objects == 0)
        return 0;
    const size_t object = headerLength;
    // The object header is checked as a whole here, so the four reads below need no test of their
    // own.
    if (!blob.Has(object, kObjectSize)) return 0;
    DWORD definitionLength = 0, objectHeader = 0, counters = 0, instances = 0;
    blob.Dword(object + kObjectDefinitionLength, definitionLength);
    blob.Dword(object + kObjectHeaderLength, objectHeader);
    blob.Dword(object + kObjectCounterCount, counters);
    blob.Dword(object + kObjectInstanceCount, instances);

    DWORD idOffset = 0;
    for (size_t i = 0, at = object + objectHeader; i < counters && blob.Has(at, kCounterSize);
         ++i, at += kCounterSize) {
        DWORD nameIndex = 0;
        blob.Dword(at + kCounterNameIndex, nameIndex);
        // Remembers where the process id lies within an instance's counter block; the offset is
        // the same for all instances of the object.
        if (nameIndex == idCounter) blob.Dword(at + kCounterOffset, idOffset);
    }

    // The instance count is clamped before the cast so that it cannot turn negative. A capacity of
    // 0 or less means that the loop never runs and 0 comes back.
    const int wanted = std::min(
        {kMostRecords, capacity, static_cast<int>(std::min<DWORD>(instances, 0x7FFFFFFF))});
    int count = 0;
    size_t instance = object + definitionLength;
    while (count < wanted) {
        DWORD byteLength = 0, nameOffset = 0, nameLength = 0, blockLength = 0, id = 0;
        if (!blob.Has(instance, kInstanceSize)) break;
        blob.Dword(instance, byteLength);
        blob.Dword(instance + kInstanceNameOffset, nameOffset);
        blob.Dword(instance + kInstanceNameLength, nameLength);
        // A length of 0 tests just that the name starts inside the blob; Text then stops at its
        // end.
        if (!blob.Has(instance + nameOffset, 0)) break;
        const size_t counterBlock = instance + byteLength;
        if (!blob.Dword(counterBlock, blockLength) || !blob.Has(counterBlock, blockLength) ||
            !blob.Dword(counterBlock + idOffset, id))
            break;
        _TASK_LIST& record = records[count++];
        std::memset(&record, 0, sizeof record);
        NameRecord(record, blob.Text(instance + nameOffset, nameLength));
        record.dwFlags = 0;
        // Process id 0 is stored as 4294967294, the unsigned form of -2.
        record.dwProcessId = id == 0 ? static_cast<DWORD>(-2) : id;
        // An instance at 1000 with a byteLength of 48 and a counter block of 64 bytes puts the
        // next one at 1112.
        instance = counterBlock + blockLength;
    }
    return count;
}
