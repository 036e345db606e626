// The notification area: Shell_NotifyIcon in every form of its record, the icons
// of this process published in the machine root, and clicks delivered to them.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include <shellapi.h>

#include "plat/Ansi.h"
#include "machine/Drawing.h"
#include "machine/Render.h"
#include "machine/Root.h"
#include "machine/Tray.h"
#include "machine/Unicode.h"
#include "win32/gdi.h"
#include "win32/menus.h"
#include "win32/windows_ui.h"

namespace plat {
namespace {

using Guard = std::lock_guard<std::mutex>;

// The record as a 32-bit caller lays out its first form: handles are 32 bits.
constexpr DWORD kFirst32SizeA = 88;
constexpr DWORD kFirst32SizeW = 152;
// Six fields of 4 bytes come before the tip: 6 * 4 = 24. With 64 characters of tip that gives 24 +
// 64 = 88 narrow and 24 + 128 = 152 wide.
constexpr size_t kFirst32TipOffset = 24;

// Parse tells the forms apart by size alone, so within each character width the sizes must stay
// distinct and match the 64-bit layouts asserted here.
static_assert(NOTIFYICONDATAA_V1_SIZE == 104 && NOTIFYICONDATAW_V1_SIZE == 168);
static_assert(NOTIFYICONDATAA_V2_SIZE == 504 && NOTIFYICONDATAW_V2_SIZE == 952);
static_assert(NOTIFYICONDATAA_V3_SIZE == 520 && NOTIFYICONDATAW_V3_SIZE == 968);
static_assert(sizeof(NOTIFYICONDATAA) == 528 && sizeof(NOTIFYICONDATAW) == 976);

// The state of this process's notification area; `lock` guards the other three members. A
// Shell_NotifyIcon call is parsed into a Record, Notify applies it to `icons` and logs it in
// `calls`, and Publish writes the changed icons to the file shared by the processes of the machine
// root. RaiseTrayClick goes the other way, from an icon in `icons` to messages posted to its
// window. `calls` grows until ResetTray.
struct Tray {
    std::mutex lock;
    std::vector<TrayCall> calls;
    std::vector<TrayIcon> icons;
    std::function<std::string(HICON)> describer;
};

// Made on first use and never deleted, so calls that come during process exit still find the lock
// and the lists.
Tray& TheTray() {
    static Tray* tray = new Tray;
    return *tray;
}

// The 0x prefix matters: ParseLine reads numbers with base 0 and needs it to recognise
// hexadecimal.
std::string Hex(const void* p) {
    char text[32];
    snprintf(text, sizeof text, "0x%llx",
             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// What a caller's record says, read only within the bytes its size covers.
struct Record {
    // Stays kUnknown when the size matches no form; Notify then refuses the record.
    NotifyIconForm form = NotifyIconForm::kUnknown;
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT flags = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::u16string tip;
    bool later = false;  // V2 or later: state, balloon and version are there
    DWORD state = 0;
    DWORD stateMask = 0;
    std::u16string info;
    std::u16string infoTitle;
    // One field with two uses: NIM_SETVERSION takes it as the version, NIF_INFO as the balloon's
    // timeout.
    UINT timeoutOrVersion = 0;
    DWORD infoFlags = 0;
};

// Copies the bytes instead of dereferencing a cast pointer, so the offset need not suit T's
// alignment. T must be trivially copyable.
template <class T>
T Read(const BYTE* base, size_t offset) {
    T value;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

// A text of at most `count` characters; without a terminator the last one is
// dropped, as the shell keeps room for it.
template <class Char>
std::u16string ReadText(const BYTE* base, size_t offset, size_t count) {
    std::basic_string<Char> text;
    for (size_t i = 0; i < count; ++i) {
        Char c = Read<Char>(base, offset + i * sizeof(Char));
        if (c == 0) break;
        text += c;
    }
    // The length reaches `count` only when no terminator was found: 64 characters without a zero
    // give a text of 63.
    if (text.size() == count) text.pop_back();
    if constexpr (sizeof(Char) == 1)
        return AnsiToWide(std::string_view(text));
    else
        return text;
}

// Reads cbSize first and lets it choose the form, since the fields that may be read depend on it.
// An unknown size returns a Record with its defaults, and nothing past cbSize has been read.
template <class Data, class Char>
Record Parse(const Data* data, DWORD first32, DWORD v1, DWORD v2, DWORD v3) {
    Record r;
    auto base = reinterpret_cast<const BYTE*>(data);
    DWORD size = Read<DWORD>(base, 0);
    if (size == first32) {
        r.form = NotifyIconForm::kFirst32;
        // The 32-bit handles are widened with zeros, so the same caller handle gives the same HWND
        // on each call and FindIcon can match it.
        r.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(Read<uint32_t>(base, 4)));
        r.id = Read<UINT>(base, 8);
        r.flags = Read<UINT>(base, 12);
        r.callbackMessage = Read<UINT>(base, 16);
        r.icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(Read<uint32_t>(base, 20)));
        r.tip = ReadText<Char>(base, kFirst32TipOffset, 64);
        return r;
    }
    if (size == v1)
        r.form = NotifyIconForm::kFirst;
    else if (size == v2)
        r.form = NotifyIconForm::kV2;
    else if (size == v3)
        r.form = NotifyIconForm::kV3;
    else if (size == sizeof(Data))
        r.form = NotifyIconForm::kCurrent;
    else
        return r;
    r.hwnd = Read<HWND>(base, offsetof(Data, hWnd));
    r.id = Read<UINT>(base, offsetof(Data, uID));
    r.flags = Read<UINT>(base, offsetof(Data, uFlags));
    r.callbackMessage = Read<UINT>(base, offsetof(Data, uCallbackMessage));
    r.icon = Read<HICON>(base, offsetof(Data, hIcon));
    r.later = r.form != NotifyIconForm::kFirst;
    // The tip has 64 characters in the first form and 128 from V2 on. Reading 128 from a
    // first-form record would run past its end.
    r.tip = ReadText<Char>(base, offsetof(Data, szTip), r.later ? 128 : 64);
    if (!r.later) return r;
    r.state = Read<DWORD>(base, offsetof(Data, dwState));
    r.stateMask = Read<DWORD>(base, offsetof(Data, dwStateMask));
    r.info = ReadText<Char>(base, offsetof(Data, szInfo), 256);
    r.timeoutOrVersion = Read<UINT>(base, offsetof(Data, uTimeout));
    r.infoTitle = ReadText<Char>(base, offsetof(Data, szInfoTitle), 64);
    r.infoFlags = Read<DWORD>(base, offsetof(Data, dwInfoFlags));
    return r;
}

// Runs with the tray lock held, by way of Apply. A describer must therefore not call back into
// functions that take this lock, such as TrayIcons; the mutex is not recursive.
std::string Describe(Tray& t, HICON icon) {
    if (t.describer) return t.describer(icon);
    // Icons the GDI part made are described by it; other handles by their value.
    if (icon) {
        std::string described = DescribeGdiObject(icon);
        if (!described.empty()) return described;
    }
    return Hex(icon);
}

// Lock held.
void Apply(Tray& t, const Record& r, TrayIcon& icon) {
    // Only fields whose flag is set are taken over, so NIM_MODIFY leaves the rest of the icon as
    // it was.
    if (r.flags & NIF_MESSAGE) icon.callbackMessage = r.callbackMessage;
    if (r.flags & NIF_ICON) {
        icon.icon = r.icon;
        icon.iconText = Describe(t, r.icon);
    }
    if (r.flags & NIF_TIP) icon.tip = r.tip;
    if (!r.later) return;
    // Only the bits in the mask change. With state 2, mask 1 and new state 1 the result is (2 &
    // ~1) | 1 = 3.
    if (r.flags & NIF_STATE) icon.state = (icon.state & ~r.stateMask) | (r.state & r.stateMask);
    if (r.flags & NIF_INFO) {
        // An empty text takes the balloon down.
        icon.balloon = !r.info.empty();
        icon.balloonText = r.info;
        icon.balloonTitle = r.infoTitle;
        icon.balloonFlags = r.infoFlags;
        icon.balloonTimeout = r.timeoutOrVersion;
    }
}

// --- The root's file ---------------------------------------------------------

std::string Escape(const std::string& text) {
    // Tabs separate fields and line ends separate icons, so neither may appear raw inside a text.
    // The backslash is doubled so that Unescape can undo this exactly. Bytes of multi-byte UTF-8
    // characters are all 0x80 or above and pass through unchanged.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // Takes both characters of the pair at once, so an escaped backslash followed by t comes
        // back as a backslash and a t, not as a tab.
        char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// The order of fields here is the one ParseLine reads by index. A new field means changing both
// functions and kFields.
std::string Line(const TrayIcon& icon) {
    std::ostringstream out;
    out << icon.pid << '\t' << Hex(icon.hwnd) << '\t' << icon.id << '\t' << icon.callbackMessage
        << '\t' << Hex(icon.icon) << '\t' << icon.state << '\t' << icon.version << '\t'
        << (icon.balloon ? 1 : 0) << '\t' << icon.balloonFlags << '\t' << icon.balloonTimeout
        << '\t' << Escape(icon.iconText) << '\t' << Escape(Utf16ToUtf8(icon.tip)) << '\t'
        << Escape(Utf16ToUtf8(icon.balloonTitle)) << '\t' << Escape(Utf16ToUtf8(icon.balloonText))
        << '\n';
    return out.str();
}

constexpr size_t kFields = 14;

// Returns false with `icon` untouched when the number of fields is wrong. Thirteen tabs give
// fourteen fields, and two tabs in a row give an empty one, so empty texts keep their place.
bool ParseLine(const std::string& line, TrayIcon& icon) {
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    if (f.size() != kFields) return false;
    // Base 0 takes both the decimal numbers and the 0x handles that Line writes.
    auto number = [](const std::string& s) { return strtoull(s.c_str(), nullptr, 0); };
    icon.pid = static_cast<DWORD>(number(f[0]));
    icon.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(number(f[1])));
    icon.id = static_cast<UINT>(number(f[2]));
    icon.callbackMessage = static_cast<UINT>(number(f[3]));
    icon.icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(number(f[4])));
    icon.state = static_cast<DWORD>(number(f[5]));
    icon.version = static_cast<UINT>(number(f[6]));
    icon.balloon = number(f[7]) != 0;
    icon.balloonFlags = static_cast<DWORD>(number(f[8]));
    icon.balloonTimeout = static_cast<UINT>(number(f[9]));
    icon.iconText = Unescape(f[10]);
    icon.tip = Utf8ToUtf16(Unescape(f[11]));
    icon.balloonTitle = Utf8ToUtf16(Unescape(f[12]));
    icon.balloonText = Utf8ToUtf16(Unescape(f[13]));
    return true;
}

std::string Folder() { return RootPath() + "/shell"; }

// Signal 0 delivers nothing and only tests for the process. EPERM means that it exists but belongs
// to another user.
bool ProcessAlive(DWORD pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Rewrites the root's file with this process's icons in place of the ones it
// had there. Processes that ended lose their lines. Lock held.
void Publish(const Tray& t) {
    std::string folder = Folder();
    MakeOwnerFolder(folder);
    // The lock is on a file of its own because tray.txt is replaced by the rename below; a lock on
    // tray.txt would stay with the replaced file.
    int lockFd = OpenOwnerFile(folder + "/tray.lock", O_RDWR);
    // Without the lock file nothing is published. The change in memory stands, and the caller's
    // result does not depend on it.
    if (lockFd < 0) return;
    // A signal can interrupt the wait, so EINTR only means trying again.
    while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    DWORD self = static_cast<DWORD>(getpid());
    std::string kept;
    {
        std::ifstream in(folder + "/tray.txt");
        for (std::string line; std::getline(in, line);) {
            TrayIcon other;
            // Lines that do not parse are dropped as well. This process's own lines go because
            // they are written afresh from t.icons below.
            if (!ParseLine(line, other) || other.pid == self || !ProcessAlive(other.pid)) continue;
            kept += line + '\n';
        }
    }
    for (const TrayIcon& icon : t.icons) kept += Line(icon);
    // The new content goes to a temporary file in the same folder and is then renamed over
    // tray.txt, so MachineTrayIcons, which takes no file lock, sees either the old or the new file
    // whole.
    std::string temp = folder + "/tray.txt." + std::to_string(self);
    int out = OpenOwnerFile(temp, O_WRONLY | O_TRUNC);
    if (out >= 0) {
        size_t done = 0;
        // write may take only part of the bytes, so the loop goes on from `done`.
        while (done < kept.size()) {
            ssize_t n = write(out, kept.data() + done, kept.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(out);
        // Only a completely written file replaces the old one; after a failed write the old
        // tray.txt stays.
        if (done == kept.size()) {
            rename(temp.c_str(), (folder + "/tray.txt").c_str());
        } else {
            unlink(temp.c_str());
        }
    }
    // Closing the descriptor releases the flock, and must come after the rename so that the next
    // process reads the new file.
    close(lockFd);
}

// An icon is identified by window and id together. The pointer leads into t.icons, so it holds
// only while the lock is held and the vector is unchanged.
TrayIcon* FindIcon(Tray& t, HWND hwnd, UINT id) {
    for (TrayIcon& icon : t.icons)
        if (icon.hwnd == hwnd && icon.id == id) return &icon;
    return nullptr;
}

// Finds the icon, applies the message, logs the call and publishes, all under one lock so that
// log, list and file agree on the order of calls. `changed` is set only when the icon list was
// touched.
BOOL Notify(DWORD message, const Record& r, bool wide, DWORD cbSize) {
    Tray& t = TheTray();
    Guard guard(t.lock);
    BOOL result = FALSE;
    TrayIcon* icon = r.form == NotifyIconForm::kUnknown ? nullptr : FindIcon(t, r.hwnd, r.id);
    bool changed = false;
    if (r.form == NotifyIconForm::kUnknown) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else {
        switch (message) {
            case NIM_ADD:
                // Adding an icon that is already there returns FALSE and changes nothing.
                if (!icon) {
                    TrayIcon added;
                    added.pid = static_cast<DWORD>(getpid());
                    added.hwnd = r.hwnd;
                    added.id = r.id;
                    Apply(t, r, added);
                    t.icons.push_back(std::move(added));
                    result = changed = true;
                }
                break;
            case NIM_MODIFY:
                if (icon) {
                    Apply(t, r, *icon);
                    result = changed = true;
                }
                break;
            case NIM_DELETE:
                if (icon) {
                    // FindIcon gives a pointer, and its distance from data() is the index that
                    // erase needs.
                    t.icons.erase(t.icons.begin() + (icon - t.icons.data()));
                    result = changed = true;
                }
                break;
            case NIM_SETFOCUS:
                result = icon != nullptr;
                break;
            case NIM_SETVERSION:
                // First-form records do not carry the version field, so they cannot set one.
                // Versions above 4 are refused.
                if (icon && r.later && r.timeoutOrVersion <= NOTIFYICON_VERSION_4) {
                    icon->version = r.timeoutOrVersion;
                    result = changed = true;
                }
                break;
            default:
                SetLastError(ERROR_INVALID_PARAMETER);
        }
    }
    // Failed calls and unknown forms are logged too, with their result. The values follow the
    // member order of TrayCall.
    t.calls.push_back({message, wide, cbSize, r.form, r.hwnd, r.id, r.flags, r.callbackMessage,
                       r.icon, r.tip, result});
    if (changed) Publish(t);
    return result;
}

std::string BalloonKind(DWORD flags) {
    // The mask removes flags that do not choose the icon: NIIF_WARNING with NIIF_NOSOUND is 0x12,
    // and 0x12 & 0xF = 2 is still "warning".
    switch (flags & NIIF_ICON_MASK) {
        case NIIF_INFO:
            return "info";
        case NIIF_WARNING:
            return "warning";
        case NIIF_ERROR:
            return "error";
        case NIIF_USER:
            return "user";
        default:
            return "none";
    }
}

// The constant exists for its initializer, which registers RenderTray during static initialization
// without anyone calling this file.
const bool kSectionRegistered = [] {
    RegisterRenderSection("Notification area", RenderTray);
    return true;
}();

}  // namespace

std::vector<TrayCall> TrayCalls() {
    Tray& t = TheTray();
    Guard guard(t.lock);
    return t.calls;
}

// Returns a copy, so the caller can walk it without the lock. It covers this process only;
// MachineTrayIcons covers the whole root.
std::vector<TrayIcon> TrayIcons() {
    Tray& t = TheTray();
    Guard guard(t.lock);
    return t.icons;
}

std::string TrayFilePath() { return Folder() + "/tray.txt"; }

std::vector<TrayIcon> MachineTrayIcons() {
    std::vector<TrayIcon> icons;
    std::ifstream in(TrayFilePath());
    for (std::string line; std::getline(in, line);) {
        TrayIcon icon;
        // The lines of an ended process stay in the file until some process next publishes, so
        // they are filtered on reading too.
        if (ParseLine(line, icon) && ProcessAlive(icon.pid)) icons.push_back(std::move(icon));
    }
    return icons;
}

// Works only for icons of this process. The icon is looked up and copied under the lock, and the
// messages are posted after it is released.
BOOL RaiseTrayClick(HWND hwnd, UINT id, UINT mouseMessage) {
    Tray& t = TheTray();
    TrayIcon icon;
    {
        Guard guard(t.lock);
        TrayIcon* found = FindIcon(t, hwnd, id);
        if (!found) return FALSE;
        // An icon whose window is gone is removed here and the file rewritten, so a click on it
        // also clears it away.
        if (!IsWindow(hwnd)) {
            t.icons.erase(t.icons.begin() + (found - t.icons.data()));
            Publish(t);
            return FALSE;
        }
        // A copy is needed because `found` may dangle once the lock is released and another thread
        // changes the list.
        icon = *found;
    }
    if (!icon.callbackMessage) return FALSE;
    std::vector<UINT> events{mouseMessage};
    // From version 3 on, a button release is followed by a second event: right up by
    // WM_CONTEXTMENU, left up by NIN_SELECT. Older icons get just the mouse message.
    if (icon.version >= NOTIFYICON_VERSION) {
        if (mouseMessage == WM_RBUTTONUP) events.push_back(WM_CONTEXTMENU);
        if (mouseMessage == WM_LBUTTONUP) events.push_back(NIN_SELECT);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    for (UINT event : events) {
        BOOL posted;
        // Version 4 packs the cursor into wParam, and the event (low word) and id (high word) into
        // lParam. WM_LBUTTONUP (0x0202) on id 7 gives lParam 0x00070202. Only the low 16 bits of
        // the id fit. Earlier versions pass the id in wParam and the event in lParam.
        if (icon.version >= NOTIFYICON_VERSION_4)
            posted =
                PostMessageW(hwnd, icon.callbackMessage,
                             MAKEWPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)),
                             MAKELPARAM(event, id));
        else
            posted = PostMessageW(hwnd, icon.callbackMessage, id, event);
        // A failure on the second event returns FALSE although the first is already posted.
        if (!posted) return FALSE;
    }
    return TRUE;
}

// The index counts this process's icons in the order they were added, not the lines of RenderTray,
// which shows the whole machine. If the icon goes away after the snapshot, RaiseTrayClick finds
// nothing and returns FALSE.
BOOL RaiseTrayClickAt(size_t index, UINT mouseMessage) {
    std::vector<TrayIcon> icons = TrayIcons();
    if (index >= icons.size()) return FALSE;
    return RaiseTrayClick(icons[index].hwnd, icons[index].id, mouseMessage);
}

// Gives one line per icon, such as [7] "Mail" icon=0x1f hidden, and an indented second line when a
// balloon is up.
std::string RenderTray() {
    std::string out;
    for (const TrayIcon& icon : MachineTrayIcons()) {
        out += '[';
        out += std::to_string(icon.id);
        out += "] \"";
        out += Utf16ToUtf8(icon.tip);
        out += "\" icon=";
        out += icon.iconText;
        if (icon.state & NIS_HIDDEN) out += " hidden";
        out += '\n';
        if (icon.balloon) {
            out += "  balloon ";
            out += BalloonKind(icon.balloonFlags);
            out += " \"";
            out += Utf16ToUtf8(icon.balloonTitle);
            out += "\": \"";
            out += Utf16ToUtf8(icon.balloonText);
            out += "\"\n";
        }
    }
    return out;
}

void SetTrayIconDescriber(std::function<std::string(HICON)> describer) {
    Tray& t = TheTray();
    Guard guard(t.lock);
    // Affects icons set from now on; texts already stored in iconText stay. An empty function
    // brings back the default description.
    t.describer = std::move(describer);
}

void ResetTray() {
    Tray& t = TheTray();
    Guard guard(t.lock);
    t.calls.clear();
    t.icons.clear();
    // Publishing the empty list takes this process's lines out of the shared file and leaves those
    // of other live processes. The describer is kept.
    Publish(t);
}

}  // namespace plat

extern "C" {

BOOL WINAPI Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData) {
    if (!lpData) return FALSE;
    plat::Record r =
        plat::Parse<NOTIFYICONDATAA, char>(lpData, plat::kFirst32SizeA, NOTIFYICONDATAA_V1_SIZE,
                                           NOTIFYICONDATAA_V2_SIZE, NOTIFYICONDATAA_V3_SIZE);
    // The original cbSize is passed on beside the parsed form, so the log shows what the caller
    // sent even when the size is unknown.
    return plat::Notify(dwMessage, r, false, lpData->cbSize);
}

BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData) {
    if (!lpData) return FALSE;
    plat::Record r =
        plat::Parse<NOTIFYICONDATAW, WCHAR>(lpData, plat::kFirst32SizeW, NOTIFYICONDATAW_V1_SIZE,
                                            NOTIFYICONDATAW_V2_SIZE, NOTIFYICONDATAW_V3_SIZE);
    return plat::Notify(dwMessage, r, true, lpData->cbSize);
}

}  // extern "C"
