// CDateTimeUtility: both date-time types meet in the six plain numbers.
#include "DateTimeUtility.h"

#include <cstdint>

#include "Utility.h"

namespace {

// Both date-time types are reduced to the same six numbers here, so the comparing, packing and
// template code below needs no knowledge of either type.
template <class Date>
_DateInts Fields(const Date& date) {
    _DateInts d{};
    CUtility::DateToInts(&date, d);
    return d;
}

// Reduces a difference of any size to its direction: days 31 and 1 differ by 30 and give 1.
int Sign(int difference) { return difference > 0 ? 1 : difference < 0 ? -1 : 0; }

// The template with every occurrence of the keyword (and its index) replaced.
void Replace(CString& text, LPCTSTR keyword, int index, int value, int digits) {
    CString key(keyword);
    // An index of -1 means no suffix; any other is appended, so Year with index 2 searches for
    // Year2.
    if (index != -1) key.AppendFormat(_T("%d"), index);
    CString number;
    // The width comes from digits and is a minimum: month 3 with two digits becomes 03, while a
    // longer number is not cut.
    number.Format(_T("%0*d"), digits, value);
    // The search is case-sensitive and ignores word bounds. With index 1 and the year 2024, Year1
    // becomes 2024, but Year12 becomes 20242, because its first five characters match.
    text.Replace(key, number);
}

}  // namespace

CDateTimeUtility::CDateTimeUtility() = default;
CDateTimeUtility::~CDateTimeUtility() = default;

// The largest unit that differs decides alone: 2023-12-31 against 2024-01-01 gives -1 from the
// years, and the later month and day of the first date are not looked at.
int CDateTimeUtility::_CompareDate(int yearA, int monthA, int dayA, int yearB, int monthB,
                                   int dayB) {
    if (yearA != yearB) return Sign(yearA - yearB);
    if (monthA != monthB) return Sign(monthA - monthB);
    return Sign(dayA - dayB);
}

// Works from the hour down in the same way, so 10:59:59 against 11:00:00 gives -1.
int CDateTimeUtility::_CompareTime(int hourA, int minuteA, int secondA, int hourB, int minuteB,
                                   int secondB) {
    if (hourA != hourB) return Sign(hourA - hourB);
    if (minuteA != minuteB) return Sign(minuteA - minuteB);
    return Sign(secondA - secondB);
}

// A day counts 86400, a month 50 days and a year twelve such months, so the result is a packed
// number and not seconds elapsed since 1970. 2000-03-15 gives 1555200000 + 8640000 + 1296000 =
// 1565136000. The int is full at 2011-06-05 with 2147472000; the next day wraps to -2147408896.
// Across that point the numbers no longer sort by date, so order dates with CompareDate.
int CDateTimeUtility::_ConvertDateToInt(int year, int month, int day) {
    // Unsigned, as CUtility packs it, so that the number wraps the same way.
    return static_cast<int>(static_cast<uint32_t>(year - 1970) * 51840000u +
                            static_cast<uint32_t>(month - 1) * 4320000u +
                            static_cast<uint32_t>(day) * 86400u);
}

// 23:59:59 gives 86399, one less than the 86400 that a day takes in _ConvertDateToInt, so adding a
// time to a date's number does not reach the next day's.
int CDateTimeUtility::_ConvertTimeToInt(int hour, int minute, int second) {
    return hour * 3600 + minute * 60 + second;
}

// Keywords may stand in any order and number: Day.Month.Year for 2024-03-05 becomes 05.03.2024.
// Time keywords pass through untouched, which lets the result go on to _ToTime. A null template
// gives an empty string.
CString CDateTimeUtility::_ToDate(LPCTSTR text, int year, int month, int day, int index) {
    if (!text) return CString();
    CString result(text);
    Replace(result, _T("Year"), index, year, 4);
    Replace(result, _T("Month"), index, month, 2);
    Replace(result, _T("Day"), index, day, 2);
    return result;
}

