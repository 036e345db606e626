// Accelerator tables: building, copying out and destroying them, their refusals,
// and the virtual-key codes programs name their keys by.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include <windows.h>

namespace {

// Compares field by field, so any padding inside the struct cannot affect the result.
bool Same(const ACCEL& a, const ACCEL& b) {
    return a.fVirt == b.fVirt && a.key == b.key && a.cmd == b.cmd;
}

class AcceleratorTest : public testing::Test {
protected:
    // The count is taken before each test body, so tables that already existed do not fail the
    // check in TearDown.
    void SetUp() override { before_ = plat::AcceleratorTableCount(); }
    // Also runs when an ASSERT ends the body early, so a table still alive at that point is
    // reported as well.
    void TearDown() override {
        EXPECT_EQ(plat::AcceleratorTableCount(), before_) << "tables leaked";
    }
    size_t before_ = 0;
};

TEST_F(AcceleratorTest, TableKeepsItsEntriesAndCopiesThemOut) {
    ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'O', 100},
                       {FVIRTKEY, VK_F1, 200},
                       {FVIRTKEY | FSHIFT | FALT, VK_DELETE, 300}};
    HACCEL table = CreateAcceleratorTableW(entries, 3);
    ASSERT_NE(table, nullptr);
    entries[0].cmd = 999;  // the table holds its own copy

    // A null buffer with count 0 asks for the size, and nothing is copied.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 3);
    std::vector<ACCEL> all(3);
    // The count of 5 exceeds the vector's 3 slots on purpose: the copy has to stop at the table's
    // own 3 entries.
    ASSERT_EQ(CopyAcceleratorTableW(table, all.data(), 5), 3);
    EXPECT_TRUE(Same(all[0], ACCEL{FVIRTKEY | FCONTROL, 'O', 100}));
    EXPECT_TRUE(Same(all[1], ACCEL{FVIRTKEY, VK_F1, 200}));
    EXPECT_TRUE(Same(all[2], ACCEL{FVIRTKEY | FSHIFT | FALT, VK_DELETE, 300}));

    // Zeroed so that a cmd of 0 in the second slot afterwards shows the copy left it alone.
    ACCEL first[2] = {};
    ASSERT_EQ(CopyAcceleratorTableA(table, first, 1), 1);  // only what was asked
    EXPECT_TRUE(Same(first[0], all[0]));
    EXPECT_EQ(first[1].cmd, 0);
    // With a real buffer, count 0 means copy nothing and returns 0, unlike the null buffer above,
    // which returned 3.
    EXPECT_EQ(CopyAcceleratorTableW(table, first, 0), 0);

    // Starts at the second entry, so this table holds only the VK_F1 and VK_DELETE entries.
    HACCEL narrow = CreateAcceleratorTableA(entries + 1, 2);
    ASSERT_NE(narrow, nullptr);
    EXPECT_NE(narrow, table);
    EXPECT_EQ(CopyAcceleratorTable(narrow, nullptr, 0), 2);

    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_TRUE(DestroyAcceleratorTable(narrow));
}

TEST_F(AcceleratorTest, RefusalsSetTheirErrors) {
    ACCEL entry = {FVIRTKEY, VK_RETURN, 1};
    struct Case {
        LPACCEL entries;
        int count;
    };
    const Case refused[] = {{nullptr, 1}, {&entry, 0}, {&entry, -1}, {&entry, 32768}};
    for (const Case& c : refused) {
        // Cleared before each call so that an error left by an earlier one cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_EQ(CreateAcceleratorTableW(c.entries, c.count), nullptr) << c.count;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.count;
    }

    HACCEL table = CreateAcceleratorTableW(&entry, 1);
    ASSERT_TRUE(DestroyAcceleratorTable(table));
    // Covers a handle already destroyed and a null one; the cast gives both list elements the same
    // type, which the braced list needs.
    for (HACCEL gone : {table, static_cast<HACCEL>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(DestroyAcceleratorTable(gone));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
        SetLastError(0);
        // A return of 0 is also what a zero-count copy gives, so the error code is what marks this
        // as a failure.
        EXPECT_EQ(CopyAcceleratorTableW(gone, nullptr, 0), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
    }
}

TEST(VirtualKeys, CodesOfTheKeyTable) {
    struct Row {
        int code;
        int expected;
    };
    // Some names share a code, such as VK_KANA, VK_HANGEUL and VK_HANGUL at 21.
    const Row rows[] = {
        {VK_LBUTTON, 1},      {VK_CANCEL, 3},   {VK_BACK, 8},     {VK_TAB, 9},
        {VK_CLEAR, 12},       {VK_RETURN, 13},  {VK_SHIFT, 16},   {VK_MENU, 18},
        {VK_KANA, 21},        {VK_HANGEUL, 21}, {VK_HANGUL, 21},  {VK_JUNJA, 23},
        {VK_HANJA, 25},       {VK_KANJI, 25},   {VK_ESCAPE, 27},  {VK_MODECHANGE, 31},
        {VK_SPACE, 32},       {VK_PRIOR, 33},   {VK_DOWN, 40},    {VK_HELP, 47},
        {VK_LWIN, 91},        {VK_APPS, 93},    {VK_NUMPAD0, 96}, {VK_NUMPAD9, 105},
        {VK_MULTIPLY, 106},   {VK_DIVIDE, 111}, {VK_F1, 112},     {VK_F24, 135},
        {VK_NUMLOCK, 144},    {VK_SCROLL, 145}, {VK_LSHIFT, 160}, {VK_RMENU, 165},
        {VK_PROCESSKEY, 229}, {VK_ATTN, 246},   {VK_PA1, 253},    {VK_OEM_CLEAR, 254},
    };
    for (const Row& row : rows) EXPECT_EQ(row.code, row.expected);
    // The flags are single bits that combine by OR: 1 + 2 + 4 + 8 + 16 = 31, or 0x1F.
    EXPECT_EQ(FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT, 0x1F);
}

}  // namespace
