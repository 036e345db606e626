// The version resource of a module this process has loaded, and its texts.
#pragma once

#include <afx.h>

#include <vector>

#include "WifiTypes.h"

class AIRBRACK_CLASS CFileVersionInfo {
public:
    CFileVersionInfo();
    virtual ~CFileVersionInfo();

    // FALSE when the module is not loaded, has no version resource, or its root
    // block lacks the fixed information.
    BOOL Create(LPCSTR moduleName);
    // The text of that name in the first translation's table (language 0, code
    // page 1252 without a translation); empty when absent.
    CString GetString(LPCSTR name) const;

private:
    std::vector<BYTE> m_Block;
    WORD m_wLanguage = 0;
    WORD m_wCodePage = 1252;
};
