// CStringParser: a cursor over a text with an escape character, which reads
// character-set descriptions such as [a-z,0-9]_- (ranges and single characters).
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CStringParser {
public:
    // The text is copied; the escape character is "\" and the position 0.
    explicit CStringParser(LPCTSTR text);
    CStringParser(const CStringParser& other);
    CStringParser& operator=(const CStringParser& other);
    virtual ~CStringParser();

    void SetEscapeChar(TCHAR escape);
    CString GetData() const;
    // The character at the position, advancing by one; an escape character gives
    // the character after it instead, advancing by two.
    TCHAR NextChar();
    void IncPosition(int n);
    void DecPosition(int n);  // never below 0
    void Reset();
    bool EndOfString() const;
    CString Left() const;   // the text before the position
    CString Right() const;  // the text after the character at the position
    // The text from the position up to the delimiter, the position moving onto the
    // delimiter; an empty text (position kept) when no delimiter follows.
    CString NextToken(TCHAR delimiter);
    // Characters, an escape character and its follower counting as one.
    int GetLength() const;
    // Passes tabs and blanks at the position; true when it passed any.
    bool SkipBlanks();
    // Removes tabs and blanks that no escape character protects; the count removed.
    int DeleteBlanks();
    // The characters a description names, in the order named (duplicates kept).
    CString ToCharset();

    // "[" ... "]" with at least 2 characters.
    static bool IsRange(LPCTSTR text);
    // Every character from the second's code to the second-to-last's, for a range of
    // at least 4 characters.
    static CString CharsetFromRange(LPCTSTR text);

protected:
    // The character at the position (0 at or past the end).
    TCHAR GetCurrentChar() const;

private:
    WCHAR m_escape;
    int m_position;
    CString m_text;
};
