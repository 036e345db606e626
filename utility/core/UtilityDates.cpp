// CUtility: the packed date number, date-times as six numbers, and durations.
#include "Utility.h"

#include <cstdint>

namespace {

const int kMinute = 60;
const int kHour = 3600;
const int kDay = 86400;
const int kMonth = 50 * kDay;
const int kYear = 600 * kDay;

// Stored numbers wrap in 32 bits from June 2011 on; the arithmetic keeps that.
int Pack(const _DateInts& d) {
    uint32_t value = static_cast<uint32_t>(d.year - 1970) * kYear +
                     static_cast<uint32_t>(d.month - 1) * kMonth +
                     static_cast<uint32_t>(d.day) * kDay + static_cast<uint32_t>(d.hour) * kHour +
                     static_cast<uint32_t>(d.minute) * kMinute + static_cast<uint32_t>(d.second);
    return static_cast<int>(value);
}

void ShowOutOfRange(int value, LPCTSTR fault) {
    CString text;
    text.Format(_T("%d"), value);
    ::MessageBox(nullptr, text, fault, MB_OK);
}

CString TwoDigits(int value) {
    CString text;
    text.Format(_T("%02d"), value);
    return text;
}

}  // namespace

void CUtility::DateToInts(const CTime* date, _DateInts& ints) {
    if (!date) return;
    ints = {date->GetYear(), date->GetMonth(),  date->GetDay(),
            date->GetHour(), date->GetMinute(), date->GetSecond()};
}

void CUtility::DateToInts(const COleDateTime* date, _DateInts& ints) {
    if (!date) return;
    ints = {date->GetYear(), date->GetMonth(),  date->GetDay(),
            date->GetHour(), date->GetMinute(), date->GetSecond()};
}

void CUtility::IntsToDate(const _DateInts& ints, CTime* date) {
    if (!date) return;
    *date = CTime(ints.year, ints.month, ints.day, ints.hour, ints.minute, ints.second);
}

void CUtility::IntsToDate(const _DateInts& ints, COleDateTime* date) {
    if (!date) return;
    date->SetDateTime(ints.year, ints.month, ints.day, ints.hour, ints.minute, ints.second);
}

int CUtility::DateToInt(const COleDateTime* date) {
    if (!date) return 0;
    _DateInts ints{};
    DateToInts(date, ints);
    return Pack(ints);
}

int CUtility::DateToInt(const CTime* date) {
    if (!date) return 0;
    _DateInts ints{};
    DateToInts(date, ints);
    return Pack(ints);
}

COleDateTime CUtility::IntToDate(int value) {
    int seconds = value % kDay;
    int days = value / kDay;
    _DateInts d{days / 600 + 1970, (days % 600) / 50 + 1,       days % 50,
                seconds / kHour,   (seconds % kHour) / kMinute, seconds % kMinute};
    if (d.year < 1970) ShowOutOfRange(d.year, _T("invalid year"));
    if (d.month == 0) ShowOutOfRange(d.month, _T("invalid month"));
    if (d.day == 0 || d.day > 31) ShowOutOfRange(d.day, _T("invalid day"));
    if (d.hour > 23) ShowOutOfRange(d.hour, _T("invalid hour"));
    if (d.minute >= 60) ShowOutOfRange(d.minute, _T("invalid minute"));
    COleDateTime date;
    IntsToDate(d, &date);
    return date;
}

CString CUtility::TickToStr(DWORD milliseconds) {
    DWORD seconds = milliseconds / 1000;
    CString text;
    text.Format(_T("%d:%s:%s:%s"), static_cast<int>(seconds / 3600),
                TwoDigits(static_cast<int>(seconds / 60 % 60)).GetString(),
                TwoDigits(static_cast<int>(seconds % 60)).GetString(),
                LeadingZero(IntToStr(static_cast<int>(milliseconds % 1000)), 4).GetString());
    return text;
}
