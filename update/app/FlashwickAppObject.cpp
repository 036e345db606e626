// The program's one application object.
#include "FlashwickApp.h"

CFlashwickApp theApp;
