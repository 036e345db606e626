#include "DevliftApp.h"

#include <afxsock.h>

#include "DevliftResource.h"

// The map is empty: the framework's map macros name the class for entries there
// are none of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
BEGIN_MESSAGE_MAP(CDevliftApp, CWinApp)
END_MESSAGE_MAP()
#pragma GCC diagnostic pop

CDevliftApp::CDevliftApp() = default;

BOOL CDevliftApp::InitInstance() {
    if (!AfxSocketInit()) {
        AfxMessageBox(IDP_SOCKETS_INIT_FAILED, MB_OK);
        return FALSE;
    }
    return TRUE;
}

// The one application object of the library.
CDevliftApp theDevliftApp;
