#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plat/Ansi.h"
#include "machine/DebugSink.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "win32/debug.h"

namespace plat {
namespace {

struct Sinks {
    std::mutex lock;
    std::vector<DebugCapture*> captures;
    // The captures' count, read without the lock by every output call.
    std::atomic<size_t> count{0};
};

Sinks& TheSinks() {
    static Sinks* sinks = new Sinks;
    return *sinks;
}

bool StderrWanted() {
    static const bool wanted = std::getenv("PLATFORM_DEBUG_STDERR") != nullptr;
    return wanted;
}

// Whether any sink takes the output: most processes have none, and then the
// conversions are not worth doing (the monitor traces every write).
bool AnySink() {
    if (TheSinks().count.load(std::memory_order_acquire) != 0) return true;
    static const std::string debugLogKey = "debuglog";
    return StderrWanted() || GetSettingNumber(debugLogKey, 0) == 1;
}

void Emit(const std::string& utf8) {
    {
        Sinks& s = TheSinks();
        std::lock_guard<std::mutex> guard(s.lock);
        for (DebugCapture* c : s.captures) c->Append(utf8);
    }
    if (StderrWanted()) {
        std::fputs(utf8.c_str(), stderr);
        std::fflush(stderr);
    }
    if (GetSettingNumber("debuglog", 0) == 1) {
        // One append per call, so lines of several processes interleave whole.
        std::string line = "[" + std::to_string(getpid()) + "] " + utf8;
        if (utf8.empty() || utf8.back() != '\n') line += '\n';
        int fd = OpenOwnerFile(RootPath() + "/debug.log", O_WRONLY | O_APPEND);
        if (fd >= 0) {
            ssize_t written = ::write(fd, line.data(), line.size());
            (void)written;  // the log is a help, never a reason to fail
            ::close(fd);
        }
    }
}

}  // namespace

DebugCapture::DebugCapture() {
    Sinks& s = TheSinks();
    std::lock_guard<std::mutex> guard(s.lock);
    s.captures.push_back(this);
    s.count.store(s.captures.size(), std::memory_order_release);
}

DebugCapture::~DebugCapture() {
    Sinks& s = TheSinks();
    std::lock_guard<std::mutex> guard(s.lock);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
    s.count.store(s.captures.size(), std::memory_order_release);
}

bool DebugOutputWanted() { return AnySink(); }

std::vector<std::string> DebugCapture::Lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
}

std::string DebugCapture::Text() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::string all;
    for (const std::string& l : lines_) all += l;
    return all;
}

void DebugCapture::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
}

void DebugCapture::Append(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(text);
}

}  // namespace plat

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (!text || !plat::AnySink()) return;
    plat::Emit(plat::Utf16ToUtf8(plat::AnsiToWide(text)));
}

void WINAPI OutputDebugStringW(LPCWSTR text) {
    if (!text || !plat::AnySink()) return;
    plat::Emit(plat::Utf16ToUtf8(plat::WideView(text)));
}

// A debugger here is whatever listens to the debugger output: callers that trace a
// great deal ask first and skip building lines nobody reads.
BOOL WINAPI IsDebuggerPresent(void) { return plat::AnySink() ? TRUE : FALSE; }
