/*
 * Shows notification-area icons through one hidden window and keeps a message loop alive until a
 * quit message comes. Run makes the window, lets the listed applets initialise, adds their icons,
 * pumps messages and finally takes the icons away. The shell reports mouse activity with a
 * registered message whose wParam is an applet's list identifier; WndProc finds the applet by it
 * and calls the matching virtual handler. By default the right button's release leads through
 * ShowMenu and HandleMenuCommand to CloseApplet, which posts the quit message when the active
 * count reaches zero. Window, form and count are shared statics, so applets must exist before Run
 * is called.
 */
#include "TaskBarApplet.h"

namespace {

const TCHAR kWindowClass[] = _T("CTaskBarApplet");
const TCHAR kAgentWindowClass[] = _T("CVqTaskBarApplet");
const TCHAR kWindowTitle[] = _T("Invisible Message Window");

// A tip must leave room for its terminator in the record's 64 characters.
const int kMaxTipLength = 63;

// The menu result that takes every icon away (the full form only).
const int kRemoveAllIcons = 30000;

}  // namespace

HINSTANCE CTaskBarApplet::s_hInstance = nullptr;
HWND CTaskBarApplet::s_hWnd = nullptr;
int CTaskBarApplet::s_nActiveApps = 0;
// Registered messages lie in the range 0xC000 to 0xFFFF, so this number cannot collide with
// WM_DESTROY or another system message in WndProc.
UINT CTaskBarApplet::s_uNotificationMessageID =
    ::RegisterWindowMessage(_T("CTaskBarAppletMessage"));

CTaskBarApplet::CTaskBarApplet(CWnd* pWnd, Form form) : m_pWnd(pWnd), m_form(form) {
    s_form = form;
    ++s_nActiveApps;
}

CTaskBarApplet::~CTaskBarApplet() = default;

CWnd* CTaskBarApplet::GetWnd() { return m_pWnd; }

// The caller passes the result to ReleaseMenu, whose default uses delete; an override that obtains
// its menu in another way must override ReleaseMenu as well.
CMenu* CTaskBarApplet::GetMenu() {
    CMenu* pMenu = new CMenu;
    pMenu->CreatePopupMenu();
    pMenu->AppendMenu(MF_STRING, 1, _T("&Close"));
    return pMenu;
}

void CTaskBarApplet::ReleaseMenu(CMenu* pMenu) {
    if (!pMenu) return;
    // In the standard form ShowMenu has destroyed the menu already; the CMenu then holds no handle
    // and this second call does nothing.
    pMenu->DestroyMenu();
    delete pMenu;
}

bool CTaskBarApplet::InitInstance(char*) { return true; }

void CTaskBarApplet::HandleMenuCommand(int command) {
    if (command == 1) CloseApplet();
}

void CTaskBarApplet::OnLeftButtonDown() {}
void CTaskBarApplet::OnLeftButtonUp() {}
void CTaskBarApplet::OnRightButtonDown() {}
void CTaskBarApplet::OnRightButtonUp() { ShowMenu(); }
void CTaskBarApplet::OnLeftDoubleClick() {}
void CTaskBarApplet::OnRightDoubleClick() {}
void CTaskBarApplet::OnMouseMove() {}

void CTaskBarApplet::OnUnknownMessage(long) {
    ::MessageBox(s_hWnd, _T("Unknown Message"), _T("Odd"), MB_OK | MB_ICONINFORMATION);
}

