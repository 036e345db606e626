// The exported plain functions.
#include "Airbrack.h"
#include "AirbrackApp.h"
#include "WiFiHelper.h"
#include "WifiLog.h"

namespace {

const char* StatusName(_WEX_STATUS status) {
    switch (status) {
        case WEX_SUCCESS:
            return "WEX_SUCCESS";
        case WEX_INCORRECTPARAMETER:
            return "WEX_INCORRECTPARAMETER";
        default:
            return "WEX_UNKNOWNFAILURE";
    }
}

}  // namespace

_WEX_STATUS GetNetworkInterfaces(_INTERFACE_TYPE type, CPtrArray& result) {
    // Makes MFC use this library's module state, not the calling program's, until the function
    // returns; it has to come before any other MFC work in the export.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    WifiLog("GetNetworkInterfaces(INTERFACE_TYPE=%s)", CNetworkInterface::InterfaceTypeName(type));
    _WEX_STATUS status;
    // The test relies on the enumerators running in order from IT_ALL to IT_WIFI. A value outside
    // that range is refused before the interface list is asked, so result keeps what the caller
    // passed in.
    if (type < IT_ALL || type > IT_WIFI) {
        status = WEX_INCORRECTPARAMETER;
    } else {
        status =
            AirbrackApp().GetNetworkInterfaces(type, result) ? WEX_SUCCESS : WEX_UNKNOWNFAILURE;
    }
    WifiLog("GetNetworkInterfaces() : exiting (WEX_STATUS=%s)", StatusName(status));
    return status;
}

int IsWzcServiceRunning() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    WifiLog("IsWzcServiceRunning()");
    bool running = CWiFiHelper::IsWzcServiceRunning();
    WifiLog("IsWzcServiceRunning() : %s", running ? "TRUE" : "FALSE");
    return running ? TRUE : FALSE;
}

void StartWzcService() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    WifiLog("StartWzcService()");
    CWiFiHelper::StartWzcService();
    // The service is queried again because the function returns nothing: the log line is the only
    // report of whether the start worked.
    if (CWiFiHelper::IsWzcServiceRunning())
        WifiLog("StartWzcService() : WZC service started");
    else
        WifiLog("ERROR : StartWzcService() : WZC service NOT started");
}

void StopWzcService() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    WifiLog("StopWzcService()");
    CWiFiHelper::StopWzcService();
    if (!CWiFiHelper::IsWzcServiceRunning())
        WifiLog("StopWzcService() : WZC service stopped");
    else
        WifiLog("ERROR : StopWzcService() : WZC service NOT stopped");
}

void ChangeWzcServiceStartingModeToOnDemand() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    WifiLog("ChangeWzcServiceStartingModeToOnDemand()");
    CWiFiHelper::ChangeWzcServiceStartingModeToOnDemand();
}

int IsWifiConfigurationSupported() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    WifiLog("IsWifiConfigurationSupported()");
    // The answer depends on the service state sampled at load. If the service was stopped then,
    // this stays FALSE even after a successful StartWzcService.
    return AirbrackApp().IsWifiConfigurationSupported();
}
