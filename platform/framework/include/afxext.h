// The framework's extensions beyond afxwin.h: here the common controls' classes
// and the drawing, menu and control classes they build on.
#pragma once

#include "afxwin.h"

#include "afxcmn.h"
