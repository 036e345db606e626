// The agent's command line: only the switch "destroyall" (any letter case, either
// switch character) has an effect; any other switch is refused with the usage
// (words without a switch character are let be).
#pragma once

#include <afxwin.h>

class CVqAgentCommandLineInfo : public CCommandLineInfo {
public:
    CVqAgentCommandLineInfo() = default;
    void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast) override;

    BOOL m_bDestroyAll = 0;
    // A switch other than "destroyall" was given ("--help", "-DestroyAl"): the
    // agent neither starts nor stops any, and says how it is called.
    BOOL m_bUnknownSwitch = 0;
};
