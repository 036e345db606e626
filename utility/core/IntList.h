// CIntList: the integers written in a text as runs of decimal digits, in order
// (any other character separates them), and back as a comma-separated text.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CIntList : public CList<int, int> {
public:
    CIntList();
    // Every maximal run of the digits 0 to 9 becomes one value.
    explicit CIntList(LPCTSTR text);
    CIntList(const CIntList& other);
    CIntList& operator=(const CIntList& other);
    ~CIntList() override;

    // The values in decimal, separated by "," (empty for an empty list).
    CString ToString() const;
};
