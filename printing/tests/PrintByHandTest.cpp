// Printing by hand as a user does it, each tool its own process on the test's
// machine root: print-file spools and prints, machine-root lists and controls the
// queue, and the emulator program is the printer. The printing processes and the
// printer are killed in the middle of jobs; the layer's clock runs fast in them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MachineSetup.h"
#include "machine/Devices.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

extern char** environ;

namespace {

// The layer's clock in the programs: fast, or slow enough for a test that measures
// how long the programs take on that clock. Every real millisecond a busy machine
// keeps a program waiting counts that many times on the clock: the port's read
// time-out (100 ms) must stay long against that, or a loaded machine stretches each
// of a status request's reads past its own time-out.
constexpr int kClockSpeed = 50;
constexpr int kMeasuredClockSpeed = 5;
// A printing time of a page (layer milliseconds) that no test outlasts.
constexpr unsigned kForever = 4000000000u;

// A program of the build in a process of its own, its standard output and error
// read line by line, its standard input open until closed.
class Program {
public:
    explicit Program(std::vector<std::string> args, int clockSpeed = kClockSpeed) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        args[0] = plat::testing::BuiltProgram(args[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("PLATFORM_CLOCK_SPEED=", 0) != 0) env.push_back(*e);
        std::string speed = "PLATFORM_CLOCK_SPEED=" + std::to_string(clockSpeed);
        env.push_back(speed.data());
        env.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~Program() {
        if (toChild_ >= 0) close(toChild_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fromChild_ >= 0) close(fromChild_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return pid_; }
    // Everything read so far.
    const std::string& Output() const { return output_; }

    // Reads lines until one holds `text`; that line, or empty when the output
    // ended or stayed silent for a minute.
    std::string WaitFor(const std::string& text) {
        for (;;) {
            size_t nl = output_.find('\n', scanned_);
            if (nl != std::string::npos) {
                std::string line = output_.substr(scanned_, nl - scanned_);
                scanned_ = nl + 1;
                if (line.find(text) != std::string::npos) return line;
                continue;
            }
            if (!ReadMore()) return {};
        }
    }
    bool Say(const std::string& line) {
        std::string text = line + "\n";
        return write(toChild_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Reads the rest of the output; the exit code, or 128 + the signal that ended it.
    int Exit() {
        while (ReadMore()) {
        }
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int Kill(int signal) {
        kill(pid_, signal);
        return Exit();
    }

private:
    bool ReadMore() {
        pollfd p{fromChild_, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string output_;
    size_t scanned_ = 0;
};

// Runs a program to its end; its exit code, with its output in *out.
int RunToEnd(std::vector<std::string> args, std::string* out) {
    Program program(std::move(args));
    int code = program.Exit();
    *out = program.Output();
    return code;
}

// The job id of a print-file "job N: spooled ..." line.
DWORD SpooledJob(const std::string& line) {
    return line.rfind("job ", 0) == 0 ? static_cast<DWORD>(std::stoul(line.substr(4))) : 0;
}

class PrintByHand : public testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        ++serial;
        port_ = "USB" + std::to_string(300 + serial);
        printer_ = "Hand " + std::to_string(serial);
        ASSERT_EQ(demo::InstallPrintingRoad(), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_EQ(demo::AddUsbPrinter(plat::Utf8ToUtf16(printer_), plat::Utf8ToUtf16(port_)),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }

    // The emulated printer on the test's port, once it listens.
    std::unique_ptr<Program> StartPrinter(std::vector<std::string> options = {},
                                          int clockSpeed = kClockSpeed) {
        std::vector<std::string> args{"photo-printer-emulator", "--usb", port_};
        args.insert(args.end(), options.begin(), options.end());
        auto printer = std::make_unique<Program>(args, clockSpeed);
        EXPECT_NE(printer->WaitFor("READY"), "");
        return printer;
    }

    std::unique_ptr<Program> PrintFile(std::vector<std::string> args,
                                       int clockSpeed = kClockSpeed) {
        args.insert(args.begin(), {"print-file", "--root", plat::RootPath()});
        return std::make_unique<Program>(args, clockSpeed);
    }

    // The port's transmission-retry time, set as a user does it.
    void SetRetryTime(DWORD seconds) {
        std::string out;
        ASSERT_EQ(RunToEnd({"machine-root", "--root", plat::RootPath(), "reg", "set",
                            "HKLM\\" + plat::Utf16ToUtf8(plat::spool::kPrintKey) +
                                "\\Monitors\\USB Monitor\\Ports\\" + port_,
                            plat::Utf16ToUtf8(plat::spool::kTransmissionRetryValue), "REG_DWORD",
                            std::to_string(seconds)},
                           &out),
                  0)
            << out;
    }

    // Starts a one-page test job and waits until it is being printed; its id.
    DWORD StartPrinting(Program& printFile) {
        DWORD job = SpooledJob(printFile.WaitFor("spooled"));
        EXPECT_NE(job, 0u) << printFile.Output();
        EXPECT_NE(printFile.WaitFor("job " + std::to_string(job) + ": printing"), "")
            << printFile.Output();
        return job;
    }

    // A printer whose pages take for ever, and a two-page test job to it that the
    // printer has received whole ("sent"): the job's end never comes on its own.
    struct SentJob {
        std::unique_ptr<Program> printer;
        std::unique_ptr<Program> printFile;
        DWORD job = 0;
        std::string id;  // "job N: ", as print-file begins its lines on the job
    };
    SentJob StartSentJob() {
        SentJob sent;
        sent.printer = StartPrinter({"--page-time", std::to_string(kForever)});
        sent.printFile = PrintFile({"--test-pages", "2", printer_});
        sent.job = StartPrinting(*sent.printFile);
        sent.id = "job " + std::to_string(sent.job) + ": ";
        EXPECT_NE(sent.printFile->WaitFor(sent.id + "printing, sent"), "")
            << sent.printFile->Output();
        return sent;
    }

    // print-file ended with its job printed, by its words and its exit code, and the
    // printer finished a job of that many pages.
    void ExpectPrinted(Program& printFile, Program& printer, const std::string& id, int pages) {
        EXPECT_EQ(printFile.Exit(), 0) << printFile.Output();
        EXPECT_NE(printFile.Output().find(id + "printed (" + std::to_string(pages) +
                                          (pages == 1 ? " page)" : " pages)")),
                  std::string::npos)
            << printFile.Output();
        EXPECT_NE(printer.WaitFor("finished pages=" + std::to_string(pages) + " "), "")
            << printer.Output();
    }

    // machine-root's view of the queue: id and status of each job.
    std::vector<std::pair<DWORD, std::string>> Queue() {
        std::string out;
        EXPECT_EQ(
            RunToEnd({"machine-root", "--root", plat::RootPath(), "list-jobs", printer_}, &out), 0)
            << out;
        std::vector<std::pair<DWORD, std::string>> jobs;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            size_t tab = line.find('\t');
            size_t next = line.find('\t', tab + 1);
            jobs.emplace_back(std::stoul(line.substr(0, tab)),
                              line.substr(tab + 1, next - tab - 1));
        }
        return jobs;
    }

    int JobControl(const char* verb, DWORD job, std::string* out) {
        return RunToEnd(
            {"machine-root", "--root", plat::RootPath(), verb, printer_, std::to_string(job)}, out);
    }

    std::string port_, printer_;
};

TEST_F(PrintByHand, TestJobsAndFilesWithoutPages) {
    auto printer = StartPrinter();
    std::string file = plat::RootPath() + "/job.prn";
    std::string out;
    ASSERT_EQ(RunToEnd({"print-file", "--write-test-job", "2", file}, &out), 0) << out;
    std::ifstream in(file, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(demo::FindPages(written).size(), 2u);

    std::string plain = plat::RootPath() + "/notes.txt";
    std::ofstream(plain) << "Not a job of the printer's driver.\n";
    // Job files whose records end early: inside the first page's first data record,
    // and inside the second page's last one. The page cut short is not printed, and
    // the job ends.
    std::string cutShort = plat::RootPath() + "/cut.prn", lastCut = plat::RootPath() + "/last.prn";
    std::ofstream(cutShort, std::ios::binary) << written.substr(0, 100);
    std::ofstream(lastCut, std::ios::binary) << written.substr(0, written.size() - 100);
    struct Case {
        std::vector<std::string> args;
        const char* says;
        const char* printerSays;
    };
    const Case cases[] = {
        {{printer_, file}, "printed (2 pages)", "pages=2 "},
        {{"--test-pages", "3", printer_}, "printed (3 pages)", "pages=3 "},
        {{printer_, plain}, "printed, but the printer received no page", "pages=0 "},
        {{printer_, cutShort}, "printed, but the printer received no page", "pages=0 data=74"},
        {{printer_, lastCut}, "printed (1 page)", "pages=1 "},
    };
    for (const Case& c : cases) {
        auto printFile = PrintFile(c.args);
        EXPECT_EQ(printFile->Exit(), 0) << printFile->Output();
        EXPECT_NE(printFile->Output().find(c.says), std::string::npos) << printFile->Output();
        EXPECT_NE(printer->WaitFor("finished").find(c.printerSays), std::string::npos)
            << printer->Output();
    }
    EXPECT_TRUE(Queue().empty());
}

TEST_F(PrintByHand, AJobWhosePrintingProcessIsKilledIsTakenBack) {
    // A printer that never has room holds every job at its start.
    auto printer = StartPrinter({"--buffer", "0"});
    auto first = PrintFile({"--test-pages", "1", printer_});
    DWORD orphan = StartPrinting(*first);
    // The live printing process keeps its job, whoever looks.
    auto queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].second, "printing (process " + std::to_string(first->Pid()) + ")");
    EXPECT_EQ(first->Kill(SIGKILL), 128 + SIGKILL);

    // Deleting a job nobody prints any more removes it.
    HANDLE h = nullptr;
    std::u16string name = plat::Utf8ToUtf16(printer_);
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    EXPECT_TRUE(SetJobW(h, orphan, 0, nullptr, JOB_CONTROL_DELETE));
    plat::spool::JobRecord record;
    EXPECT_NE(plat::spool::GetJobRecord(orphan, &record), static_cast<DWORD>(ERROR_SUCCESS))
        << plat::spool::JobStatusWords(record.status);
    EXPECT_TRUE(ClosePrinter(h));

    // The next run of the spooler queues a job left printing again, and prints it
    // before the next job.
    auto second = PrintFile({"--test-pages", "1", printer_});
    DWORD restarted = StartPrinting(*second);
    EXPECT_EQ(second->Kill(SIGKILL), 128 + SIGKILL);
    queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], std::make_pair(restarted, std::string("restarted")));
    ASSERT_TRUE(printer->Say("buffer 1048576"));
    auto third = PrintFile({"--test-pages", "2", printer_});
    EXPECT_EQ(third->Exit(), 0) << third->Output();
    EXPECT_NE(third->Output().find("job " + std::to_string(restarted) + ": printed"),
              std::string::npos)
        << third->Output();
    EXPECT_NE(third->Output().find("printed (2 pages)"), std::string::npos) << third->Output();
    EXPECT_NE(printer->WaitFor("finished pages=1 "), "") << printer->Output();
    EXPECT_NE(printer->WaitFor("finished pages=2 "), "") << printer->Output();
    EXPECT_TRUE(Queue().empty());
}

TEST_F(PrintByHand, AnInterruptedPrintFilePutsItsJobBack) {
    auto printer = StartPrinter({"--buffer", "0"});
    auto printFile = PrintFile({"--test-pages", "1", printer_});
    DWORD job = StartPrinting(*printFile);
    EXPECT_EQ(printFile->Kill(SIGTERM), 128 + SIGTERM);
    EXPECT_NE(printFile->Output().find("job " + std::to_string(job) + ": interrupted"),
              std::string::npos)
        << printFile->Output();
    auto queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], std::make_pair(job, std::string("restarted")));

    std::string out;
    EXPECT_EQ(JobControl("delete-job", job, &out), 0) << out;
    EXPECT_NE(out.find("deleted"), std::string::npos) << out;
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(JobControl("delete-job", job, &out), 1) << out;
}

// A printer that stops answering (killed mid-job) or answers what cannot be read
// is reported as it happens; after the port's transmission-retry time the job
// stays queued in error, not printed, and prints once restarted.
TEST_F(PrintByHand, APrinterThatDoesNotAnswerIsReportedAndItsJobKept) {
    struct Case {
        const char* what;
        std::vector<std::string> printerOptions;
        bool killMidJob;
    };
    const Case cases[] = {
        {"killed", {"--buffer", "0"}, true},
        {"garbling", {"--garble", "bad-signature"}, false},
    };
    std::vector<DWORD> failed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto printer = StartPrinter(c.printerOptions);
        auto printFile = PrintFile({"--test-pages", "1", printer_});
        DWORD job = StartPrinting(*printFile);
        std::string id = "job " + std::to_string(job) + ": ";
        if (c.killMidJob) {
            // Once the printer has answered in the job, and asked to wait.
            EXPECT_NE(printFile->WaitFor(
                          id + "printing: " + plat::Utf16ToUtf8(plat::spool::kJobTextWaiting)),
                      "")
                << printFile->Output();
            printer->Kill(SIGKILL);
        }
        EXPECT_NE(printFile->WaitFor(
                      id + "printing, error: " + plat::Utf16ToUtf8(plat::spool::kJobTextNoAnswer)),
                  "")
            << printFile->Output();
        EXPECT_EQ(printFile->Exit(), 1) << printFile->Output();
        EXPECT_NE(printFile->Output().find(id + "not printed: The printer does not answer"),
                  std::string::npos)
            << printFile->Output();
        plat::spool::JobRecord record;
        ASSERT_EQ(plat::spool::GetJobRecord(job, &record), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(record.status, static_cast<DWORD>(JOB_STATUS_ERROR))
            << plat::spool::JobStatusWords(record.status);
        EXPECT_EQ(record.statusText, plat::spool::kJobTextNoAnswer);
        failed.push_back(job);
    }

    auto printer = StartPrinter();
    for (DWORD job : failed) {
        std::string out;
        EXPECT_EQ(JobControl("restart-job", job, &out), 0) << out;
    }
    auto printFile = PrintFile({"--test-pages", "1", printer_});
    EXPECT_EQ(printFile->Exit(), 0) << printFile->Output();
    for (DWORD job : failed)
        EXPECT_NE(printFile->Output().find("job " + std::to_string(job) + ": printed"),
                  std::string::npos)
            << printFile->Output();
    EXPECT_TRUE(Queue().empty());
}

// A printer that falls silent in the middle of a job (it takes the data but answers
// nothing) is reported within the port's retry time, and its job given up about that
// time later: the retry time bounds the wait, whatever its value. Measured on the
// layer's clock that the programs run at, until print-file reports the job (its
// process's own end is no part of the job).
TEST_F(PrintByHand, APrinterThatFallsSilentIsGivenUpWithinThePortsRetryTime) {
    constexpr int kRetrySeconds = 20;
    // What the job may take beyond the retry time: the printer's unanswered status
    // requests, about five seconds each, that the retry time does not count: the
    // first one (the retry time runs from its end), the one the job thread may be
    // making when the last offer would begin, and the job thread's last ones at the
    // end of the job.
    constexpr int kEndSeconds = 30;
    SetRetryTime(kRetrySeconds);
    auto printer = StartPrinter({"--buffer", "0"}, kMeasuredClockSpeed);
    auto printFile = PrintFile({"--test-pages", "1", printer_}, kMeasuredClockSpeed);
    DWORD job = StartPrinting(*printFile);
    std::string id = "job " + std::to_string(job) + ": ";
    ASSERT_NE(
        printFile->WaitFor(id + "printing: " + plat::Utf16ToUtf8(plat::spool::kJobTextWaiting)), "")
        << printFile->Output();
    ASSERT_TRUE(printer->Say("silent 1"));
    auto silent = std::chrono::steady_clock::now();
    auto layerSeconds = [&silent] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - silent).count() *
               kMeasuredClockSpeed;
    };
    EXPECT_NE(printFile->WaitFor(
                  id + "printing, error: " + plat::Utf16ToUtf8(plat::spool::kJobTextNoAnswer)),
              "")
        << printFile->Output();
    EXPECT_LT(layerSeconds(), kRetrySeconds);
    EXPECT_NE(printFile->WaitFor(id + "not printed: The printer does not answer"), "")
        << printFile->Output();
    EXPECT_LT(layerSeconds(), kRetrySeconds + kEndSeconds);
    EXPECT_EQ(printFile->Exit(), 1) << printFile->Output();
}

