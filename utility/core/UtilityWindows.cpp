// CUtility: top-level windows of any process of the machine, found by title or
// by process, messaged and closed.
#include "Utility.h"

#include <functional>

namespace {

// At most this many close requests to one process: a window that refuses to
// close, or one that keeps opening new ones, does not hold the caller forever.
const int kMaxCloseRequests = 32;

CString TitleOf(HWND window) {
    CString title;
    int length = ::GetWindowTextLength(window);
    if (length <= 0) return title;
    ::GetWindowText(window, title.GetBuffer(length + 1), length + 1);
    title.ReleaseBuffer();
    return title;
}

// The first top-level window, in the system's order, that has a title and for
// which the test holds; null when none.
HWND FirstTitled(const std::function<bool(HWND, const CString&)>& test) {
    struct Search {
        const std::function<bool(HWND, const CString&)>* test;
        HWND found;
    } search{&test, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            CString title = TitleOf(window);
            if (title.IsEmpty() || !(*s->test)(window, title)) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FirstWindowOf(const PROCESS_INFORMATION* process) {
    const DWORD id = process->dwProcessId;
    return FirstTitled([id](HWND window, const CString&) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        return owner == id;
    });
}

}  // namespace

HWND CUtility::FindWindowW(LPCTSTR text) {
    if (!text) return nullptr;
    const CString part(text);
    return FirstTitled([&part](HWND, const CString& title) { return title.Find(part) >= 0; });
}

CWnd* CUtility::FindWindowWnd(LPCTSTR text) {
    HWND window = FindWindowW(text);
    return window ? CWnd::FromHandle(window) : nullptr;
}

void CUtility::SendMessageToProcess(PROCESS_INFORMATION* process, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
    if (!process) return;
    if (HWND window = FirstWindowOf(process)) ::SendMessage(window, message, wParam, lParam);
}

void CUtility::SafeTerminateProcess(PROCESS_INFORMATION* process) {
    if (!process) return;
    for (int request = 0; request < kMaxCloseRequests; ++request) {
        HWND window = FirstWindowOf(process);
        if (!window) return;
        ::SendMessage(window, WM_CLOSE, 0, 0);
    }
}