int CTaskBarApplet::Run(HINSTANCE hInstance, char* cmdLine) {
    if (!Initialise(hInstance, cmdLine)) return 1;
    // Reached only when no InitInstance refused, so a failed start returns 1 without having shown
    // an icon.
    for (TLinkedClassIterator<CTaskBarApplet> it; !it.AtEnd(); ++it) it->AddIcon();

    int result = 0;
    MSG msg;
    if (s_form == Form::Agent) {
        // Zero is the quit message and -1 an error; both end the loop.
        while (::GetMessage(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        result = static_cast<int>(msg.wParam);
    }
    // What is queued behind the quit message still runs before the loop ends.
    bool done = s_form == Form::Agent;
    while (!done) {
        ::WaitMessage();
        // The peek leaves the message in the queue, so that GetMessage removes it and tells the
        // quit message by its zero return.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!::GetMessage(&msg, nullptr, 0, 0)) {
                result = static_cast<int>(msg.wParam);
                done = true;
            } else {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }

    // This also meets applets that CloseApplet has taken away; deleting a missing icon merely
    // fails, and the result is ignored.
    for (TLinkedClassIterator<CTaskBarApplet> it; !it.AtEnd(); ++it) it->RemoveIcon();
    return result;
}

bool CTaskBarApplet::Initialise(HINSTANCE hInstance, char* cmdLine) {
    s_hInstance = hInstance;
    // The window comes first, so an InitInstance override can already use s_hWnd.
    return CreateAppWindow() && InitInstances(cmdLine);
}

bool CTaskBarApplet::CreateAppWindow() {
    WNDCLASS wc = {};
    wc.style = 0;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = s_hInstance;
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    const TCHAR* className = s_form == Form::Agent ? kAgentWindowClass : kWindowClass;
    wc.lpszClassName = className;
    if (!::RegisterClass(&wc)) return false;
    s_hWnd =
        ::CreateWindow(className, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, s_hInstance, nullptr);
    if (!s_hWnd) return false;
    ::ShowWindow(s_hWnd, SW_HIDE);
    return ::UpdateWindow(s_hWnd) != FALSE;
}

bool CTaskBarApplet::InitInstances(char* cmdLine) {
    // An empty list is misuse: the first dereference reports it.
    TLinkedClassIterator<CTaskBarApplet> it;
    // The end test follows the body so that an empty list reaches the dereference, which throws
    // NullIterator. Otherwise the newest applet is initialised first, and the first refusal leaves
    // the older ones uninitialised.
    do {
        if (!it->InitInstance(cmdLine)) return false;
        ++it;
    } while (!it.AtEnd());
    return true;
}

LRESULT CALLBACK CTaskBarApplet::WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == s_uNotificationMessageID) {
        ::SetForegroundWindow(hWnd);
        CTaskBarApplet* pApplet;
        try {
            pApplet = FindByID(static_cast<DWORD>(wParam));
        } catch (const BadIndex&) {
            // An icon that is no applet's (a stale notification): nothing to do.
            return 0;
        }
        // With the version 1 icon record, lParam is the mouse message itself. A middle button
        // press, for example, has no case here and goes to OnUnknownMessage.
        switch (static_cast<UINT>(lParam)) {
            case WM_MOUSEMOVE:
                pApplet->OnMouseMove();
                break;
            case WM_LBUTTONDOWN:
                pApplet->OnLeftButtonDown();
                break;
            case WM_LBUTTONUP:
                pApplet->OnLeftButtonUp();
                break;
            case WM_LBUTTONDBLCLK:
                pApplet->OnLeftDoubleClick();
                break;
            case WM_RBUTTONDOWN:
                pApplet->OnRightButtonDown();
                break;
            case WM_RBUTTONUP:
                pApplet->OnRightButtonUp();
                break;
            case WM_RBUTTONDBLCLK:
                pApplet->OnRightDoubleClick();
                break;
            default:
                pApplet->OnUnknownMessage(static_cast<long>(lParam));
                break;
        }
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProc(hWnd, message, wParam, lParam);
}

void CTaskBarApplet::ShowMenu() {
    CMenu* pMenu = GetMenu();
    if (pMenu) {
        POINT pt = {};
        ::GetCursorPos(&pt);
        // TPM_RETURNCMD makes the call return the chosen command instead of posting it: 1 for
        // "&Close", 0 when the menu is dismissed, which the default HandleMenuCommand ignores.
        int result = static_cast<int>(
            pMenu->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, pt.x, pt.y, GetWnd()));
        if (m_form == Form::Standard) {
            if (result == kRemoveAllIcons) {
                for (TLinkedClassIterator<CTaskBarApplet> it; !it.AtEnd(); ++it) it->RemoveIcon();
            }
            pMenu->DestroyMenu();
        }
        HandleMenuCommand(result);
    }
    ReleaseMenu(pMenu);
}

void CTaskBarApplet::CloseApplet() {
    RemoveIcon();
    // With two applets, the first close lowers the count to 1 and the loop goes on; the second
    // brings it to 0.
    if (--s_nActiveApps == 0) ::PostQuitMessage(0);
}

BOOL CTaskBarApplet::UpdateShellInfo() { return SetShellNotification(NIM_MODIFY) ? TRUE : FALSE; }

void CTaskBarApplet::AddIcon() { SetShellNotification(NIM_ADD); }

void CTaskBarApplet::RemoveIcon() { SetShellNotification(NIM_DELETE); }

// The window and the identifier together name the icon to the shell. Removal also asks for the
// icon and the tip, so the derived object must still be whole when this runs.
bool CTaskBarApplet::SetShellNotification(unsigned long message) {
    NOTIFYICONDATA nid = {};
    nid.cbSize = NOTIFYICONDATA_V1_SIZE;
    nid.hWnd = s_hWnd;
    nid.uID = GetID();
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = s_uNotificationMessageID;
    nid.hIcon = GetTrayIcon();
    CString tip = SafeGetTrayTip();
    lstrcpyn(nid.szTip, tip, kMaxTipLength + 1);
    return ::Shell_NotifyIcon(message, &nid) != FALSE;
}

CString CTaskBarApplet::SafeGetTrayTip() {
    CString tip = GetTrayTip();
    // An overlong tip is replaced, not cut: 63 characters pass, 64 give the error text.
    if (tip.GetLength() > kMaxTipLength) return CString(_T("Error: Tip too long!"));
    return tip;
}
