// What the dialog manager's parts share about dialog templates and units.
#pragma once

#include <cstddef>
#include <string>

#include "machine/Dialogs.h"
#include "win32/dialog_script.h"
#include "win32/types.h"

namespace plat {

// Dialog units of a dialog (its font's average character), false for other
// windows.
PLATFORM_API bool DialogBaseUnits(HWND hDlg, int* cx, int* cy);

}  // namespace plat
