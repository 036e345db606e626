// What the caller of a get-ready request is told, on the proxy's get-ready thread:
// the device is ready in update mode, or it refused.
#pragma once

#include "DevliftApi.h"

class DEVLIFT_API FWGRFUObserver {
public:
    virtual void Notify_GetReadyForUpdate_OK() = 0;
    virtual void Notify_GetReadyForUpdate_NOK() = 0;

protected:
    // The caller owns its observer: the library never deletes one.
    ~FWGRFUObserver() = default;
};
