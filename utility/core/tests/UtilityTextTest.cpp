// CUtility's number, text, character and enumeration helpers, as tables, in the
// build's text width.
#include <gtest/gtest.h>

#include "Utility.h"

#include <memory>
#include <string>
#include <vector>

// Texts of either width in failure messages.
inline std::string Show(LPCTSTR text) {
    // Copied into a std::string, because the converted CStringA is a temporary. Null has its own
    // text, since several tables contain null rows.
    return text ? std::string(CStringA(text).GetString()) : "null";
}

namespace {

struct IntText {
    int value;
    LPCTSTR text;
};

// The reading direction, from text to number; IntText serves the writing direction.
struct TextInt {
    LPCTSTR text;
    int value;
};

struct TextText {
    LPCTSTR in;
    LPCTSTR out;
};

}  // namespace

TEST(UtilityNumbers, DecimalBinaryAndByteHex) {
    // The first element of such a list names its type, from which the type of the whole list is
    // deduced; the others can then be bare braces.
    for (IntText row : {IntText{0, _T("0")}, {-17, _T("-17")}, {2147483647, _T("2147483647")}})
        EXPECT_EQ(CUtility::IntToStr(row.value), row.text) << row.value;

    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit: "  -7x" gives -7. Without any digit the result is 0, which cannot be told from a real
    // zero.
    for (TextInt row : {TextInt{_T("42"), 42},
                        {_T("  -7x"), -7},
                        {_T("+3"), 3},
                        {_T("abc"), 0},
                        {_T(""), 0},
                        {nullptr, 0}})
        EXPECT_EQ(CUtility::StrToInteger(row.text), row.value) << Show(row.text);
    CString twelve(_T("12"));
    EXPECT_EQ(CUtility::StrToInteger(&twelve), 12);
    // The cast selects the overload taking a CString pointer; null counts as no number.
    EXPECT_EQ(CUtility::StrToInteger(static_cast<const CString*>(nullptr)), 0);

    // No leading zeros are written, so 0 gives an empty text and not "0". Negative numbers show
    // their 32-bit pattern, for -1 thirty-two ones.
    for (IntText row : {IntText{5, _T("101")},
                        {0, _T("")},
                        {-1, _T("11111111111111111111111111111111")},
                        {0x40000000, _T("1000000000000000000000000000000")}})
        EXPECT_EQ(CUtility::IntToBin(row.value), row.text) << row.value;

    struct HexRow {
        int value;
        int width;
        LPCTSTR text;
    };
    // Just the low byte is written: 0x1234 keeps 34 and is filled with zeros to four places. The
    // width is a minimum, so 255 stays "FF" at width 1.
    for (HexRow row : {HexRow{0x1234, 4, _T("0034")},
                       {5, 1, _T("5")},
                       {255, 1, _T("FF")},
                       {10, 2, _T("0A")},
                       {-1, 0, _T("FF")}})
        EXPECT_EQ(CUtility::IntToHex(row.value, row.width), row.text) << row.value;
}

TEST(UtilityNumbers, WordHexReadsBackItsOwnOutput) {
    EXPECT_EQ(CUtility::DWordToHex(43981), _T("0x0000ABCD"));
    EXPECT_EQ(CUtility::DWordToHex(0xFFFFFFFFu), _T("0xFFFFFFFF"));
    // Zero, the highest bit alone and all bits set are the values at which a signed or shortened
    // conversion would break.
    for (DWORD value : {0u, 1u, 43981u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u})
        EXPECT_EQ(CUtility::HexToDWord(CUtility::DWordToHex(value)), value) << value;

    struct Row {
        LPCTSTR text;
        DWORD value;
    };
    // The text must have exactly 10 characters with a lower-case x in second place, or the result
    // is 0. Each lower-case digit adds -1 times its place: for "abcd" that is -(0x1000 + 0x100 +
    // 0x10 + 1), or 0xFFFFEEEF as a DWORD, and for "ABCd" 0xABC0 - 1 = 0xABBF.
    for (Row row : {
             Row{_T("0x000000FF"), 255},
             {_T("Zx000000FF"), 255},  // the first character is not looked at
             {_T("0X000000FF"), 0},    // only a lower-case x
             {_T("255"), 0},
             {_T("0xFF"), 0},
             {_T("0x000000FF0"), 0},
             {_T(""), 0},
             {nullptr, 0},
             // Lower-case digits count as -1 in their place: 0xA B C D -> ABC0 - 1.
             {_T("0x0000abcd"), 0xFFFFFFFFu * 0x1111u},
             {_T("0x0000ABCd"), 0xABC0u - 1u},
         })
        EXPECT_EQ(CUtility::HexToDWord(row.text), row.value) << Show(row.text);
    EXPECT_NE(CUtility::HexToDWord(_T("0x0000abcd")), 43981u);
}

