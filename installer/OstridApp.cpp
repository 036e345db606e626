#include "OstridApp.h"

COstridApp::COstridApp() : CWinApp("Ostrid") {}

// The one application object, started when the library attaches.
COstridApp theApp;
