// Finds a framework class by its name, as persisted forms and configuration name
// them, and makes objects of it.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CRuntimeClassEx {
public:
    // The class whose name equals the text exactly: the current module's classes
    // first, then those of its extension libraries; null when none.
    static CRuntimeClass* FindRuntimeClass(LPCTSTR name);
    // A new object of that class; null when no class has the name or the class
    // cannot make objects.
    static CObject* CreateObject(LPCTSTR name);
};
