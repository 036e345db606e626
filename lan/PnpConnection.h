// A registration for the system's device changes. The library offers none: the
// constructor always refuses with ERROR_NOT_SUPPORTED, so none is ever listed.
#pragma once

#include "SystemConnection.h"

class CPnpConnection : public CSystemConnection {
public:
    // Throws CConnection::CExcep(ERROR_NOT_SUPPORTED).
    CPnpConnection(CConnectionList* pOwner, LPCSTR lpszLink);

    CString GetName() const override { return "CPnpConnection"; }
};
