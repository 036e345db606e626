// The framework's dialog classes beyond CDialog: property sheets and pages, and the
// common dialogs (file, colour, print).
#pragma once

#include "afxwin.h"

#include "framework/CommonDialogs.h"
#include "framework/PropertySheet.h"
