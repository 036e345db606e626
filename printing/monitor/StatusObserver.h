// The monitor's receiver of new status records: a port's language monitor hands
// every record it obtains to each of its observers in turn.
#pragma once

#include "DeviceStatusRecord.h"

class CStatusObserver {
public:
    virtual ~CStatusObserver() = default;
    virtual void Update(const DeviceStatusRecord& record) = 0;

protected:
    CStatusObserver() = default;
    CStatusObserver(const CStatusObserver&) = default;
    CStatusObserver& operator=(const CStatusObserver&) = default;
};
