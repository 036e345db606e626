// The texts of Flashwick's own message boxes that are made from several pieces:
// the usage box and the connection errors.
#pragma once

#include <afx.h>

#include "DeviceError.h"

// The usage box's caption and its text: the switches -h, -o, -s, -u and -e (the
// check-skipping -9 is not shown).
extern const TCHAR kUsageCaption[];
CString UsageText();

// The connection-error box's text for an error of the device proxy: the string
// table's text of the error, the several-devices one with the program's title put
// in; empty for any other value.
CString ConnectErrorText(DeviceError error);
