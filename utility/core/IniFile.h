// CIniFile: typed reads and writes of one INI file through the system's
// private-profile calls. A missing file, section or key gives the default.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CIniFile : public CObject {
public:
    // The name is 8-bit in both text widths; null gives an empty name.
    explicit CIniFile(const char* file = nullptr);
    ~CIniFile() override;

    // Only the stored number 1 is true.
    bool ReadBool(LPCTSTR section, LPCTSTR key, bool defaultValue);
    int ReadInt(LPCTSTR section, LPCTSTR key, int defaultValue);
    // At most 255 characters; empty when nothing was read.
    CString ReadString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue);

    void WriteBool(LPCTSTR section, LPCTSTR key, bool value);
    void WriteInt(LPCTSTR section, LPCTSTR key, int value);
    void WriteString(LPCTSTR section, LPCTSTR key, LPCTSTR text);

private:
    CString m_file;
};
