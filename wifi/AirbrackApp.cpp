#include "AirbrackApp.h"

#include "DebugOutput.h"

namespace {

CAirbrackApp theAirbrackApp;

}  // namespace

CAirbrackApp& AirbrackApp() { return theAirbrackApp; }

CAirbrackApp::CAirbrackApp() : CWinApp(nullptr) {}

CAirbrackApp::~CAirbrackApp() = default;

BOOL CAirbrackApp::InitInstance() {
    CDebugOutput::Attach();
    m_pInterfaces = std::make_unique<CNetworkInterfaceList>();
    return CWinApp::InitInstance();
}

int CAirbrackApp::ExitInstance() {
    m_pInterfaces.reset();
    int result = CWinApp::ExitInstance();
    CDebugOutput::Detach();
    return result;
}

BOOL CAirbrackApp::GetNetworkInterfaces(_INTERFACE_TYPE type, CPtrArray& result) {
    if (!m_pInterfaces) m_pInterfaces = std::make_unique<CNetworkInterfaceList>();
    return m_pInterfaces->GetNetworkInterfaces(type, result) == ERROR_SUCCESS;
}
