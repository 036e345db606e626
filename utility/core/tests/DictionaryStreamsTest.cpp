// The dictionary's archive forms (byte for byte, truncated and oversized) and its
// files: archive files and separated text in 8-bit and UTF-16.
#include <gtest/gtest.h>
#include <tchar.h>

#include "CollectionsTestSupport.h"
#include "Dictionary.h"
#include "DictionaryArray.h"

namespace {

CString Listing(CDictionary& dictionary) {
    CString text;
    for (int i = 0; i < dictionary.GetCount(); ++i) {
        if (i > 0) text += _T("|");
        text += dictionary.GetItem(i)->Value();
    }
    return text;
}

// (a, 1), (bc, "") in the 8-bit string form.
const Bytes kTwoItems = {
    0x02, 0x00, 0x00, 0x00,              // count
    0x01, 0x00, 0x00, 0x00, 0x61,        // "a"
    0x01, 0x00, 0x00, 0x00, 0x31,        // "1"
    0x02, 0x00, 0x00, 0x00, 0x62, 0x63,  // "bc"
    0x00, 0x00, 0x00, 0x00,              // ""
};

// (ab, U+20AC) in the UTF-16 string form.
const Bytes kUnicodeItem = {
    0x01, 0x00, 0x00, 0x00,                          // count
    0x02, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00,  // "ab"
    0x01, 0x00, 0x00, 0x00, 0xAC, 0x20,              // the euro sign
};

#ifdef UNICODE
const TCHAR kEuro[] = {0x20AC, 0};
#else
const TCHAR kEuro[] = "\x80";  // the euro sign in the ANSI code page 1252
#endif

TEST(WIDTH_SUITE(DictionaryArchive), StoresAndLoadsTheEightBitForm) {
    CDictionary d;
    d.Add(_T("a"), _T("1"));
    d.Add(_T("bc"), _T(""));
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { d.Serialize(ar); }), kTwoItems);

    // Loading appends behind the items present.
    CDictionary loaded;
    loaded.Add(_T("x"), _T("0"));
    EXPECT_EQ(LoadBytes(kTwoItems, [&](CArchive& ar) { loaded.Serialize(ar); }), 0);
    EXPECT_TEXT(Listing(loaded), _T("x=0|a=1|bc="));
}

TEST(WIDTH_SUITE(DictionaryArchive), StoresAndLoadsTheUnicodeForm) {
    CDictionary d;
    d.Add(_T("ab"), kEuro);
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { d.SerializeUnicode(ar); }), kUnicodeItem);

    CDictionary loaded;
    EXPECT_EQ(LoadBytes(kUnicodeItem, [&](CArchive& ar) { loaded.SerializeUnicode(ar); }), 0);
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_TEXT(loaded.GetItem(0)->GetKey(), _T("ab"));
    EXPECT_TEXT(loaded.GetItem(0)->GetValue(), kEuro);
}

TEST(WIDTH_SUITE(DictionaryArchive), BuildsItemsAndDictionariesFromArchives) {
    Bytes item = {0x01, 0x00, 0x00, 0x00, 0x6B, 0x02, 0x00, 0x00, 0x00, 0x76, 0x77};
    EXPECT_EQ(LoadBytes(item,
                        [](CArchive& ar) {
                            CDictionaryItem loaded(ar);
                            EXPECT_TEXT(loaded.Value(), _T("k=vw"));
                        }),
              0);
    EXPECT_EQ(LoadBytes(kTwoItems,
                        [](CArchive& ar) {
                            CDictionary loaded(ar);
                            EXPECT_TEXT(Listing(loaded), _T("a=1|bc="));
                        }),
              0);
    // A dictionary built from a damaged archive raises, and leaves nothing behind.
    EXPECT_NE(LoadBytes(Bytes(kTwoItems.begin(), kTwoItems.begin() + 14),
                        [](CArchive& ar) { CDictionary loaded(ar); }),
              0);
}

