// `_String` keeps the names of a familiar string interface for callers that expect
// it, and holds nothing: every query answers empty, 0 or "A", every change does
// nothing. `_StringParser` holds one `_WideString` and no behaviour yet.
#pragma once

#include <cstdarg>

#include "Ardavel/WideString.h"

// Stands in for a string class without storing text: constructors, assignments and edits drop
// their arguments, and queries return constants. No call depends on an earlier one, since an
// object has no state of its own to share or to order calls by. Text passed in cannot be read
// back, so after assigning "abc" the length is still 0. The parser class is separate and wraps a
// real wide string member.
class ARDAVEL_API _String : public _Object {
public:
    _String() = default;
    // Not explicit, so a wide or narrow pointer converts implicitly where a `_String` is expected.
    // The pointer is never dereferenced.
    _String(const WCHAR*) {}
    _String(const char*) {}
    _String(const _String&) : _Object() {}
    _String(const WCHAR*, int) {}
    _String(WCHAR, int) {}
    ~_String() override;

    int GetLength() const { return 0; }
    // The index is ignored, even though the length is 0: a loop bounded by `GetLength` runs zero
    // times, while one that waits for a terminating zero never ends.
    WCHAR GetAt(int) const { return u'A'; }
    WCHAR operator[](int) const { return u'A'; }
    // Yields a null pointer, not an empty string, so the result must be checked before being read
    // as text.
    operator const WCHAR*() const { return nullptr; }
    bool IsEmpty() const { return true; }

    // Zero means equal, so any two texts compare as the same.
    int Compare(const WCHAR*) const { return 0; }
    int CompareNoCase(const WCHAR*) const { return 0; }
    int Collate(const WCHAR*) const { return 0; }
    int CollateNoCase(const WCHAR*) const { return 0; }
    // A result of 0 reads as a match at index 0, not as "not found".
    int Find(WCHAR) const { return 0; }
    int Find(const WCHAR*) const { return 0; }
    int Find(WCHAR, int) const { return 0; }
    int Find(const WCHAR*, int) const { return 0; }
    int FindOneOf(const WCHAR*) const { return 0; }
    int ReverseFind(WCHAR) const { return 0; }
    int Remove(WCHAR) { return 0; }
    int Delete(int, int = 1) { return 0; }
    int Insert(int, WCHAR) { return 0; }
    int Insert(int, const WCHAR*) { return 0; }
    int Replace(WCHAR, WCHAR) { return 0; }
    int Replace(const WCHAR*, const WCHAR*) { return 0; }

    _String Left(int) const { return _String(); }
    _String Mid(int) const { return _String(); }
    _String Mid(int, int) const { return _String(); }
    _String Right(int) const { return _String(); }
    _String SpanExcluding(const WCHAR*) const { return _String(); }
    _String SpanIncluding(const WCHAR*) const { return _String(); }

    void Empty() {}
    // Neither the format nor the variable arguments are read.
    void Format(const WCHAR*, ...) {}
    void FormatV(const WCHAR*, va_list) {}
    void FormatMessageW(const WCHAR*, ...) {}
    void MakeLower() {}
    void MakeUpper() {}
    void MakeReverse() {}
    void SetAt(int, WCHAR) {}
    void TrimLeft() {}
    void TrimRight() {}

    _String& operator=(const _String&) { return *this; }
    _String& operator=(const WCHAR*) { return *this; }
    _String& operator=(const char*) { return *this; }
    _String& operator=(WCHAR) { return *this; }
    _String& operator+=(const _String&) { return *this; }
    _String& operator+=(const WCHAR*) { return *this; }
    _String& operator+=(const char*) { return *this; }
    _String& operator+=(WCHAR) { return *this; }
};

class ARDAVEL_API _StringParser : public _Object {
public:
    _StringParser() = default;
    ~_StringParser() override;
    _StringParser(const _StringParser&) = default;
    _StringParser& operator=(const _StringParser&) = default;

    // Returns by value, so changing the result leaves the parser's own string as it was.
    _WideString get_string() const { return string; }

private:
    // No setter exists; only assigning a whole parser replaces it.
    _WideString string;
};
