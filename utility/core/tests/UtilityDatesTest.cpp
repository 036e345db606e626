// CUtility's packed date numbers, durations and trace lines, and the module name
// of a program without an application object.
#include <gtest/gtest.h>

#include <string>

#include "ArchiveBytes.h"
#include "DateTimeUtility.h"
#include "Utility.h"
#include "machine/Prompts.h"
#include "TextPatterns.h"

namespace {

// Converts through the ANSI form of the text because gtest messages and the regex helper take
// narrow strings. The equality checks compare the CString values themselves, so a character lost
// in this conversion can't make two different texts look equal.
std::string Show(const CString& text) { return std::string(CStringA(text).GetString()); }
std::string Show(LPCTSTR text) { return Show(CString(text)); }

}  // namespace

// The packed number counts seconds in a calendar of equal months: 86400 for a day, 50 days or
// 4320000 for a month, 12 months or 51840000 for a year from 1970. Months count from 0 but days
// from 1, which is why 1 January 1970 gives 86400 and not 0.
TEST(UtilityDates, PackedDateNumbers) {
    struct Row {
        COleDateTime date;
        int value;
    };
    // The second row traced: 37 * 51840000 + 2 * 4320000 + 9 * 86400 + 14 * 3600 + 5 * 60 =
    // 1927548300. The third row takes the last month, day and second of a year, so a carry into
    // the next field would show.
    for (const Row& row : {Row{COleDateTime(1970, 1, 1, 0, 0, 0), 86400},
                           Row{COleDateTime(2007, 3, 9, 14, 5, 0), 1927548300},
                           Row{COleDateTime(1999, 12, 31, 23, 59, 59),
                               29 * 51840000 + 11 * 4320000 + 31 * 86400 + 86399}}) {
        EXPECT_EQ(CUtility::DateToInt(&row.date), row.value);
        COleDateTime back = CUtility::IntToDate(row.value);
        EXPECT_EQ(back, row.date) << row.value;
        // The CTime overload must pack the same local fields to the same number, without a shift
        // for the time zone.
        CTime local(row.date.GetYear(), row.date.GetMonth(), row.date.GetDay(), row.date.GetHour(),
                    row.date.GetMinute(), row.date.GetSecond());
        EXPECT_EQ(CUtility::DateToInt(&local), row.value);
    }
    // Nothing has prompted so far: valid dates convert without a message box. This is checked
    // before the invalid values below, which do raise one.
    EXPECT_TRUE(plat::PromptRecords().empty());
    // The cast picks the overload, since a bare nullptr would fit both pointer types. The result 0
    // can't be mistaken for a date, because the smallest valid one packs to 86400.
    EXPECT_EQ(CUtility::DateToInt(static_cast<const COleDateTime*>(nullptr)), 0);

    // From June 2011 the number passes the signed limit; it still reads back as its
    // date, as do today's date and the last second the 32 bits hold.
    for (const COleDateTime& date :
         {COleDateTime(2011, 6, 1, 0, 0, 0), COleDateTime(2012, 1, 1, 0, 0, 0),
          COleDateTime(2017, 12, 31, 23, 59, 59), COleDateTime::GetCurrentTime()}) {
        // 1 June 2011 packs to 2147126400, still under INT_MAX; the limit of 2147483647 is passed
        // on 5 June at 03:14:08. The later dates come out negative, so IntToDate has to read its
        // argument as unsigned before it divides.
        int packed = CUtility::DateToInt(&date);
        EXPECT_EQ(CUtility::IntToDate(packed), date) << packed;
    }
    COleDateTime late(2012, 1, 1, 0, 0, 0);
    // The sign is pinned as well as the bits: 42 * 51840000 + 86400 = 2177366400, which as a
    // signed int is -2117600896. Code that orders dates by comparing the signed numbers would put
    // 2012 before 1970.
    EXPECT_LT(CUtility::DateToInt(&late), 0);
    EXPECT_EQ(static_cast<uint32_t>(CUtility::DateToInt(&late)), 42u * 51840000u + 86400u);
    CTime today = CTime::GetCurrentTime();
    // Built from the fields of the same CTime, so a second ticking over between two clock readings
    // can't make the overloads differ.
    COleDateTime todayOle(today.GetYear(), today.GetMonth(), today.GetDay(), today.GetHour(),
                          today.GetMinute(), today.GetSecond());
    EXPECT_EQ(CUtility::DateToInt(&today), CUtility::DateToInt(&todayOle));
    EXPECT_TRUE(plat::PromptRecords().empty());

    // A part out of range is shown to the user (OK only) and the conversion goes on.
    struct Bad {
        int value;
        const char16_t* text;
    };
    // Value 0 unpacks to day 0 of January 1970. The other is below one month of 4320000, so it
    // unpacks to month 1, day 45, 01:00. In both cases the prompt's text is the offending day
    // number.
    for (Bad bad : {Bad{0, u"0"}, Bad{45 * 86400 + 3600, u"45"}}) {
        // Records are cleared and the answer is queued before the conversion, because the prompt
        // is raised inside IntToDate and the size check expects exactly one record for each value.
        plat::ResetPrompts();
        plat::PushPromptAnswer(IDOK, u"invalid day");
        COleDateTime date = CUtility::IntToDate(bad.value);
        auto prompts = plat::PromptRecords();
        ASSERT_EQ(prompts.size(), 1u) << bad.value;
        EXPECT_TRUE(prompts[0].scripted);
        EXPECT_EQ(prompts[0].answer, IDOK);
        EXPECT_EQ(prompts[0].caption, u"invalid day");
        EXPECT_EQ(prompts[0].text, bad.text);
        // The low four bits of a message box style select its buttons; the mask leaves out icon
        // and modality flags.
        EXPECT_EQ(prompts[0].style & 0xF, static_cast<UINT>(MB_OK));
        EXPECT_NE(date.GetStatus(), COleDateTime::valid);
    }
}

