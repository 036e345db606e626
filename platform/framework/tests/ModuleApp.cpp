// A library with an application object of its own and a class: the application
// lives in the library's module state and starts when the library attaches; the
// class is in that state's class list.
#include <afx.h>

#define FWTEST_API __attribute__((visibility("default")))

namespace {

class CLibraryApp : public CWinApp {
public:
    CLibraryApp() : CWinApp(_T("Library Application")) {}

    BOOL InitInstance() override {
        ++starts;
        stateAtStart = AfxGetModuleState();
        appAtStart = AfxGetApp();
        OutputDebugStringA("library application starts\n");
        return TRUE;
    }
    int ExitInstance() override {
        OutputDebugStringA(AfxGetApp() == this ? "library application ends in its own state\n"
                                               : "library application ends elsewhere\n");
        return CWinApp::ExitInstance();
    }

    int starts = 0;
    AFX_MODULE_STATE* stateAtStart = nullptr;
    CWinApp* appAtStart = nullptr;
};

CLibraryApp theLibraryApp;

}  // namespace

class CLibraryRecord : public CObject {
    DECLARE_DYNCREATE(CLibraryRecord)
};
IMPLEMENT_DYNCREATE(CLibraryRecord, CObject)

extern "C" FWTEST_API CWinApp* FwAppObject() { return &theLibraryApp; }
extern "C" FWTEST_API int FwAppStarts() { return theLibraryApp.starts; }
extern "C" FWTEST_API AFX_MODULE_STATE* FwAppStateAtStart() { return theLibraryApp.stateAtStart; }
extern "C" FWTEST_API CWinApp* FwAppAtStart() { return theLibraryApp.appAtStart; }
extern "C" FWTEST_API AFX_MODULE_STATE* FwAppOwnState() { return AfxGetStaticModuleState(); }

// The application object as the library's code sees it in its own state, and in
// its caller's.
extern "C" FWTEST_API CWinApp* FwAppSeenInOwnState() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetApp();
}
extern "C" FWTEST_API CWinApp* FwAppSeenInCallersState() { return AfxGetApp(); }
