// What the mail tests share: an event closed on every path, and the product's
// SMTP port set to zero so that each mail server takes a free port and tests
// running at once never meet.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "Utility.h"

namespace mailtest {

class TestEvent {
public:
    explicit TestEvent(bool manualReset = true)
        : handle_(CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr)) {}
    ~TestEvent() { CloseHandle(handle_); }
    TestEvent(const TestEvent&) = delete;
    TestEvent& operator=(const TestEvent&) = delete;
    HANDLE get() const { return handle_; }
    bool IsSet() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE handle_;
};

// Call under ASSERT_NO_FATAL_FAILURE.
inline void UseFreeSmtpPort() {
    HKEY key = nullptr;
    const CString path =
        "SOFTWARE\\" +
        CUtility::GetProductName(GetModuleHandleA(CUtility::MultiCompilLibrary("Basewerk.dll")));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    const DWORD any = 0;
    RegSetValueExA(key, "SMTPPort", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&any), sizeof any);
    RegCloseKey(key);
}

}  // namespace mailtest
