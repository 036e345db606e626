// CUtility's window and process helpers on the windows of a child process (and of
// this one), in the build's text width.
#include <gtest/gtest.h>

#include <string>

#include "Utility.h"

namespace {

constexpr UINT kNote = WM_APP + 2;
// A generous bound on waits for the other process: never reached when things work.
constexpr DWORD kPatience = 6000;

// The helper program with its windows; it signals `event` once they exist.
struct Child {
    PROCESS_INFORMATION pi{};
    HANDLE event = nullptr;

    Child(const std::string& mode, const std::string& titles) {
        std::string name = "BasewerkWindowChild-" + mode;
        event = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
        std::string line =
            std::string("\"") + WINDOW_CHILD_PATH + "\" " + mode + " \"" + name + "\" " + titles;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi))
            ADD_FAILURE() << "CreateProcess: " << GetLastError();
        else if (WaitForSingleObject(event, kPatience) != WAIT_OBJECT_0)
            ADD_FAILURE() << "the child did not start: " << Finish();
    }
    DWORD Finish() {
        WaitForSingleObject(pi.hProcess, kPatience);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    ~Child() {
        if (pi.hProcess) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        CloseHandle(event);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
};

CString TitleOf(HWND window) {
    TCHAR text[100] = {};
    GetWindowText(window, text, 100);
    return text;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

}  // namespace

TEST(UtilityWindows, ChildWindowsFoundMessagedAndClosed) {
    // A window of this process, listed before the child's.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = _T("BasewerkOwnWindow");
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND own =
        CreateWindowEx(0, _T("BasewerkOwnWindow"), _T("Basewerk own window"), WS_OVERLAPPEDWINDOW,
                       0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(CUtility::FindWindowW(_T("own window")), own);

    Child child("close", "\"Basewerk Child First\" \"Basewerk Child Second\"");
    HWND first = CUtility::FindWindowW(_T("Child First"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ProcessOf(first), child.pi.dwProcessId);
    EXPECT_EQ(TitleOf(first), _T("Basewerk Child First"));
    // The first match in the system's order; the search is case-sensitive.
    EXPECT_EQ(CUtility::FindWindowW(_T("Basewerk")), own);
    EXPECT_EQ(CUtility::FindWindowW(_T("child first")), nullptr);
    EXPECT_EQ(CUtility::FindWindowW(nullptr), nullptr);
    CWnd* wnd = CUtility::FindWindowWnd(_T("Child Second"));
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(ProcessOf(wnd->m_hWnd), child.pi.dwProcessId);
    EXPECT_EQ(CUtility::FindWindowWnd(_T("nowhere")), nullptr);

    // The process's first titled window takes the message (its untitled one is
    // skipped).
    // The process's first titled window in the system's order takes the message;
    // its untitled one is skipped.
    CUtility::SendMessageToProcess(&child.pi, kNote, 7, 0);
    HWND noted = CUtility::FindWindowW(_T("Noted 7"));
    ASSERT_NE(noted, nullptr);
    EXPECT_EQ(ProcessOf(noted), child.pi.dwProcessId);
    CUtility::SendMessageToProcess(nullptr, kNote, 8, 0);

    // Every titled window is asked to close; then the child ends by itself.
    CUtility::SafeTerminateProcess(&child.pi);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(noted));
    EXPECT_EQ(child.Finish(), 5u);
    DestroyWindow(own);
}

TEST(UtilityWindows, CloseRequestsAreBounded) {
    Child child("refuse", "\"Basewerk Stubborn\"");
    HWND stubborn = CUtility::FindWindowW(_T("Basewerk Stubborn"));
    ASSERT_NE(stubborn, nullptr);
    CUtility::SafeTerminateProcess(&child.pi);
    EXPECT_TRUE(IsWindow(stubborn));
    EXPECT_EQ(TitleOf(stubborn), _T("Refused 32"));
    EXPECT_EQ(WaitForSingleObject(child.pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}