// A printer that takes the whole job and then is lost before it reports the job
// done may not have printed it: the job is not reported printed, but stays queued
// in error as one whose printer fell silent.
TEST_F(PrintByHand, APrinterLostAfterTakingTheWholeJobLeavesItNotPrinted) {
    auto [printer, printFile, job, id] = StartSentJob();
    ASSERT_FALSE(HasFailure());
    printer->Kill(SIGKILL);
    EXPECT_EQ(printFile->Exit(), 1) << printFile->Output();
    EXPECT_NE(printFile->Output().find(id + "not printed: The printer does not answer"),
              std::string::npos)
        << printFile->Output();
    EXPECT_EQ(printFile->Output().find(id + "printed"), std::string::npos) << printFile->Output();
    plat::spool::JobRecord record;
    ASSERT_EQ(plat::spool::GetJobRecord(job, &record), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(record.status, static_cast<DWORD>(JOB_STATUS_ERROR))
        << plat::spool::JobStatusWords(record.status);
    EXPECT_EQ(record.statusText, plat::spool::kJobTextNoAnswer);
    std::string out;
    EXPECT_EQ(JobControl("delete-job", job, &out), 0) << out;
}

// Ctrl-C once the printer has the whole job stops nothing: the printer prints it.
// Should print-file leave before the printer is done, the job is not sent a second
// time unless the user restarts it.
TEST_F(PrintByHand, ACtrlCAfterThePrinterHasTheWholeJobDoesNotSendItAgain) {
    auto [printer, printFile, job, id] = StartSentJob();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(printFile->Kill(SIGINT), 128 + SIGINT) << printFile->Output();
    EXPECT_NE(printFile->Output().find(id + "interrupted after the printer received all of it"),
              std::string::npos)
        << printFile->Output();
    auto queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], std::make_pair(job, std::string("error, sent")));

    // The printer prints what it has; the next job goes alone.
    ASSERT_TRUE(printer->Say("page-time 0"));
    EXPECT_NE(printer->WaitFor("finished pages=2 "), "") << printer->Output();
    auto next = PrintFile({"--test-pages", "1", printer_});
    EXPECT_EQ(next->Exit(), 0) << next->Output();
    EXPECT_EQ(next->Output().find(id), std::string::npos) << next->Output();
    EXPECT_NE(printer->WaitFor("finished").find("pages=1 "), std::string::npos)
        << printer->Output();
    queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], std::make_pair(job, std::string("error, sent")));
    std::string out;
    EXPECT_EQ(JobControl("delete-job", job, &out), 0) << out;
}

