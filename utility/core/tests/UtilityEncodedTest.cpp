// CUtility's scrambled texts and their files, and the document file names.
#include <gtest/gtest.h>

#include <climits>

#include "CollectionsTestSupport.h"
#include "FilesTestSupport.h"
#include "Utility.h"

namespace {

// The two bytes of the key differ, so the expected file bytes also fix the byte order.
const WORD kKey = 0x1234;

TEST(WIDTH_SUITE(UtilityEncoded), FileHoldsTheScrambledUnits) {
    ASSERT_TRUE(CUtility::CreateDir(_T("C:\\e")));
    // Three characters give six bytes, low byte first, with no header, length or terminator. The
    // first unit is 0x0041 ^ 0x1234 = 0x1275, stored as 75 12.
    ASSERT_TRUE(CUtility::SaveStringToEncodedFile(_T("C:\\e\\abc.bin"), _T("ABC"), kKey));
    // A: 0041 ^ 1234; B: 0042 ^ 1234 ^ 5A3C (an odd unit); C: 0043 ^ 1234.
    EXPECT_EQ(ReadHostFile(_T("C:\\e\\abc.bin")), (HostBytes{0x75, 0x12, 0x4A, 0x48, 0x77, 0x12}));
    EXPECT_EQ(CUtility::LoadStringFromEncodedFile(_T("C:\\e\\abc.bin"), kKey), _T("ABC"));

    // Another key gives other characters back; the text ends at a zero unit.
    CString other = CUtility::LoadStringFromEncodedFile(_T("C:\\e\\abc.bin"), 0x1235);
    // The keys differ in the lowest bit only, so each character changes in that bit and the text
    // reads "@CB". A wrong key isn't detected; the caller just gets other text.
    EXPECT_EQ(other.GetLength(), 3);
    EXPECT_NE(other, _T("ABC"));
    // The second unit is 0x5A3C ^ 0x1234, which decodes to zero in an odd place, so the C after it
    // is dropped. The last byte is half a unit and must not upset the reading.
    WriteHostFile(_T("C:\\e\\zero.bin"), {0x75, 0x12, 0x3C ^ 0x34, 0x5A ^ 0x12, 0x77, 0x12, 0x99});
    EXPECT_EQ(CUtility::LoadStringFromEncodedFile(_T("C:\\e\\zero.bin"), kKey), _T("A"));

    EXPECT_TRUE(CUtility::SaveStringToEncodedFile(_T("C:\\e\\empty.bin"), _T(""), kKey));
    EXPECT_EQ(ReadHostFile(_T("C:\\e\\empty.bin")), HostBytes{});
    EXPECT_EQ(CUtility::LoadStringFromEncodedFile(_T("C:\\e\\empty.bin"), kKey), _T(""));

    // A null path, a null text and a folder that doesn't exist are refused; saving doesn't make
    // the folder.
    EXPECT_FALSE(CUtility::SaveStringToEncodedFile(nullptr, _T("x"), kKey));
    EXPECT_FALSE(CUtility::SaveStringToEncodedFile(_T("C:\\e\\n.bin"), nullptr, kKey));
    EXPECT_FALSE(CUtility::SaveStringToEncodedFile(_T("C:\\nofolder\\n.bin"), _T("x"), kKey));
    // A failed load gives the same empty text as an empty file, so a caller who must tell them
    // apart has to check the file itself.
    EXPECT_EQ(CUtility::LoadStringFromEncodedFile(_T("C:\\e\\missing.bin"), kKey), _T(""));
    EXPECT_EQ(CUtility::LoadStringFromEncodedFile(nullptr, kKey), _T(""));
}

TEST(WIDTH_SUITE(UtilityEncoded), TextsOfEveryUnitRoundTrip) {
#ifdef UNICODE
    // Thirteen UTF-16 units, because the last character takes a surrogate pair, and so 26 bytes in
    // the file. Each half of the pair is scrambled as a unit of its own.
    const CString text(u"Caf\u00e9 \u20ac 10 \u4e2d\U0001F600");
#else
    const CString text("Caf\xE9 \x80 10");  // code page 1252
#endif
    ASSERT_TRUE(CUtility::CreateDir(_T("C:\\e")));
    ASSERT_TRUE(CUtility::SaveStringToEncodedFile(_T("C:\\e\\t.bin"), text, 0xBEEF));
    // The size is counted in wide characters in both builds: narrow text is widened before it is
    // scrambled, so the file format doesn't depend on the character width.
    EXPECT_EQ(ReadHostFile(_T("C:\\e\\t.bin")).size(), 2u * CStringW(text).GetLength());
    EXPECT_TEXT(CUtility::LoadStringFromEncodedFile(_T("C:\\e\\t.bin"), 0xBEEF), text);
}

TEST(WIDTH_SUITE(UtilityEncoded), UnitsXorTheKey) {
    const TCHAR source[] = _T("abcd");
    // Five places for four characters: the calls are given length 4, and the zeroed fifth place
    // ends the text when back is read as a CString.
    TCHAR plain[5] = {}, mixed[5] = {}, back[5] = {};
    ASSERT_TRUE(CUtility::EncodeStr(source, plain, 0x21, 4, false));
    ASSERT_TRUE(CUtility::EncodeStr(source, mixed, 0x21, 4, true));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CUtility::Ord(plain[i]), CUtility::Ord(source[i]) ^ 0x21) << i;
        // The last argument turns on the extra change of odd units. Even ones are the plain XOR
        // either way, for example 'a' 0x61 ^ 0x21 = 0x40.
        if (i % 2 == 0) {
            EXPECT_EQ(mixed[i], plain[i]) << i;
        } else {
            EXPECT_NE(mixed[i], plain[i]) << i;
        }
    }
    for (bool alternate : {false, true}) {
        // Decoding needs the same flag as encoding; with the wrong one the odd characters would
        // come back changed.
        ASSERT_TRUE(CUtility::DecodeStr(alternate ? mixed : plain, back, 0x21, 4, alternate));
        EXPECT_EQ(CString(back), source) << alternate;
    }
    EXPECT_FALSE(CUtility::EncodeStr(nullptr, back, 1, 1, false));
    EXPECT_FALSE(CUtility::DecodeStr(source, nullptr, 1, 1, true));

    // 0x41 ^ 0x20 = 0x61 and 0x42 ^ 0x20 = 0x62: the second character gets the plain XOR too, so
    // Encode works without the change of odd units.
    EXPECT_EQ(CUtility::Encode(_T("AB"), 0x20), _T("ab"));
    EXPECT_EQ(CUtility::Decode(CUtility::Encode(_T("key"), 0x0F), 0x0F), _T("key"));
    EXPECT_EQ(CUtility::Encode(nullptr, 1), _T(""));
}

