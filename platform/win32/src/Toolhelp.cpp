/*
 * Lists the programs that share one root, using a folder with one small file per process, named by
 * its pid. A program writes its own file at startup and again when it takes a process snapshot.
 * ListRootProcesses reads the folder, deletes the entries of processes that no longer run and
 * returns the rest sorted by pid. CreateToolhelp32Snapshot keeps that list behind a handle, and
 * Process32First and Process32Next step through it with a cursor stored in the snapshot.
 */
#include "win32/toolhelp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "machine/Root.h"
#include "machine/Unicode.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "plat/Handles.h"
#include "plat/ProcessLife.h"
#include "plat/RootProcesses.h"
#include "win32/errors.h"

namespace plat {
namespace {

// An entry's file holds "<start time> <program name>"; longer files are not ours.
constexpr size_t kEntryLimit = 1024;

std::string Folder() { return RootPath() + "/processes"; }

std::string OwnProgramName() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink doesn't terminate the buffer, so the string is built from the returned length.
    std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("unknown");
    std::string name = path.substr(path.rfind('/') + 1);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The extension is added unless present in any letter case: "tool" becomes "tool.exe", while
    // "Tool.EXE" stays as it is.
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".exe") != 0) name += ".exe";
    return name;
}

bool ReadEntry(const std::string& path, uint64_t& start, std::string& name) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[kEntryLimit + 1];
    ssize_t n = ::read(fd, buf, kEntryLimit);
    ::close(fd);
    if (n <= 0) return false;
    std::string text(buf, static_cast<size_t>(n));
    size_t blank = text.find(' ');
    if (blank == std::string::npos || blank == 0) return false;
    char* end = nullptr;
    start = std::strtoull(text.c_str(), &end, 10);
    // The number must end exactly at the first blank, so "12x tool.exe" is refused. Later blanks
    // belong to the name.
    if (end != text.c_str() + blank) return false;
    name = text.substr(blank + 1);
    return !name.empty();
}

// Entered when the program starts.
__attribute__((constructor)) void RegisterAtStart() { RegisterRootProcess(); }

// The list is filled before the handle exists and isn't changed afterwards. lock guards next,
// which is shared by all users of the handle.
class Snapshot : public KernelObject {
public:
    const char* TypeName() const override { return "Snapshot"; }
    std::vector<RootProcess> processes;
    size_t next = 0;
    std::mutex lock;
};

BOOL NextEntry(HANDLE snapshot, LPPROCESSENTRY32 entry, bool first) {
    auto shot = ReferenceHandleAs<Snapshot>(snapshot);
    if (!shot) return FailWith(ERROR_INVALID_HANDLE);
    if (!entry) return FailWith(ERROR_INVALID_PARAMETER);
    if (entry->dwSize < sizeof(PROCESSENTRY32)) return FailWith(ERROR_BAD_LENGTH);
    std::lock_guard<std::mutex> guard(shot->lock);
    if (first) shot->next = 0;
    if (shot->next >= shot->processes.size()) return FailWith(ERROR_NO_MORE_FILES);
    const RootProcess& p = shot->processes[shot->next++];
    // The caller's size is saved across the memset, so the same structure can be passed to the
    // next call.
    const DWORD size = entry->dwSize;
    std::memset(entry, 0, sizeof(PROCESSENTRY32));
    entry->dwSize = size;
    entry->th32ProcessID = p.pid;
    std::string ansi = WideToAnsi(Utf8ToUtf16(p.name));
    // Copies one character fewer than MAX_PATH; the zeroed structure supplies the terminator for a
    // long name.
    std::strncpy(entry->szExeFile, ansi.c_str(), MAX_PATH - 1);
    return TRUE;
}

}  // namespace

void RegisterRootProcess() {
    // A program never makes a root by starting: it enters itself only in one that
    // exists.
    struct stat info {};
    const std::string root = RootLocation();
    if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    const std::string folder = root + "/processes";
    MakeOwnerFolder(folder);
    std::string path = folder + "/" + std::to_string(getpid());
    // O_TRUNC discards what an earlier process with the same pid may have left.
    int fd = OpenOwnerFile(path, O_WRONLY | O_TRUNC);
    if (fd < 0) return;
    // The start time tells this process from a later one that is given the same pid.
    std::string text = std::to_string(ProcessStartTime()) + " " + OwnProgramName();
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

std::vector<RootProcess> ListRootProcesses() {
    const std::string folder = Folder();  // makes the root when there is none yet
    RegisterRootProcess();                // the root may have changed since the start
    std::vector<RootProcess> list;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return list;
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        unsigned long pid = std::strtoul(e->d_name, &end, 10);
        // Skips "." and ".." and other names that aren't wholly a number. The upper limit keeps
        // the pid within the int32_t cast below.
        if (end == e->d_name || *end != '\0' || pid == 0 || pid > 0x7FFFFFFF) continue;
        std::string path = folder + "/" + e->d_name;
        uint64_t start = 0;
        std::string name;
        if (!ReadEntry(path, start, name)) continue;
        if (!ProcessRunning(static_cast<int32_t>(pid), start)) {
            ::unlink(path.c_str());
            continue;
        }
        list.push_back(RootProcess{static_cast<DWORD>(pid), name});
    }
    ::closedir(dir);
    // readdir returns entries in no particular order.
    std::sort(list.begin(), list.end(),
              [](const RootProcess& a, const RootProcess& b) { return a.pid < b.pid; });
    return list;
}

}  // namespace plat

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
    auto shot = std::make_shared<plat::Snapshot>();
    // Without this flag the snapshot stays empty, and Process32First reports ERROR_NO_MORE_FILES.
    if (dwFlags & TH32CS_SNAPPROCESS) shot->processes = plat::ListRootProcesses();
    return plat::InsertHandle(shot);
}

// Rewinds the cursor first, so one snapshot can be walked repeatedly.
BOOL WINAPI Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) {
    return plat::NextEntry(hSnapshot, lppe, true);
}

BOOL WINAPI Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) {
    return plat::NextEntry(hSnapshot, lppe, false);
}
