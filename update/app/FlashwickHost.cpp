// The dialogs' host: the application object.
#include "FlashwickHost.h"

#include <afxwin.h>

CFlashwickHost* FlashwickHost() { return dynamic_cast<CFlashwickHost*>(AfxGetApp()); }
