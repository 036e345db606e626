// The text rendering of windows.
#include "machine/Render.h"

#include <map>
#include <mutex>
#include <vector>

#include "machine/Unicode.h"
#include "windows.h"

namespace plat {
namespace {

// Turns live windows into indented text, one line for a window, with children two spaces deeper
// than their parent. RenderWindow starts from one window and RenderDesktop from the visible
// top-level ones; both use RenderInto, which recurses and appends to one string. Describers, found
// by folded class name, add a tail to a window's line, while named sections follow the desktop's
// windows. Both kinds of callback sit in one registry behind a mutex and are copied out under it,
// then run with it released, so a callback may itself register or render.
struct Registry {
    std::mutex m;
    std::map<std::u16string, WindowDescriber> describers;  // folded class name
    std::vector<std::pair<std::string, RenderSection>> sections;
};

Registry& R() {
    // Never deleted, so the registry can still be used while static objects are destroyed at exit.
    static Registry* r = new Registry;
    return *r;
}

std::u16string Fold(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

std::u16string ClassOf(HWND hwnd) {
    WCHAR name[256] = {};
    int n = GetClassNameW(hwnd, name, 256);
    return std::u16string(name, n > 0 ? static_cast<size_t>(n) : 0);
}

std::u16string TextOf(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    if (n <= 0) return {};
    // One more than the length, for the terminator that GetWindowTextW writes; the resize below
    // drops it again.
    std::u16string text(static_cast<size_t>(n) + 1, u'\0');
    int got = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::string Quote(const std::u16string& text) {
    std::string out = "\"";
    for (char c : Utf8(text)) {
        // Keeps a window on one line: CR LF turns into a single \n escape. Going byte by byte
        // cannot split a character, as UTF-8 uses no ASCII bytes inside longer sequences.
        if (c == '\r') continue;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void RenderInto(HWND hwnd, int depth, std::string* out) {
    if (depth > 64) return;  // a bound for pathological trees
    std::u16string cls = ClassOf(hwnd);
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    HWND parent = GetParent(hwnd);
    LONG dx = 0, dy = 0;
    // GetParent also returns the owner of a popup, so the style decides: a child's position is
    // relative to its parent's window corner, others stay in screen coordinates. A child at 110,70
    // in a parent at 100,50 prints (10,20).
    if (parent && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
        RECT prc{};
        GetWindowRect(parent, &prc);
        dx = prc.left;
        dy = prc.top;
    }
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += Utf8(cls);
    int id = GetDlgCtrlID(hwnd);
    // Appended piece by piece: GCC 12 misreads `"text" + std::string` (-Wrestrict).
    if (id != 0) {
        line += " #";
        line += std::to_string(id);
    }
    line += ' ';
    line += Quote(TextOf(hwnd));
    line += " at (";
    line += std::to_string(rc.left - dx);
    line += ',';
    line += std::to_string(rc.top - dy);
    line += ") ";
    line += std::to_string(rc.right - rc.left);
    line += 'x';
    line += std::to_string(rc.bottom - rc.top);
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE)) line += " hidden";
    if (!IsWindowEnabled(hwnd)) line += " disabled";
    WindowDescriber describer;
    {
        Registry& r = R();
        std::lock_guard<std::mutex> guard(r.m);
        auto it = r.describers.find(Fold(cls));
        if (it != r.describers.end()) describer = it->second;
    }
    if (describer) {
        std::string tail = describer(hwnd);
        if (!tail.empty()) line += " " + tail;
    }
    *out += line + "\n";
    // Hidden children are rendered too and marked, unlike hidden top-level windows, which
    // RenderDesktop skips.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        RenderInto(child, depth + 1, out);
}

}  // namespace

void RegisterWindowDescriber(std::u16string_view className, WindowDescriber describer) {
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.m);
    r.describers[Fold(className)] = std::move(describer);
}

void RegisterRenderSection(std::string name, RenderSection section) {
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.m);
    // A known name is replaced in place, so sections keep the order of their first registration.
    for (auto& entry : r.sections)
        if (entry.first == name) {
            entry.second = std::move(section);
            return;
        }
    r.sections.emplace_back(std::move(name), std::move(section));
}

std::string RenderWindow(HWND hwnd) {
    std::string out;
    if (IsWindow(hwnd)) RenderInto(hwnd, 0, &out);
    return out;
}

std::string RenderDesktop() {
    std::string out;
    for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT))
        if (IsWindowVisible(top)) RenderInto(top, 0, &out);
    std::vector<std::pair<std::string, RenderSection>> sections;
    {
        Registry& r = R();
        std::lock_guard<std::mutex> guard(r.m);
        sections = r.sections;
    }
    for (auto& [name, section] : sections) {
        // An empty text drops the heading too; other text is appended as it is, with no newline
        // added.
        std::string text = section();
        if (!text.empty()) out += name + ":\n" + text;
    }
    return out;
}

}  // namespace plat