// Each text function is run on both date types, and the two results are held against one expected
// text, so a change to one overload alone fails here.
TEST(UtilityDates, Texts) {
    COleDateTime date(2007, 3, 9, 14, 5, 9);
    CTime local(2007, 3, 9, 14, 5, 9);
    // The accented letter is given by its number, 0xE0 in Unicode and in code page 1252, so the
    // expected text doesn't depend on the encoding of the source file. The 0 ends the string.
    const TCHAR at[] = {static_cast<TCHAR>(0xE0), 0};
    struct Row {
        CString ole, time;
        CString expected;
    };
    const Row rows[] = {
        {CUtility::DateToStr(&date), CUtility::DateToStr(&local), _T("(2007,3,9,14,5,9)")},
        {CUtility::DateToStr2(&date), CUtility::DateToStr2(&local), _T("09/03/2007")},
        {CUtility::DateToStr3(&date), CUtility::DateToStr3(&local),
         CString(_T("09/03/2007 ")) + at + _T(" 14h05")},
        {CUtility::TimeToStr(&date), CUtility::TimeToStr(&local), _T("14h05m09")},
        {CUtility::TimeToStr2(&date), CUtility::TimeToStr2(&local), _T("14h05")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.ole, row.expected) << Show(row.expected);
        EXPECT_EQ(row.time, row.expected) << Show(row.expected);
    }
    // A typed null selects the COleDateTime overloads. No date gives an empty text, not a text of
    // zeros.
    const COleDateTime* none = nullptr;
    for (const CString& text :
         {CUtility::DateToStr(none), CUtility::DateToStr2(none), CUtility::DateToStr3(none),
          CUtility::TimeToStr(none), CUtility::TimeToStr2(none)})
        EXPECT_TRUE(text.IsEmpty());
    // A one-digit hour shows what 14 can't: the hour is not padded, while minutes and seconds are
    // always two digits.
    COleDateTime early(2007, 1, 2, 3, 4, 5);
    EXPECT_EQ(CUtility::TimeToStr(&early), _T("3h04m05"));

    // Back from text: missing fields are 0, fields past the sixth do not count.
    struct Back {
        LPCTSTR text;
        COleDateTime date;
    };
    // A field counts only once a comma or the closing bracket ends it. In the last row the 3 has
    // nothing after it, so the seconds stay 0.
    for (const Back& back : {Back{_T("(2007,3,9,14,5,0)"), COleDateTime(2007, 3, 9, 14, 5, 0)},
                             Back{_T("(2007,3,9)"), COleDateTime(2007, 3, 9, 0, 0, 0)},
                             Back{_T("(2007,3,9,14,5,0,99)"), COleDateTime(2007, 3, 9, 14, 5, 0)},
                             Back{_T("(2007,3,9,1,2,3"), COleDateTime(2007, 3, 9, 1, 2, 0)}})
        EXPECT_EQ(CUtility::StrToDate(back.text), back.date) << Show(back.text);
    EXPECT_EQ(CUtility::StrToDate(CUtility::DateToStr(&date)), date);
    // Texts without a single field give a date-time that is not valid. A null pointer is a
    // different case, tested next: it stands for the current time.
    for (LPCTSTR bad : {_T(""), _T("("), _T("()")})
        EXPECT_NE(CUtility::StrToDate(bad).GetStatus(), COleDateTime::valid) << Show(bad);
    // The result depends on the clock, so it is bracketed between a reading before the call and
    // one after it.
    COleDateTime before = COleDateTime::GetCurrentTime();
    COleDateTime now = CUtility::StrToDate(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, COleDateTime::GetCurrentTime());
    EXPECT_TRUE(CUtility::AddToDate(&date, 5));
    EXPECT_EQ(date, COleDateTime(2007, 3, 9, 14, 5, 9));
}

