// A lock private to the process: an unnamed semaphore with a count of one, so
// that no other process can hold it (one that died holding it would block
// every other for ever), and whose failure to be created its owner reports.
#pragma once

#include <afx.h>

class CSemaphoreLock {
public:
    CSemaphoreLock();
    ~CSemaphoreLock();
    CSemaphoreLock(const CSemaphoreLock&) = delete;
    CSemaphoreLock& operator=(const CSemaphoreLock&) = delete;

    // FALSE when the semaphore could not be created (GetLastError tells why).
    BOOL IsValid() const { return m_hSemaphore != nullptr; }
    void Lock();
    // FALSE when the lock was not had within dwMilliseconds.
    BOOL Lock(DWORD dwMilliseconds);
    void Unlock();

    // Holds the lock for a scope.
    class CHold {
    public:
        explicit CHold(CSemaphoreLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~CHold() { m_Lock.Unlock(); }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

    private:
        CSemaphoreLock& m_Lock;
    };

private:
    HANDLE m_hSemaphore;
};
