// The program's one application object.
#include "WizmoraApp.h"

CWizmoraApp theApp;
