// The archive byte forms of CUtility against their byte tables, in both widths,
// and archives cut short or claiming more than they hold.
#include <gtest/gtest.h>

#include <vector>

#include "ArchiveBytes.h"
#include "Utility.h"

namespace {

// Runs read over an archive loading the bytes; the file outlives the archive.
template <typename Read>
void Load(Bytes bytes, Read read) {
    CMemFile file;
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    read(ar);
}

CString LoadString(const Bytes& bytes) {
    CString text;
    Load(bytes, [&](CArchive& ar) { text = CUtility::ArLoadString(ar); });
    return text;
}

CString LoadUnicode(const Bytes& bytes) {
    CString text;
    Load(bytes, [&](CArchive& ar) { text = CUtility::ArLoadStringUnicode(ar); });
    return text;
}

}  // namespace

TEST(UtilityArchive, IntegersBytesAndBooleans) {
    struct Row {
        int value;
        Bytes bytes;
    };
    for (const Row& row : {Row{0x12345678, {0x78, 0x56, 0x34, 0x12}},
                           Row{-2, {0xFE, 0xFF, 0xFF, 0xFF}}, Row{0, {0, 0, 0, 0}}}) {
        EXPECT_EQ(StoredBytes([&](CArchive& ar) { CUtility::ArStoreInt(ar, row.value); }),
                  row.bytes);
        Load(row.bytes, [&](CArchive& ar) { EXPECT_EQ(CUtility::ArLoadInt(ar), row.value); });
    }
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreByte(ar, 0xA5); }), Bytes{0xA5});
    Load({0xA5}, [](CArchive& ar) { EXPECT_EQ(CUtility::ArLoadByte(ar), 0xA5); });

    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreBool(ar, true); }),
              (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreBool(ar, false); }),
              (Bytes{0, 0, 0, 0}));
    Load({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, [](CArchive& ar) {
        EXPECT_TRUE(CUtility::ArLoadBool(ar));
        EXPECT_FALSE(CUtility::ArLoadBool(ar));
        EXPECT_TRUE(CUtility::ArLoadBool(ar));  // any non-zero value
    });
}

TEST(UtilityArchive, EightBitStrings) {
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreString(ar, _T("abc")); }),
              (Bytes{3, 0, 0, 0, 0x61, 0x62, 0x63}));
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreString(ar, nullptr); }),
              (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreString(ar, _T("")); }),
              (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(LoadString({3, 0, 0, 0, 0x61, 0x62, 0x63}), _T("abc"));
    EXPECT_EQ(LoadString({0, 0, 0, 0}), _T(""));
    EXPECT_EQ(LoadString({0xFF, 0xFF, 0xFF, 0xFF, 0x61}), _T(""));  // a negative count
    EXPECT_EQ(LoadString({3, 0, 0, 0, 0x61, 0, 0x63}), _T("a"));    // ends at a zero byte

    // The euro sign is the byte 0x80 in code page 1252, in the wide build too; the
    // count is that of the bytes.
#ifdef UNICODE
    const TCHAR* euro = u"a\u20ACb";
#else
    const TCHAR* euro =
        "a\x80"
        "b";
#endif
    Bytes euroBytes{3, 0, 0, 0, 0x61, 0x80, 0x62};
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { CUtility::ArStoreString(ar, euro); }), euroBytes);
    EXPECT_EQ(LoadString(euroBytes), euro);
#ifdef UNICODE
    // A character the code page lacks is stored as "?", the rest kept.
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreString(ar, u"x\u0416y"); }),
              (Bytes{3, 0, 0, 0, 0x78, 0x3F, 0x79}));
#endif
}

