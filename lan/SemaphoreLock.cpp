#include "SemaphoreLock.h"

CSemaphoreLock::CSemaphoreLock() : m_hSemaphore(::CreateSemaphoreA(nullptr, 1, 1, nullptr)) {}

CSemaphoreLock::~CSemaphoreLock() {
    if (m_hSemaphore) ::CloseHandle(m_hSemaphore);
}

void CSemaphoreLock::Lock() { ::WaitForSingleObject(m_hSemaphore, INFINITE); }

void CSemaphoreLock::Unlock() { ::ReleaseSemaphore(m_hSemaphore, 1, nullptr); }