struct DamagedCase {
    const char* what;
    Bytes bytes;
    bool raises;      // the framework's archive or file exception
    LPCTSTR listing;  // the items kept
};

// An archive that ends early raises the framework's exception, the items read
// before it kept; a count larger than the bytes left never makes the load
// reserve or loop for it.
TEST(WIDTH_SUITE(DictionaryArchive), KeepsWhatWasReadFromDamagedArchives) {
    Bytes hugeCount = {0xFF, 0xFF, 0xFF, 0x7F};
    hugeCount.insert(hugeCount.end(), kTwoItems.begin() + 4, kTwoItems.end());
    Bytes negativeCount = {0xFB, 0xFF, 0xFF, 0xFF};
    negativeCount.insert(negativeCount.end(), kTwoItems.begin() + 4, kTwoItems.end());
    // clang-format off
    const DamagedCase cases[] = {
        {"empty",             {},                                               true,  _T("")},
        {"count cut",         Bytes(kTwoItems.begin(), kTwoItems.begin() + 3),  true,  _T("")},
        {"count only",        Bytes(kTwoItems.begin(), kTwoItems.begin() + 4),  true,  _T("")},
        {"after one item",    Bytes(kTwoItems.begin(), kTwoItems.begin() + 14), true,  _T("a=1")},
        {"huge count",        hugeCount,                                        true,  _T("a=1|bc=")},
        {"negative count",    negativeCount,                                    false, _T("")},
    };
    // clang-format on
    for (const DamagedCase& c : cases) {
        CDictionary d;
        int raised = LoadBytes(c.bytes, [&](CArchive& ar) { d.Serialize(ar); });
        EXPECT_EQ(raised != 0, c.raises) << c.what;
        EXPECT_TEXT(Listing(d), c.listing) << c.what;
    }

    // The Unicode form: cut inside the key's units, and a count above the items.
    Bytes cut(kUnicodeItem.begin(), kUnicodeItem.begin() + 10);
    Bytes more = kUnicodeItem;
    more[0] = 3;
    for (const Bytes* bytes : {&cut, &more}) {
        CDictionary u;
        EXPECT_NE(LoadBytes(*bytes, [&](CArchive& ar) { u.SerializeUnicode(ar); }), 0);
        EXPECT_EQ(u.GetCount(), bytes == &more ? 1 : 0);
    }
}

class WIDTH_SUITE(DictionaryFile) : public testing::Test {
protected:
    void SetUp() override { ::DeleteFile(kPath); }
    void TearDown() override { ::DeleteFile(kPath); }
    static constexpr LPCTSTR kPath = _T("c:\\dictionary.dat");
};

TEST_F(WIDTH_SUITE(DictionaryFile), KeepsTheArchiveForm) {
    CDictionary d;
    d.Add(_T("a"), _T("1"));
    d.Add(_T("bc"), _T(""));
    d.StoreToFile(kPath, DS_ARCHIVE, nullptr);
    EXPECT_EQ(ReadBytes(kPath), kTwoItems);

    CDictionary loaded, loadedEx;
    loaded.LoadFromFile(kPath, DS_ARCHIVE, nullptr);
    loadedEx.LoadFromFileEx(kPath, DS_ARCHIVE, nullptr);
    EXPECT_TRUE(loaded.Equals(&d));
    EXPECT_TRUE(loadedEx.Equals(&d));

    CDictionary missing;
    missing.LoadFromFile(_T("c:\\missing.dat"), DS_ARCHIVE, nullptr);
    missing.LoadFromFile(kPath, static_cast<TDictionaryStream>(2), nullptr);
    EXPECT_EQ(missing.GetCount(), 0);
}

