// Owns one kernel-object handle (event, semaphore, thread, file) and closes it
// with itself. Null and INVALID_HANDLE_VALUE both mean "none".
#pragma once

#include <windows.h>

#include <utility>

class CKernelHandle {
public:
    CKernelHandle() = default;
    explicit CKernelHandle(HANDLE handle) : m_handle(handle) {}
    ~CKernelHandle() { Close(); }
    CKernelHandle(CKernelHandle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr)) {}
    CKernelHandle& operator=(CKernelHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    CKernelHandle(const CKernelHandle&) = delete;
    CKernelHandle& operator=(const CKernelHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    // Closes the handle held; true when there was none or it closed.
    bool Close() { return Reset(nullptr); }
    // Takes handle over, closing the one held before.
    bool Reset(HANDLE handle) {
        bool closed = true;
        if (IsValid()) closed = ::CloseHandle(m_handle) != FALSE;
        m_handle = handle;
        return closed;
    }

private:
    HANDLE m_handle = nullptr;
};
