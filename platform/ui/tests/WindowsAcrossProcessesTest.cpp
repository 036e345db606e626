// Top-level windows of the root's other processes: found by enumeration and
// title, told apart by thread and process, posted to, sent to and closed; a
// process that ends takes its windows with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "machine/Clock.h"
#include "machine/Windows.h"

namespace {

constexpr UINT kAdd = WM_APP + 1;
constexpr UINT kNote = WM_APP + 2;
constexpr UINT kAskBack = WM_APP + 3;
constexpr UINT kDouble = WM_APP + 4;
constexpr UINT kHang = WM_APP + 5;
constexpr UINT kAskForward = WM_APP + 6;
constexpr UINT kCopyData = 0x004A;  // WM_COPYDATA: a pointer to the data

// A generous bound on waits for the other process: never reached when things work.
constexpr DWORD kPatience = 60000;

// The helper program with its window, which signals `event` once it exists (and
// in "vanish" mode ends when `go` is signalled).
struct Child {
    PROCESS_INFORMATION pi{};
    HANDLE event = nullptr;
    HANDLE go = nullptr;

    Child(const std::string& mode, const std::string& title) {
        std::string name = "WindowChild-" + title;
        event = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
        go = CreateEventA(nullptr, FALSE, FALSE, (name + "-go").c_str());
        std::string line = std::string("\"") + WINDOW_CHILD_PATH + "\" " + mode + " \"" + title +
                           "\" \"" + name + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi))
            ADD_FAILURE() << "CreateProcess: " << GetLastError();
        else
            EXPECT_EQ(WaitForSingleObject(event, kPatience), WAIT_OBJECT_0);
    }
    ~Child() {
        if (pi.hProcess) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        CloseHandle(event);
        CloseHandle(go);
    }
    DWORD Finish() {
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, kPatience), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
};

std::u16string TitleOf(HWND h) {
    WCHAR text[300] = {};
    int n = GetWindowTextW(h, text, 300);
    return std::u16string(text, static_cast<size_t>(n));
}

// The top-level windows EnumWindows gives whose title is `title`.
std::vector<HWND> WindowsTitled(const std::u16string& title) {
    struct Search {
        std::u16string title;
        std::vector<HWND> found;
    } search{title, {}};
    EXPECT_TRUE(EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (TitleOf(h) == s->title) s->found.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search)));
    return search.found;
}

// A window of this process that answers kDouble.
struct Doubler {
    HWND hwnd = nullptr;
    Doubler() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == kDouble) return static_cast<LRESULT>(wp) * 2;
            return DefWindowProcW(h, msg, wp, lp);
        };
        wc.lpszClassName = u"CrossProcessDoubler";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"CrossProcessDoubler", u"Doubler", WS_OVERLAPPEDWINDOW, 0, 0, 10,
                               10, nullptr, nullptr, nullptr, nullptr);
    }
    ~Doubler() { DestroyWindow(hwnd); }
};

// Nothing of a window that is gone answers.
void ExpectNoWindow(HWND h) {
    struct Case {
        const char* what;
        DWORD (*probe)(HWND);
        bool setsError;
    } cases[] = {
        {"IsWindow", [](HWND w) -> DWORD { return IsWindow(w); }, false},
        {"GetWindowThreadProcessId",
         [](HWND w) -> DWORD { return GetWindowThreadProcessId(w, nullptr); }, true},
        {"GetWindowTextLengthW", [](HWND w) -> DWORD { return GetWindowTextLengthW(w); }, true},
        {"PostMessageW", [](HWND w) -> DWORD { return PostMessageW(w, kNote, 0, 0); }, true},
        {"SendMessageW", [](HWND w) -> DWORD { return SendMessageW(w, kAdd, 1, 1); }, true},
        {"SetForegroundWindow", [](HWND w) -> DWORD { return SetForegroundWindow(w); }, true},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.probe(h), 0u) << c.what;
        DWORD error = c.setsError ? static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE) : 0;
        EXPECT_EQ(GetLastError(), error) << c.what;
    }
}