TEST(UtilityDates, ArchiveForm) {
    COleDateTime date(2007, 3, 9, 14, 5, 9);
    Bytes expected;
    // The stored form is six ints in this order, from year to second, with no header. Both date
    // types write the same bytes, so an archive written from one can be read into the other.
    for (int field : {2007, 3, 9, 14, 5, 9}) PutInt(expected, field);
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { CUtility::SerializeTime(&date, ar); }), expected);
    CTime local(2007, 3, 9, 14, 5, 9);
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { CUtility::SerializeTime(&local, ar); }), expected);

    COleDateTime loaded;
    CTime loadedLocal;
    EXPECT_EQ(LoadBytes(expected, [&](CArchive& ar) { CUtility::SerializeTime(&loaded, ar); }), 0);
    EXPECT_EQ(loaded, date);
    EXPECT_EQ(LoadBytes(expected, [&](CArchive& ar) { CUtility::SerializeTime(&loadedLocal, ar); }),
              0);
    EXPECT_EQ(loadedLocal, local);
    // Nothing for no date-time; a short form ends in the archive's exception.
    EXPECT_TRUE(StoredBytes([](CArchive& ar) {
                    CUtility::SerializeTime(static_cast<CTime*>(nullptr), ar);
                }).empty());
    // With four-byte ints the full form is 24 bytes; 20 hold year to minute, and the read of the
    // seconds runs into the end.
    Bytes shortForm(expected.begin(), expected.begin() + 20);
    EXPECT_NE(LoadBytes(shortForm, [&](CArchive& ar) { CUtility::SerializeTime(&loaded, ar); }), 0);
}

TEST(UtilityDates, SixNumbersAndDurations) {
    _DateInts ints{};
    COleDateTime date(2007, 3, 9, 14, 5, 9);
    CUtility::DateToInts(&date, ints);
    EXPECT_EQ(ints.year, 2007);
    EXPECT_EQ(ints.month, 3);
    EXPECT_EQ(ints.day, 9);
    EXPECT_EQ(ints.hour, 14);
    EXPECT_EQ(ints.minute, 5);
    EXPECT_EQ(ints.second, 9);
    CTime time;
    // The way back goes into a CTime although the numbers came from a COleDateTime, so the struct
    // is shown to carry fields between the two types.
    CUtility::IntsToDate(ints, &time);
    EXPECT_EQ(time.GetYear(), 2007);
    EXPECT_EQ(time.GetHour(), 14);
    EXPECT_EQ(time.GetSecond(), 9);

    struct Row {
        DWORD ms;
        LPCTSTR text;
    };
    // 3723004 ms is 3600000 + 2 * 60000 + 3 * 1000 + 4. Milliseconds are padded to four digits, so
    // 999 reads 0999, and hours are neither padded nor wrapped at 24.
    for (Row row : {Row{3723004, _T("1:02:03:0004")},
                    {59999, _T("0:00:59:0999")},
                    {0, _T("0:00:00:0000")},
                    {100 * 3600000u, _T("100:00:00:0000")}})
        EXPECT_EQ(CUtility::TickToStr(row.ms), row.text) << row.ms;
}