// A Ctrl-C that comes once the printer has the whole job cannot stop it: when the
// printer then reports the job done, print-file says it printed and exits so.
TEST_F(PrintByHand, ACtrlCTooLateToStopTheJobLeavesItsOutcome) {
    auto [printer, printFile, job, id] = StartSentJob();
    ASSERT_FALSE(HasFailure());
    kill(printFile->Pid(), SIGINT);
    ASSERT_TRUE(printer->Say("page-time 0"));
    int code = printFile->Exit();
    const std::string& out = printFile->Output();
    // A machine so slow that print-file gave up waiting leaves the job with the
    // printer; either way the words and the code agree.
    if (out.find(id + "interrupted after the printer received all of it") != std::string::npos) {
        EXPECT_EQ(code, 128 + SIGINT) << out;
    } else {
        EXPECT_NE(out.find(id + "printed (2 pages)"), std::string::npos) << out;
        EXPECT_EQ(code, 0) << out;
    }
    EXPECT_NE(printer->WaitFor("finished pages=2 "), "") << printer->Output();
    std::string control;
    for (const auto& left : Queue()) JobControl("delete-job", left.first, &control);
    EXPECT_TRUE(Queue().empty());
}

// A printer whose program was never started answers nothing on its port: the job
// says so, in the words of a printer rather than of a network.
TEST_F(PrintByHand, APrinterThatWasNeverStartedDoesNotAnswerOnItsPort) {
    auto printFile = PrintFile({"--test-pages", "1", printer_});
    DWORD job = SpooledJob(printFile->WaitFor("spooled"));
    ASSERT_NE(job, 0u) << printFile->Output();
    EXPECT_EQ(printFile->Exit(), 1) << printFile->Output();
    std::string id = "job " + std::to_string(job) + ": ";
    EXPECT_NE(printFile->Output().find(id + "not printed: The printer does not answer on port " +
                                       port_ + " (error 1234: "),
              std::string::npos)
        << printFile->Output();
    plat::spool::JobRecord record;
    ASSERT_EQ(plat::spool::GetJobRecord(job, &record), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(record.status, static_cast<DWORD>(JOB_STATUS_ERROR));
    EXPECT_EQ(record.statusText, plat::spool::kJobTextNoAnswerOnPort + plat::Utf8ToUtf16(port_));
    std::string out;
    EXPECT_EQ(JobControl("delete-job", job, &out), 0) << out;
}

TEST_F(PrintByHand, APrinterThatAsksToWaitIsWaitedFor) {
    // Far shorter than the wait: a printer that answers is not one that is gone.
    SetRetryTime(1);
    auto printer = StartPrinter({"--buffer", "1000", "--status", "paper-out"});
    auto printFile = PrintFile({"--test-pages", "1", printer_});
    DWORD job = StartPrinting(*printFile);
    EXPECT_NE(printFile->WaitFor("printer \"" + printer_ + "\": paper out"), "")
        << printFile->Output();
    EXPECT_NE(printFile->WaitFor("job " + std::to_string(job) +
                                 ": printing: " + plat::Utf16ToUtf8(plat::spool::kJobTextWaiting)),
              "")
        << printFile->Output();
    ASSERT_TRUE(printer->Say("status ok"));
    ASSERT_TRUE(printer->Say("buffer 1048576"));
    ExpectPrinted(*printFile, *printer, "", 1);
}

// A printer whose input buffer is smaller than what the spooler writes at a time
// never reports room for a whole write: it is sent pieces that fit, and prints.
TEST_F(PrintByHand, APrinterWithASmallInputBufferIsSentPiecesThatFit) {
    SetRetryTime(10);
    for (const char* buffer : {"40000", "33000"}) {
        SCOPED_TRACE(buffer);
        auto printer = StartPrinter({"--buffer", buffer});
        auto printFile = PrintFile({"--test-pages", "3", printer_});
        DWORD job = StartPrinting(*printFile);
        ExpectPrinted(*printFile, *printer, "job " + std::to_string(job) + ": ", 3);
    }
    EXPECT_TRUE(Queue().empty());
}

// A job on its way to the printer is not restarted: machine-root says so and the
// job goes on as it was, to print once.
TEST_F(PrintByHand, AJobBeingPrintedIsNotRestarted) {
    auto printer = StartPrinter({"--buffer", "0"});
    auto printFile = PrintFile({"--test-pages", "1", printer_});
    DWORD job = StartPrinting(*printFile);
    std::string id = "job " + std::to_string(job) + ": ";
    ASSERT_NE(
        printFile->WaitFor(id + "printing: " + plat::Utf16ToUtf8(plat::spool::kJobTextWaiting)), "")
        << printFile->Output();
    std::string out;
    EXPECT_EQ(JobControl("restart-job", job, &out), 1) << out;
    EXPECT_NE(out.find("job " + std::to_string(job) + " is being printed"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("queued again"), std::string::npos) << out;
    auto queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0],
              std::make_pair(job, "printing (process " + std::to_string(printFile->Pid()) + ")"));

    ASSERT_TRUE(printer->Say("buffer 1048576"));
    ExpectPrinted(*printFile, *printer, id, 1);
    EXPECT_EQ(printFile->Output().find("restarted"), std::string::npos) << printFile->Output();
    EXPECT_TRUE(Queue().empty());
}

