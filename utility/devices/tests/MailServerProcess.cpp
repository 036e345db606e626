/*
 * Runs a Python script as a child process and reads back the files it leaves in a temporary
 * folder. The constructor makes the folder, passes it to the script and takes the port from the
 * first line of the child's output; the destructor ends the child first and then deletes the
 * folder. Mail(), Envelope() and Count() work from that folder alone, by files numbered from 1.
 */
#include "MailServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace mailtest {

namespace {

// The first line the server writes (its port), waiting at most 30 s for it.
std::string FirstLine(int fd) {
    std::string line;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) return {};
        char c;
        if (read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

MailServerProcess::MailServerProcess() {
    char folder[] = "/tmp/mail-peer-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string python = "/usr/bin/python3";
    std::string script = SMTP_PEER_SCRIPT;
    char* argv[] = {python.data(), script.data(), folder_.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, python.c_str(), &actions, nullptr, argv, environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // Close the parent's copy of the write end before reading: while it is open, a child that dies
    // without writing gives no end of file, and FirstLine would wait out its 30 s.
    close(out[1]);
    if (pid_ > 0) port_ = std::atoi(FirstLine(out[0]).c_str());
    close(out[0]);
}

MailServerProcess::~MailServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string MailServerProcess::Mail(int n) const {
    return ReadFile(folder_ + "/" + std::to_string(n) + ".eml");
}

std::vector<std::string> MailServerProcess::Envelope(int n) const {
    std::istringstream text(ReadFile(folder_ + "/" + std::to_string(n) + ".env"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// Stops at the first missing number: with 1.eml and 2.eml present the answer is 2.
int MailServerProcess::Count() const {
    int n = 0;
    while (std::filesystem::exists(folder_ + "/" + std::to_string(n + 1) + ".eml")) ++n;
    return n;
}

}  // namespace mailtest
