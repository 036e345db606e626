// The performance data: the "Process" object over the machine root's processes,
// and the counter names of a new machine.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads four bytes at any offset, aligned or not, and gives 0 when they do not fit in the data, so
// a wrong offset fails a comparison instead of reading past the end.
DWORD At(const std::vector<BYTE>& data, size_t at) {
    DWORD value = 0;
    if (at + 4 <= data.size()) std::memcpy(&value, data.data() + at, 4);
    return value;
}

TEST(PerformanceData, TheProcessObjectListsThisProgramById) {
    // Sixteen bytes cannot hold even the 88 bytes of the header, so the first call must ask for
    // more. The second offers 1 MiB and comes back with the size in use.
    DWORD size = 16;
    std::vector<BYTE> data(size);
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(HKEY_PERFORMANCE_DATA, u"230", nullptr, &type, data.data(), &size),
              ERROR_MORE_DATA);
    size = 1 << 20;
    data.assign(size, 0);
    ASSERT_EQ(RegQueryValueExW(HKEY_PERFORMANCE_DATA, u"230", nullptr, &type, data.data(), &size),
              ERROR_SUCCESS);
    data.resize(size);
    EXPECT_EQ(RegCloseKey(HKEY_PERFORMANCE_DATA), ERROR_SUCCESS);
    ASSERT_GE(data.size(), 88u);
    EXPECT_EQ(std::memcmp(data.data(), u"PERF", 8), 0);
    // The header keeps the total length at 20, its own length at 24 and the number of objects at
    // 28; the first object starts where the header ends.
    EXPECT_EQ(At(data, 20), size);
    EXPECT_EQ(At(data, 28), 1u);
    const size_t object = At(data, 24);
    EXPECT_EQ(At(data, object + 12), 230u);
    ASSERT_EQ(At(data, object + 32), 1u);
    const size_t counter = object + At(data, object + 8);
    EXPECT_EQ(At(data, counter + 4), 784u);
    const DWORD idOffset = At(data, counter + 36);
    const DWORD instances = At(data, object + 40);
    bool self = false;
    size_t at = object + At(data, object + 4);
    for (DWORD i = 0; i < instances && at < data.size(); ++i) {
        const DWORD nameBytes = At(data, at + 20);
        // The name's length is in bytes and counts the terminator: "registry_tests" has 14
        // characters, so 30 bytes, and 30 / 2 - 1 gives 14 again.
        std::u16string name(reinterpret_cast<const char16_t*>(data.data() + at + At(data, at + 16)),
                            nameBytes / 2 - 1);
        const size_t block = at + At(data, at);
        if (At(data, block + idOffset) == GetCurrentProcessId()) {
            self = true;
            EXPECT_EQ(name, u"registry_tests");
        }
        // An instance is its definition followed by its counter block, and both begin with their
        // own length, so adding the two leads to the next instance.
        at = block + At(data, block);
    }
    EXPECT_TRUE(self);

    // Other objects are not kept: an empty block.
    size = 1 << 20;
    data.assign(size, 0);
    ASSERT_EQ(RegQueryValueExW(HKEY_PERFORMANCE_DATA, u"2", nullptr, &type, data.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(At(data, 28), 0u);
}

TEST(PerformanceData, CounterNamesOfANewMachine) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"software\\microsoft\\windows nt\\currentversion\\perflib\\009", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR text[512] = {};
    DWORD size = sizeof text, type = 0;
    ASSERT_EQ(
        RegQueryValueExW(key, u"Counters", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    std::vector<std::u16string> items;
    // Each step skips one text and its terminator; the empty text that closes a REG_MULTI_SZ ends
    // the walk.
    for (const WCHAR* at = text; *at; at += std::char_traits<char16_t>::length(at) + 1)
        items.emplace_back(at);
    const std::vector<std::u16string> expected{u"1",   u"1847",    u"2",   u"System",
                                               u"230", u"Process", u"784", u"ID Process"};
    EXPECT_EQ(items, expected);
}

}  // namespace
