// The packed-buffer rules of the spooler's Get and Enum calls: the records one
// after another from the start of the caller's buffer, their strings from its end
// downwards, and the whole size in *pcbNeeded whether or not it fits.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "SpoolCore.h"

namespace plat::spool {

// Places strings (or only counts their bytes) for the records being packed.
template <class Ch>
class StringSink {
public:
    StringSink() = default;
    StringSink(BYTE* start, BYTE* end) : writing_(true), start_(start), end_(end) {}

    // A text with its terminator; a null pointer for a null text when `nullIfEmpty`.
    Ch* Put(std::u16string_view text, bool nullIfEmpty = false) {
        if (nullIfEmpty && text.empty()) return nullptr;
        std::basic_string<Ch> converted = ToWidth<Ch>(text);
        size_t bytes = (converted.size() + 1) * sizeof(Ch);
        bytes_ += bytes;
        if (!writing_ || static_cast<size_t>(end_ - start_) < bytes) return nullptr;
        end_ -= bytes;
        std::memcpy(end_, converted.data(), bytes - sizeof(Ch));
        std::memset(end_ + bytes - sizeof(Ch), 0, sizeof(Ch));
        return reinterpret_cast<Ch*>(end_);
    }
    // A block of bytes placed on an 8-byte boundary (a device mode); null when empty.
    // Counting allows for the padding, so the block always fits the size answered.
    BYTE* PutBlock(const std::vector<BYTE>& block) {
        if (block.empty()) return nullptr;
        constexpr size_t kAlign = 8;
        bytes_ += block.size() + kAlign - 1;
        if (!writing_ || static_cast<size_t>(end_ - start_) < block.size()) return nullptr;
        uintptr_t at = (reinterpret_cast<uintptr_t>(end_) - block.size()) & ~(kAlign - 1);
        if (at < reinterpret_cast<uintptr_t>(start_)) return nullptr;
        end_ = start_ + (at - reinterpret_cast<uintptr_t>(start_));
        std::memcpy(end_, block.data(), block.size());
        return end_;
    }
    size_t Bytes() const { return bytes_; }

private:
    bool writing_ = false;
    BYTE* start_ = nullptr;
    BYTE* end_ = nullptr;
    size_t bytes_ = 0;
};

// Packs `items` as records of type Rec; fill(record, item, sink) sets one record.
template <class Rec, class Ch, class Item, class Fill>
BOOL PackRecords(const std::vector<Item>& items, Fill fill, LPBYTE buffer, DWORD cbBuf,
                 LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!pcbNeeded || (cbBuf && !buffer)) return Fail(ERROR_INVALID_PARAMETER);
    if (pcReturned) *pcReturned = 0;
    StringSink<Ch> counter;
    for (const Item& item : items) {
        Rec scratch{};
        fill(scratch, item, counter);
    }
    size_t needed = items.size() * sizeof(Rec) + counter.Bytes();
    *pcbNeeded = needed > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                            : static_cast<DWORD>(needed);
    if (needed > cbBuf) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (items.empty()) return TRUE;
    BYTE* strings = buffer + items.size() * sizeof(Rec);
    // Wide strings stay aligned when the caller's buffer has an odd size.
    BYTE* end = buffer + (cbBuf & ~static_cast<DWORD>(sizeof(Ch) - 1));
    StringSink<Ch> writer(strings, end);
    Rec* records = reinterpret_cast<Rec*>(buffer);
    for (size_t i = 0; i < items.size(); ++i) {
        records[i] = Rec{};
        fill(records[i], items[i], writer);
    }
    if (pcReturned) *pcReturned = static_cast<DWORD>(items.size());
    return TRUE;
}

// One record (the Get calls).
template <class Rec, class Ch, class Item, class Fill>
BOOL PackOne(const Item& item, Fill fill, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
    return PackRecords<Rec, Ch>(std::vector<Item>{item}, fill, buffer, cbBuf, pcbNeeded, nullptr);
}

}  // namespace plat::spool