// A USB printer unplugged from the machine fails its port as a pulled cable does:
// the job in hand stops with the reason and stays queued, and the next job does not
// reach the printer shown absent.
TEST_F(PrintByHand, AnUnpluggedPrinterFailsItsPort) {
    SetRetryTime(10);
    const std::string serial = "VQUNPLUG" + port_;
    // No room: the job waits at its start, in hand, until the printer is unplugged.
    auto printer = StartPrinter({"--plug", "--serial", serial, "--buffer", "0"});
    std::string devices;
    ASSERT_EQ(RunToEnd({"machine-root", "--root", plat::RootPath(), "list-devices"}, &devices), 0)
        << devices;
    std::string device;
    std::istringstream lines(devices);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("USB\\", 0) == 0 && line.find("\\" + serial + "\t") != std::string::npos)
            device = line.substr(0, line.find('\t'));
    ASSERT_NE(device, "") << devices;

    auto printFile = PrintFile({"--test-pages", "1", printer_});
    DWORD job = StartPrinting(*printFile);
    std::string id = "job " + std::to_string(job) + ": ";
    ASSERT_NE(
        printFile->WaitFor(id + "printing: " + plat::Utf16ToUtf8(plat::spool::kJobTextWaiting)), "")
        << printFile->Output();
    std::string out;
    ASSERT_EQ(RunToEnd({"machine-root", "--root", plat::RootPath(), "unplug", device}, &out), 0)
        << out;
    // The printer would take the job now, were it still plugged in.
    ASSERT_TRUE(printer->Say("buffer 1048576"));
    EXPECT_NE(printFile->WaitFor(
                  id + "printing, error: " + plat::Utf16ToUtf8(plat::spool::kJobTextNoAnswer)),
              "")
        << printFile->Output();
    EXPECT_EQ(printFile->Exit(), 1) << printFile->Output();
    EXPECT_NE(printFile->Output().find(id + "not printed"), std::string::npos)
        << printFile->Output();
    EXPECT_NE(printFile->Output().find("The device is not connected"), std::string::npos)
        << printFile->Output();

    auto next = PrintFile({"--test-pages", "1", printer_});
    DWORD nextJob = SpooledJob(next->WaitFor("spooled"));
    EXPECT_EQ(next->Exit(), 1) << next->Output();
    EXPECT_NE(next->Output().find("job " + std::to_string(nextJob) + ": not printed: " +
                                  plat::Utf16ToUtf8(plat::spool::kJobTextNoAnswerOnPort)),
              std::string::npos)
        << next->Output();
    EXPECT_EQ(next->Output().find("printed ("), std::string::npos) << next->Output();

    // Both jobs stay queued, in error; they go with the test.
    const std::vector<std::pair<DWORD, std::string>> kept = {{job, "error"}, {nextJob, "error"}};
    EXPECT_EQ(Queue(), kept);
    for (DWORD j : {job, nextJob}) EXPECT_EQ(JobControl("delete-job", j, &out), 0) << out;
    EXPECT_EQ(printer->Kill(SIGTERM), 0);
    EXPECT_EQ(plat::RemoveDeviceNode(device), static_cast<DWORD>(ERROR_SUCCESS));
}

