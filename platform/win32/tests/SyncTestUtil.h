// Small helpers shared by the kernel-object tests.
#pragma once

#include <windows.h>

// Closes a handle at the end of a scope.
class Owned {
public:
    Owned(HANDLE h = nullptr) : h_(h) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned& operator=(HANDLE h) {
        reset();
        h_ = h;
        return *this;
    }
    void reset() {
        if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = nullptr;
    }
    HANDLE get() const { return h_; }
    operator HANDLE() const { return h_; }

private:
    HANDLE h_;
};

// A generous bound on waits for other threads and processes: never reached when
// things work, and keeps a broken test from hanging.
constexpr DWORD kPatience = 60000;
