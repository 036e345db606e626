// CVersion: a version packed in 32 bits (major in bits 31-24, minor in 23-16,
// build in 15-0), read from the registry; all bits set mean "not valid", which
// compares above every valid version. CVersionIE: the installed browser's version.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CVersion : public CObject {
    DECLARE_DYNCREATE(CVersion)

public:
    CVersion();
    CVersion(unsigned int major, unsigned int minor, unsigned int build);
    CVersion(const CVersion& other);
    CVersion& operator=(const CVersion& other);

    // The packed value as 4 bytes, little-endian.
    void Serialize(CArchive& ar) override;
    // "major.minor", then ".build" when the build is not 0; empty when not valid.
    virtual CString GetVersionFormatted() const;

    // 0 with nothing changed for a major number of 256 or more; else keeps the low
    // 8 bits of minor and the low 16 bits of build, and 1.
    int SetVersion(unsigned int major, unsigned int minor, unsigned int build);
    int SetInvalid();
    int IsValid() const;

    // The packed values compared as unsigned numbers.
    int operator<(const CVersion& other) const;
    int operator<=(const CVersion& other) const;
    int operator>(const CVersion& other) const;
    int operator>=(const CVersion& other) const;
    int operator==(const CVersion& other) const;
    int operator!=(const CVersion& other) const;

    // From the local machine's key: its DWORD values "Version", or "VersionMajor"
    // and "VersionMinor"; failing that, the highest of its subkeys named
    // major.minor.build. 1 when a version was found.
    int GetVersionFromRegistry(CString key);

    // The index-th "."-separated field as a decimal number; 0 when there is none.
    static DWORD ExtractValueFromString(CString text, int index);

protected:
    int GetVersionFromVersionValue(CString key);
    int GetVersionFromSubKey(CString key);
    DWORD AssembleVersionNumbers(unsigned int major, unsigned int minor, unsigned int build);
    void DeepCopy(const CVersion& other);

    DWORD m_dwVersion;
};

class BASEWERK_API CVersionIE : public CVersion {
public:
    // 0.0.0, then the version the browser's key holds.
    CVersionIE();

protected:
    // False when the browser's key cannot be opened; a missing "Version" value
    // leaves 0.0.0 and is no failure.
    bool RetrieveInternetExplorerVersion();
};
