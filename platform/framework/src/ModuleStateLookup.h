// String look-up across the current module's resources and its extension
// libraries, for CString::LoadString.
#pragma once

#include <string>

#include "framework/ModuleState.h"

// Searches the current resource handle, then the extension libraries of the
// current module state, then (in a library's state) the program's resources and
// extension libraries. False when none has the string.
bool AfxLookUpStringResource(UINT nID, std::u16string* text);
