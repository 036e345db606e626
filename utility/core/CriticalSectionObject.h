// A recursive lock of this process, over the system's critical section.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"

class BASEWERK_API CCriticalSectionObject {
public:
    CCriticalSectionObject();
    CCriticalSectionObject(const CCriticalSectionObject&) = delete;
    CCriticalSectionObject& operator=(const CCriticalSectionObject&) = delete;
    virtual ~CCriticalSectionObject();

    // Acquire and Enter, Release and Leave are the same operations.
    void Acquire();
    void Enter();
    void Release();
    void Leave();

private:
    std::unique_ptr<CRITICAL_SECTION> m_pSection;
};
