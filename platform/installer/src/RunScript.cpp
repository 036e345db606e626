// The script form of a set-up session (see installer/SetupSession.h).
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "installer/SetupSession.h"
#include "machine/Unicode.h"
#include "plat/ProcessHook.h"

namespace plat::installer {

namespace {

// Splits a line at blanks; a word in double quotes may hold blanks (the quotes are
// dropped). False for an unclosed quote.
bool Words(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        // A quote only switches the state and can stand anywhere in a word: a"b c"d gives the one
        // word ab cd, and "" gives an empty word, so an empty text can be passed. Nothing escapes
        // a quote.
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
            ++i;
        }
        if (quoted) return false;
        words.push_back(word);
    }
    return true;
}

// The arguments appear as the specifications written in the script, not as the values passed.
std::string Describe(const CallRecord& call) {
    std::string text = call.name;
    if (!call.found) return text + ": not called";
    text += "(";
    for (size_t i = 0; i < call.args.size(); ++i) text += (i ? ", " : "") + call.args[i];
    return text + ") = " + std::to_string(call.result);
}

// While a script answers launches itself, the programs its calls start: taken
// out as each call's report is written.
class LaunchRecord {
public:
    // The hook holds a pointer to this object, so it must go before the object does. answering_
    // keeps a script without a launches statement from clearing a hook that someone else set.
    ~LaunchRecord() {
        if (answering_) SetCreateProcessHook({});
    }
    void Answer(DWORD exitCode) {
        answering_ = true;
        SetCreateProcessHook([this, exitCode](std::u16string_view, std::u16string_view line) {
            lines_.push_back(Utf16ToUtf8(line));
            return std::optional<DWORD>(exitCode);
        });
    }
    // Emptying the list keeps a launch from being reported again under the next call.
    void Report(std::string& report) {
        for (const std::string& line : lines_) report += "launched: " + line + "\n";
        lines_.clear();
    }

private:
    bool answering_ = false;
    std::vector<std::string> lines_;
};

}  // namespace

int RunScript(const std::string& script, std::string& report) {
    std::unique_ptr<SetupSession> session;
    // Declared after session and so destroyed first: the hook is gone by the time the session
    // unloads the library.
    LaunchRecord launches;
    std::istringstream lines(script);
    std::string line;
    int number = 0;
    // Returns 1, so a statement can report and end the run in one return; number counts skipped
    // lines too, matching the script's own line numbers.
    auto fail = [&](const std::string& why) {
        report += "line " + std::to_string(number) + ": " + why + "\n";
        return 1;
    };
    std::vector<std::string> w;
    while (std::getline(lines, line)) {
        ++number;
        // getline drops the line feed only; scripts with CRLF ends would otherwise keep a carriage
        // return in their last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!Words(line, w)) return fail("unclosed quote");
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& verb = w[0];
        if (verb == "load") {
            // A second load builds its session first and then releases the old one, with its
            // properties, events and calls.
            session = std::make_unique<SetupSession>(w.size() > 1 ? w[1] : "Ostrid.dll");
            if (!session->Loaded())
                return fail("cannot load the library (" + std::to_string(session->LoadError()) +
                            ")");
            continue;
        }
        if (!session) return fail("no library loaded");
        if (verb == "set" && w.size() == 3) {
            session->SetText(w[1], w[2]);
        } else if (verb == "call" && w.size() >= 2) {
            const CallRecord& call =
                session->Call(w[1], std::vector<std::string>(w.begin() + 2, w.end()));
            report += Describe(call) + "\n";
            launches.Report(report);
            if (!call.found) return fail("no such export, or bad arguments");
        } else if (verb == "expect" && w.size() == 2) {
            if (session->Calls().empty()) return fail("no call to check");
            // The comparison is of text, so the script must write the plain decimal form: for a
            // result of 16, 0x10 does not match.
            const std::string result = std::to_string(session->Calls().back().result);
            if (result != w[1]) return fail("expected " + w[1] + ", got " + result);
        } else if (verb == "richedit" && w.size() <= 2) {
            if (!session->RichEdit(w.size() == 2 && w[1] == "readonly"))
                return fail("no rich edit");
        } else if (verb == "watch" && w.size() == 2) {
            if (!session->WatchEvent(w[1])) return fail("cannot hold event " + w[1]);
        } else if (verb == "wait" && w.size() == 3) {
            char* end = nullptr;
            const DWORD timeout = static_cast<DWORD>(std::strtoul(w[2].c_str(), &end, 10));
            // In 10ms the parse stops at m, which fails here; an empty word needs its own test, as
            // it leaves *end zero. After that, an event not watched earlier fails at once, without
            // waiting.
            if (w[2].empty() || *end) return fail("bad time-out: " + w[2]);
            if (!session->WaitForEvent(w[1], timeout))
                return fail("event " + w[1] + " not signalled");
            report += "event " + w[1] + " signalled\n";
        } else if (verb == "launches" && w.size() == 2) {
            char* end = nullptr;
            const DWORD code = static_cast<DWORD>(std::strtoul(w[1].c_str(), &end, 10));
            if (w[1].empty() || *end) return fail("bad exit code: " + w[1]);
            launches.Answer(code);
        } else if (verb == "print" && w.size() == 2) {
            report += w[1] + " = " +
                      (w[1] == "richedit" ? session->RichEditText() : session->Text(w[1])) + "\n";
        } else {
            // A known verb other than load also ends up here when it has the wrong number of
            // words.
            return fail("unknown statement: " + line);
        }
    }
    return 0;
}

}  // namespace plat::installer
