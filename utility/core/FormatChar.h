// CFormatChar and CFormatCharParser: a mask turned into a list of character
// classes, each with a minimum and maximum count, and a check of a whole text
// against that list from left to right without backtracking.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CFormatChar {
public:
    // A maximum of -1 means no upper limit.
    CFormatChar(unsigned short type, int index, int minimum, int maximum);

    unsigned short GetCharType() const;
    int IsSameCharType(unsigned short type) const;
    int GetMinCharsNb() const;
    int GetMaxCharsNb() const;
    // Counts saturate at the limits of int rather than wrap.
    void AdjustMinCharsNb(int delta);
    void AdjustMaxCharsNb(int delta);
    // Takes this element's characters from position on and moves position past
    // them; 0 when the text there does not fit.
    int IsOk(CString text, int& position);

private:
    int VerifyChar(unsigned short character) const;

    unsigned short m_type;
    [[maybe_unused]] int m_index;  // kept as given; nothing reads it
    int m_minimum;
    int m_maximum;
};

class BASEWERK_API CFormatCharParser {
public:
    explicit CFormatCharParser(LPCTSTR mask);
    CFormatCharParser(const CFormatCharParser&) = delete;
    CFormatCharParser& operator=(const CFormatCharParser&) = delete;
    virtual ~CFormatCharParser();

    void SetFormatString(LPCTSTR mask);
    bool Validate(LPCTSTR text);

private:
    void Analyse(LPCTSTR mask);
    void Clean();
    bool IsInteger(LPCTSTR text);
    bool IsFloat(LPCTSTR text);

    CString m_mask;
    CPtrArray m_elements;
};
