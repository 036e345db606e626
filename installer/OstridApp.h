// The library's application object: the framework's application class with
// nothing added (the library's work is in its plain exports).
#pragma once

#include <afxwin.h>

class COstridApp : public CWinApp {
public:
    COstridApp();
};
