// CDateTimeUtility: comparisons of date-times and date and time templates, for
// both the framework's date-time types. Only static operations; nothing creates
// an object of it.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CDateTimeUtility {
public:
    CDateTimeUtility();
    virtual ~CDateTimeUtility();

    // 1 when a is later, -1 when it is earlier, 0 when they are equal: the dates
    // only, the times of day only, or both (the date first).
    static int CompareDate(const CTime& a, const CTime& b);
    static int CompareDate(const COleDateTime& a, const COleDateTime& b);
    static int CompareTime(const CTime& a, const CTime& b);
    static int CompareTime(const COleDateTime& a, const COleDateTime& b);
    static int Compare(const CTime& a, const CTime& b);
    static int Compare(const COleDateTime& a, const COleDateTime& b);
    static bool Equals(const CTime& a, const CTime& b);
    static bool Equals(const COleDateTime& a, const COleDateTime& b);
    static bool EqualsDate(const CTime& a, const CTime& b);
    static bool EqualsDate(const COleDateTime& a, const COleDateTime& b);
    static bool EqualsTime(const CTime& a, const CTime& b);
    static bool EqualsTime(const COleDateTime& a, const COleDateTime& b);

    // The packed date number of the date alone (time of day 0).
    static int DateToInt(const CTime& date);
    static int DateToInt(const COleDateTime& date);
    // hour * 3600 + minute * 60 + second.
    static int TimeToInt(const CTime& date);
    static int TimeToInt(const COleDateTime& date);

    // Templates: "Year", "Month", "Day", "Hour", "Minute" and "Second" are
    // replaced by the values (the year with four digits, the others with two);
    // with an index other than -1 the keywords carry it as a suffix (Year1).
    static CString ToDate(LPCTSTR text, const CTime& date, int index = -1);
    static CString ToDate(LPCTSTR text, const COleDateTime& date, int index = -1);
    static CString ToTime(LPCTSTR text, const CTime& date, int index = -1);
    static CString ToTime(LPCTSTR text, const COleDateTime& date, int index = -1);
    static CString ToDateTime(LPCTSTR text, const CTime& date);
    static CString ToDateTime(LPCTSTR text, const COleDateTime& date);
    // The date, and the time with the indexes 1 and 2.
    static CString ToDateMultipleTime(LPCTSTR text, const CTime& date);
    static CString ToDateMultipleTime(LPCTSTR text, const COleDateTime& date);
    // The first date-time with the index 1, the second with the index 2.
    static CString ToMultipleDateTime(LPCTSTR text, const CTime& first, const CTime& second);
    static CString ToMultipleDateTime(LPCTSTR text, const COleDateTime& first,
                                      const COleDateTime& second);

private:
    static int _CompareDate(int yearA, int monthA, int dayA, int yearB, int monthB, int dayB);
    static int _CompareTime(int hourA, int minuteA, int secondA, int hourB, int minuteB,
                            int secondB);
    static int _ConvertDateToInt(int year, int month, int day);
    static int _ConvertTimeToInt(int hour, int minute, int second);
    static CString _ToDate(LPCTSTR text, int year, int month, int day, int index);
    static CString _ToTime(LPCTSTR text, int hour, int minute, int second, int index);
};