TEST(UtilityNumbers, HexValuesAndHexIntegers) {
    // Upper-case digits alone count here, and -1 marks any other character. HexToInt below accepts
    // both cases.
    for (TextInt row : {TextInt{_T("0"), 0},
                        {_T("9"), 9},
                        {_T("A"), 10},
                        {_T("F"), 15},
                        {_T("a"), -1},
                        {_T("G"), -1},
                        {_T(" "), -1}})
        EXPECT_EQ(CUtility::HexValue(row.text[0]), row.value) << Show(row.text);

    // Digits alone are read as decimal, so "12" gives 12 and not 18; a letter makes the whole text
    // hexadecimal, as "10a" gives 266. "ffffffff" fills all 32 bits and gives -1, the same value
    // as a refused text.
    for (TextInt row : {TextInt{_T("ff"), 255},
                        {_T("FF"), 255},
                        {_T("12"), 12},
                        {_T(""), 0},
                        {_T("0x10"), -1},
                        {_T("1g"), -1},
                        {_T("10a"), 0x10A},
                        {_T("ffffffff"), -1},
                        {_T("100000000"), 100000000}})
        EXPECT_EQ(CUtility::HexToInt(row.text), row.value) << Show(row.text);
    EXPECT_EQ(CUtility::HexToInt(nullptr), -1);

    struct Shape {
        LPCTSTR text;
        bool decimal;
        bool hex;
    };
    // An empty text passes both checks, so a caller that needs a number has to test the length as
    // well. Signs, blanks and the 0x prefix are refused.
    for (Shape row : {Shape{_T(""), true, true},
                      {_T("0123"), true, true},
                      {_T("12aF"), false, true},
                      {_T("-1"), false, false},
                      {_T("0x1"), false, false},
                      {_T("1 2"), false, false}}) {
        EXPECT_EQ(CUtility::IsDecimalString(row.text), row.decimal) << Show(row.text);
        EXPECT_EQ(CUtility::IsHexString(row.text), row.hex) << Show(row.text);
    }
    // Null fails where the empty text passes.
    EXPECT_FALSE(CUtility::IsDecimalString(nullptr));
    EXPECT_FALSE(CUtility::IsHexString(nullptr));
}

