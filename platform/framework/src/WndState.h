// The calling thread's window state of the framework: its handle maps, the window
// being created, the message being handled (for CWnd::Default) and the window
// whose control notifications are held back during data exchange.
#pragma once

#include <windows.h>

#include <unordered_map>

class CWnd;

struct AfxThreadWndState {
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, CWnd*> temporary;
    CWnd* creating = nullptr;        // CWnd::CreateEx, taken by AfxWndProc
    CWnd* creatingDialog = nullptr;  // dialogs and pages, taken by their dialog procedure
    CWnd* creatingSheet = nullptr;   // property sheets, taken by their sheet callback
    MSG lastSent{};
    HWND lockout = nullptr;
};

// Null once the thread's state is gone (at the thread's end), or with !create
// before it was made.
AfxThreadWndState* AfxWndState(bool create);
