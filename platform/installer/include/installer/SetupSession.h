// The outside set-up that drives the installer actions: it loads the actions'
// library, calls its exports by name with arguments made from named properties
// (texts, numbers, out-buffers), hosts the set-up dialog's rich edit, waits for
// the named events the actions signal, and records each call and its result.
// For tests, the demo and tools/ostrid-run; no deliverable links it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win32/types.h"

namespace plat::installer {

// One call as the session made it.
struct CallRecord {
    std::string name;               // the export's name
    std::vector<std::string> args;  // the argument specifications as given
    bool found = false;             // the export was found and called
    int result = 0;                 // its result (0 when not called)
    DWORD lastError = 0;            // the thread's last error after the call
};

// An argument specification is one of:
//   text:VALUE          the text VALUE
//   prop:NAME           the text of property NAME
//   wtext:VALUE         the text VALUE as UTF-16 (from the system's code page)
//   int:VALUE           the number VALUE (decimal, or 0x hexadecimal)
//   null                a null pointer
//   out:NAME:SIZE       a zeroed buffer of SIZE bytes (at most 65536); afterwards
//                       property NAME holds its text (up to its first zero byte)
//   int*:NAME           a pointer to an int holding property NAME's number;
//                       afterwards NAME holds the int's value
//   word*:NAME          the same for a 16-bit value
//   richedit            the hosted rich edit's window
class SetupSession {
public:
    // Loads the library by its Windows name.
    explicit SetupSession(const std::string& library = "Ostrid.dll");
    ~SetupSession();
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    // The last error of a failed load.
    DWORD LoadError() const { return loadError_; }

    void SetText(const std::string& name, const std::string& value);
    void SetNumber(const std::string& name, long long value);
    // The property's text, empty when unset; its number, 0 when unset or not one.
    std::string Text(const std::string& name) const;
    long long Number(const std::string& name) const;

    // Calls one of the installer actions' exports through its own prototype, as a
    // set-up script declares it; arguments it declares and is not given are 0. An
    // unknown export, a bad specification or more arguments than the export
    // declares give a record with found false (and nothing called).
    const CallRecord& Call(const std::string& name, const std::vector<std::string>& args = {});
    const std::vector<CallRecord>& Calls() const { return calls_; }

    // The set-up dialog's rich edit, made on first use ("RichEdit20A", read-only
    // when asked the first time); its plain text.
    HWND RichEdit(bool readOnly = false);
    std::string RichEditText() const;
    bool RichEditReadOnly() const;

    // Holds the named event (auto-reset, made when missing) so that a signal sent
    // to it does not vanish; then waits for it at most timeout ms.
    bool WatchEvent(const std::string& name);
    bool WaitForEvent(const std::string& name, DWORD timeout);

private:
    HMODULE module_ = nullptr;
    DWORD loadError_ = 0;
    std::map<std::string, std::string> properties_;
    std::vector<CallRecord> calls_;
    HWND richEdit_ = nullptr;
    std::map<std::string, HANDLE> events_;
};

// Runs a script of calls on a session, one statement a line (blank lines and
// lines starting with '#' are skipped; words split at blanks, a word in double
// quotes may hold blanks):
//   load [LIBRARY]            starts the session (Ostrid.dll by default)
//   set NAME TEXT             sets a text property
//   call EXPORT [ARG...]      calls an export (arguments as above)
//   expect NUMBER             the last call's result must be NUMBER
//   richedit [readonly]       makes the rich edit
//   watch EVENT / wait EVENT MS
//   print NAME                writes "NAME = TEXT"
//   launches CODE             from here on the programs the calls start are not
//                             run: each ends at once with exit code CODE and is
//                             reported after its call as "launched: COMMAND LINE"
// Each call is reported as "EXPORT(ARG, ...) = RESULT", or "EXPORT: not called".
// Returns 0 when every statement ran and every expectation held, else 1 (the
// first failure is reported and ends the run).
int RunScript(const std::string& script, std::string& report);

}  // namespace plat::installer
