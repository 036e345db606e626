// Texts of the string table with values put in: only "%s" places take values,
// in order; everything else stays as written.
#include <gtest/gtest.h>

#include "AppText.h"

namespace {

TEST(AppTextTest, OnlyTheGivenValuesAreReadAndStrayConversionsStayAsWritten) {
    struct Case {
        const TCHAR* text;
        std::initializer_list<LPCTSTR> values;
        const TCHAR* shown;
    };
    const Case cases[] = {
        {_T("%s is already running."), {_T("Flashwick")}, _T("Flashwick is already running.")},
        {_T("Open %s: %s"), {_T("C:\\a.fwf"), _T("denied")}, _T("Open C:\\a.fwf: denied")},
        // More places than values: the rest are shown as they stand.
        {_T("%s and %s"), {_T("one")}, _T("one and %s")},
        {_T("No values %s"), {}, _T("No values %s")},
        // Other conversions read nothing.
        {_T("%d%% %n %x %s"), {_T("v")}, _T("%d% %n %x v")},
        // A value's own '%' is not read again.
        {_T("[%s]"), {_T("%s%n")}, _T("[%s%n]")},
        {_T("ends with %"), {_T("v")}, _T("ends with %")},
        {_T(""), {_T("v")}, _T("")},
        // A null value shows as nothing.
        {_T("<%s>"), {nullptr}, _T("<>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.text).GetString());
        EXPECT_EQ(FormatAppText(c.text, c.values), CString(c.shown));
    }
}

}  // namespace
