// What the common controls share, and InitCommonControls(Ex).
#include <string>

#include "CommonControlKit.h"
#include "WindowTable.h"
#include "plat/Ansi.h"
#include "machine/Unicode.h"

namespace plat::cc {

// Connects controls with the windows they report to and converts their texts between UTF-16 and
// ANSI. A control picks its target from its creation data, may ask it which notification format it
// wants, and then reports through WM_NOTIFY or WM_COMMAND. The sends are synchronous, so the
// target's handler has finished when they return. No state is kept here: the control has to
// remember its target and the format answer itself.
void RegisterControlClass(const char16_t* name, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    plat::ui::MarkLayerClass(name);
}

HWND NotifyTarget(const CREATESTRUCTW* cs) {
    // A message-only window has HWND_MESSAGE as its parent, which is no real window to notify, so
    // it counts as having no target.
    return cs && cs->hwndParent != HWND_MESSAGE ? cs->hwndParent : nullptr;
}

LRESULT SendNotify(HWND control, HWND target, UINT code, NMHDR* header) {
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    // The target may have been destroyed since the control stored it. The header is already filled
    // in by then, even though nothing is sent.
    if (!target || !IsWindow(target)) return 0;
    return SendMessageW(target, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

void SendCommand(HWND control, HWND target, WORD code) {
    if (!target || !IsWindow(target)) return;
    SendMessageW(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

bool QueryUnicode(HWND control, HWND target) {
    if (!target || !IsWindow(target)) return true;
    LRESULT answer =
        SendMessageW(target, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(control), NF_QUERY);
    // Only an explicit NFR_ANSI selects ANSI; a target that leaves the query unanswered with 0
    // gets UTF-16.
    return answer != NFR_ANSI;
}

std::u16string TextIn(const void* text, bool wide) {
    if (!text) return {};
    if (wide) return std::u16string(WideView(static_cast<const WCHAR*>(text)));
    return AnsiToWide(static_cast<const char*>(text));
}

int TextOut(std::u16string_view text, void* buffer, int size, bool wide) {
    if (!buffer || size <= 0) return 0;
    if (wide) {
        // One character is kept for the terminator: "Hello" with size 4 becomes "Hel" and returns
        // 3.
        size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        auto* out = static_cast<WCHAR*>(buffer);
        text.copy(out, n);
        out[n] = 0;
        return static_cast<int>(n);
    }
    // Converted before cutting, because size counts bytes of the ANSI result here.
    std::string narrow = WideToAnsi(text);
    size_t n = std::min(narrow.size(), static_cast<size_t>(size - 1));
    auto* out = static_cast<char*>(buffer);
    narrow.copy(out, n);
    out[n] = 0;
    return static_cast<int>(n);
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    // Views need not be null-terminated, but lstrcmpiW needs terminators, hence the copies.
    std::u16string x(a), y(b);
    return lstrcmpiW(x.c_str(), y.c_str());
}

int RenderDepth(HWND h) {
    int depth = 0;
    // Stops at the first window without WS_CHILD, so a top-level window has depth 0 and its direct
    // child 1. The limit of 64 bounds the walk.
    for (HWND w = h; w && depth < 64 && (GetWindowLongW(w, GWL_STYLE) & WS_CHILD); w = GetParent(w))
        ++depth;
    return depth;
}

}  // namespace plat::cc

void WINAPI InitCommonControls(void) {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    // Only the structure's size is checked; the requested class set is not looked at.
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