// A queue kept by the spooler before jobs named their holder: what it left being
// printed or written is taken back when it is first opened, the rest stays.
TEST_F(PrintByHand, JobsLeftInHandByAnEarlierQueueAreTakenBack) {
    std::string root = plat::RootPath() + "/earlier";
    std::string out;
    ASSERT_EQ(RunToEnd({"machine-root", "--root", root, "create"}, &out), 0) << out;
    ASSERT_EQ(RunToEnd({"machine-root", "--root", root, "add-printer", printer_, port_}, &out), 0)
        << out;
    std::filesystem::create_directories(root + "/spool");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root + "/spool/jobs.db").c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE jobs (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " printer TEXT NOT NULL COLLATE NOCASE, machine TEXT, user TEXT, document TEXT,"
        " datatype TEXT, status_text TEXT, notify TEXT, status INTEGER, priority INTEGER,"
        " seq INTEGER, total_pages INTEGER, pages_printed INTEGER, size INTEGER,"
        " submitted INTEGER);";
    const std::pair<const char*, DWORD> jobs[] = {
        {"queued", 0},
        {"printing", JOB_STATUS_PRINTING},
        {"spooling", JOB_STATUS_SPOOLING},
        {"deleting", JOB_STATUS_PRINTING | JOB_STATUS_DELETING},
    };
    for (const auto& [document, status] : jobs)
        sql +=
            "INSERT INTO jobs (printer, document, datatype, status, priority, seq,"
            " total_pages, pages_printed, size, submitted) VALUES ('" +
            printer_ + "', '" + document + "', 'RAW', " + std::to_string(status) +
            ", 1, 1, 1, 0, 4, 0);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ASSERT_EQ(RunToEnd({"machine-root", "--root", root, "list-jobs", printer_}, &out), 0) << out;
    EXPECT_EQ(out,
              "1\tqueued\t0/1 pages\t4 bytes\tqueued\n"
              "2\trestarted\t0/1 pages\t4 bytes\tprinting\n")
        << out;
}

}  // namespace
