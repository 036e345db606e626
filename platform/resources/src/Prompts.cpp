// Message boxes answered from a script, or else with the answer that changes
// nothing (see win32/prompts.h and machine/Prompts.h).
#include "machine/Prompts.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>

#include "ResourceStore.h"
#include "plat/Ansi.h"
#include "plat/StringResources.h"
#include "plat/Errno.h"
#include "machine/Unicode.h"
#include "win32/debug.h"
#include "win32/errors.h"
#include "win32/resources.h"

namespace plat {
namespace {

// One prepared answer. An empty match fits any box; otherwise the caption or the text must contain
// it.
struct Scripted {
    int answer;
    std::u16string match;
};

// The lock guards both containers. Script entries are used up as boxes take them, while the record
// only grows until ResetPrompts.
struct PromptState {
    std::mutex lock;
    std::deque<Scripted> script;
    std::vector<PromptRecord> record;
};

// The state is never deleted, so a box raised while static objects are being destroyed still finds
// it.
PromptState& ThePrompts() {
    static PromptState* state = new PromptState;
    return *state;
}

std::vector<int> Buttons(UINT style) {
    // The mask strips the icon, default button and modality bits, which share the same style
    // value. A type not listed counts as a plain OK box.
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        case MB_CANCELTRYCONTINUE:
            return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
        default:
            return {IDOK};
    }
}

bool HasButton(UINT style, int button) {
    const std::vector<int> buttons = Buttons(style);
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// An answer's name (IDOK, ...) and its button's text.
struct AnswerNames {
    const char* id;
    const char* button;
};

// The table is indexed by the answer's numeric value, from IDOK = 1 to IDCONTINUE = 11, so its
// order must follow those constants. A scripted answer can be any int, hence the range check.
AnswerNames NamesOf(int answer) {
    static const AnswerNames kNames[] = {{"0", "0"},
                                         {"IDOK", "OK"},
                                         {"IDCANCEL", "Cancel"},
                                         {"IDABORT", "Abort"},
                                         {"IDRETRY", "Retry"},
                                         {"IDIGNORE", "Ignore"},
                                         {"IDYES", "Yes"},
                                         {"IDNO", "No"},
                                         {"IDCLOSE", "Close"},
                                         {"IDHELP", "Help"},
                                         {"IDTRYAGAIN", "Try Again"},
                                         {"IDCONTINUE", "Continue"}};
    return answer >= 0 && answer < static_cast<int>(std::size(kNames)) ? kNames[answer]
                                                                       : AnswerNames{"?", "?"};
}

// Whether the boxes go to standard error as a user at a terminal reads them:
// PLATFORM_PROMPTS_STDERR "0" never, any other value always; unset, when standard
// error is a terminal.
bool ShownOnStderr() {
    const char* wanted = std::getenv("PLATFORM_PROMPTS_STDERR");
    // A variable that is set but empty counts as unset and leaves the choice to the terminal test.
    if (wanted && *wanted) return std::strcmp(wanted, "0") != 0;
    return ::isatty(STDERR_FILENO) == 1;
}

// A text as the terminal shows it: each line that is not empty after the indent,
// control characters (which would steer the terminal) as '?'.
std::string ForTerminal(const std::u16string& text, std::u16string_view indent) {
    std::u16string shown;
    bool lineStart = true;
    for (char16_t c : text) {
        // Dropping the carriage return turns a CR LF pair into a single line break.
        if (c == u'\r') continue;
        if (c == u'\n') {
            shown += c;
            lineStart = true;
            continue;
        }
        // The indent waits for the first character of a line, so an empty line gets no trailing
        // blanks.
        if (lineStart) shown += indent;
        lineStart = false;
        // Tab is kept; DEL and the range 0x80 to 0x9F count as control characters too.
        const bool control = (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
        shown += control ? u'?' : c;
    }
    return Utf16ToUtf8(shown);
}

// The caption, the text and the answer taken, written at once so that boxes of
// several threads do not mix.
void ShowOnStderr(const PromptRecord& shown) {
    const std::string block = "Message box \"" + ForTerminal(shown.caption, u"") + "\":\n" +
                              ForTerminal(shown.text, u"    ") + "\n  answered " +
                              NamesOf(shown.answer).button +
                              (shown.scripted ? " (scripted)\n" : " (no one to answer)\n");
    // write may take only part of the block, so the loop goes on from what was accepted. An
    // interrupted call is repeated; any other error ends the output quietly, and the box's answer
    // is not affected.
    for (size_t done = 0; done < block.size();) {
        const ssize_t n = ::write(STDERR_FILENO, block.data() + done, block.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

// The common path of the message box functions: it settles the answer under the lock, records the
// box, then reports it to the debug output and perhaps to standard error. It never waits for a
// user.
int Show(HWND owner, std::u16string caption, std::u16string text, UINT style) {
    PromptState& p = ThePrompts();
    PromptRecord shown{owner, std::move(caption), std::move(text), style, 0, false};
    {
        std::lock_guard<std::mutex> guard(p.lock);
        // The oldest entry that fits wins, not simply the oldest. With {IDNO, "Save"} and {IDOK,
        // ""} queued, a box saying "Delete?" takes IDOK and leaves the first entry for a later
        // box.
        for (auto it = p.script.begin(); it != p.script.end(); ++it) {
            if (!it->match.empty() && shown.caption.find(it->match) == std::u16string::npos &&
                shown.text.find(it->match) == std::u16string::npos)
                continue;
            shown.answer = it->answer;
            shown.scripted = true;
            // Erasing invalidates the iterator, so the loop has to end here.
            p.script.erase(it);
            break;
        }
        if (!shown.scripted) shown.answer = UnansweredPromptAnswer(style);
        // Recording under the same lock keeps the records in the order in which answers were
        // taken.
        p.record.push_back(shown);
    }
    // "MessageBox <caption>: <text> -> <answer>", one line per prompt.
    std::string line = "MessageBox " + Utf16ToUtf8(shown.caption) + ": " + Utf16ToUtf8(shown.text) +
                       " -> " + NamesOf(shown.answer).id +
                       (shown.scripted ? " (scripted)\n" : " (no script)\n");
    // Output happens after the lock is released. The mutex is not recursive, and a slow terminal
    // would otherwise hold up boxes of other threads.
    OutputDebugStringW(Utf8ToUtf16(line).c_str());
    if (ShownOnStderr()) ShowOnStderr(shown);
    return shown.answer;
}

// Whether a caption was given is passed separately, because an empty caption stays empty and only
// a missing one becomes "Error".
std::u16string CaptionOr(std::u16string_view caption, bool given) {
    return given ? std::u16string(caption) : std::u16string(u"Error");
}

// A text of MessageBoxIndirect: a string resource when it is a number.
std::u16string ResourceText(HINSTANCE instance, const void* text, bool ansi) {
    if (!text) return {};
    // A pointer value below 0x10000 is a string id, not an address, and must not be read. When the
    // module has no such string, the result is empty.
    if (IS_INTRESOURCE(text)) {
        std::u16string loaded;
        LookUpString(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), &loaded);
        return loaded;
    }
    return ansi ? AnsiToWide(static_cast<const char*>(text))
                : std::u16string(WideView(static_cast<const WCHAR*>(text)));
}

}  // namespace

// Answers queue up in call order, so a general one with an empty match should be pushed after the
// specific ones it must not pre-empt.
void PushPromptAnswer(int answer, std::u16string match) {
    PromptState& p = ThePrompts();
    std::lock_guard<std::mutex> guard(p.lock);
    p.script.push_back({answer, std::move(match)});
}

// A count above zero after a run means that some expected box never appeared.
size_t PendingPromptAnswers() {
    PromptState& p = ThePrompts();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.script.size();
}

// Returns a copy, so the caller can walk it while other threads go on raising boxes.
std::vector<PromptRecord> PromptRecords() {
    PromptState& p = ThePrompts();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.record;
}

void ResetPrompts() {
    PromptState& p = ThePrompts();
    std::lock_guard<std::mutex> guard(p.lock);
    p.script.clear();
    p.record.clear();
}

// Tries the buttons from least to most committal: Yes/No/Cancel gives IDCANCEL, Yes/No gives IDNO
// and Abort/Retry/Ignore gives IDABORT. A box with none of these has only OK.
int UnansweredPromptAnswer(UINT style) {
    for (int answer : {IDCANCEL, IDNO, IDABORT})
        if (HasButton(style, answer)) return answer;
    return IDOK;
}

}  // namespace plat

using namespace plat;

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return Show(owner, CaptionOr(WideView(caption), caption != nullptr),
                std::u16string(WideView(text)), type);
}
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return Show(owner, CaptionOr(AnsiToWide(caption), caption != nullptr), AnsiToWide(text), type);
}
// The language argument is ignored, here and in the ANSI form.
int WINAPI MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD) {
    return MessageBoxW(owner, text, caption, type);
}
int WINAPI MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
    return MessageBoxA(owner, text, caption, type);
}
int WINAPI MessageBoxIndirectW(const MSGBOXPARAMSW* params) {
    // The size is checked before the other fields are read, as a structure of another size may be
    // laid out differently.
    if (!params || params->cbSize != sizeof(MSGBOXPARAMSW))
        return FailWith(ERROR_INVALID_PARAMETER);
    return Show(params->hwndOwner,
                CaptionOr(ResourceText(params->hInstance, params->lpszCaption, false),
                          params->lpszCaption != nullptr),
                ResourceText(params->hInstance, params->lpszText, false), params->dwStyle);
}
int WINAPI MessageBoxIndirectA(const MSGBOXPARAMSA* params) {
    if (!params || params->cbSize != sizeof(MSGBOXPARAMSA))
        return FailWith(ERROR_INVALID_PARAMETER);
    // The ANSI flag matters only for real pointers; a text given by id is looked up as UTF-16 in
    // either form.
    return Show(params->hwndOwner,
                CaptionOr(ResourceText(params->hInstance, params->lpszCaption, true),
                          params->lpszCaption != nullptr),
                ResourceText(params->hInstance, params->lpszText, true), params->dwStyle);
}
