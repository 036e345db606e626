// Hands every status record a port's language monitor obtains to its observers (the
// spooler's printer status, the shared record), in the order they were added.
#pragma once

#include <vector>

#include "StatusObserver.h"

class CStatusSubject {
public:
    virtual ~CStatusSubject() = default;  // the observers belong to others

    void Attach(CStatusObserver* pObserver);
    void Detach(CStatusObserver* pObserver);
    void Notify(const DeviceStatusRecord& record) const;

protected:
    CStatusSubject() = default;
    CStatusSubject(const CStatusSubject&) = delete;
    CStatusSubject& operator=(const CStatusSubject&) = delete;

private:
    std::vector<CStatusObserver*> m_Observers;
};