TEST_F(WIDTH_SUITE(DictionaryFile), WritesSeparatedText) {
    CDictionary d;
    d.Add(_T("a"), _T("1"));
    d.Add(_T("b"), kEuro);
    d.StoreToFile(kPath, DS_SEPARATED, nullptr);
    // ANSI text with a terminating zero byte.
    EXPECT_EQ(ReadBytes(kPath), (Bytes{'a', ';', '1', '\r', '\n', 'b', ';', 0x80, '\r', '\n', 0}));

    for (bool ex : {false, true}) {
        CDictionary loaded;
        if (ex)
            loaded.LoadFromFileEx(kPath, DS_SEPARATED, nullptr);
        else
            loaded.LoadFromFile(kPath, DS_SEPARATED, nullptr);
        ASSERT_EQ(loaded.GetCount(), 2) << ex;
        EXPECT_TEXT(loaded.GetItem(0)->Value(), _T("a=1"));
        EXPECT_TEXT(loaded.GetItem(1)->GetKey(), _T("b"));
    }

    d.StoreToFile(kPath, DS_SEPARATED, _T("|"));
    EXPECT_EQ(ReadBytes(kPath), (Bytes{'a', '|', '1', '\r', '\n', 'b', '|', 0x80, '\r', '\n', 0}));
}

struct TextCase {
    const char* what;
    Bytes bytes;
    LPCTSTR separator;
    LPCTSTR listing;    // LoadFromFile
    LPCTSTR listingEx;  // LoadFromFileEx
};

// clang-format off
const TextCase kTexts[] = {
    {"a key without its closing separator", {'a', ';', '1', '\r', '\n', 'b'}, nullptr,
     _T("a=1"), _T("a=1")},
    {"no line end", {'a', ';', '1', ';', 'b', ';', '2', ';'}, nullptr,
     _T("a=1|b=2"), _T("a=1|b=2")},
    {"own separator", {'k', '|', 'v', '\r', '\n'}, _T("|"), _T("k=v"), _T("k=v")},
    {"empty", {}, nullptr, _T(""), _T("")},
    // The 8-bit line reader takes a last line without its end as a line too.
    {"last line open", {'a', ';', '1', '\r', '\n', 'b', ';', '2'}, nullptr,
     _T("a=1"), _T("a=1|b=2")},
};
// clang-format on

TEST_F(WIDTH_SUITE(DictionaryFile), ReadsSeparatedText) {
    for (const TextCase& c : kTexts) {
        WriteBytes(kPath, c.bytes);
        if (c.listing != nullptr) {
            CDictionary d;
            d.LoadFromFile(kPath, DS_SEPARATED, c.separator);
            EXPECT_TEXT(Listing(d), c.listing) << c.what;
        }
        CDictionary ex;
        ex.LoadFromFileEx(kPath, DS_SEPARATED, c.separator);
        EXPECT_TEXT(Listing(ex), c.listingEx) << c.what;
    }

    // A UTF-16 file (its mark first) with CR LF line ends, read by LoadFromFileEx.
    WriteBytes(kPath, {0xFF, 0xFE, 'a', 0,   ';', 0,    '1',  0,    '\r', 0,    '\n',
                       0,    'b',  0,   ';', 0,   0xAC, 0x20, '\r', 0,    '\n', 0});
    CDictionary unicode;
    unicode.LoadFromFileEx(kPath, DS_SEPARATED, nullptr);
    ASSERT_EQ(unicode.GetCount(), 2);
    EXPECT_TEXT(unicode.GetItem(0)->Value(), _T("a=1"));
    EXPECT_TEXT(unicode.GetItem(1)->GetKey(), _T("b"));
    EXPECT_TEXT(unicode.GetItem(1)->GetValue(), kEuro);

    CDictionary missing;
    missing.LoadFromFileEx(_T("c:\\missing.txt"), DS_SEPARATED, nullptr);
    missing.LoadFromFile(_T("c:\\missing.txt"), DS_SEPARATED, nullptr);
    EXPECT_EQ(missing.GetCount(), 0);
}

}  // namespace