TEST(UtilityArchive, UnicodeStrings) {
    const Bytes ab{2, 0, 0, 0, 0x61, 0, 0x62, 0};
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreStringUnicode(ar, _T("ab")); }), ab);
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreStringStandard(ar, _T("ab")); }), ab);
    EXPECT_EQ(StoredBytes([](CArchive& ar) { CUtility::ArStoreStringUnicode(ar, nullptr); }),
              (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(LoadUnicode(ab), _T("ab"));
    Load(ab, [](CArchive& ar) { EXPECT_EQ(CUtility::ArLoadStringStandard(ar), _T("ab")); });
    EXPECT_EQ(LoadUnicode({0, 0, 0, 0}), _T(""));
    EXPECT_EQ(LoadUnicode({0xFE, 0xFF, 0xFF, 0xFF, 0x61, 0}), _T(""));

    // The euro sign as its UTF-16 unit; the 8-bit build holds it as 0x80.
#ifdef UNICODE
    const TCHAR* euro = u"\u20AC";
#else
    const TCHAR* euro = "\x80";
#endif
    const Bytes euroBytes{1, 0, 0, 0, 0xAC, 0x20};
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { CUtility::ArStoreStringUnicode(ar, euro); }),
              euroBytes);
    EXPECT_EQ(LoadUnicode(euroBytes), euro);
}

TEST(UtilityArchive, DirectionIsChecked) {
    // A store on a loading archive writes nothing; a load on a storing one reads
    // nothing and gives the empty value.
    Load({7, 0, 0, 0}, [](CArchive& ar) {
        CUtility::ArStoreInt(ar, 1);
        CUtility::ArStoreString(ar, _T("x"));
        EXPECT_EQ(CUtility::ArLoadInt(ar), 7);
    });
    EXPECT_EQ(StoredBytes([](CArchive& ar) {
                  EXPECT_EQ(CUtility::ArLoadInt(ar), 0);
                  EXPECT_FALSE(CUtility::ArLoadBool(ar));
                  EXPECT_EQ(CUtility::ArLoadByte(ar), 0);
                  EXPECT_EQ(CUtility::ArLoadString(ar), _T(""));
                  EXPECT_EQ(CUtility::ArLoadStringUnicode(ar), _T(""));
              }),
              Bytes{});
}

TEST(UtilityArchive, TruncatedAndOversizedArchives) {
    // End of file inside a number raises the framework's archive exception.
    for (const Bytes& cut : {Bytes{}, Bytes{1}, Bytes{1, 0, 0}}) {
        bool thrown = false;
        Load(cut, [&](CArchive& ar) {
            try {
                CUtility::ArLoadInt(ar);
            } catch (CArchiveException* e) {
                thrown = e->m_cause == CArchiveException::endOfFile;
                e->Delete();
            }
        });
        EXPECT_TRUE(thrown) << cut.size();
    }
    // A string cut short is read as far as it goes, whatever count it claims.
    EXPECT_EQ(LoadString({5, 0, 0, 0, 0x61, 0x62}), _T("ab"));
    EXPECT_EQ(LoadString({0xFF, 0xFF, 0xFF, 0x7F, 0x61}), _T("a"));
    EXPECT_EQ(LoadUnicode({3, 0, 0, 0, 0x61, 0, 0x62}), _T("a"));  // a half unit is dropped
    EXPECT_EQ(LoadUnicode({0xFF, 0xFF, 0xFF, 0x7F, 0x61, 0}), _T("a"));

    // A string followed by more data reads exactly its own count.
    Load({1, 0, 0, 0, 0x7A, 2, 0, 0, 0, 0x79, 0, 0x78, 0, 9, 0, 0, 0}, [](CArchive& ar) {
        EXPECT_EQ(CUtility::ArLoadString(ar), _T("z"));
        EXPECT_EQ(CUtility::ArLoadStringUnicode(ar), _T("yx"));
        EXPECT_EQ(CUtility::ArLoadInt(ar), 9);
    });
}

TEST(UtilityArchive, LongStringsRoundTrip) {
    CString text;
    for (int i = 0; i < 200000; ++i) text.AppendChar(static_cast<TCHAR>(_T('a') + i % 26));
    Bytes bytes = StoredBytes([&](CArchive& ar) {
        CUtility::ArStoreString(ar, text);
        CUtility::ArStoreStringUnicode(ar, text);
    });
    ASSERT_EQ(bytes.size(), 4u + 200000u + 4u + 400000u);
    Load(bytes, [&](CArchive& ar) {
        EXPECT_EQ(CUtility::ArLoadString(ar), text);
        EXPECT_EQ(CUtility::ArLoadStringUnicode(ar), text);
    });
}
