// print-file: spools FILE as a RAW job on PRINTER (StartDocPrinter, a page at a
// time, EndDocPrinter) and prints it at once with the job runner, through the
// driver's language monitor and the port's monitor, after the printer's jobs queued
// before it; shows each change of the job's status and of the printer's while it
// prints, then reports each job's outcome. It also makes test jobs in the printer
// driver's stream, to print at once or to keep in a file.
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "MachineSetup.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"
#include "ErrorText.h"
#include "MachineRootCheck.h"

namespace {

using tool::ErrorText;

// Exit codes.
constexpr int kPrinted = 0;
constexpr int kNotPrinted = 1;  // the job was spooled but failed or was cancelled
constexpr int kUsage = 2;
constexpr int kCannotSpool = 3;  // no such printer, unreadable file, spooling failed
// Interrupted: 128 + the signal's number, as a shell reports a program it ended.

const char kUsageText[] =
    "usage: print-file [--root DIR] PRINTER FILE\n"
    "       print-file [--root DIR] --test-pages N PRINTER\n"
    "       print-file --write-test-job N FILE\n"
    "  Spools FILE as a RAW job on PRINTER and prints it now, after the printer's\n"
    "  jobs queued before it, showing each change of the job's status and of the\n"
    "  printer's. --test-pages prints a test job of N pages instead, as the\n"
    "  printer's properties print a test page; --write-test-job writes that job to\n"
    "  FILE, to print later.\n"
    "  --root DIR   the machine root (default: PLATFORM_ROOT or the user's root)\n"
    "A job file holds what the printer driver writes for the printer: a document\n"
    "record, then for each page a page record, its raster data records and a page\n"
    "end, then the document end (each record a 6-byte header, a 16-bit type and a\n"
    "32-bit length, little-endian, and its content). Any other file is sent as it\n"
    "is, and the printer prints no page of it.\n"
    "exit codes: 0 printed, 1 not printed (the job failed and stays queued, or was\n"
    "            cancelled), 2 usage, 3 cannot spool (no machine root, printer,\n"
    "            file or spooler error), 130 or 143 interrupted by SIGINT or SIGTERM\n"
    "            (the job stays queued); a signal that comes once the printer has all\n"
    "            of the job stops nothing, and the job's outcome gives the code\n";

constexpr size_t kTestPageBytes = 32 * 1024;
constexpr int kMostTestPages = 999;
// How long an interrupted job may take to let go of the printer before the
// program ends anyway, leaving the job for the spooler to take back.
constexpr auto kInterruptGrace = std::chrono::seconds(5);
constexpr auto kWatchPeriod = std::chrono::milliseconds(20);

int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "print-file: %s\n", problem);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

int CannotSpool(const std::string& what, DWORD code) {
    std::fprintf(stderr, "print-file: %s (%s)\n", what.c_str(), ErrorText(code).c_str());
    return kCannotSpool;
}

bool ReadAll(const char* path, std::string* data) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data->append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteAll(const char* path, const std::string& data) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ParsePages(const std::string& text, int* pages) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 10);
    if (errno || end == text.c_str() || *end || n < 1 || n > kMostTestPages) return false;
    *pages = static_cast<int>(n);
    return true;
}

std::string Pages(size_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

// Writes data[from, to) to the open document.
bool Send(HANDLE printer, const std::string& data, size_t from, size_t to) {
    while (from < to) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(to - from, 65536));
        DWORD written = 0;
        if (!WritePrinter(printer, const_cast<char*>(data.data() + from), chunk, &written) ||
            written == 0) {
            if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        from += written;
    }
    return true;
}

