/*
 * Wraps a heap-allocated system critical section that is initialised and deleted with the object;
 * a thread must leave it as many times as it entered.
 */
#include "CriticalSectionObject.h"

CCriticalSectionObject::CCriticalSectionObject() : m_pSection(new CRITICAL_SECTION) {
    InitializeCriticalSection(m_pSection.get());
}

CCriticalSectionObject::~CCriticalSectionObject() { DeleteCriticalSection(m_pSection.get()); }

void CCriticalSectionObject::Acquire() { EnterCriticalSection(m_pSection.get()); }

void CCriticalSectionObject::Enter() { Acquire(); }

void CCriticalSectionObject::Release() { LeaveCriticalSection(m_pSection.get()); }

void CCriticalSectionObject::Leave() { Release(); }
