// Flashwick's usage and connection-error texts.
#include "AppMessages.h"

#include "AppStringTable.h"
#include "AppText.h"

// Builds two message-box texts. The usage text is assembled line by line, with each switch letter
// put in through a format, while the connection text is looked up in the string table by error
// value. Neither function shows a box or keeps state; the caller gets a finished string.
const TCHAR kUsageCaption[] = _T("Usage of Flashwick.exe");

CString UsageText() {
    CString text = _T("Possible command line parameters :\n\n");
    CString line;
    line.Format(_T("-%c to display this help.\n\n"), _T('h'));
    text += line;
    line.Format(_T("-%c <filename> to open a firmware file\n\n"), _T('o'));
    text += line;
    line.Format(_T("-%c To start the file upload immediately.\n"), _T('s'));
    text += line + _T("This option is valid only if a file was specified.\n\n");
    line.Format(_T("-%c To load the firmware via the USB rather than the Activity\n\n"), _T('u'));
    text += line;
    line.Format(_T("-%c To use the application with the device emulator\n"), _T('e'));
    return text + line;
}

CString ConnectErrorText(DeviceError error) {
    CAppStringTable* strings = CAppStringTable::Instance();
    switch (error) {
        case DE_SEVERAL_DEVICES:
            // The title is a temporary whose characters are passed by pointer. It lives until the
            // whole return expression is done, so FormatAppText can still read it.
            return FormatAppText(strings->GetString(_T("CONNECT_ERR_SEVERAL_DEVICE_FOUND")),
                                 {strings->GetString(_T("AppTitle")).GetString()});
        case DE_NO_DEVICE:
            return strings->GetString(_T("CONNECT_ERR_NODEVICE_FOUND"));
        case DE_NOT_REACHABLE:
            return strings->GetString(_T("CONNECT_ERR_DEVICE_NOT_REACHABLE"));
        default:
            return CString();
    }
}