TEST(UtilityNumbers, IA5Forms) {
    EXPECT_EQ(CUtility::IA5ToChar(_T("41")), _T('A'));
    // The length must be exactly two digits; one or three give the zero character instead of a
    // part of the code.
    EXPECT_EQ(CUtility::IA5ToChar(_T("4")), 0);
    EXPECT_EQ(CUtility::IA5ToChar(_T("414")), 0);
    EXPECT_EQ(CUtility::IA5ToChar(nullptr), 0);
    // The wide form takes four digits for a character, so the two digits that suit IA5ToChar give
    // 0 below.
    EXPECT_EQ(CUtility::IA5ToWChar(_T("20AC")), static_cast<WCHAR>(0x20AC));
    EXPECT_EQ(CUtility::IA5ToWChar(_T("0041")), static_cast<WCHAR>(0x41));
    EXPECT_EQ(CUtility::IA5ToWChar(_T("41")), 0);
    EXPECT_EQ(CUtility::IA5ToWChar(nullptr), 0);

    // Digits are taken in pairs and an odd one at the end is dropped: "41422" is 41, 42 and a lost
    // 2.
    for (TextText row : {TextText{_T("41422"), _T("AB")},
                         {_T("4142"), _T("AB")},
                         {_T("4"), _T("")},
                         {_T(""), _T("")}}) {
        EXPECT_EQ(CUtility::IA5ToStr(row.in), row.out) << Show(row.in);
        EXPECT_EQ(CUtility::HexToStr(row.in), row.out) << Show(row.in);
    }
    EXPECT_EQ(CUtility::IA5ToStr(nullptr), _T(""));
    // Here the groups have four digits: 0041 and 0042 are used, and the remaining 004 is dropped.
    EXPECT_EQ(CUtility::IA5ToWStr(_T("00410042004")), _T("AB"));
    EXPECT_EQ(CUtility::IA5ToWStr(nullptr), _T(""));
    // U+20AC is the euro sign, which the 8-bit build holds as the code page's 0x80.
    EXPECT_EQ(CUtility::IA5ToWStr(_T("20AC")), CString(CStringW(u"\u20AC")));

    // Each character becomes two upper-case digits with a leading zero if needed, as 10 gives
    // "0A". The reading functions depend on this fixed width.
    for (TextText row : {TextText{_T("AB"), _T("4142")}, {_T("\n"), _T("0A")}, {_T(""), _T("")}}) {
        EXPECT_EQ(CUtility::StrToIA5(row.in), row.out) << Show(row.in);
        EXPECT_EQ(CUtility::StrToHex(row.in), row.out) << Show(row.in);
    }
    EXPECT_EQ(CUtility::StrToIA5(nullptr), _T(""));
    // Each character gives the low 8 bits of its code.
#ifdef UNICODE
    EXPECT_EQ(CUtility::StrToIA5(u"\u20AC"), _T("AC"));
#else
    // Where char is signed, this character is negative; widened without a mask it would give more
    // than two digits.
    EXPECT_EQ(CUtility::StrToIA5("\x80"), _T("80"));
#endif
    // The round trip holds for codes up to 0xFF. The euro sign above keeps only "AC" in the wide
    // build and could not be read back.
    EXPECT_EQ(CUtility::IA5ToStr(CUtility::StrToIA5(_T("Hello"))), _T("Hello"));
}

TEST(UtilityNumbers, Booleans) {
    EXPECT_EQ(CUtility::BoolToStr(true), _T("TRUE"));
    EXPECT_EQ(CUtility::BoolToStr(false), _T("FALSE"));
    // Any non-zero integer counts as true, not just 1.
    EXPECT_EQ(CUtility::BoolToStr(7), _T("TRUE"));
    EXPECT_EQ(CUtility::BoolToStr(0), _T("FALSE"));
    struct Row {
        LPCTSTR text;
        bool value;
    };
    // The whole text must be "TRUE" in any letter case. "1" and a trailing blank are false, so
    // BoolToStr's own output reads back correctly, but a number does not.
    for (Row row : {Row{_T("TRUE"), true},
                    {_T("true"), true},
                    {_T("TrUe"), true},
                    {_T("FALSE"), false},
                    {_T("1"), false},
                    {_T("TRUE "), false},
                    {_T(""), false},
                    {nullptr, false}})
        EXPECT_EQ(CUtility::StrToBool(row.text), row.value) << Show(row.text);
}

