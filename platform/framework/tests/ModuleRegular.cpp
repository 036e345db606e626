// A library with a module state of its own: its exported functions switch to it,
// so that their resource look-ups find the library's strings first.
#include <afx.h>

#define FWTEST_API __attribute__((visibility("default")))

extern "C" FWTEST_API AFX_MODULE_STATE* FwTestStaticState() { return AfxGetStaticModuleState(); }

// Loads string id in the library's own module state and reports that state's
// handles, as seen inside the scope.
extern "C" FWTEST_API BOOL FwTestLoadInOwnState(UINT id, CString* text, HINSTANCE* instance,
                                                HINSTANCE* resource) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    *instance = AfxGetInstanceHandle();
    *resource = AfxGetResourceHandle();
    return text->LoadString(id);
}

// Loads string id in whatever module state the caller has.
extern "C" FWTEST_API BOOL FwTestLoadInCallersState(UINT id, CString* text) {
    return text->LoadString(id);
}
