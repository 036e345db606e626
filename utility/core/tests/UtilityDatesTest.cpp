// CUtility's packed date numbers, durations and trace lines, and the module name
// of a program without an application object.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Utility.h"
#include "machine/Prompts.h"

namespace {

std::string Show(const CString& text) { return std::string(CStringA(text).GetString()); }

}  // namespace

TEST(UtilityDates, PackedDateNumbers) {
    struct Row {
        COleDateTime date;
        int value;
    };
    for (const Row& row : {Row{COleDateTime(1970, 1, 1, 0, 0, 0), 86400},
                           Row{COleDateTime(2007, 3, 9, 14, 5, 0), 1927548300},
                           Row{COleDateTime(1999, 12, 31, 23, 59, 59),
                               29 * 51840000 + 11 * 4320000 + 31 * 86400 + 86399}}) {
        EXPECT_EQ(CUtility::DateToInt(&row.date), row.value);
        COleDateTime back = CUtility::IntToDate(row.value);
        EXPECT_EQ(back, row.date) << row.value;
        CTime local(row.date.GetYear(), row.date.GetMonth(), row.date.GetDay(), row.date.GetHour(),
                    row.date.GetMinute(), row.date.GetSecond());
        EXPECT_EQ(CUtility::DateToInt(&local), row.value);
    }
    EXPECT_TRUE(plat::PromptRecords().empty());
    EXPECT_EQ(CUtility::DateToInt(static_cast<const COleDateTime*>(nullptr)), 0);

    // From June 2011 the number wraps to negative, and reading it back shows the fault.
    COleDateTime late(2012, 1, 1, 0, 0, 0);
    int wrapped = CUtility::DateToInt(&late);
    EXPECT_LT(wrapped, 0);
    CUtility::IntToDate(wrapped);
    auto prompts = plat::PromptRecords();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts[0].caption, u"invalid year");
    EXPECT_EQ(prompts[0].style & 0xF, static_cast<UINT>(MB_OK));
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
    CUtility::IntsToDate(ints, &time);
    EXPECT_EQ(time.GetYear(), 2007);
    EXPECT_EQ(time.GetHour(), 14);
    EXPECT_EQ(time.GetSecond(), 9);

    struct Row {
        DWORD ms;
        LPCTSTR text;
    };
    for (Row row : {Row{3723004, _T("1:02:03:0004")},
                    {59999, _T("0:00:59:0999")},
                    {0, _T("0:00:00:0000")},
                    {100 * 3600000u, _T("100:00:00:0000")}})
        EXPECT_EQ(CUtility::TickToStr(row.ms), row.text) << row.ms;
}

TEST(UtilityTrace, LineForms) {
    EXPECT_EQ(CUtility::Trace(_T("x"), false, false), _T("x\r\n"));
    EXPECT_EQ(CUtility::Trace(nullptr, false, false), _T("\r\n"));

    CTime before = CTime::GetCurrentTime();
    std::string both = Show(CUtility::Trace(_T("x"), true, true));
    // Day and month padded with a blank, the year whole; milliseconds padded to three.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        both, m,
        std::regex(
            R"(([ 123]\d)/([ 1]\d)/(\d{4}) - (\d\d):(\d\d):(\d\d):-( {0,2}\d{1,3}) : x\r\n)")))
        << both;
    EXPECT_EQ(m[7].length(), 3);
    char expected[16];
    snprintf(expected, sizeof expected, "%2d/%2d/%04d", before.GetDay(), before.GetMonth(),
             before.GetYear());
    EXPECT_EQ(both.substr(0, 10), expected);

    EXPECT_TRUE(std::regex_match(Show(CUtility::Trace(_T("y"), true, false)),
                                 std::regex(R"([ 123]\d/[ 1]\d/\d{4} -  : y\r\n)")));
    EXPECT_TRUE(std::regex_match(Show(CUtility::Trace(_T("y"), false, true)),
                                 std::regex(R"(\d\d:\d\d:\d\d:- {0,2}\d{1,3} : y\r\n)")));
}

TEST(UtilityModules, WithoutAnApplicationObject) {
    ASSERT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(CUtility::GetModuleFileNameW(), _T("_UNKNOWN_APP_"));
    EXPECT_EQ(CUtility::GetModulePath(_T("x.xml")), _T("x.xml"));
    EXPECT_EQ(CUtility::GetModuleName(), _T("_UNKNOWN_APP_"));
}
