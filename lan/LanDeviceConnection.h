// The connections that talk to one device over its link.
#pragma once

#include "Connection.h"

class CLanDeviceConnection : public CConnection {
public:
    using CConnection::CConnection;
};
