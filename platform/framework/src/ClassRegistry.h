// The class lists of the loaded modules, behind CRuntimeClass::FromName and the
// module states' class lists (CRuntimeClassList).
#pragma once

#include <mutex>

#include "framework/Object.h"

namespace afx {

// The framework's global lock (AfxLockGlobals): the class lists and the chains of
// extension libraries. Recursive, so that a holder may read the lists through
// their public members.
std::recursive_mutex& GlobalsLock();

// Adds the class to the list of the module whose image holds the registering
// object (AFX_CLASSINIT, a file-local static of the module that defines the
// class). The class record itself may lie in another image: a program that
// names a library's class record gets its own copy of it.
void RegisterClass(CRuntimeClass* pClass, const void* registrant);
void UnregisterClass(CRuntimeClass* pClass);
// Looks in every module's list, the program's first, then in load order.
CRuntimeClass* FindRegisteredClass(LPCSTR name);
// The newest class of the module's list (its others follow through
// m_pNextClass), or null.
CRuntimeClass* FirstClassOf(HMODULE module);

}  // namespace afx
