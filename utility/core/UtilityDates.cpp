// CUtility: the packed date number, date-times as six numbers, and durations.
#include "Utility.h"

#include <cstdint>

namespace {

// Turns date-times into a packed 32-bit number, into six plain numbers and into display text, and
// reads some of these forms back. _DateInts is the meeting point: DateToInts breaks both date
// classes into it and IntsToDate builds them from it, while packing, formatting and archiving work
// on the six fields alone. DateToInt and IntToDate share the constants here, so changing one
// alters the meaning of numbers already stored. A null date gives 0, an empty text or no action,
// but StrToDate answers a null text with the current time.
const int kMinute = 60;
const int kHour = 3600;
const int kDay = 86400;
// A month slot is 50 days and a year is 12 such slots, so no field spills into the next and
// division gets each one back. Packed numbers keep date order when compared as unsigned, but the
// difference of two is not elapsed time.
const int kMonth = 50 * kDay;
const int kYear = 600 * kDay;

// Stored numbers pass the signed 32-bit limit in June 2011; the arithmetic is
// unsigned so that they wrap as they always have and read back the same way.
int Pack(const _DateInts& d) {
    // 15 March 2000 at midnight gives 30 * 600 + 2 * 50 + 15 = 18115 days, times 86400 =
    // 1565136000. The day is not reduced by one, so a real date never packs to a day of 0. The
    // unsigned range ends in November 2052.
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
    // A null date leaves ints as the caller had it, so callers zero it first.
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
    // Fields that SetDateTime refuses show in the date's status, not as an exception.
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
    // Read as unsigned, the way DateToInt packs it, so that the numbers written
    // after the signed wrap in June 2011 come back as their dates.
    const uint32_t packed = static_cast<uint32_t>(value);
    // Undoes Pack: 18115 days give 18115 / 600 = 30, so 2000; the remaining 115 / 50 = 2, so month
    // 3; and 115 % 50 = 15, the day.
    const int seconds = static_cast<int>(packed % kDay);
    const int days = static_cast<int>(packed / kDay);
    _DateInts d{days / 600 + 1970, (days % 600) / 50 + 1,       days % 50,
                seconds / kHour,   (seconds % kHour) / kMinute, seconds % kMinute};
    if (d.year < 1970) ShowOutOfRange(d.year, _T("invalid year"));
    if (d.month == 0) ShowOutOfRange(d.month, _T("invalid month"));
    // A day slot can hold 0 to 49, so a number that Pack did not make from a date can land outside
    // 1 to 31. The 0 that DateToInt returns for a null date is one such. The box only reports it:
    // the conversion still goes on.
    if (d.day == 0 || d.day > 31) ShowOutOfRange(d.day, _T("invalid day"));
    if (d.hour > 23) ShowOutOfRange(d.hour, _T("invalid hour"));
    if (d.minute >= 60) ShowOutOfRange(d.minute, _T("invalid minute"));
    COleDateTime date;
    IntsToDate(d, &date);
    return date;
}

CString CUtility::TickToStr(DWORD milliseconds) {
    // Hours are not folded into days and can reach 1193, the most a DWORD of milliseconds holds.
    // 3725042 ms is 3725 s: 1 hour, then 02 and 05, with 42 ms left for the last field.
    DWORD seconds = milliseconds / 1000;
    CString text;
    text.Format(_T("%d:%s:%s:%s"), static_cast<int>(seconds / 3600),
                TwoDigits(static_cast<int>(seconds / 60 % 60)).GetString(),
                TwoDigits(static_cast<int>(seconds % 60)).GetString(),
                LeadingZero(IntToStr(static_cast<int>(milliseconds % 1000)), 4).GetString());
    return text;
}

namespace {

// The date-time forms as one set of six numbers; false for a null date-time.
template <class Date>
bool Fields(const Date* date, _DateInts& d) {
    if (!date) return false;
    CUtility::DateToInts(date, d);
    return true;
}

template <class Date>
CString FormatDateToStr(const Date* date) {
    _DateInts d{};
    CString text;
    // Gives "(2024,3,15,9,5,0)", without padding. StrToDate splits this form again, so the field
    // order and the commas must stay in step with it.
    if (Fields(date, d))
        text.Format(_T("(%d,%d,%d,%d,%d,%d)"), d.year, d.month, d.day, d.hour, d.minute, d.second);
    return text;
}

template <class Date>
CString FormatDateToStr2(const Date* date) {
    _DateInts d{};
    CString text;
    // The temporary strings live until the whole Format call ends, so their GetString pointers
    // stay valid while it reads them. Gives "15/03/2024".
    if (Fields(date, d))
        text.Format(_T("%s/%s/%d"), TwoDigits(d.day).GetString(), TwoDigits(d.month).GetString(),
                    d.year);
    return text;
}

template <class Date>
CString FormatDateToStr3(const Date* date) {
    // "a" with a grave accent: U+00E0, the same byte in the ANSI code page.
    const TCHAR at[] = {static_cast<TCHAR>(0xE0), 0};
    _DateInts d{};
    CString text;
    if (Fields(date, d))
        text.Format(_T("%s/%s/%d %s %dh%s"), TwoDigits(d.day).GetString(),
                    TwoDigits(d.month).GetString(), d.year, at, d.hour,
                    TwoDigits(d.minute).GetString());
    return text;
}

template <class Date>
CString FormatTimeToStr(const Date* date) {
    _DateInts d{};
    CString text;
    // Only the hour goes unpadded: "9h05m07".
    if (Fields(date, d))
        text.Format(_T("%dh%sm%s"), d.hour, TwoDigits(d.minute).GetString(),
                    TwoDigits(d.second).GetString());
    return text;
}

template <class Date>
CString FormatTimeToStr2(const Date* date) {
    _DateInts d{};
    CString text;
    if (Fields(date, d)) text.Format(_T("%dh%s"), d.hour, TwoDigits(d.minute).GetString());
    return text;
}

template <class Date>
void SerializeFields(Date* date, CArchive& ar) {
    if (!date) return;
    _DateInts d{};
    // One list drives both directions, so the order written is the order read; changing it would
    // misread existing archives. Each field takes 32 bits, 24 bytes in all.
    int* fields[] = {&d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second};
    if (ar.IsStoring()) {
        CUtility::DateToInts(date, d);
        for (int* field : fields) CUtility::ArStoreInt(ar, *field);
    } else {
        for (int* field : fields) *field = CUtility::ArLoadInt(ar);
        // The date is set only after all six reads, so an archive exception on a short file leaves
        // it as it was.
        CUtility::IntsToDate(d, date);
    }
}

}  // namespace

// Each pair gives the same text for both date classes, since the templates differ only in which
// DateToInts overload they reach.
CString CUtility::DateToStr(const COleDateTime* date) { return FormatDateToStr(date); }
CString CUtility::DateToStr(const CTime* date) { return FormatDateToStr(date); }
CString CUtility::DateToStr2(const COleDateTime* date) { return FormatDateToStr2(date); }
CString CUtility::DateToStr2(const CTime* date) { return FormatDateToStr2(date); }
CString CUtility::DateToStr3(const COleDateTime* date) { return FormatDateToStr3(date); }
CString CUtility::DateToStr3(const CTime* date) { return FormatDateToStr3(date); }
CString CUtility::TimeToStr(const COleDateTime* date) { return FormatTimeToStr(date); }
CString CUtility::TimeToStr(const CTime* date) { return FormatTimeToStr(date); }
CString CUtility::TimeToStr2(const COleDateTime* date) { return FormatTimeToStr2(date); }
CString CUtility::TimeToStr2(const CTime* date) { return FormatTimeToStr2(date); }
// The stored bytes do not depend on the class, so a time stored from a CTime can be loaded into a
// COleDateTime.
void CUtility::SerializeTime(COleDateTime* date, CArchive& ar) { SerializeFields(date, ar); }
void CUtility::SerializeTime(CTime* date, CArchive& ar) { SerializeFields(date, ar); }

COleDateTime CUtility::StrToDate(LPCTSTR text) {
    if (!text) return COleDateTime::GetCurrentTime();
    // The fields lie between the opening and the closing parenthesis.
    CString whole(text);
    // The first and last characters are dropped whatever they are.
    CString inside = whole.GetLength() >= 2 ? whole.Mid(1, whole.GetLength() - 2) : CString();
    int fields[6] = {};
    int start = 0;
    for (int& field : fields) {
        // After the last field, start is one past the length, which ends the loop; fields not
        // given stay 0, so "(2024,3,15)" means midnight.
        if (start > inside.GetLength()) break;
        int comma = inside.Find(_T(','), start);
        int end = comma < 0 ? inside.GetLength() : comma;
        field = StrToInteger(inside.Mid(start, end - start));
        start = end + 1;
    }
    return COleDateTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

bool CUtility::AddToDate(COleDateTime* /*date*/, int /*value*/) { return true; }