TEST(UtilityCharacters, CodesBitsAndPadding) {
    EXPECT_EQ(CUtility::Chr(65), _T('A'));
    // Only the low byte counts: 321 - 256 = 65.
    EXPECT_EQ(CUtility::Chr(65 + 256), _T('A'));
#ifdef UNICODE
    // The low byte passes through a signed 8-bit character before it is widened: 128 becomes -128
    // and then 0xFF80, and 255 becomes -1 and then 0xFFFF.
    EXPECT_EQ(CUtility::Chr(128), static_cast<WCHAR>(0xFF80));
    EXPECT_EQ(CUtility::Chr(255), static_cast<WCHAR>(0xFFFF));
    EXPECT_EQ(CUtility::Ord(static_cast<WCHAR>(0xFFFF)), 0xFFFF);
#else
    EXPECT_EQ(CUtility::Chr(128), '\x80');
    EXPECT_EQ(CUtility::Ord('\xFF'), 255);
#endif
    EXPECT_EQ(CUtility::Ord(_T('A')), 65);
    EXPECT_EQ(CUtility::CarriageReturn(), 13);
    EXPECT_EQ(CUtility::LineFeed(), 10);

    EXPECT_TRUE(CUtility::TestBit(0, 1));
    // The first argument is the bit's index and the second the value. 33 modulo 32 is 1, and bit 1
    // is the one set in 2.
    EXPECT_TRUE(CUtility::TestBit(33, 2));  // modulo 32
    EXPECT_TRUE(CUtility::TestBit(31, static_cast<int>(0x80000000u)));
    EXPECT_FALSE(CUtility::TestBit(1, 1));
    // ContainsFlag needs all bits of the flag: 5 & 6 is 4 and not 6, so that check fails. Zero
    // asks for no bits and is contained in every value.
    EXPECT_TRUE(CUtility::ContainsFlag(5, 0));
    EXPECT_TRUE(CUtility::ContainsFlag(7, 5));
    EXPECT_FALSE(CUtility::ContainsFlag(5, 6));
    EXPECT_TRUE(
        CUtility::ContainsOneOfFlags(static_cast<int>(0x80000001u), static_cast<int>(0x80000000u)));
    EXPECT_FALSE(CUtility::ContainsOneOfFlags(5, 2));
    // Zero behaves the other way round here: there is no bit that could match.
    EXPECT_FALSE(CUtility::ContainsOneOfFlags(5, 0));

    // The fill goes to the left until the width is reached. Longer texts are not cut, and null is
    // treated as an empty text.
    EXPECT_EQ(CUtility::WhiteString(_T("7"), _T(' '), 3), _T("  7"));
    EXPECT_EQ(CUtility::WhiteString(_T("long"), _T(' '), 2), _T("long"));
    EXPECT_EQ(CUtility::WhiteString(nullptr, _T('*'), 2), _T("**"));
    EXPECT_EQ(CUtility::LeadingZero(_T("9"), 2), _T("09"));
    EXPECT_EQ(CUtility::LeadingZero(_T("123"), 2), _T("123"));
}

TEST(UtilityEnumerations, NamesRoundTripAndDefaults) {
    struct Table {
        // Plain function pointers are enough because the lambdas capture nothing. They cast each
        // enumeration to int so that one table type serves all five.
        int (*read)(LPCTSTR);
        CString (*write)(int);
        std::vector<LPCTSTR> names;  // index is the value
        int readDefault;
        LPCTSTR writeDefault;
    };
    // The names stand in the order of the enumeration values. TextAlign is the table whose default
    // is not its first value: unknown texts give 1, "Center".
    const Table tables[] = {
        {[](LPCTSTR t) { return static_cast<int>(CUtility::ControlStyle(t)); },
         CUtility::ControlStyleString,
         {_T("Standard"), _T("Bmp"), _T("WinXP"), _T("Flash"), _T("Anim"), _T("WinXPEx"),
          _T("Alpha")},
         0,
         _T("Standard")},
        {[](LPCTSTR t) { return static_cast<int>(CUtility::TextAlign(t)); },
         CUtility::TextAlignString,
         {_T("Left"), _T("Center"), _T("Right")},
         1,
         _T("Center")},
        {[](LPCTSTR t) { return static_cast<int>(CUtility::MenuOption(t)); },
         CUtility::MenuOptionString,
         {_T("Standard"), _T("CheckBox"), _T("Checked")},
         0,
         _T("Standard")},
        {[](LPCTSTR t) { return static_cast<int>(CUtility::MenuType(t)); },
         CUtility::MenuTypeString,
         {_T("String"), _T("Separator")},
         0,
         _T("String")},
        {[](LPCTSTR t) { return static_cast<int>(CUtility::VirtualControlType(t)); },
         CUtility::VirtualControlTypeString,
         {_T("Unknown"), _T("Image"), _T("Anim")},
         0,
         _T("Unknown")},
    };
    for (const Table& table : tables) {
        for (int value = 0; value < static_cast<int>(table.names.size()); ++value) {
            CString name = table.write(value);
            EXPECT_EQ(name, table.names[value]);
            EXPECT_EQ(table.read(name), value) << Show(name);
            // Two copies, because MakeUpper and MakeLower change the string in place. Reading
            // ignores letter case, while writing gives the one spelling of the table.
            CString upper(name), lower(name);
            EXPECT_EQ(table.read(upper.MakeUpper()), value) << Show(name);
            EXPECT_EQ(table.read(lower.MakeLower()), value) << Show(name);
        }
        EXPECT_EQ(table.read(nullptr), table.readDefault);
        EXPECT_EQ(table.read(_T("NoSuchName")), table.readDefault);
        EXPECT_EQ(table.read(_T("")), table.readDefault);
        // The first value past the end and -1 are the nearest ones outside the table on either
        // side.
        EXPECT_EQ(table.write(static_cast<int>(table.names.size())), table.writeDefault);
        EXPECT_EQ(table.write(-1), table.writeDefault);
    }
}