// Spools the data as one document, a page at a time as an application that knows
// its pages does; answers the job id, or 0 with the last error.
DWORD Spool(HANDLE printer, const std::string& document, const std::string& data,
            const std::vector<demo::PageSpan>& pages) {
    std::u16string name = plat::Utf8ToUtf16(document);
    DOC_INFO_1W doc{name.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    if (!job) return 0;
    size_t at = 0;
    bool ok = true;
    for (const auto& page : pages) {
        ok = Send(printer, data, at, page.begin) && StartPagePrinter(printer) &&
             Send(printer, data, page.begin, page.end) && EndPagePrinter(printer);
        if (!ok) break;
        at = page.end;
    }
    if (ok) ok = Send(printer, data, at, data.size());
    if (!ok) {
        DWORD error = GetLastError();
        AbortPrinter(printer);
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return 0;
    }
    if (!EndDocPrinter(printer)) return 0;
    return job;
}

std::string Words(DWORD bits, const std::vector<std::pair<DWORD, const char*>>& names) {
    std::string out;
    for (const auto& [bit, name] : names) {
        if (!(bits & bit)) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

std::string JobState(const plat::spool::JobRecord& job) {
    std::string words = plat::spool::JobStatusWords(job.status);
    if (!job.statusText.empty()) words += ": " + plat::Utf16ToUtf8(job.statusText);
    return words;
}

std::string PrinterState(DWORD status) {
    static const std::vector<std::pair<DWORD, const char*>> kNames = {
        {PRINTER_STATUS_PAUSED, "paused"},
        {PRINTER_STATUS_ERROR, "error"},
        {PRINTER_STATUS_OFFLINE, "offline"},
        {PRINTER_STATUS_NOT_AVAILABLE, "not available"},
        {PRINTER_STATUS_PAPER_OUT, "paper out"},
        {PRINTER_STATUS_PAPER_JAM, "paper jam"},
        {PRINTER_STATUS_PAPER_PROBLEM, "paper problem"},
        {PRINTER_STATUS_MANUAL_FEED, "manual feed"},
        {PRINTER_STATUS_DOOR_OPEN, "door open"},
        {PRINTER_STATUS_NO_TONER, "no toner"},
        {PRINTER_STATUS_TONER_LOW, "toner low"},
        {PRINTER_STATUS_OUT_OF_MEMORY, "out of memory"},
        {PRINTER_STATUS_USER_INTERVENTION, "needs the user"},
        {PRINTER_STATUS_OUTPUT_BIN_FULL, "output bin full"},
        {PRINTER_STATUS_BUSY, "busy"},
        {PRINTER_STATUS_PRINTING, "printing"},
        {PRINTER_STATUS_WAITING, "waiting"},
        {PRINTER_STATUS_PROCESSING, "processing"},
        {PRINTER_STATUS_INITIALIZING, "initialising"},
        {PRINTER_STATUS_WARMING_UP, "warming up"},
        {PRINTER_STATUS_IO_ACTIVE, "busy with input"},
        {PRINTER_STATUS_PAGE_PUNT, "page too complex"},
        {PRINTER_STATUS_POWER_SAVE, "power save"},
        {PRINTER_STATUS_PENDING_DELETION, "being deleted"},
        {PRINTER_STATUS_SERVER_UNKNOWN, "server unknown"},
    };
    std::string words = Words(status, kNames);
    return words.empty() ? "no error reported" : words;
}

// What the worker and the watcher share: output lines, and the job in hand.
struct Shared {
    std::mutex mutex;  // guards `current` and the output
    DWORD current = 0;
    std::atomic<bool> interrupt{false};
    std::atomic<bool> done{false};
    DWORD ownResult = ERROR_CANCELLED;  // until the own job has an outcome

    void Say(const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
};

struct Request {
    std::string printer;
    DWORD ownJob = 0;
    std::string ownName;  // what the file is called in the messages
    size_t ownPages = 0;
    std::vector<DWORD> jobs;  // in the order they print; the own job last
};

void SayOutcome(Shared& shared, const Request& request, DWORD job, DWORD rc) {
    std::string id = "job " + std::to_string(job) + ": ";
    auto command = [&](const char* verb) {
        return "machine-root --root " + plat::RootPath() + " " + verb + " \"" + request.printer +
               "\" " + std::to_string(job);
    };
    switch (rc) {
        case ERROR_SUCCESS:
            if (job != request.ownJob)
                shared.Say(id + "printed");
            else if (request.ownPages == 0)
                shared.Say(id + "printed, but the printer received no page: " + request.ownName +
                           " holds none in the printer driver's stream (see print-file --help)");
            else
                shared.Say(id + "printed (" + Pages(request.ownPages) + ")");
            return;
        case ERROR_PRINT_CANCELLED:
            shared.Say(id + "cancelled");
            return;
        case ERROR_CANCELLED:
            shared.Say(id + "interrupted; it stays queued and prints again from its start");
            return;
        case ERROR_INVALID_PRINTER_STATE:
            shared.Say(id + "left to the process that is printing it");
            return;
        default: {
            plat::spool::JobRecord record;
            std::string why;
            if (plat::spool::GetJobRecord(job, &record) == ERROR_SUCCESS &&
                !record.statusText.empty())
                why = plat::Utf16ToUtf8(record.statusText) + " ";
            shared.Say(id + "not printed: " + why + "(" + ErrorText(rc) + ")");
            shared.Say(id + "it stays queued, in error; to print it again: " +
                       command("restart-job") + " (and print-file prints it before its next job" +
                       "); to remove it: " + command("delete-job"));
        }
    }
}

void PrintJobs(Shared& shared, const Request& request) {
    for (DWORD job : request.jobs) {
        if (shared.interrupt) {
            // Interrupted while an earlier job printed: this one was not begun.
            std::lock_guard<std::mutex> guard(shared.mutex);
            SayOutcome(shared, request, request.ownJob, ERROR_CANCELLED);
            break;
        }
        {
            std::lock_guard<std::mutex> guard(shared.mutex);
            shared.current = job;
        }
        DWORD rc = plat::spool::PrintJob(job, &shared.interrupt);
        std::lock_guard<std::mutex> guard(shared.mutex);
        shared.current = 0;
        if (job == request.ownJob) shared.ownResult = rc;
        SayOutcome(shared, request, job, rc);
    }
    plat::spool::ResetLanguageMonitors();
    shared.done = true;
}

// Shows what changed since the last look: the job in hand, and the printer.
class Watcher {
public:
    Watcher(Shared& shared, const std::string& printer) : shared_(shared), name_(printer) {
        std::u16string wide = plat::Utf8ToUtf16(printer);
        OpenPrinterW(wide.data(), &printer_, nullptr);
    }
    ~Watcher() {
        if (printer_) ClosePrinter(printer_);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    void Look() {
        std::lock_guard<std::mutex> guard(shared_.mutex);
        if (shared_.current) {
            plat::spool::JobRecord record;
            if (plat::spool::GetJobRecord(shared_.current, &record) == ERROR_SUCCESS) {
                std::string state = JobState(record);
                if (shared_.current != job_ || state != jobState_)
                    shared_.Say("job " + std::to_string(shared_.current) + ": " + state);
                job_ = shared_.current;
                jobState_ = state;
            }
        }
        DWORD status = printerStatus_;
        if (PrinterStatus(&status) && status != printerStatus_)
            shared_.Say("printer \"" + name_ + "\": " + PrinterState(status));
        printerStatus_ = status;
    }

private:
    bool PrinterStatus(DWORD* status) {
        alignas(8) BYTE buffer[4096];
        DWORD needed = 0;
        if (!printer_ || !GetPrinterW(printer_, 2, buffer, sizeof buffer, &needed)) return false;
        *status = reinterpret_cast<PRINTER_INFO_2W*>(buffer)->Status;
        return true;
    }

    Shared& shared_;
    std::string name_;
    HANDLE printer_ = nullptr;
    DWORD job_ = 0;
    std::string jobState_;
    DWORD printerStatus_ = 0;
};

// Prints the jobs on a worker thread while this one watches them and takes the
// stop signals; answers the exit code.
int PrintAndWatch(const Request& request, const sigset_t& stopSignals) {
    Shared shared;
    Watcher watcher(shared, request.printer);
    std::thread worker(PrintJobs, std::ref(shared), std::cref(request));
    int signal = 0;
    auto deadline = std::chrono::steady_clock::time_point::max();
    while (!shared.done) {
        timespec period{0, static_cast<long>(std::chrono::nanoseconds(kWatchPeriod).count())};
        int got = sigtimedwait(&stopSignals, nullptr, &period);
        watcher.Look();
        if (got <= 0) {
            if (std::chrono::steady_clock::now() < deadline) continue;
        } else if (!signal) {
            signal = got;
            shared.interrupt = true;
            deadline = std::chrono::steady_clock::now() + kInterruptGrace;
            continue;
        }
        // The job is still in the monitors' hands, or a second signal came: end
        // now. The job names this process as its holder, so the spooler takes it
        // back the next time it runs: queued again, unless the printer has all of
        // it, which is not sent a second time unasked.
        std::lock_guard<std::mutex> guard(shared.mutex);
        DWORD job = shared.current ? shared.current : request.ownJob;
        plat::spool::JobRecord record;
        if (plat::spool::GetJobRecord(job, &record) == ERROR_SUCCESS &&
            (record.status & JOB_STATUS_COMPLETE))
            shared.Say("job " + std::to_string(job) +
                       ": interrupted after the printer received all of it; it stays queued, in "
                       "error, and is not sent again unless restarted: machine-root --root " +
                       plat::RootPath() + " restart-job \"" + request.printer + "\" " +
                       std::to_string(job));
        else
            shared.Say("job " + std::to_string(job) +
                       ": interrupted; the spooler takes it back the next time it runs");
        std::fflush(nullptr);
        _exit(128 + (signal ? signal : got));
    }
    worker.join();
    watcher.Look();
    // A signal that came too late to stop the own job leaves its outcome to tell.
    if (signal && shared.ownResult == ERROR_CANCELLED) return 128 + signal;
    return shared.ownResult == ERROR_SUCCESS ? kPrinted : kNotPrinted;
}

}  // namespace

int main(int argc, char** argv) {
    // Each line goes out as it is written, for whoever follows the job.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // The stop signals are taken by the watching thread only (every thread made
    // from here on inherits the mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsageText, stdout);
        return kPrinted;
    }
    std::vector<std::string> positional;
    int testPages = 0, writePages = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--root") {
            if (i + 1 >= args.size()) return Usage("--root needs a folder");
            setenv("PLATFORM_ROOT", args[++i].c_str(), 1);
            plat::ResetRootCache();
        } else if (a == "--test-pages" || a == "--write-test-job") {
            int* pages = a == "--test-pages" ? &testPages : &writePages;
            if (i + 1 >= args.size() || !ParsePages(args[++i], pages))
                return Usage((a + " needs a number of pages from 1 to 999").c_str());
        } else if (a.rfind("--", 0) == 0) {
            return Usage(("unknown option " + a).c_str());
        } else {
            positional.push_back(a);
        }
    }
    if (testPages && writePages) return Usage("--test-pages and --write-test-job go alone");
    if (positional.size() != (testPages || writePages ? 1u : 2u)) return Usage(nullptr);

    if (writePages) {
        const std::string& file = positional[0];
        std::string data = demo::RenderDocument(writePages, kTestPageBytes);
        if (!WriteAll(file.c_str(), data)) {
            std::fprintf(stderr, "print-file: cannot write %s: %s\n", file.c_str(),
                         std::strerror(errno ? errno : EIO));
            return kCannotSpool;
        }
        std::printf("%s: a test job of %s (%zu bytes)\n", file.c_str(),
                    Pages(static_cast<size_t>(writePages)).c_str(), data.size());
        return kPrinted;
    }

    // A root named by mistake is refused, not made by looking for the printer in it.
    if (!tool::MachineRootIsThere("print-file")) return kCannotSpool;

    Request request;
    request.printer = positional[0];
    std::string data;
    if (testPages) {
        data = demo::RenderDocument(testPages, kTestPageBytes);
        request.ownName = "Test page";
    } else {
        const std::string& file = positional[1];
        if (!ReadAll(file.c_str(), &data)) {
            std::fprintf(stderr, "print-file: cannot read %s: %s\n", file.c_str(),
                         std::strerror(errno ? errno : EIO));
            return kCannotSpool;
        }
        request.ownName = BaseName(file);
    }
    std::vector<demo::PageSpan> pages = demo::FindPages(data);
    request.ownPages = pages.size();

    std::u16string wideName = plat::Utf8ToUtf16(request.printer);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(wideName.data(), &printer, nullptr))
        return CannotSpool("cannot open printer \"" + request.printer + "\"", GetLastError());
    request.ownJob = Spool(printer, request.ownName, data, pages);
    DWORD spoolError = request.ownJob ? ERROR_SUCCESS : GetLastError();
    ClosePrinter(printer);
    if (!request.ownJob)
        return CannotSpool("cannot spool " + (testPages ? request.ownName : positional[1]),
                           spoolError);
    std::printf("job %u: spooled %zu bytes on \"%s\" (%s)\n", static_cast<unsigned>(request.ownJob),
                data.size(), request.printer.c_str(), Pages(pages.size()).c_str());

    // The printer's queue goes in order: what is ready before this job prints
    // first, a job taken back from a printing process that ended included.
    for (const auto& job : plat::spool::ListJobs(wideName)) {
        if (job.id == request.ownJob) break;
        if (!plat::spool::IsReadyToPrint(job)) continue;
        std::printf("job %u: queued before job %u (%s), printed first\n",
                    static_cast<unsigned>(job.id), static_cast<unsigned>(request.ownJob),
                    plat::Utf16ToUtf8(job.document).c_str());
        request.jobs.push_back(job.id);
    }
    request.jobs.push_back(request.ownJob);
    return PrintAndWatch(request, stopSignals);
}
