// The agent's command line: only the switch "destroyall" (any letter case, either
// switch character) has an effect.
#pragma once

#include <afxwin.h>

class CVqAgentCommandLineInfo : public CCommandLineInfo {
public:
    CVqAgentCommandLineInfo() = default;
    void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast) override;

    BOOL m_bDestroyAll = 0;
};
