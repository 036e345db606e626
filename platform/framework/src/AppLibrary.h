// Libraries' application objects: started when their library attaches, ended when
// it detaches (see CWinApp in framework/App.h). Private to the framework.
#pragma once

#include "framework/App.h"

namespace afx {

// A library's application object, in the library's own module state, from its
// construction to its destruction.
void AddLibraryApp(CWinApp* app, AFX_MODULE_STATE* state);
void RemoveLibraryApp(CWinApp* app);

}  // namespace afx
