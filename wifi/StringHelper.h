// Text conversions between the system's ANSI code page and UTF-16.
#pragma once

#include <afx.h>

#include "WifiTypes.h"

class AIRBRACK_CLASS CStringHelper {
public:
    CStringHelper() = default;
    CStringHelper(const CStringHelper&) {}
    CStringHelper& operator=(const CStringHelper&) { return *this; }
    virtual ~CStringHelper() = default;

    // A null text gives an empty string.
    static CString WstrToString(LPCWSTR text);
    static CString MbcsToString(LPCSTR text);
    // New terminated buffers (the caller frees them with delete[]); an empty
    // text gives a buffer holding only the terminator.
    static LPWSTR StringToWstr(const CString& text);
    static LPSTR StringToMbcs(const CString& text);
};
