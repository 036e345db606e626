// The framework's dialog classes beyond CDialog: property sheets and pages.
#pragma once

#include "afxwin.h"

#include "framework/PropertySheet.h"