TEST(UtilityTexts, CopiesNamesAndLinks) {
    // Both conversions return arrays made with new[], which the caller must delete; the array form
    // of unique_ptr does it.
    std::unique_ptr<WCHAR[]> wide(CUtility::StrToUnicode(_T("ab")));
    EXPECT_EQ(CStringW(wide.get()), CStringW(u"ab"));
    std::unique_ptr<char[]> bytes(CUtility::StrToMBCS(_T("ab")));
    EXPECT_STREQ(bytes.get(), "ab");
#ifdef UNICODE
    // The euro sign is 0x80 in the ANSI code page 1252.
    std::unique_ptr<char[]> euro(CUtility::StrToMBCS(u"\u20AC"));
#else
    std::unique_ptr<char[]> euro(CUtility::StrToMBCS("\x80"));
    std::unique_ptr<WCHAR[]> wideEuro(CUtility::StrToUnicode("\x80"));
    // The conversion goes through the code page; simply widening the byte would give U+0080.
    EXPECT_EQ(wideEuro[0], static_cast<WCHAR>(0x20AC));
#endif
    EXPECT_STREQ(euro.get(), "\x80");

    // Backslashes, blanks, dots and braces become underscores, while the drive's colon stays, and
    // "_MUTEX_" is added at the end. Windows treats a backslash in a mutex name as a namespace
    // separator, so a raw path would not do as a name.
    EXPECT_EQ(CUtility::CreateMutexNameFromFile(_T("C:\\Data\\a b.xml")),
              _T("C:_Data_a_b_xml_MUTEX_"));
    EXPECT_EQ(CUtility::CreateMutexNameFromFile(_T("{x}")), _T("_x__MUTEX_"));

    for (TextInt row : {TextInt{_T("\\\\?\\usb#vid_1"), 1},
                        {_T("\\\\?\\USB#VID"), 1},
                        {_T("\\\\?\\usb"), 1},
                        {_T("\\\\?\\us"), 0},
                        {_T("\\\\.\\usb#1"), 0},
                        {_T(""), 0}})
        EXPECT_EQ(CUtility::IsUsbSymbolicLink(row.text), row.value != 0) << Show(row.text);
}

TEST(UtilityTexts, LibraryNamesOfTheBuildsWidth) {
    struct Row {
        LPCTSTR path;
        LPCTSTR wide;
    };
    // The U goes before the last dot of the file name, or to the end if the name has none. The dot
    // in the folder "a.b" is passed over.
    for (Row row : {Row{_T("Basewerk.dll"), _T("BasewerkU.dll")},
                    {_T("C:\\lib\\zezadov.ds"), _T("C:\\lib\\zezadovU.ds")},
                    {_T("C:\\a.b\\name"), _T("C:\\a.b\\nameU")},
                    {_T("x.tar.gz"), _T("x.tarU.gz")}}) {
#ifdef UNICODE
        EXPECT_EQ(CUtility::MultiCompilLibrary(row.path), row.wide) << Show(row.path);
#else
        // The 8-bit build loads the library under its plain name, so the path comes back
        // unchanged.
        EXPECT_EQ(CUtility::MultiCompilLibrary(row.path), row.path) << Show(row.path);
#endif
    }
    // A path longer than the system's path limit is handled whole.
    CString longName(_T('d'), 400);
    longName += _T(".dll");
#ifdef UNICODE
    EXPECT_EQ(CUtility::MultiCompilLibrary(longName), CString(_T('d'), 400) + _T("U.dll"));
#else
    EXPECT_EQ(CUtility::MultiCompilLibrary(longName), longName);
#endif
}

