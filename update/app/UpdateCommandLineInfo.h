// Flashwick's command line: -s (start the upload at once), -e (the device
// emulator), -9 (skip the check of the file against the device), -u (USB), -h
// (help) and -o <file>. Anything it does not understand asks for the usage box.
#pragma once

#include <afxwin.h>

class CUpdateCommandLineInfo : public CCommandLineInfo {
public:
    CUpdateCommandLineInfo();

    // Each argument as the framework hands it over: a switch without its '-' or '/'.
    void ParseParam(LPCTSTR param, BOOL isSwitch, BOOL isLast) override;

    bool m_bHelp;
    bool m_bStartUpload;
    bool m_bUseEmulator;
    bool m_bSkipCheck;
    bool m_bUseUSB;
    CString m_strFWFileName;

private:
    // The last one-letter switch that takes the next argument ("o"); a blank when none.
    TCHAR m_cLastSwitch;
};
