/*
 * Turns command-line switches into the two flags InitInstance acts on; plain words change nothing.
 */
#include "VqAgentCommandLineInfo.h"

void CVqAgentCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL) {
    CString param(pszParam ? pszParam : "");
    param.MakeLower();
    if (bFlag && param == "destroyall") {
        m_bDestroyAll = TRUE;
    } else if (bFlag) {
        m_bUnknownSwitch = TRUE;
    }
}
