// The class lists of the loaded modules, behind CRuntimeClass::FromName.
#pragma once

#include "framework/Object.h"

namespace afx {

// Adds the class to the list of the module whose image holds the class record.
void RegisterClass(CRuntimeClass* pClass);
void UnregisterClass(CRuntimeClass* pClass);
// Looks in every module's list, the program's first, then in load order.
CRuntimeClass* FindRegisteredClass(LPCSTR name);

}  // namespace afx
