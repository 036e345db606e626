/*
 * Reads facts about the process's own threads from the kernel: the id by system call, states and
 * counts from /proc/self/task, which has one directory per thread. ThreadCountFallsTo polls
 * ThreadCount until a deadline.
 */
#include "TestThreads.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace plat::testing {

pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

bool ThreadAsleep(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses: the state follows the last ')'.
    size_t close = text.rfind(')');
    // In "42 (a) b) S 1" a space follows the last ')', so the state is at close + 2. A thread
    // already gone gives no text and so false.
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

size_t ThreadCount() {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) return 0;
    return static_cast<size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

bool ThreadCountFallsTo(size_t count, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Counting before looking at the clock means even a zero time-out checks once.
        if (ThreadCount() <= count) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace plat::testing
