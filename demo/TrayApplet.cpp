// A small tray-icon applet, run by the demo as a program of its own: the demo is
// built with the agent's 8-bit framework, the applet with the wide one, and one
// process holds only one of them.
#include <cstdio>
#include <string>

#include "TaskBarApplet.h"
#include "machine/Menus.h"
#include "machine/Render.h"
#include "machine/Tray.h"
#include "machine/Unicode.h"

namespace {

// Prints a rendering with each line indented under the stage's text.
void PrintIndented(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::printf("    %.*s\n", static_cast<int>(end - start), text.data() + start);
        start = end + 1;
    }
}

// The status applet of one printer. Once its icon is up, the user hovers over it
// and then right-clicks it; the script answers the menu with "Close".
class PrinterApplet : public CTaskBarApplet {
public:
    explicit PrinterApplet(CWnd* pWnd) : CTaskBarApplet(pWnd) {}

    CString GetTrayTip() override { return CString(_T("Tessaro 200: ready")); }
    HICON GetTrayIcon() override { return ::LoadIcon(nullptr, IDI_APPLICATION); }

    bool InitInstance(char*) override {
        // Queued behind the icons' adding: the icon is shown when this arrives.
        ::PostMessage(s_hWnd, s_uNotificationMessageID, GetID(), WM_MOUSEMOVE);
        return true;
    }

    void OnMouseMove() override {
        if (m_hovered) return;
        m_hovered = true;
        m_clicked = true;
        std::printf("  the desktop while the applet runs:\n");
        PrintIndented(plat::RenderDesktop());
        std::printf("  the user right-clicks the icon and chooses \"Close\"\n");
        plat::PushMenuChoiceText(u"Close");
        if (!plat::RaiseTrayClick(s_hWnd, GetID(), WM_RBUTTONUP)) {
            std::printf("  the click did not reach the icon\n");
            m_clicked = false;
            // Ends the loop from outside: the hidden window's going quits it.
            ::PostMessage(s_hWnd, WM_CLOSE, 0, 0);
        }
    }

    bool Clicked() const { return m_clicked; }

private:
    bool m_hovered = false;
    bool m_clicked = false;
};

}  // namespace

// 0 when the applet ran to its end as a user would see it.
int main() {
    CWnd owner;
    if (!owner.CreateEx(0, AfxRegisterWndClass(0), _T("Applet menu owner"), WS_OVERLAPPED, 0, 0, 10,
                        10, nullptr, nullptr)) {
        std::printf("cannot make the menu's owner window\n");
        return 1;
    }
    int result = 0;
    bool clicked = false;
    {
        PrinterApplet applet(&owner);
        char commandLine[] = "";
        result = CTaskBarApplet::Run(nullptr, commandLine);
        clicked = applet.Clicked();
    }
    auto menus = plat::MenuRecords();
    if (!menus.empty()) {
        std::printf("  the menu it showed:\n");
        PrintIndented(menus.front().rendering);
        std::printf("  chosen: command %u\n", menus.front().chosen);
    }
    std::printf("  icons left in the notification area: %zu\n", plat::TrayIcons().size());
    std::printf("  Run returned %d\n", result);
    owner.DestroyWindow();
    bool ok = clicked && result == 0 && menus.size() == 1 && menus.front().chosen == 1 &&
              plat::TrayIcons().empty();
    return ok ? 0 : 1;
}
