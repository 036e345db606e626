/*
 * Wraps a Win32 semaphore of count one. A semaphore has no owning thread, so a second Lock() on
 * the same thread waits too.
 */
#include "SemaphoreLock.h"

CSemaphoreLock::CSemaphoreLock() : m_hSemaphore(::CreateSemaphoreA(nullptr, 1, 1, nullptr)) {}

CSemaphoreLock::~CSemaphoreLock() {
    if (m_hSemaphore) ::CloseHandle(m_hSemaphore);
}

void CSemaphoreLock::Lock() { ::WaitForSingleObject(m_hSemaphore, INFINITE); }

BOOL CSemaphoreLock::Lock(DWORD dwMilliseconds) {
    return ::WaitForSingleObject(m_hSemaphore, dwMilliseconds) == WAIT_OBJECT_0;
}

void CSemaphoreLock::Unlock() { ::ReleaseSemaphore(m_hSemaphore, 1, nullptr); }
