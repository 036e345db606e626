/*
 * Gives an application's description two fixed children, resources first and dialogs second; the
 * getters look them up by name, while the copy constructor takes them by position, so the order of
 * the two Add calls has to stay.
 */
#include "LocalizeApp.h"

IMPLEMENT_DYNAMIC(CLocalizeApp, CLocalizeElement)

CLocalizeApp::CLocalizeApp(LPCTSTR name) : CLocalizeElement(name) {
    _SetClassName(_T("App"));
    Add(new CLocalizeResources(_T("Resources")));
    Add(new CLocalizeDialogs(_T("Dialogs")));
}

CLocalizeApp::CLocalizeApp(const CLocalizeApp& source) : CLocalizeElement(source) {
    AddCopy<CLocalizeResources>(source, 0);
    AddCopy<CLocalizeDialogs>(source, 1);
}

CLocalizeApp::~CLocalizeApp() = default;

CLocalizeResources* CLocalizeApp::GetResources() const {
    return dynamic_cast<CLocalizeResources*>(GetCustomObject(_T("Resources")));
}

CLocalizeDialogs* CLocalizeApp::GetDialogs() const {
    return dynamic_cast<CLocalizeDialogs*>(GetCustomObject(_T("Dialogs")));
}
