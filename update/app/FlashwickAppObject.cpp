// The program's one application object, which is also the host of its dialogs.
#include "FlashwickApp.h"

CFlashwickApp theApp;

CFlashwickHost* FlashwickHost() { return &theApp; }
