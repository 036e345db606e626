// CIntList: one source, built into the library and into programs that keep their
// own copy in their own text width.
#include "IntList.h"

#include <algorithm>

CIntList::CIntList() = default;

CIntList::CIntList(LPCTSTR text) {
    if (!text) return;
    bool inRun = false;
    unsigned long long value = 0;
    for (;; ++text) {
        TCHAR ch = *text;
        if (ch >= _T('0') && ch <= _T('9')) {
            // The C library's unsigned reading of 32 bits: a run too long for it
            // stays at the largest value.
            value = std::min<unsigned long long>(value * 10 + (ch - _T('0')), 0xFFFFFFFFull);
            inRun = true;
            continue;
        }
        if (inRun) AddTail(static_cast<int>(static_cast<unsigned>(value)));
        inRun = false;
        value = 0;
        if (!ch) break;
    }
}

CIntList::CIntList(const CIntList& other) : CList<int, int>() { *this = other; }

CIntList& CIntList::operator=(const CIntList& other) {
    if (this == &other) return *this;
    RemoveAll();
    for (POSITION pos = other.GetHeadPosition(); pos;) AddTail(other.GetNext(pos));
    return *this;
}

CIntList::~CIntList() = default;

CString CIntList::ToString() const {
    CString text;
    bool first = true;
    for (POSITION pos = GetHeadPosition(); pos; first = false) {
        if (!first) text += _T(",");
        text.AppendFormat(_T("%d"), GetNext(pos));
    }
    return text;
}