// The two flags put the date and the time in front of the text. With both off the line is the text
// and its line end, and a null text counts as empty.
TEST(UtilityTrace, LineForms) {
    EXPECT_EQ(CUtility::Trace(_T("x"), false, false), _T("x\r\n"));
    EXPECT_EQ(CUtility::Trace(nullptr, false, false), _T("\r\n"));

    CTime before = CTime::GetCurrentTime();
    std::string both = Show(CUtility::Trace(_T("x"), true, true));
    // Day and month padded with a blank, the year whole; milliseconds padded to three.
    std::vector<std::string> m;
    ASSERT_TRUE(plat::testing::RegexMatch(
        both, R"(([ 123]\d)/([ 1]\d)/(\d{4}) - (\d\d):(\d\d):(\d\d):-( {0,2}\d{1,3}) : x\r\n)", &m))
        << both;
    // The pattern alone would accept up to five characters here, such as two blanks and three
    // digits; the length check fixes the field at three.
    EXPECT_EQ(m[7].length(), 3u);
    char expected[16];
    // Two digits, two digits, four digits and two slashes make the ten characters compared below.
    snprintf(expected, sizeof expected, "%2d/%2d/%04d", before.GetDay(), before.GetMonth(),
             before.GetYear());
    EXPECT_EQ(both.substr(0, 10), expected);

    // With the date alone its trailing " - " stays, followed directly by " : ", hence the two
    // blanks in the pattern.
    EXPECT_TRUE(plat::testing::RegexMatch(Show(CUtility::Trace(_T("y"), true, false)),
                                          R"([ 123]\d/[ 1]\d/\d{4} -  : y\r\n)"));
    EXPECT_TRUE(plat::testing::RegexMatch(Show(CUtility::Trace(_T("y"), false, true)),
                                          R"(\d\d:\d\d:\d\d:- {0,2}\d{1,3} : y\r\n)"));
}

TEST(UtilityModules, WithoutAnApplicationObject) {
    // Precondition of the whole test: the fallback name and the path without a folder are expected
    // only while no application object exists.
    ASSERT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(CUtility::GetModuleFileNameW(), _T("_UNKNOWN_APP_"));
    EXPECT_EQ(CUtility::GetModulePath(_T("x.xml")), _T("x.xml"));
    EXPECT_EQ(CUtility::GetModuleName(), _T("_UNKNOWN_APP_"));
}

TEST(DateTimeUtility, ComparisonsInBothForms) {
    struct Row {
        COleDateTime a, b;
        int date, time, both;
    };
    // Results are exactly -1, 0 or 1. In the fourth row the later day has the earlier hour, so
    // date and time disagree and the date decides. In the last row the year outweighs a larger
    // month and day.
    const Row rows[] = {
        {COleDateTime(2007, 3, 9, 10, 0, 0), COleDateTime(2007, 3, 9, 11, 0, 0), 0, -1, -1},
        {COleDateTime(2007, 3, 9, 11, 0, 0), COleDateTime(2007, 3, 9, 10, 0, 0), 0, 1, 1},
        {COleDateTime(2007, 3, 9, 10, 0, 0), COleDateTime(2007, 3, 9, 10, 0, 0), 0, 0, 0},
        {COleDateTime(2007, 3, 10, 1, 0, 0), COleDateTime(2007, 3, 9, 23, 0, 0), 1, -1, 1},
        {COleDateTime(2006, 12, 31, 0, 0, 1), COleDateTime(2007, 1, 1, 0, 0, 0), -1, 1, -1},
    };
    for (const Row& r : rows) {
        CTime a(r.a.GetYear(), r.a.GetMonth(), r.a.GetDay(), r.a.GetHour(), r.a.GetMinute(),
                r.a.GetSecond());
        CTime b(r.b.GetYear(), r.b.GetMonth(), r.b.GetDay(), r.b.GetHour(), r.b.GetMinute(),
                r.b.GetSecond());
        EXPECT_EQ(CDateTimeUtility::CompareDate(r.a, r.b), r.date);
        EXPECT_EQ(CDateTimeUtility::CompareTime(r.a, r.b), r.time);
        EXPECT_EQ(CDateTimeUtility::Compare(r.a, r.b), r.both);
        EXPECT_EQ(CDateTimeUtility::CompareDate(a, b), r.date);
        EXPECT_EQ(CDateTimeUtility::CompareTime(a, b), r.time);
        EXPECT_EQ(CDateTimeUtility::Compare(a, b), r.both);
        EXPECT_EQ(CDateTimeUtility::EqualsDate(r.a, r.b), r.date == 0);
        EXPECT_EQ(CDateTimeUtility::EqualsTime(a, b), r.time == 0);
        EXPECT_EQ(CDateTimeUtility::Equals(r.a, r.b), r.both == 0);
        EXPECT_EQ(CDateTimeUtility::Equals(a, b), r.both == 0);
    }
    COleDateTime date(2007, 3, 9, 14, 5, 0);
    CTime local(2007, 3, 9, 14, 5, 0);
    // This DateToInt drops the time of day: 1927548300 - 50700 = 1927497600. TimeToInt gives the
    // 50700 seconds since midnight, so the two add up to CUtility's packed number.
    EXPECT_EQ(CDateTimeUtility::DateToInt(date), 1927548300 - 14 * 3600 - 5 * 60);
    EXPECT_EQ(CDateTimeUtility::DateToInt(local), 1927548300 - 14 * 3600 - 5 * 60);
    EXPECT_EQ(CDateTimeUtility::TimeToInt(date), 14 * 3600 + 5 * 60);
    EXPECT_EQ(CDateTimeUtility::TimeToInt(local), 14 * 3600 + 5 * 60);
}

