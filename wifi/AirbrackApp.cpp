/*
 * Ties the library's working objects to one global application object, which the exported
 * functions reach through AirbrackApp. InitInstance attaches the debug output first and
 * ExitInstance detaches it last, so log lines written in between go through the same attached
 * instance. The service state is sampled once, in the constructor, and later support queries rely
 * on that sample.
 */
#include "AirbrackApp.h"

#include "DebugOutput.h"
#include "WiFiHelper.h"
#include "WifiLog.h"

namespace {

CAirbrackApp theAirbrackApp;

}  // namespace

CAirbrackApp& AirbrackApp() { return theAirbrackApp; }

CAirbrackApp::CAirbrackApp()
    : CWinApp(nullptr),
      m_pNwapi(nullptr),
      m_bWzcRunningAtLoad(CWiFiHelper::IsWzcServiceRunning() ? TRUE : FALSE) {}

CAirbrackApp::~CAirbrackApp() { delete m_pNwapi; }

BOOL CAirbrackApp::InitInstance() {
    CDebugOutput::Attach();
    if (IsNativeWifiSystem()) m_pNwapi = new CVistaNativeWifiApi;
    m_pInterfaces = std::make_unique<CNetworkInterfaceList>();
    return CWinApp::InitInstance();
}

int CAirbrackApp::ExitInstance() {
    if (IsNativeWifiSystem()) {
        WifiLog("CAirbrackApp::ExitInstance /!\\ ***- m_pNwapi -*** is deleted !!!!! ");
        delete m_pNwapi;
        // Nulled because the destructor deletes this pointer too.
        m_pNwapi = nullptr;
    }
    m_pInterfaces.reset();
    int result = CWinApp::ExitInstance();
    CDebugOutput::Detach();
    return result;
}

BOOL CAirbrackApp::GetNetworkInterfaces(_INTERFACE_TYPE type, CPtrArray& result) {
    // Covers a request that arrives before InitInstance or after ExitInstance.
    if (!m_pInterfaces) m_pInterfaces = std::make_unique<CNetworkInterfaceList>();
    return m_pInterfaces->GetNetworkInterfaces(type, result) == ERROR_SUCCESS;
}

BOOL CAirbrackApp::IsWifiConfigurationSupported() {
    if (!m_bWzcRunningAtLoad) return FALSE;
    return RunWifiConfigurationSupportTest() ? TRUE : FALSE;
}
