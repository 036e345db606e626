// Devlift's application object: it lives in the library's own module state and
// starts when the library attaches, leaving the program's application alone.
#pragma once

#include <afxwin.h>

class CDevliftApp : public CWinApp {
public:
    CDevliftApp();

    // Starts the framework's sockets; when they cannot start, the user is told
    // and the library refuses to load.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
