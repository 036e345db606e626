// The other process of the cross-process kernel-object tests. It runs in the
// machine root it inherits and reports through named objects and its exit code.
//
//   map <mapping> <mutex> <event> <text>  write text into the mapping under the mutex, signal
//   hold <mutex> <event> exit|vanish|wait take the mutex, signal, then end without releasing
//   session <name>                        exit code: bit 0 Local\name, bit 1 Global\name,
//                                         bit 2 name found (events)
//   create <name>                         create a signalled event and vanish
//   echoargs <mapping> args...            write the arguments, one a line, into the mapping
//   waitevent <event>                     wait for the event, then exit with 3
//   exit <code>                           exit with code
//   emit <count> <text>                   write count bytes (a..z repeated) to standard
//                                         output and the text to standard error
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

int Map(const char* mapping, const char* mutex, const char* event, const char* text) {
    HANDLE m = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, mapping);
    HANDLE x = OpenMutexA(SYNCHRONIZE, FALSE, mutex);
    HANDLE e = OpenEventA(EVENT_MODIFY_STATE, FALSE, event);
    if (!m || !x || !e) return 10;
    auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return 11;
    if (WaitForSingleObject(x, INFINITE) != WAIT_OBJECT_0) return 12;
    std::strcpy(view, text);
    if (!ReleaseMutex(x)) return 13;
    if (!SetEvent(e)) return 14;
    UnmapViewOfFile(view);
    CloseHandle(m);
    CloseHandle(x);
    CloseHandle(e);
    return 0;
}

int Hold(const char* mutex, const char* event, const std::string& how) {
    HANDLE x = OpenMutexA(SYNCHRONIZE, FALSE, mutex);
    HANDLE e = OpenEventA(EVENT_MODIFY_STATE, FALSE, event);
    if (!x || !e) return 20;
    if (WaitForSingleObject(x, INFINITE) != WAIT_OBJECT_0) return 21;
    SetEvent(e);
    if (how == "exit") ExitProcess(7);  // the process leaves the machine on its way out
    if (how == "vanish") _exit(8);      // nothing runs: others must notice
    Sleep(INFINITE);                    // until the parent kills it
    return 22;
}

int Session(const std::string& name) {
    int found = 0;
    const std::string names[] = {"Local\\" + name, "Global\\" + name, name};
    for (int i = 0; i < 3; ++i) {
        HANDLE h = OpenEventA(SYNCHRONIZE, FALSE, names[i].c_str());
        if (h) {
            found |= 1 << i;
            CloseHandle(h);
        }
    }
    return found;
}

int EchoArgs(const char* mapping, int argc, char** argv) {
    HANDLE m = OpenFileMappingA(FILE_MAP_WRITE, FALSE, mapping);
    if (!m) return 40;
    auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return 41;
    std::string all;
    for (int i = 0; i < argc; ++i) all += std::string(argv[i]) + "\n";
    std::strcpy(view, all.c_str());
    return 0;
}

// Plain host writes: what a console program of any kind does with its streams.
int Emit(unsigned long count, const char* text) {
    const size_t chunk = 65536;
    std::string block(chunk + 26, 0);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
    for (unsigned long sent = 0; sent < count;) {
        size_t part = std::min<unsigned long>(count - sent, chunk);
        ssize_t n = ::write(1, block.data() + sent % 26, part);
        if (n <= 0) return 60;
        sent += static_cast<unsigned long>(n);
    }
    if (::write(2, text, std::strlen(text)) < 0) return 61;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    std::string mode = argv[1];
    if (mode == "map" && argc == 6) return Map(argv[2], argv[3], argv[4], argv[5]);
    if (mode == "hold" && argc == 5) return Hold(argv[2], argv[3], argv[4]);
    if (mode == "session" && argc == 3) return Session(argv[2]);
    if (mode == "create" && argc == 3) {
        if (!CreateEventA(nullptr, TRUE, TRUE, argv[2])) return 30;
        _exit(0);
    }
    if (mode == "echoargs" && argc >= 3) return EchoArgs(argv[2], argc - 3, argv + 3);
    if (mode == "waitevent" && argc == 3) {
        HANDLE e = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
        if (!e) return 50;
        WaitForSingleObject(e, INFINITE);
        return 3;
    }
    if (mode == "exit" && argc == 3) return std::atoi(argv[2]);
    if (mode == "emit" && argc == 4) return Emit(std::strtoul(argv[2], nullptr, 10), argv[3]);
    return 101;
}