TEST(UtilityTexts, ShortStringsFitTheColumn) {
    // A new memory context measures with the system font: 8 units a character.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // Guards the numbers below, which rest on 6 * 8 = 48 units; with another font this line fails
    // first.
    ASSERT_EQ(dc.GetTextExtent(CString(_T("abcdef"))).cx, 48);
    EXPECT_EQ(CUtility::MakeShortString(&dc, _T("abcdef"), 48), _T("abcdef"));
    // The dots take 24 units, which leaves 23 for text, enough for two characters of 8. At 40 the
    // two still fit exactly, and at 39 only one does.
    EXPECT_EQ(CUtility::MakeShortString(&dc, _T("abcdef"), 47), _T("ab..."));
    EXPECT_EQ(CUtility::MakeShortString(&dc, _T("abcdef"), 40), _T("ab..."));
    EXPECT_EQ(CUtility::MakeShortString(&dc, _T("abcdef"), 39), _T("a..."));
    // At least one character is kept, so the result can be wider than the column: "a..." takes 32
    // units where 1 was allowed.
    EXPECT_EQ(CUtility::MakeShortString(&dc, _T("abcdef"), 1), _T("a..."));
    EXPECT_EQ(CUtility::MakeShortString(&dc, _T(""), 1), _T(""));
    // Texts longer than the system's path limit are cut the same way.
    CString longText(_T('x'), 600);
    // 104 units hold 13 characters, ten of the text and three dots.
    EXPECT_EQ(CUtility::MakeShortString(&dc, longText, 8 * 10 + 24),
              CString(_T('x'), 10) + _T("..."));
    EXPECT_EQ(CUtility::MakeShortString(&dc, longText, 8 * 600), longText);
}

TEST(UtilityLanguages, NamesCodesAndLocales) {
    // The index is the language's enumeration value, so the order must follow TLocalizeLanguage,
    // with "Default" last at 24.
    const LPCTSTR names[] = {
        _T("ChineseS"), _T("ChineseT"),  _T("Czech"),   _T("Danish"),     _T("Dutch"),
        _T("English"),  _T("Finnish"),   _T("French"),  _T("German"),     _T("Hungarian"),
        _T("Italian"),  _T("Norwegian"), _T("Polish"),  _T("Portuguese"), _T("Romanian"),
        _T("Russian"),  _T("Slovak"),    _T("Spanish"), _T("Swedish"),    _T("Croatian"),
        _T("Greek"),    _T("Turkish"),   _T("Slovene"), _T("Korean"),     _T("Default")};
    for (int i = 0; i < 25; ++i) {
        auto language = static_cast<TLocalizeLanguage>(i);
        EXPECT_EQ(CUtility::GetLocalizeName(language), names[i]);
        EXPECT_EQ(CUtility::GetLocalizeCode(names[i]), language);
        CString upper(names[i]);
        EXPECT_EQ(CUtility::GetLocalizeCode(upper.MakeUpper()), language);
    }
    // 25 is the first number past the table. It and -1 must not be used as an index and give
    // "Default".
    EXPECT_EQ(CUtility::GetLocalizeName(static_cast<TLocalizeLanguage>(25)), _T("Default"));
    EXPECT_EQ(CUtility::GetLocalizeName(static_cast<TLocalizeLanguage>(-1)), _T("Default"));
    EXPECT_EQ(CUtility::GetLocalizeCode(_T("Klingon")), llDefault);
    EXPECT_EQ(CUtility::GetLocalizeCode(nullptr), llDefault);

    struct Row {
        LPCTSTR name;
        DWORD lcid;
    };
    // Unlike GetLocalizeCode, which found the upper-case names above, this lookup respects letter
    // case: "french" falls back to 2057, just as "Default" and the empty name do.
    for (Row row : {Row{_T("French"), 1036},
                    {_T("french"), 2057},
                    {_T("ChineseS"), 2052},
                    {_T("Spanish"), 3082},
                    {_T("Korean"), 1042},
                    {_T("Default"), 2057},
                    {_T(""), 2057}})
        EXPECT_EQ(CUtility::GetLCIDFromLanguage(row.name), row.lcid) << Show(row.name);
}
