// A process that takes the head of one device's mail queue while it may map only a
// little more memory than the mail takes once: the mail's bytes can be read, but
// there is no room to hold them a second time. Arguments: the mail folder, the
// device's address and the mail's size in bytes. Exit code: the queue's answer,
// 100 when the string library's exception came out of the queue instead, 1 for
// wrong arguments, 2 when the limit could not be set.
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "NtfQueue2.h"
#include "Strovel/String.h"

// An allocation the memory limit refuses gives a null pointer, as the C library's
// own allocator gives, instead of ending the process. The one-definition check is
// at the level of every program (platform/win32/entry/ProgramSanitizer.cpp).
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:detect_odr_violation=1";
}

namespace {

unsigned long long MappedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 1;
    const unsigned long long mail = std::stoull(argv[3]);
    CNtfQueue2 queue(argv[1], argv[2]);
    rlimit before{};
    if (getrlimit(RLIMIT_AS, &before) != 0) return 2;
    // Room for the mail once, and some to spare for everything else the step does.
    rlimit limited = before;
    limited.rlim_cur = MappedBytes() + mail + mail / 2;
    if (MappedBytes() == 0 || setrlimit(RLIMIT_AS, &limited) != 0) return 2;
    CXmlData xml;
    DWORD answer = 100;
    try {
        answer = queue.RemoveHead(xml);
    } catch (const Strovel::CString::CException&) {
    }
    setrlimit(RLIMIT_AS, &before);
    return static_cast<int>(answer);
}