TEST(WIDTH_SUITE(DocumentNames), NamesSplitBackIntoTheirFields) {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const DWORD before = ::GetTickCount();
    // The last argument chooses the form. False gives four fields with a 0 in second place and no
    // login; true gives five, with the readable date second and the login last.
    const CString plain = CUtility::FileFactory(_T("report"), _T("pdf"), nullptr, false);
    const CString dated = CUtility::FileFactory(_T("report"), _T("pdf"), _T("user1"), true);
    const DWORD after = ::GetTickCount();
    CString day;
    day.Format(_T("%d_%02d_%02d"), now.GetYear(), now.GetMonth(), now.GetDay());

    CString name, number, tick, login;
    ASSERT_TRUE(CUtility::_Split(dated, &name, &number, &tick, &login)) << Show(dated);
    EXPECT_EQ(dated, _T("{report-") + day + _T("-") + number + _T("-") + tick + _T("-user1}.pdf"));
    EXPECT_EQ(CUtility::_Name(dated), _T("report"));
    EXPECT_EQ(CUtility::_Login(dated), _T("user1"));
    EXPECT_EQ(CUtility::_DateStr(dated), number);
    // Today is past the packed number's signed wrap (June 2011): the field stays
    // an unsigned number and the date comes back.
    EXPECT_GT(_tcstoul(number, nullptr, 10), static_cast<unsigned long>(INT_MAX));
    // Only the calendar day is compared, since the name was made slightly later than now was read.
    const COleDateTime back = CUtility::_Date(dated);
    EXPECT_EQ(back.GetYear(), now.GetYear());
    EXPECT_EQ(back.GetMonth(), now.GetMonth());
    EXPECT_EQ(back.GetDay(), now.GetDay());
    // The cast brings the tick to the unsigned type of GetTickCount, so the comparison also holds
    // for counts above INT_MAX.
    const DWORD written = static_cast<DWORD>(CUtility::_Tick(dated));
    EXPECT_GE(written, before);
    EXPECT_LE(written, after);

    CString exName, exNumber, exTick;
    ASSERT_TRUE(CUtility::_SplitEx(plain, &exName, &exNumber, &exTick)) << Show(plain);
    EXPECT_EQ(plain, _T("{report-0-") + exNumber + _T("-") + exTick + _T("}.pdf"));
    EXPECT_EQ(CUtility::_NameEx(plain), _T("report"));
    EXPECT_EQ(CUtility::_DateStrEx(plain), exNumber);
    EXPECT_EQ(CUtility::_DateEx(plain).GetDay(), now.GetDay());
    EXPECT_GE(static_cast<DWORD>(CUtility::_TickEx(plain)), before);

    // Each form is refused by the other's reader.
    EXPECT_FALSE(CUtility::_Split(plain, &name, &number, &tick, &login));
    EXPECT_FALSE(CUtility::_SplitEx(dated, &exName, &exNumber, &exTick));
}

TEST(WIDTH_SUITE(DocumentNames), NamesNotOfTheFormGiveTheFailureResults) {
    // In turn: empty, no braces, no closing brace, no opening brace, and three fields, which is
    // too few for the five-field reader and for the four-field one.
    for (LPCTSTR text :
         {_T(""), _T("report.pdf"), _T("{a-b-c-d.pdf"), _T("a-b-c-d-e}"), _T("{a-b-c}.pdf")}) {
        CString name, number, tick, login;
        EXPECT_FALSE(CUtility::_Split(text, &name, &number, &tick, &login)) << Show(text);
        EXPECT_EQ(CUtility::_Name(text), _T("")) << Show(text);
        EXPECT_EQ(CUtility::_Login(text), _T("")) << Show(text);
        EXPECT_EQ(CUtility::_Tick(text), -1) << Show(text);
        EXPECT_EQ(CUtility::_TickEx(text), -1) << Show(text);
        EXPECT_EQ(CUtility::_NameEx(text), _T("")) << Show(text);
    }
    CString name, number, tick, login;
    EXPECT_FALSE(CUtility::_Split(nullptr, &name, &number, &tick, &login));
    // The name itself is well formed here; the null output pointer alone makes the call fail.
    EXPECT_FALSE(CUtility::_Split(_T("{a-b-1-2-u}.x"), &name, nullptr, &tick, &login));
    // The fields found before the missing separator keep their new values.
    EXPECT_FALSE(CUtility::_Split(_T("{n-d-7"), &name, &number, &tick, &login));
    EXPECT_EQ(name, _T("n"));
}

}  // namespace
