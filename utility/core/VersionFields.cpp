// CVersion's reading of dotted version texts, in a source of its own: the
// installer actions build it in (in 8-bit text) without the rest of the utility
// library.
#include <tchar.h>

#include "Version.h"

DWORD CVersion::ExtractValueFromString(CString text, int index) {
    if (text.IsEmpty() || index < 0) return 0;
    int start = 0;
    for (int field = 0; field < index; ++field) {
        int dot = text.Find(_T('.'), start);
        if (dot < 0) return 0;
        start = dot + 1;
    }
    int end = text.Find(_T('.'), start);
    CString field = text.Mid(start, end < 0 ? text.GetLength() - start : end - start);
    return static_cast<DWORD>(_tcstoul(field, nullptr, 10));
}
