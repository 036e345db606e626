/*
 * Keeps raw observer pointers and ignores null on attach; a pointer attached twice is called twice
 * per record, and one Detach removes both entries.
 */
#include "StatusSubject.h"

#include <algorithm>

void CStatusSubject::Attach(CStatusObserver* pObserver) {
    if (pObserver != nullptr) m_Observers.push_back(pObserver);
}

void CStatusSubject::Detach(CStatusObserver* pObserver) {
    m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), pObserver),
                      m_Observers.end());
}

void CStatusSubject::Notify(const DeviceStatusRecord& record) const {
    for (CStatusObserver* pObserver : m_Observers) pObserver->Update(record);
}
