// The connections that relay the system's events (power, device changes).
#pragma once

#include "Connection.h"

class CSystemConnection : public CConnection {
public:
    using CConnection::CConnection;
};
