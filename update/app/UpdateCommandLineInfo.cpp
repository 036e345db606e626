// Flashwick's command line.
#include "UpdateCommandLineInfo.h"

#include <tchar.h>

CUpdateCommandLineInfo::CUpdateCommandLineInfo()
    : m_bHelp(false),
      m_bStartUpload(false),
      m_bUseEmulator(false),
      m_bSkipCheck(false),
      m_bUseUSB(false),
      m_cLastSwitch(_T(' ')) {}

// The base class is not called, so MFC's own switches and its handling of a bare file name do not
// apply.
void CUpdateCommandLineInfo::ParseParam(LPCTSTR param, BOOL isSwitch, BOOL isLast) {
    if (!param) param = _T("");
    if (isSwitch) {
        // Only one-letter switches exist: "-start" and a lone "-" both ask for help. Letters are
        // compared as typed, so "-S" is not "-s".
        if (_tcslen(param) != 1) {
            m_cLastSwitch = _T(' ');
            m_bHelp = true;
            return;
        }
        TCHAR letter = param[0];
        switch (letter) {
            case _T('9'):
                m_bSkipCheck = true;
                break;
            case _T('e'):
                m_bUseEmulator = true;
                break;
            case _T('h'):
                m_bHelp = true;
                break;
            case _T('s'):
                m_bStartUpload = true;
                break;
            case _T('u'):
                m_bUseUSB = true;
                break;
            default:
                // A letter that waits for its argument; none can follow the last one.
                if (isLast) {
                    m_bHelp = true;
                } else {
                    // For "-o fw.bin" the letter is kept here, and the next call, which is not a
                    // switch, takes "fw.bin" as the file. A bare argument after another letter
                    // asks for help.
                    m_cLastSwitch = letter;
                }
                return;
        }
        m_cLastSwitch = _T(' ');
        return;
    }
    if (m_cLastSwitch == _T('o')) {
        m_strFWFileName = param;
    } else {
        m_bHelp = true;
    }
}