// With index 1, Hour1:Minute1 at 09:05 becomes 09:05, while a plain Hour or an Hour2 stays for
// another pass.
CString CDateTimeUtility::_ToTime(LPCTSTR text, int hour, int minute, int second, int index) {
    if (!text) return CString();
    CString result(text);
    Replace(result, _T("Hour"), index, hour, 2);
    Replace(result, _T("Minute"), index, minute, 2);
    Replace(result, _T("Second"), index, second, 2);
    return result;
}

// The public operations of both date-time types, written once.
#define BASEWERK_DATE_FORMS(Date)                                                              \
    int CDateTimeUtility::CompareDate(const Date& a, const Date& b) {                          \
        _DateInts x = Fields(a), y = Fields(b);                                                \
        return _CompareDate(x.year, x.month, x.day, y.year, y.month, y.day);                   \
    }                                                                                          \
    int CDateTimeUtility::CompareTime(const Date& a, const Date& b) {                          \
        _DateInts x = Fields(a), y = Fields(b);                                                \
        return _CompareTime(x.hour, x.minute, x.second, y.hour, y.minute, y.second);           \
    }                                                                                          \
    int CDateTimeUtility::Compare(const Date& a, const Date& b) {                              \
        int date = CompareDate(a, b);                                                          \
        return date != 0 ? date : CompareTime(a, b);                                           \
    }                                                                                          \
    bool CDateTimeUtility::Equals(const Date& a, const Date& b) { return Compare(a, b) == 0; } \
    bool CDateTimeUtility::EqualsDate(const Date& a, const Date& b) {                          \
        return CompareDate(a, b) == 0;                                                         \
    }                                                                                          \
    bool CDateTimeUtility::EqualsTime(const Date& a, const Date& b) {                          \
        return CompareTime(a, b) == 0;                                                         \
    }                                                                                          \
    int CDateTimeUtility::DateToInt(const Date& date) {                                        \
        _DateInts d = Fields(date);                                                            \
        return _ConvertDateToInt(d.year, d.month, d.day);                                      \
    }                                                                                          \
    int CDateTimeUtility::TimeToInt(const Date& date) {                                        \
        _DateInts d = Fields(date);                                                            \
        return _ConvertTimeToInt(d.hour, d.minute, d.second);                                  \
    }                                                                                          \
    CString CDateTimeUtility::ToDate(LPCTSTR text, const Date& date, int index) {              \
        _DateInts d = Fields(date);                                                            \
        return _ToDate(text, d.year, d.month, d.day, index);                                   \
    }                                                                                          \
    CString CDateTimeUtility::ToTime(LPCTSTR text, const Date& date, int index) {              \
        _DateInts d = Fields(date);                                                            \
        return _ToTime(text, d.hour, d.minute, d.second, index);                               \
    }                                                                                          \
    CString CDateTimeUtility::ToDateTime(LPCTSTR text, const Date& date) {                     \
        return ToTime(ToDate(text, date, -1), date, -1);                                       \
    }                                                                                          \
    CString CDateTimeUtility::ToDateMultipleTime(LPCTSTR text, const Date& date) {             \
        return ToTime(ToTime(ToDate(text, date, -1), date, 1), date, 2);                       \
    }                                                                                          \
    CString CDateTimeUtility::ToMultipleDateTime(LPCTSTR text, const Date& first,              \
                                                 const Date& second) {                         \
        CString result = ToDate(ToDate(text, first, 1), second, 2);                            \
        return ToTime(ToTime(result, first, 1), second, 2);                                    \
    }

// Defines the whole public set once per type, so an operation added to the macro needs a
// declaration for each type in the class. The indexed forms chain passes over one text:
// ToMultipleDateTime turns Day1-Day2 for the 3rd and the 7th into 03-Day2 and then 03-07. It makes
// no pass without an index, so a plain Day remains.
BASEWERK_DATE_FORMS(CTime)
BASEWERK_DATE_FORMS(COleDateTime)