TEST(DateTimeUtility, Templates) {
    // The two date-times differ in each of their six fields, so a value taken from the wrong one
    // shows in the text.
    COleDateTime first(2007, 3, 9, 14, 5, 0);
    COleDateTime second(2008, 11, 23, 7, 30, 59);
    CTime firstLocal(2007, 3, 9, 14, 5, 0);
    CTime secondLocal(2008, 11, 23, 7, 30, 59);
    struct Row {
        CString ole, time;
        LPCTSTR expected;
    };
    // With an index only the markers carrying that number are replaced, so the plain Day stays in
    // the second row. ToDateMultipleTime fills Hour1 and Minute2 from the same date-time, while
    // ToMultipleDateTime takes 1 from the first and 2 from the second. Repeated markers are all
    // filled, and a null template gives an empty text.
    const Row rows[] = {
        {CDateTimeUtility::ToDate(_T("Day.Month.Year"), first),
         CDateTimeUtility::ToDate(_T("Day.Month.Year"), firstLocal), _T("09.03.2007")},
        {CDateTimeUtility::ToDate(_T("Day1/Month1 Day"), first, 1),
         CDateTimeUtility::ToDate(_T("Day1/Month1 Day"), firstLocal, 1), _T("09/03 Day")},
        {CDateTimeUtility::ToTime(_T("Hour:Minute:Second Hour"), second),
         CDateTimeUtility::ToTime(_T("Hour:Minute:Second Hour"), secondLocal), _T("07:30:59 07")},
        {CDateTimeUtility::ToDateTime(_T("Year-Month-Day Hour:Minute:Second"), first),
         CDateTimeUtility::ToDateTime(_T("Year-Month-Day Hour:Minute:Second"), firstLocal),
         _T("2007-03-09 14:05:00")},
        {CDateTimeUtility::ToDateMultipleTime(_T("Day Hour1h Minute2m"), first),
         CDateTimeUtility::ToDateMultipleTime(_T("Day Hour1h Minute2m"), firstLocal),
         _T("09 14h 05m")},
        {CDateTimeUtility::ToMultipleDateTime(_T("Year1..Year2 Hour1-Hour2 Day"), first, second),
         CDateTimeUtility::ToMultipleDateTime(_T("Year1..Year2 Hour1-Hour2 Day"), firstLocal,
                                              secondLocal),
         _T("2007..2008 14-07 Day")},
        {CDateTimeUtility::ToDate(nullptr, first), CDateTimeUtility::ToTime(nullptr, firstLocal),
         _T("")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.ole, row.expected) << Show(row.expected);
        EXPECT_EQ(row.time, row.expected) << Show(row.expected);
    }
}
