// Members of array files named as one path, Archive[<array file>|<member>]: the
// name's parts, and tests, searches and text loading on such names.
#pragma once

#include <afx.h>

#include "ArrayFile.h"
#include "BasewerkApi.h"

class CDictionary;

// Static operations only; no object of it is made.
class BASEWERK_API CDatUtility : public CObject {
public:
    // "Archive[%s|%s]"; empty when either is null.
    static CString CreateFileName(LPCTSTR arrayFile, LPCTSTR member);
    // Longer than 7 characters and beginning with "Archive[" (case-sensitive).
    static bool IsArchiveFileName(LPCTSTR name);
    // The array file and the member of such a name; false when it is none.
    static bool Split(LPCTSTR name, CString& arrayFile, CString& member);
    // Whether the array file holds the member (ignoring case); false on any file
    // or archive error.
    static bool FileExists(LPCTSTR name);
    static bool FileExists(LPCTSTR arrayFile, LPCTSTR member);
    // The array file's members that match the pattern (CArrayFileContainer).
    static bool FileSearch(LPCTSTR arrayFile, LPCTSTR pattern, CDictionary* found);
    // The member's bytes, each widened to one character, up to the first zero
    // byte; empty when it cannot be read.
    static CString LoadStringFromFile(LPCTSTR name);
    static CString LoadStringFromFile(LPCTSTR arrayFile, LPCTSTR member);

private:
    virtual void NoInstances() = 0;
};
