// The archive form of string tables byte for byte, and damaged archive files.
#include <gtest/gtest.h>

#include <cstring>

#include "Dictionary.h"
#include "StringTable.h"
#include "StringsTestSupport.h"

namespace {

const CString kPath = _T("C:\\strings\\Wizard.bin");

// A count of UTF-16 units, then the units.
void PutUnicode(Bytes& bytes, const char* text) {
    // The count is in units, not bytes: "French" gives 6 and then twelve bytes. Each character is
    // written low byte first with a zero high byte, which holds for ASCII texts only.
    PutInt(bytes, static_cast<std::int32_t>(strlen(text)));
    for (const char* p = text; *p; ++p) {
        bytes.push_back(static_cast<std::uint8_t>(*p));
        bytes.push_back(0);
    }
}

// Two items: "Title" with English and French, "Empty" with an empty English.
Bytes TableForm() {
    Bytes bytes;
    PutString(bytes, "StringTable");
    PutString(bytes, "Wizard");
    // The first 2 counts the items, the second the entries of "Title". An item's own key comes
    // after its entries, not before them.
    PutInt(bytes, 2);
    PutInt(bytes, 2);
    PutUnicode(bytes, "English");
    PutUnicode(bytes, "Printer");
    PutUnicode(bytes, "French");
    PutUnicode(bytes, "Imprimante");
    PutString(bytes, "Title");
    PutInt(bytes, 1);
    PutUnicode(bytes, "English");
    PutUnicode(bytes, "");
    PutString(bytes, "Empty");
    return bytes;
}

void FillTable(CStringTable& table) {
    table._SetObjectName(_T("Wizard"));
    auto* title = new CStringItem(_T("Title"));
    // Entries are stored in the order they are set, so English has to come first to match
    // TableForm.
    title->SetData(llEnglish, _T("Printer"));
    title->SetData(llFrench, _T("Imprimante"));
    table.Add(title);
    auto* empty = new CStringItem(_T("Empty"));
    empty->SetData(llEnglish, _T(""));
    table.Add(empty);
}

// A table holding one item before it loads, so that appending shows.
struct Loaded {
    CStringTable table{llFrench};
    Loaded() {
        auto* held = new CStringItem(_T("Held"));
        held->SetData(llFrench, _T("garde"));
        table.Add(held);
    }
};

}  // namespace

TEST(WIDTH_SUITE(StringArchive), ByteForByteAndBackAppending) {
    // The folder must exist before the table can be saved into it.
    CUtility::CreateDir(_T("C:\\strings"));
    CStringTable table;
    FillTable(table);
    ASSERT_TRUE(table.SaveToFile(kPath));
    EXPECT_EQ(ReadHostFile(kPath), TableForm());

    Loaded loaded;
    ASSERT_TRUE(loaded.table.LoadFromFile(kPath));
    // Items are appended, but the object name is replaced by the one in the file.
    EXPECT_TEXT(loaded.table._GetObjectName(), _T("Wizard"));
    EXPECT_TEXT(loaded.table.ToCSV(),
                _T("Held;garde;\r\nTitle;Printer;Imprimante;\r\nEmpty;;\r\n"));
    EXPECT_TEXT(loaded.table.GetData(_T("title")), _T("Imprimante"));
    // Index 1 is "Title", since the item held before the load keeps index 0.
    EXPECT_EQ(loaded.table.GetStringItem(1)->GetDicoData()->GetCount(), 2);
}

TEST(WIDTH_SUITE(StringArchive), CountsOfZeroOrLessAreEmptyStrings) {
    Bytes bytes;
    PutString(bytes, "StringTable");
    PutInt(bytes, -5);  // the object name
    PutInt(bytes, 1);
    // One entry whose language and text are both empty, then an empty item key. In CSV that is an
    // empty key and an empty text, each closed by its semicolon: ";;".
    PutInt(bytes, 1);
    PutInt(bytes, 0);
    PutInt(bytes, -1);
    PutInt(bytes, 0);  // the key
    WriteHostFile(kPath, bytes);
    CStringTable table;
    ASSERT_TRUE(table.LoadFromFile(kPath));
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_TEXT(table._GetObjectName(), _T(""));
    EXPECT_TEXT(table.ToCSV(), _T(";;\r\n"));

    // A negative entry or item count reads as none.
    bytes.clear();
    PutString(bytes, "StringTable");
    PutString(bytes, "T");
    PutInt(bytes, 1);
    // Without entries the reader goes straight on to the item's key, so "K" is still added, as
    // "K;".
    PutInt(bytes, -3);
    PutString(bytes, "K");
    WriteHostFile(kPath, bytes);
    ASSERT_TRUE(table.LoadFromFile(kPath));
    EXPECT_TEXT(table.ToCSV(), _T(";;\r\nK;\r\n"));
    bytes.clear();
    PutString(bytes, "StringTable");
    PutString(bytes, "T");
    PutInt(bytes, -1);
    WriteHostFile(kPath, bytes);
    ASSERT_TRUE(table.LoadFromFile(kPath));
    // The load succeeds and adds nothing to the two items of the earlier loads.
    EXPECT_EQ(table.GetCount(), 2);
}

TEST(WIDTH_SUITE(StringArchive), DamagedFilesFailAndLeaveTheTableAsItWas) {
    const Bytes form = TableForm();
    // Every cut of the form.
    for (size_t cut = 0; cut < form.size(); ++cut) {
        // The cuts run from an empty file to one byte short of the whole form, which itself would
        // load.
        WriteHostFile(kPath, Bytes(form.begin(), form.begin() + cut));
        Loaded loaded;
        EXPECT_FALSE(loaded.table.LoadFromFile(kPath)) << cut;
        EXPECT_TEXT(loaded.table.ToCSV(), _T("Held;garde;\r\n")) << cut;
        // The name stands near the start of the form, so late cuts show that it is not taken over
        // before the rest has been read.
        EXPECT_TEXT(loaded.table._GetObjectName(), _T("Default")) << cut;
    }

    // Counts and lengths far beyond the file, at each place the form has one.
    const size_t itemCount = 4 + 11 + 4 + 6;
    // The offsets add up the form's parts: items at 25, entries at 29, first key at 33, its text
    // at 51, and the item's key at 109. They must follow any change to TableForm.
    const size_t entryCount = itemCount + 4;
    const size_t keyLength = entryCount + 4;
    const size_t valueLength = keyLength + 4 + 14;
    const size_t nameLength = valueLength + 4 + 14 + 4 + 12 + 4 + 20;
    for (size_t at :
         {size_t{0}, size_t{15}, itemCount, entryCount, keyLength, valueLength, nameLength}) {
        // The first two overflow a 32-bit size once doubled for two-byte units; 65536 does not,
        // but still exceeds the file.
        for (std::int32_t wild : {0x7FFFFFFF, 0x40000000, 0x10000}) {
            Bytes damaged = form;
            // The count is overwritten low byte first, so 0x10000 becomes 00 00 01 00.
            for (int i = 0; i < 4; ++i)
                damaged[at + i] = static_cast<std::uint8_t>(wild >> (8 * i));
            WriteHostFile(kPath, damaged);
            Loaded loaded;
            EXPECT_FALSE(loaded.table.LoadFromFile(kPath)) << at << " " << wild;
            EXPECT_EQ(loaded.table.GetCount(), 1) << at << " " << wild;
        }
    }
}
