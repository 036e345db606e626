// The reader of the performance data's process object on blobs made here, as the
// system lays them out.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PerfProcessData.h"

namespace {

constexpr DWORD kIdCounter = 784;
constexpr DWORD kHeader = 88;   // the data block's header
constexpr DWORD kObject = 64;   // the object type's header
constexpr DWORD kCounter = 40;  // one counter definition

struct Instance {
    std::u16string name;
    DWORD id;
};

class BlobMaker {
public:
    std::vector<BYTE> bytes;
    void Put(size_t at, DWORD value) {
        if (bytes.size() < at + 4) bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
    }
    // A block with one object of two counters (the id at offset 16 of each counter
    // block) and the instances given.
    static std::vector<BYTE> Make(const std::vector<Instance>& instances) {
        BlobMaker m;
        m.bytes.assign(kHeader, 0);
        const char16_t sig[] = u"PERF";
        std::memcpy(m.bytes.data(), sig, 8);
        m.Put(24, kHeader);
        m.Put(28, 1);
        const DWORD definition = kObject + 2 * kCounter;
        m.Put(kHeader + 4, definition);
        m.Put(kHeader + 8, kObject);
        m.Put(kHeader + 32, 2);
        m.Put(kHeader + 40, static_cast<DWORD>(instances.size()));
        m.Put(kHeader + kObject + 4, 6);  // another counter first
        m.Put(kHeader + kObject + 36, 8);
        m.Put(kHeader + kObject + kCounter + 4, kIdCounter);
        m.Put(kHeader + kObject + kCounter + 36, 16);
        size_t at = kHeader + definition;
        for (const Instance& i : instances) {
            const DWORD nameBytes = static_cast<DWORD>((i.name.size() + 1) * 2);
            const DWORD length = (24 + nameBytes + 7) & ~7u;
            m.Put(at, length);
            m.Put(at + 16, 24);
            m.Put(at + 20, nameBytes);
            m.bytes.resize(at + length, 0);
            std::memcpy(m.bytes.data() + at + 24, i.name.c_str(), nameBytes - 2);
            m.Put(at + length, 24);  // the counter block
            m.Put(at + length + 16, i.id);
            m.bytes.resize(at + length + 24, 0);
            at += length + 24;
        }
        return m.bytes;
    }
};

std::vector<_TASK_LIST> Read(const std::vector<BYTE>& blob, size_t size, int capacity = 256) {
    std::vector<_TASK_LIST> records(capacity);
    const int count = ReadPerfProcesses(blob.data(), size, kIdCounter, records.data(), capacity);
    records.resize(count);
    return records;
}

TEST(PerfProcessData, NamesAndIdsOfTheInstances) {
    const std::u16string longName(300, u'x');
    const auto blob = BlobMaker::Make(
        {{u"explorer", 1200}, {u"", 4}, {u"Idle", 0}, {longName, 77}, {u"printer", 3100}});
    const auto records = Read(blob, blob.size());
    ASSERT_EQ(records.size(), 5u);
    const struct {
        LPCTSTR name;
        DWORD id;
    } expected[] = {{_T("explorer.exe"), 1200},
                    {_T("unknown"), 4},
                    {_T("Idle.exe"), static_cast<DWORD>(-2)},
                    {_T(""), 77},
                    {_T("printer.exe"), 3100}};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(CString(records[i].ProcessName), CString(expected[i].name)) << i;
        EXPECT_EQ(records[i].dwProcessId, expected[i].id) << i;
        EXPECT_EQ(records[i].dwFlags, 0u);
    }
}

TEST(PerfProcessData, AtMost255RecordsAndNoMoreThanTheCapacity) {
    std::vector<Instance> many;
    for (DWORD i = 1; i <= 300; ++i) many.push_back({u"p" + std::u16string(1, u'a' + i % 26), i});
    const auto blob = BlobMaker::Make(many);
    const auto records = Read(blob, blob.size());
    ASSERT_EQ(records.size(), 255u);
    EXPECT_EQ(records[254].dwProcessId, 255u);
    EXPECT_EQ(Read(blob, blob.size(), 10).size(), 10u);
}

TEST(PerfProcessData, TheBlobIsWalkedWithinItsSize) {
    const auto blob = BlobMaker::Make({{u"one", 1}, {u"two", 2}, {u"three", 3}});
    // Cut inside the third instance: the list ends before it.
    EXPECT_EQ(Read(blob, blob.size() - 4).size(), 2u);
    EXPECT_EQ(Read(blob, 40).size(), 0u);

    // An instance whose length points outside the blob ends the list there.
    auto broken = blob;
    const size_t second = kHeader + kObject + 2 * kCounter + 32 + 24;
    std::memcpy(broken.data() + second, "\xff\xff\xff\x7f", 4);
    EXPECT_EQ(Read(broken, broken.size()).size(), 1u);

    // A name offset outside the blob, and an object header beyond it.
    auto badName = blob;
    std::memcpy(badName.data() + kHeader + kObject + 2 * kCounter + 16, "\xff\xff\xff\xff", 4);
    EXPECT_EQ(Read(badName, badName.size()).size(), 0u);
    auto badHeader = blob;
    std::memcpy(badHeader.data() + 24, "\x00\x00\x00\x80", 4);
    EXPECT_EQ(Read(badHeader, badHeader.size()).size(), 0u);

    // Without the signature there is nothing.
    auto unsigned_ = blob;
    unsigned_[0] = 'Q';
    EXPECT_EQ(Read(unsigned_, unsigned_.size()).size(), 0u);
}

}  // namespace
