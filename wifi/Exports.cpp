// The exported plain functions.
#include "Airbrack.h"
#include "AirbrackApp.h"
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
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    WifiLog("GetNetworkInterfaces(INTERFACE_TYPE=%s)", CNetworkInterface::InterfaceTypeName(type));
    _WEX_STATUS status;
    if (type < IT_ALL || type > IT_WIFI) {
        status = WEX_INCORRECTPARAMETER;
    } else {
        status =
            AirbrackApp().GetNetworkInterfaces(type, result) ? WEX_SUCCESS : WEX_UNKNOWNFAILURE;
    }
    WifiLog("GetNetworkInterfaces() : exiting (WEX_STATUS=%s)", StatusName(status));
    return status;
}