TEST(WindowsAcrossProcesses, FoundMessagedAndClosed) {
    Doubler mine;
    ASSERT_NE(mine.hwnd, nullptr);
    Child child("serve", "Child Window One");
    std::vector<HWND> found = WindowsTitled(u"Child Window One");
    ASSERT_EQ(found.size(), 1u);
    HWND h = found[0];
    EXPECT_TRUE(IsWindow(h));
    EXPECT_NE(h, mine.hwnd);
    // This process's own windows come first, in their order.
    std::vector<HWND> all;
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.front(), mine.hwnd);

    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(h, &pid), child.pi.dwThreadId);
    EXPECT_EQ(pid, child.pi.dwProcessId);
    EXPECT_EQ(GetWindowTextLengthW(h), 16);
    EXPECT_EQ(GetWindowTextLengthA(h), 16);
    char narrow[8] = {};
    EXPECT_EQ(GetWindowTextA(h, narrow, 8), 7);
    EXPECT_STREQ(narrow, "Child W");

    // Sent: answered by the child's window procedure, in either width.
    EXPECT_EQ(SendMessageW(h, kAdd, 40, 2), 42);
    EXPECT_EQ(SendMessageA(h, kAdd, 1, -3), -2);
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(h, kAdd, 5, 6, SMTO_NORMAL, 5000, &answer));
    EXPECT_EQ(answer, 11u);
    // The child sends back to this thread's window while this thread waits for it.
    EXPECT_EQ(SendMessageW(h, kAskBack, reinterpret_cast<WPARAM>(mine.hwnd), 21), 43);

    // Posted: queued to the child's thread, which shows it in its title.
    ASSERT_TRUE(PostMessageW(h, kNote, 7, 0));
    ASSERT_EQ(WaitForSingleObject(child.event, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(TitleOf(h), u"Posted 7");
    EXPECT_EQ(WindowsTitled(u"Child Window One").size(), 0u);
    // Sent without waiting for the answer: run on the child's thread all the same.
    ASSERT_TRUE(SendNotifyMessageW(h, kNote, 8, 0));
    ASSERT_EQ(WaitForSingleObject(child.event, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(TitleOf(h), u"Posted 8");

    // Parameters that point into this process's memory do not cross: the system's
    // messages that carry pointers, and the layer's controls' own messages.
    std::vector<HWND> statics = WindowsTitled(u"Child Window One Static");
    ASSERT_EQ(statics.size(), 1u);
    WCHAR text[] = u"never";
    auto lp = reinterpret_cast<LPARAM>(text);
    struct {
        HWND to;
        UINT msg;
    } refused[] = {{h, WM_SETTEXT}, {h, WM_GETTEXT}, {h, kCopyData}, {statics[0], WM_USER + 5}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.msg);
        SetLastError(0);
        EXPECT_FALSE(PostMessageW(r.to, r.msg, 5, lp));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
        SetLastError(0);
        EXPECT_EQ(SendMessageW(r.to, r.msg, 5, lp), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(TitleOf(h), u"Posted 8");

    // Closed: the window goes, and the child's loop with it.
    SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(WindowsTitled(u"Posted 8").size(), 0u);
    EXPECT_EQ(child.Finish(), 5u);
    ExpectNoWindow(h);
}

// Found by title after this process's own windows (a class name finds none of
// them: their class is not known here); brought forward, the window's process
// learns it from the root while this process's foreground stays as it was.
TEST(WindowsAcrossProcesses, FoundByTitleAndCalledForward) {
    Doubler mine;
    ASSERT_NE(mine.hwnd, nullptr);
    Child child("serve", "Child Window Four");
    std::vector<HWND> titled = WindowsTitled(u"Child Window Four");
    ASSERT_EQ(titled.size(), 1u);
    HWND h = titled[0];
    std::vector<HWND> statics = WindowsTitled(u"Child Window Four Static");
    ASSERT_EQ(statics.size(), 1u);
    struct Case {
        const char* what;
        HWND found;
        HWND expected;
    } cases[] = {
        {"title", FindWindowW(nullptr, u"Child Window Four"), h},
        {"title in 8-bit text, other case", FindWindowA(nullptr, "child window four"), h},
        {"own window first", FindWindowW(nullptr, u"Doubler"), mine.hwnd},
        {"class named", FindWindowW(u"CrossProcessChild", u"Child Window Four"), nullptr},
        {"after the own window", FindWindowExW(nullptr, mine.hwnd, nullptr, u"Child Window Four"),
         h},
        {"after the other window", FindWindowExW(nullptr, h, nullptr, u"Child Window Four"),
         nullptr},
        {"after the other window, any title", FindWindowExW(nullptr, h, nullptr, nullptr), nullptr},
        {"other window's second", FindWindowW(nullptr, u"Child Window Four Static"), statics[0]},
        {"no such title", FindWindowW(nullptr, u"Child Window None"), nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;

    HWND foreground = GetForegroundWindow();
    EXPECT_EQ(plat::ForegroundRequests(h), 0u);
    EXPECT_TRUE(SetForegroundWindow(h));
    EXPECT_TRUE(SetForegroundWindow(h));
    EXPECT_EQ(plat::ForegroundRequests(h), 2u);
    EXPECT_EQ(SendMessageW(h, kAskForward, 0, 0), 2);
    EXPECT_EQ(plat::ForegroundRequests(statics[0]), 0u);
    EXPECT_EQ(GetForegroundWindow(), foreground);

    SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.Finish(), 5u);
    EXPECT_EQ(FindWindowW(nullptr, u"Child Window Four"), nullptr);
    EXPECT_EQ(plat::ForegroundRequests(h), 0u);
}

TEST(WindowsAcrossProcesses, EndedProcessesWindowsVanish) {
    // It ends without destroying its window: nothing of the window answers then,
    // whether the process died or ended normally.
    for (auto [mode, code] : {std::pair<const char*, DWORD>{"vanish", 3}, {"leave", 4}}) {
        SCOPED_TRACE(mode);
        std::string title = std::string("Child Window ") + mode;
        std::u16string wide(title.begin(), title.end());
        Child child(mode, title);
        std::vector<HWND> found = WindowsTitled(wide);
        ASSERT_EQ(found.size(), 1u);
        HWND h = found[0];
        EXPECT_TRUE(IsWindow(h));
        SetEvent(child.go);
        EXPECT_EQ(child.Finish(), code);
        EXPECT_EQ(WindowsTitled(wide).size(), 0u);
        EXPECT_EQ(FindWindowW(nullptr, wide.c_str()), nullptr);
        ExpectNoWindow(h);
    }
}

TEST(WindowsAcrossProcesses, AHungPeerDoesNotHoldTheSender) {
    Child child("serve", "Child Window Three");
    std::vector<HWND> found = WindowsTitled(u"Child Window Three");
    ASSERT_EQ(found.size(), 1u);
    HWND h = found[0];
    DWORD_PTR answer = 7;
    SetLastError(0);
    EXPECT_FALSE(SendMessageTimeoutW(h, kHang, 0, 0, SMTO_NORMAL, 200, &answer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(answer, 0u);
    // SendMessage waits no longer than its bound either (on a sped-up clock).
    plat::SetClockSpeed(100);
    SetLastError(0);
    EXPECT_EQ(SendMessageW(h, kAdd, 1, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    plat::SetClockSpeed(1);
    // Its window is still listed while its process runs.
    EXPECT_TRUE(IsWindow(h));
}

}  // namespace
