/*
 * Maps typed values onto the text entries of an INI file, with the bool methods built on the
 * integer ones and WriteInt on WriteString.
 */
#include "IniFile.h"

#include <windows.h>

#include <iterator>

#include "Utility.h"

CIniFile::CIniFile(const char* file) {
    if (file != nullptr) {
        m_file = CString(file);
    }
}

CIniFile::~CIniFile() = default;

bool CIniFile::ReadBool(LPCTSTR section, LPCTSTR key, bool defaultValue) {
    // The default travels as 1 or 0, so a missing key returns it unchanged, while a stored 2 reads
    // as false.
    return ReadInt(section, key, defaultValue ? 1 : 0) == 1;
}

int CIniFile::ReadInt(LPCTSTR section, LPCTSTR key, int defaultValue) {
    return static_cast<int>(::GetPrivateProfileInt(section, key, defaultValue, m_file));
}

CString CIniFile::ReadString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue) {
    TCHAR buffer[256] = {};
    const DWORD read = ::GetPrivateProfileString(section, key, defaultValue, buffer,
                                                 static_cast<DWORD>(std::size(buffer)), m_file);
    if (read == 0) {
        return CString();
    }
    return CString(buffer);
}

void CIniFile::WriteBool(LPCTSTR section, LPCTSTR key, bool value) {
    WriteInt(section, key, value ? 1 : 0);
}

void CIniFile::WriteInt(LPCTSTR section, LPCTSTR key, int value) {
    WriteString(section, key, CUtility::IntToStr(value));
}

// By the system call's rules a null text deletes the key, and a null key deletes the whole
// section.
void CIniFile::WriteString(LPCTSTR section, LPCTSTR key, LPCTSTR text) {
    ::WritePrivateProfileString(section, key, text, m_file);
}
