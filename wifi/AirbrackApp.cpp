#include "AirbrackApp.h"

#include "DebugOutput.h"
#include "WiFiHelper.h"

namespace {

CAirbrackApp theAirbrackApp;

}  // namespace

CAirbrackApp& AirbrackApp() { return theAirbrackApp; }

CAirbrackApp::CAirbrackApp()
    : CWinApp(nullptr), m_bWzcRunningAtLoad(CWiFiHelper::IsWzcServiceRunning() ? TRUE : FALSE) {}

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

BOOL CAirbrackApp::IsWifiConfigurationSupported() {
    if (!m_bWzcRunningAtLoad) return FALSE;
    return RunWifiConfigurationSupportTest() ? TRUE : FALSE;
}
