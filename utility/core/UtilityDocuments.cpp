// CUtility: the names of the document files the suite's programs make, and
// numbered file names.
#include <Tracelor.h>

#include <climits>

#include "Utility.h"

namespace {

CString TwoDigits(int value) {
    CString text;
    text.Format(_T("%02d"), value);
    return text;
}

// The date number and the tick are written unsigned: a date after the packed
// number's signed wrap, or a tick count past 24 days, would otherwise bring a
// "-" into its field and the name could not be split back.
CString DocumentName(LPCTSTR name, LPCTSTR extension, LPCTSTR login, bool withDate) {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    CString date(_T("0"));
    if (withDate)
        date.Format(_T("%d_%s_%s"), now.GetYear(), TwoDigits(now.GetMonth()).GetString(),
                    TwoDigits(now.GetDay()).GetString());
    const unsigned number = static_cast<unsigned>(CUtility::DateToInt(&now));
    const unsigned tick = static_cast<unsigned>(::GetTickCount());
    CString file;
    if (login)
        file.Format(_T("{%s-%s-%u-%u-%s}.%s"), name ? name : _T(""), date.GetString(), number, tick,
                    login, extension ? extension : _T(""));
    else
        file.Format(_T("{%s-%s-%u-%u}.%s"), name ? name : _T(""), date.GetString(), number, tick,
                    extension ? extension : _T(""));
    return file;
}

// The text between the separator at from and the next one of end; -1 when
// missing. Each found field goes to its output at once.
int Field(const CString& text, int from, TCHAR end, CString* out) {
    int next = text.Find(end, from + 1);
    if (next < 0) return -1;
    *out = text.Mid(from + 1, next - from - 1);
    return next;
}

// The tick field read back as the unsigned number it was written as.
int TickValue(const CString& tick) {
    return static_cast<int>(_tcstoul(tick.GetString(), nullptr, 10));
}

COleDateTime DateOf(const CString& number) {
    return CUtility::IntToDate(static_cast<int>(_tcstoul(number.GetString(), nullptr, 10)));
}

}  // namespace

CString CUtility::FileFactory(LPCTSTR name, LPCTSTR extension, LPCTSTR login, bool withDate) {
    return DocumentName(name, extension, login, withDate);
}

bool CUtility::_Split(LPCTSTR fileName, CString* name, CString* dateNumber, CString* tick,
                      CString* login) {
    if (!fileName || !name || !dateNumber || !tick || !login) return false;
    const CString text(fileName);
    CString date;
    int at = text.Find(_T('{'));
    if (at < 0) return false;
    if ((at = Field(text, at, _T('-'), name)) < 0) return false;
    if ((at = Field(text, at, _T('-'), &date)) < 0) return false;
    if ((at = Field(text, at, _T('-'), dateNumber)) < 0) return false;
    if ((at = Field(text, at, _T('-'), tick)) < 0) return false;
    return Field(text, at, _T('}'), login) >= 0;
}

CString CUtility::_Name(LPCTSTR fileName) {
    CString name, number, tick, login;
    return _Split(fileName, &name, &number, &tick, &login) ? name : CString();
}

CString CUtility::_Login(LPCTSTR fileName) {
    CString name, number, tick, login;
    return _Split(fileName, &name, &number, &tick, &login) ? login : CString();
}

CString CUtility::_DateStr(LPCTSTR fileName) {
    CString name, number, tick, login;
    return _Split(fileName, &name, &number, &tick, &login) ? number : CString();
}

COleDateTime CUtility::_Date(LPCTSTR fileName) { return DateOf(_DateStr(fileName)); }

int CUtility::_Tick(LPCTSTR fileName) {
    CString name, number, tick, login;
    return _Split(fileName, &name, &number, &tick, &login) ? TickValue(tick) : -1;
}

// The form without a login: the tick runs from the third "-" to the "}", and a
// fourth "-" before it (a login) makes the name not of this form.
bool CUtility::_SplitEx(LPCTSTR fileName, CString* name, CString* dateNumber, CString* tick) {
    if (!fileName || !name || !dateNumber || !tick) return false;
    const CString text(fileName);
    CString date;
    int at = text.Find(_T('{'));
    if (at < 0) return false;
    if ((at = Field(text, at, _T('-'), name)) < 0) return false;
    if ((at = Field(text, at, _T('-'), &date)) < 0) return false;
    if ((at = Field(text, at, _T('-'), dateNumber)) < 0) return false;
    if (Field(text, at, _T('}'), tick) < 0) return false;
    return tick->Find(_T('-')) < 0;
}

CString CUtility::_NameEx(LPCTSTR fileName) {
    CString name, number, tick;
    return _SplitEx(fileName, &name, &number, &tick) ? name : CString();
}

CString CUtility::_DateStrEx(LPCTSTR fileName) {
    CString name, number, tick;
    return _SplitEx(fileName, &name, &number, &tick) ? number : CString();
}

COleDateTime CUtility::_DateEx(LPCTSTR fileName) { return DateOf(_DateStrEx(fileName)); }

int CUtility::_TickEx(LPCTSTR fileName) {
    CString name, number, tick;
    return _SplitEx(fileName, &name, &number, &tick) ? TickValue(tick) : -1;
}

bool CUtility::BuildFileNameWithIndex(CString base, CString extension, CString& name) {
    if (base.IsEmpty()) {
        ::ErrorPrintfW("Basewerk", u"CUtility::BuildFileNameWithIndex() : ERROR (%s)",
                       u"parameter strFullFileNameWithoutIndexNorExtension is empty");
        return false;
    }
    if (extension.Left(1) != _T(".")) extension = _T(".") + extension;
    // Every index up to the largest int is tried.
    for (int index = 0;; ++index) {
        CString candidate;
        candidate.Format(_T("%s%d%s"), base.GetString(), index, extension.GetString());
        if (!FileExists(candidate)) {
            name = candidate;
            return true;
        }
        if (index == INT_MAX) return false;
    }
}
