/*
 * Runs other programs for a test in two ways. A one-shot run forks, puts the child's output and
 * error on a pipe or pseudo-terminal, reads until that side closes and then reaps the child for
 * its exit code. PipedProgram instead spawns a program that stays up while the test exchanges
 * lines with it, and keeps output not yet handed out between reads. Its descriptors and pid hold
 * -1 for none.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

extern char** environ;

namespace plat::testing {

namespace {

// Runs args[0] with its standard output and error on `out` (closed here), its
// input on `in` when given, collecting what `from` yields until the program's
// side closes; answers the exit code as RunProgram does.
int RunWithOutput(const std::vector<std::string>& args, int in, int out, int from,
                  std::string* output) {
    pid_t pid = fork();
    if (pid == 0) {
        // Copies made by dup2 do not close on exec, so 0, 1 and 2 survive execv even where the
        // originals were opened with O_CLOEXEC.
        if (in >= 0) dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        close(from);
        close(out);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails: the caller then sees exit code 127. _exit skips the exit
        // handlers and stream buffers copied from the test, which would otherwise run or be
        // flushed twice.
        _exit(127);
    }
    // While the parent holds its own copy of the writing side, the read below never sees the end.
    close(out);
    if (pid < 0) {
        close(from);
        return -1;
    }
    char buf[4096];
    // A terminal's side reports EIO, a pipe's 0, once the program is gone.
    ssize_t n;
    // Output is drained even when nobody wants it, since a child facing a full pipe would block
    // and never exit.
    while ((n = read(from, buf, sizeof buf)) > 0)
        if (output) output->append(buf, static_cast<size_t>(n));
    close(from);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, std::string* output) {
    if (args.empty()) return -1;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // With -1 for the input the child keeps the test's own standard input.
    return RunWithOutput(args, -1, fds[1], fds[0], output);
}

bool OpenPseudoTerminal(int* controller, int* terminal) {
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    int slave = -1;
    if (grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0)
        slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave < 0 || tcgetattr(slave, &settings) != 0) {
        if (slave >= 0) close(slave);
        close(master);
        return false;
    }
    // Lines reach the reader as they were written ("\n", not "\r\n").
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &settings);
    *controller = master;
    *terminal = slave;
    return true;
}

int RunProgramOnTerminal(const std::vector<std::string>& args, std::string* output) {
    int master = -1, terminal = -1;
    if (args.empty() || !OpenPseudoTerminal(&master, &terminal)) return -1;
    // Nothing is typed: its input is empty rather than the terminal's.
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // RunWithOutput closes both terminal descriptors, so only the input is left to close here.
    const int rc = RunWithOutput(args, input, terminal, master, output);
    if (input >= 0) close(input);
    return rc;
}

std::string BuiltProgram(const std::string& name) {
    // The link names the running test's binary whatever the working directory is: for /b/test the
    // result is /b/ plus the name.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

PipedProgram::~PipedProgram() {
    CloseInput();
    if (fromChild_ >= 0) close(fromChild_);
    // WaitExit resets pid_ once the child is reaped. The check matters because kill with -1
    // addresses every process it may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool PipedProgram::Start(const std::string& name, std::vector<std::string> args, bool errorsToo) {
    int in[2], out[2];
    // Without close-on-exec the child would inherit the writing end of its own input, and
    // CloseInput would never give it an end of file.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (errorsToo) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    args.insert(args.begin(), BuiltProgram(name));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child inherits the test's machine root through PLATFORM_ROOT.
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here so that reading its output can reach an end.
    close(in[0]);
    close(out[1]);
    // Stored before the result is checked, so the destructor closes them after a failed spawn too.
    toChild_ = in[1];
    fromChild_ = out[0];
    if (rc != 0) return false;
    pid_ = pid;
    return true;
}

std::string PipedProgram::ReadLine(int timeoutMs) {
    for (;;) {
        // A read may bring several lines or part of one: with "ab\ncd" pending, "ab" is returned
        // and "cd" waits for the rest of its line.
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        pollfd p{fromChild_, POLLIN, 0};
        // The time-out applies to each wait for more bytes, not to the line as a whole.
        if (poll(&p, 1, timeoutMs) <= 0) return {};
        char buffer[256];
        const ssize_t n = read(fromChild_, buffer, sizeof(buffer));
        if (n <= 0) return {};
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

bool PipedProgram::Command(const std::string& line) {
    const std::string text = line + "\n";
    // A partial write counts as failure; the rest is not sent.
    return write(toChild_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void PipedProgram::CloseInput() {
    if (toChild_ >= 0) close(toChild_);
    // Resetting to -1 makes a second call, or the destructor's, harmless.
    toChild_ = -1;
}

int PipedProgram::WaitExit() {
    while (!ReadLine().empty()) {
    }
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    // Forgets the reaped pid, which the kernel may give to another process, so the destructor does
    // not kill it.
    pid_ = -1;
    // Death by a signal is told apart here, unlike in RunProgram: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace plat::testing
