/*
 * Lists, restarts and deletes the jobs of one printer for the command line. Restarting and
 * deleting share Control, which checks the job id, opens the printer, sends the command and puts
 * the outcome into words. A Printer holds the handle for the length of one call and keeps the
 * error of a failed open, so callers test get() before going on.
 */
#include "JobCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "machine/Spooler.h"
#include "machine/Unicode.h"
#include "ErrorText.h"

namespace tool {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Failed(const std::string& what, DWORD code) {
    std::fprintf(stderr, "machine-root: %s (%s)\n", what.c_str(), ErrorText(code).c_str());
    return kFailed;
}

// An open printer, closed with the object.
class Printer {
public:
    explicit Printer(const std::string& name) : name_(name) {
        // OpenPrinterW takes a pointer to text it could change, so the name needs a buffer of its
        // own. The error is read straight after the call, before another one can replace it.
        std::u16string wide = plat::Utf8ToUtf16(name);
        if (!OpenPrinterW(wide.data(), &handle_, nullptr)) error_ = GetLastError();
    }
    ~Printer() {
        if (handle_) ClosePrinter(handle_);
    }
    // A copy would close the same handle a second time.
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    HANDLE get() const { return handle_; }
    int Failure() const { return Failed("cannot open printer \"" + name_ + "\"", error_); }

private:
    std::string name_;
    HANDLE handle_ = nullptr;
    DWORD error_ = ERROR_SUCCESS;
};

bool ParseJob(const std::string& text, DWORD* job) {
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure. The minus is tested separately because strtoull accepts "-1" and wraps it to
    // a huge number.
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (errno || end == text.c_str() || *end || text[0] == '-' || n == 0 || n > 0xFFFFFFFFull)
        return false;
    *job = static_cast<DWORD>(n);
    return true;
}

bool JobExists(DWORD job) {
    plat::spool::JobRecord record;
    return plat::spool::GetJobRecord(job, &record) == ERROR_SUCCESS;
}

int Control(const std::string& printer, const std::string& text, DWORD command) {
    DWORD job = 0;
    // The id is checked before the printer is opened, so a mistyped one gives the usage code even
    // if the printer is unknown too.
    if (!ParseJob(text, &job)) {
        std::fprintf(stderr, "machine-root: bad job id %s\n", text.c_str());
        return kUsage;
    }
    Printer p(printer);
    if (!p.get()) return p.Failure();
    if (!SetJobW(p.get(), job, 0, nullptr, command)) {
        DWORD error = GetLastError();
        if (error == ERROR_INVALID_PARAMETER)
            return Failed("no job " + text + " on \"" + printer + "\"", error);
        if (command == JOB_CONTROL_RESTART && error == ERROR_INVALID_PRINTER_STATE)
            return Failed("job " + text + " is being printed; it can be restarted once its " +
                              "printer lets go of it, and is left as it is",
                          error);
        return Failed("job " + text + " on \"" + printer + "\"", error);
    }
    // SetJobW has succeeded by now. For a delete, a record that is still there means the job is in
    // a printer's hands and will go later.
    if (command == JOB_CONTROL_RESTART)
        std::printf("job %s: queued again, to print from its start\n", text.c_str());
    else if (JobExists(job))
        std::printf("job %s: being printed; it goes as soon as its printer lets go of it\n",
                    text.c_str());
    else
        std::printf("job %s: deleted\n", text.c_str());
    return kOk;
}

}  // namespace

int ListJobs(const std::string& printer) {
    Printer p(printer);
    // Opening the printer reports a name that cannot be opened; the jobs themselves are then read
    // by name and not through this handle.
    if (!p.get()) return p.Failure();
    for (const auto& job : plat::spool::ListJobs(plat::Utf8ToUtf16(printer))) {
        std::string line = std::to_string(job.id) + "\t" + plat::spool::JobStatusWords(job.status);
        // A holder of 0 means that no process has the job in hand, and the note is left out.
        if (job.holder) line += " (process " + std::to_string(job.holder) + ")";
        line += "\t" + std::to_string(job.pagesPrinted) + "/" + std::to_string(job.totalPages) +
                " pages\t" + std::to_string(job.size) + " bytes\t" +
                plat::Utf16ToUtf8(job.document);
        // This column is added only when there is a text, so lines have either five or six
        // columns.
        if (!job.statusText.empty()) line += "\t" + plat::Utf16ToUtf8(job.statusText);
        std::printf("%s\n", line.c_str());
    }
    return kOk;
}

int RestartJob(const std::string& printer, const std::string& job) {
    return Control(printer, job, JOB_CONTROL_RESTART);
}

int DeleteJob(const std::string& printer, const std::string& job) {
    return Control(printer, job, JOB_CONTROL_DELETE);
}

}  // namespace tool
