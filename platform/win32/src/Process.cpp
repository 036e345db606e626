/*
 * Starts, opens, queries and ends processes, keeping their state in slots of a shared segment.
 * CreateProcessA and CreateProcessW meet in Launch, which asks the hook, then the emulated
 * programs, and only then spawns a host program; an answer from the first two is recorded as a
 * process that has already finished. For a spawned child, a detached thread running Reap waits for
 * the end, writes the exit code into the process and thread slots and signals both. Handles and
 * that thread hold separate references, so the slots outlast whichever finishes first. The
 * functions taking a process handle test for the pseudo handle before they look up a slot.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "SyncSegment.h"
#include "ThreadState.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "plat/Paths.h"
#include "plat/ProcessHook.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "win32/debug.h"
#include "win32/errors.h"
#include "win32/process.h"

extern char** environ;

using namespace plat::sync;

namespace {

// These constants stand for whoever uses them and have no slot behind them. They must be compared
// before a lookup, and DuplicateHandle turns them into real handles.
#define PSEUDO_CURRENT_PROCESS ((HANDLE)(LONG_PTR)-1)
#define PSEUDO_CURRENT_THREAD ((HANDLE)(LONG_PTR)-2)

// Ids of launches answered by the hook: above every Linux pid (at most 2^22).
constexpr DWORD kFakeIdBase = 0x40000000;

struct HookState {
    std::mutex lock;
    plat::CreateProcessHook hook;
};

// The state is created on first use and never deleted, so the lock and the hook remain usable by
// threads still running while static objects are destroyed at exit.
HookState& Hook() {
    static HookState* state = new HookState;
    return *state;
}

// Turns a wait status into a Windows exit code. A normal exit keeps its 0 to 255, so exit(3) and
// abort() both read as 3, while a signal without a counterpart here, such as SIGKILL, reads as 1.
DWORD ExitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
    if (!WIFSIGNALED(status)) return 1;
    switch (WTERMSIG(status)) {
        case SIGSEGV:
        case SIGBUS:
            return 0xC0000005;  // access violation
        case SIGILL:
            return 0xC000001D;  // illegal instruction
        case SIGFPE:
            return 0xC0000094;  // integer divide by zero
        case SIGABRT:
            return 3;  // what abort() ends a Windows program with
        case SIGINT:
            return 0xC000013A;  // ended by Ctrl+C
        default:
            return 1;
    }
}

// The regular-file test matters because a directory normally passes X_OK as well. stat() follows
// symbolic links, so a link to a program is accepted.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// readlink() writes no closing zero, so the string is built from the returned length.
// "/opt/app/run" gives "/opt/app"; a failure gives an empty string, which ResolveProgram skips.
std::string SelfDirectory() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A host path ("/...") as given; anything else is a Windows path of the machine.
std::string HostPathOf(std::u16string_view path) {
    if (!path.empty() && path[0] == u'/') return plat::Utf16ToUtf8(path);
    return plat::WindowsToHostPath(path);
}

// Finds the program as Windows would: a path as given, a bare name in the
// program's own folder, the current folder, then PATH. Host programs carry no
// ".exe", so a name that has one is also tried without it.
std::string ResolveProgram(std::u16string_view program) {
    std::vector<std::u16string> names{std::u16string(program)};
    // The length test leaves a name that is just ".exe" alone, as cutting it would leave an empty
    // name. The full name stays first: "tool.exe" is sought in all folders before "tool" is tried
    // in any.
    if (program.size() > 4 && plat::NamesEqualNoCase(program.substr(program.size() - 4), u".exe")) {
        names.emplace_back(program.substr(0, program.size() - 4));
    }
    for (const auto& name : names) {
        // A slash, backslash or colon makes the name a path, so "C:tool" is converted and checked
        // once and is never sought in the folders below.
        bool bare = name.find_first_of(u"/\\:") == std::u16string::npos;
        if (!bare) {
            std::string host = HostPathOf(name);
            if (!host.empty() && IsExecutableFile(host)) return host;
            continue;
        }
        std::string utf8 = plat::Utf16ToUtf8(name);
        std::vector<std::string> dirs{SelfDirectory(),
                                      plat::WindowsToHostPath(plat::CurrentDirectory())};
        const char* path = std::getenv("PATH");
        std::string list = path ? path : "/usr/bin:/bin";
        // Splits at colons, including the last piece: for "/a:/b" the pieces start at 0 and 3, and
        // start then becomes 6, past the size of 5, which ends the loop. Empty pieces, as in
        // "/a::/b", are dropped later.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            dirs.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        for (const auto& dir : dirs) {
            if (dir.empty()) continue;
            std::string candidate = dir + "/" + utf8;
            if (IsExecutableFile(candidate)) return candidate;
        }
    }
    return {};
}

// The child's environment: the block given (ANSI or UTF-16, each entry ended by a
// zero, the block by another) or this process's, with the machine root and logon
// session carried over unless the block sets them.
std::vector<std::string> BuildEnvironment(LPVOID block, bool unicode) {
    std::vector<std::string> env;
    if (!block) {
        for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    } else if (unicode) {
        // Each step passes one entry and its zero: in "A=1", "B=2" the pointer moves 4 units at a
        // time and stops at the empty entry. A block without that final zero would be read past
        // its end.
        for (auto* p = static_cast<const WCHAR*>(block); *p;) {
            std::u16string_view entry = plat::WideView(p);
            env.push_back(plat::Utf16ToUtf8(entry));
            p += entry.size() + 1;
        }
    } else {
        for (auto* p = static_cast<const char*>(block); *p;) {
            size_t len = std::strlen(p);
            env.push_back(plat::Utf16ToUtf8(plat::AnsiToWide(std::string_view(p, len))));
            p += len + 1;
        }
    }
    // The "=" is part of the comparison, so an entry "PLATFORM_ROOTS=x" does not count as
    // PLATFORM_ROOT. The comparison is case-sensitive.
    auto has = [&](const std::string& key) {
        for (const auto& e : env) {
            if (e.compare(0, key.size() + 1, key + "=") == 0) return true;
        }
        return false;
    };
    if (!has("PLATFORM_ROOT")) env.push_back("PLATFORM_ROOT=" + plat::RootPath());
    if (!has("PLATFORM_SESSION")) {
        env.push_back("PLATFORM_SESSION=" + std::to_string(plat::CurrentSession()));
    }
    return env;
}

// Describes the first thread of another process. Its thread id equals the process id, as on Linux,
// and a suspended launch starts with a count of 1.
std::shared_ptr<ThreadControl> RemoteThread(DWORD tid, bool suspended) {
    auto c = std::make_shared<ThreadControl>();
    c->remote = true;
    c->tid = static_cast<pid_t>(tid);
    c->suspendCount = suspended ? 1 : 0;
    return c;
}

// The returned function holds a share of the control block, so the block lives until the thread
// object is built from it, even if the caller has let go.
MakeObject ThreadMaker(std::shared_ptr<ThreadControl> c) {
    return [c](Segment* s, uint32_t slot, DWORD access) {
        return std::make_shared<ThreadObject>(s, slot, access, c);
    };
}

// Allocates the process and thread slots of a launch, each with `refs` references.
bool AllocLaunchSlots(Segment* s, uint32_t& process, uint32_t& thread, int refs) {
    // The caller must hold the segment lock. On success both slots carry the references asked for;
    // on failure neither slot stays allocated and the last error is set.
    process = AllocSlot(s, Kind::Process, kUnnamed, {});
    thread = process == kNoSlot ? kNoSlot : AllocSlot(s, Kind::Thread, kUnnamed, {});
    if (thread == kNoSlot) {
        // The process slot was obtained but the thread slot was not. The fresh slot is given a
        // reference first so that the ordinary release can give it back.
        if (process != kNoSlot) {
            AddRef(s, process);
            ReleaseLocked(s, process);
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    for (int i = 0; i < refs; ++i) {
        AddRef(s, process);
        AddRef(s, thread);
    }
    return true;
}

// Each new handle takes over one reference that the caller has already added, so none is added
// here. It is called after the segment lock has been released.
BOOL FillInformation(Segment* s, uint32_t process, uint32_t thread, DWORD pid, bool suspended,
                     LPPROCESS_INFORMATION info) {
    info->hProcess = HandleForSlot(s, process, PROCESS_ALL_ACCESS);
    info->hThread =
        HandleForSlot(s, thread, THREAD_ALL_ACCESS, ThreadMaker(RemoteThread(pid, suspended)));
    info->dwProcessId = pid;
    info->dwThreadId = pid;  // a process's first thread has the process's id
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Records a launch whose exit code is already known. Both slots are signaled from the start, so a
// wait on either handle ends at once and no reaper is needed; hence the single reference.
BOOL AnsweredLaunch(DWORD exitCode, bool suspended, LPPROCESS_INFORMATION info) {
    Segment* s = Attach();
    if (!s) return FALSE;
    uint32_t process, thread;
    DWORD id;
    {
        SegmentLock lock(s);
        if (!AllocLaunchSlots(s, process, thread, 1)) return FALSE;
        // The remainder is at most 0x3FFFFFFE, so the id stays between 0x40000000 and 0x7FFFFFFE.
        // It therefore fits the signed pid field and cannot match a real process.
        id = kFakeIdBase + static_cast<DWORD>(s->slots[process].serial % 0x3FFFFFFF);
        for (uint32_t slot : {process, thread}) {
            s->slots[slot].pid = static_cast<int32_t>(id);
            s->slots[slot].signaled = 1;
            s->slots[slot].exitCode = exitCode;
        }
    }
    return FillInformation(s, process, thread, id, suspended, info);
}

// Waits for a child and stores how it ended, for every process of the root.
void Reap(Segment* s, uint32_t process, uint32_t thread, pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // After a detach the segment must not be touched, so the thread leaves without storing a code
    // or dropping its references.
    if (Detached()) return;
    SegmentLock lock(s);
    Slot& p = s->slots[process];
    // A code left by TerminateProcess wins over the wait status. The kill itself would read as 1,
    // and a wait status could not carry a code such as 1000.
    DWORD code = p.terminateSet ? static_cast<DWORD>(p.terminateCode) : ExitCodeOf(status);
    for (uint32_t slot : {process, thread}) {
        // The code is stored before waiters are woken, and the reference goes last because the
        // slot may be freed with it.
        s->slots[slot].exitCode = code;
        s->slots[slot].signaled = 1;
        Signal(s, s->slots[slot]);
        ReleaseLocked(s, slot);
    }
}

BOOL Launch(std::u16string_view app, std::u16string_view cmdline, DWORD flags, LPVOID environment,
            std::u16string_view directory, LPPROCESS_INFORMATION info) {
    if (!info || (app.empty() && cmdline.empty())) return plat::FailWith(ERROR_INVALID_PARAMETER);
    bool suspended = (flags & CREATE_SUSPENDED) != 0;
    plat::CreateProcessHook hook;
    {
        // The hook is copied and then called without the lock, so it may take its time, start a
        // process itself or replace the hook without a deadlock.
        std::lock_guard<std::mutex> guard(Hook().lock);
        hook = Hook().hook;
    }
    if (hook) {
        if (std::optional<DWORD> code = hook(app, cmdline)) {
            return AnsweredLaunch(*code, suspended, info);
        }
    }

    std::vector<std::u16string> args = plat::SplitCommandLine(cmdline);
    // The application name decides which program runs, while the arguments, including the first,
    // come from the command line. With app "/bin/ls" and command line "list -l", ls starts with
    // "list" as its argv[0].
    std::u16string program = !app.empty() ? std::u16string(app) : args.empty() ? u"" : args[0];
    // Programs expect an argv[0], so the program name fills in when the command line yields no
    // words.
    if (args.empty()) args.push_back(program);
    if (std::optional<DWORD> code = plat::RunEmulatedProgram(program, args, directory)) {
        return AnsweredLaunch(*code, suspended, info);
    }
    std::string host = ResolveProgram(program);
    if (host.empty()) return plat::FailWith(ERROR_FILE_NOT_FOUND);

    std::string cwd;
    if (!directory.empty()) {
        cwd = HostPathOf(directory);
        struct stat st {};
        // Checked before the spawn so that a bad folder is reported as ERROR_DIRECTORY and cannot
        // be confused with a failure to start the program.
        if (cwd.empty() || stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return plat::FailWith(ERROR_DIRECTORY);
        }
    }
    std::vector<std::string> argStore;
    for (const auto& a : args) argStore.push_back(plat::Utf16ToUtf8(a));
    std::vector<std::string> envStore =
        BuildEnvironment(environment, (flags & CREATE_UNICODE_ENVIRONMENT) != 0);
    std::vector<char*> argv, envp;
    // The pointers lead into the strings of argStore and envStore, so neither vector may change or
    // go away before posix_spawn() returns. Both arrays need the closing null.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    Segment* s = Attach();
    if (!s) return FALSE;
    uint32_t process, thread;
    {
        // The slots are taken before the spawn: if the segment is full, the launch fails while
        // there is no child yet that would have to be stopped.
        SegmentLock lock(s);
        // One reference each for the handles and for the reaper.
        if (!AllocLaunchSlots(s, process, thread, 2)) return FALSE;
    }
    // Undoes both references of each slot, for use while neither the handles nor the reaper exist.
    auto dropSlots = [&] {
        SegmentLock lock(s);
        for (int i = 0; i < 2; ++i) {
            ReleaseLocked(s, process);
            ReleaseLocked(s, thread);
        }
    };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    // A child inherits the signal mask of the spawning thread. The empty mask keeps signals
    // blocked here, such as SIGPIPE during a pipe write, from staying blocked in the new program.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, host.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn() returns the error number itself, so rc is examined and not errno.
    if (rc != 0) {
        dropSlots();
        DWORD code = rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : plat::ErrnoToWin32(rc);
        return plat::FailWith(code);
    }
    uint64_t start = 0;
    char state = 0;
    // The start time tells this child from a later process with the same pid. It must be read
    // before the reaper starts, because after the wait the pid may be used again.
    plat::sync::ReadProcStart(pid, start, state);  // the child stays until reaped
    {
        SegmentLock lock(s);
        for (uint32_t slot : {process, thread}) {
            Slot& sl = s->slots[slot];
            sl.pid = pid;
            sl.pidStart = start;
            sl.creatorPid = getpid();
            sl.creatorStart = MyStart();
            sl.flags = kHasReaper;
        }
    }
    try {
        // From here the child may end at any moment, even before the handles exist. The reference
        // kept for the handles holds the slots until then.
        std::thread(Reap, s, process, thread, pid).detach();
    } catch (const std::system_error&) {
        // No reaper: waiters look at the process instead (its exit code reads as 0).
        SegmentLock lock(s);
        for (uint32_t slot : {process, thread}) {
            s->slots[slot].flags = 0;
            ReleaseLocked(s, slot);
        }
    }
    return FillInformation(s, process, thread, static_cast<DWORD>(pid), suspended, info);
}

// Gives null for the pseudo handle, which has no slot; callers deal with it beforehand and treat
// null as a failed lookup.
std::shared_ptr<SyncObject> ProcessOf(HANDLE h) {
    if (h == PSEUDO_CURRENT_PROCESS) return nullptr;
    return Lookup(h, Kind::Process);
}

}  // namespace

namespace plat {

// Replaces the previous hook, and an empty function removes it. A launch that has already copied
// the old hook still calls that one.
void SetCreateProcessHook(CreateProcessHook hook) {
    std::lock_guard<std::mutex> guard(Hook().lock);
    Hook().hook = std::move(hook);
}

}  // namespace plat

BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW,
                           LPPROCESS_INFORMATION lpProcessInformation) {
    return Launch(plat::WideView(lpApplicationName), plat::WideView(lpCommandLine), dwCreationFlags,
                  lpEnvironment, plat::WideView(lpCurrentDirectory), lpProcessInformation);
}

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                           LPPROCESS_INFORMATION lpProcessInformation) {
    // The converted strings are temporaries that live until Launch returns, long enough for the
    // views passed to it. The environment is passed on unconverted, as its format depends on the
    // creation flags.
    return Launch(plat::AnsiToWide(lpApplicationName), plat::AnsiToWide(lpCommandLine),
                  dwCreationFlags, lpEnvironment, plat::AnsiToWide(lpCurrentDirectory),
                  lpProcessInformation);
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    if (!lpExitCode) return plat::FailWith(ERROR_INVALID_PARAMETER);
    if (hProcess == PSEUDO_CURRENT_PROCESS) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto object = ProcessOf(hProcess);
    if (!object) return FALSE;
    Segment* s = object->segment();
    SegmentLock lock(s);
    Slot& slot = s->slots[object->slot()];
    // A slot without a reaper has no thread to record its end, so the process is looked at before
    // the slot is read.
    LookAtProcess(s, slot);
    *lpExitCode = slot.signaled ? slot.exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    // Linux keeps only the low 8 bits of an exit status, so 258 ends this process with 2.
    if (hProcess == PSEUDO_CURRENT_PROCESS) _exit(static_cast<int>(uExitCode & 0xFF));
    auto object = ProcessOf(hProcess);
    if (!object) return FALSE;
    Segment* s = object->segment();
    pid_t pid;
    {
        SegmentLock lock(s);
        Slot& slot = s->slots[object->slot()];
        LookAtProcess(s, slot);
        // A process that has ended cannot be ended again. This also stops answered launches, whose
        // made-up id must not reach kill().
        if (slot.signaled) return plat::FailWith(ERROR_ACCESS_DENIED);
        pid = slot.pid;
        if (!(slot.flags & kSelf)) {
            // Stored before the kill so that the reaper finds the full 32-bit code when the child
            // ends, however soon that is.
            slot.terminateSet = 1;
            slot.terminateCode = static_cast<int32_t>(uExitCode);
        }
    }
    if (pid == getpid()) _exit(static_cast<int>(uExitCode & 0xFF));
    // ESRCH means that the process went away after the look above, which is the result the caller
    // wanted.
    if (kill(pid, SIGKILL) != 0 && errno != ESRCH) return plat::FailWithErrno();
    return TRUE;
}

HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL, DWORD dwProcessId) {
    if (dwProcessId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Segment* s = Attach();
    if (!s) return nullptr;
    auto pid = static_cast<int32_t>(dwProcessId);
    uint64_t start = 0;
    char state = 0;
    // Made-up ids are never looked up in /proc. A zombie (Z) or dead process (X) still has an
    // entry there but counts as ended.
    bool alive = dwProcessId < kFakeIdBase && ReadProcStart(pid, start, state) && state != 'Z' &&
                 state != 'X';
    uint32_t found = kNoSlot;
    {
        SegmentLock lock(s);
        SweepDeadProcesses(s);
        for (uint32_t i = 0; i < kSlots && found == kNoSlot; ++i) {
            const Slot& slot = s->slots[i];
            if (slot.kind != Kind::Process || slot.pid != pid) continue;
            // A living process needs an unsignaled slot with the same start time: if pid 500 now
            // started at 900, a slot for pid 500 with start 100 belongs to an earlier process. An
            // ended one can still be opened while a signaled slot for it remains.
            if (alive ? (!slot.signaled && slot.pidStart == start) : slot.signaled != 0) found = i;
        }
        if (found == kNoSlot) {
            if (!alive) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            // A living process may have no slot yet, for example one that was not started through
            // Launch. It gets one without a reaper, so its end shows only when someone looks.
            found = AllocSlot(s, Kind::Process, kUnnamed, {});
            if (found == kNoSlot) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            Slot& slot = s->slots[found];
            slot.pid = pid;
            slot.pidStart = start;
            if (pid == getpid()) slot.flags = kSelf;
        }
        // Added under the same lock as the search, so the slot cannot be freed before the handle
        // takes over the reference.
        AddRef(s, found);
    }
    return HandleForSlot(s, found, dwDesiredAccess);
}

// std::exit() runs the atexit handlers and static destructors, unlike the _exit() in
// TerminateProcess. Only the low 8 bits survive, so 256 ends as 0.
void WINAPI ExitProcess(UINT uExitCode) { std::exit(static_cast<int>(uExitCode & 0xFF)); }

// A fatal fault leaves the program in no state to run its own clean-up: only the
// line for whoever watches the debugger output, then the process is gone.
void WINAPI FatalExit(int ExitCode) {
    const std::string line = "FatalExit(" + std::to_string(ExitCode) + ")\n";
    OutputDebugStringA(line.c_str());
    _exit(ExitCode & 0xFF);
}

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

HANDLE WINAPI GetCurrentProcess(void) { return PSEUDO_CURRENT_PROCESS; }

// Returns 0 if the handle is no process. For an answered launch it gives the made-up id, which
// OpenProcess accepts while the slot exists.
DWORD WINAPI GetProcessId(HANDLE Process) {
    if (Process == PSEUDO_CURRENT_PROCESS) return static_cast<DWORD>(getpid());
    auto object = ProcessOf(Process);
    if (!object) return 0;
    return static_cast<DWORD>(object->segment()->slots[object->slot()].pid);
}

BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle,
                            HANDLE hTargetProcessHandle, LPHANDLE lpTargetHandle,
                            DWORD dwDesiredAccess, BOOL, DWORD dwOptions) {
    // Both sides must be this process, given by the pseudo handle or by a real handle to it, since
    // the copy is entered in this process's handles.
    for (HANDLE p : {hSourceProcessHandle, hTargetProcessHandle}) {
        if (p != PSEUDO_CURRENT_PROCESS && GetProcessId(p) != static_cast<DWORD>(getpid())) {
            return plat::FailWith(GetLastError() == ERROR_INVALID_HANDLE ? ERROR_INVALID_HANDLE
                                                                         : ERROR_NOT_SUPPORTED);
        }
    }
    bool sameAccess = (dwOptions & DUPLICATE_SAME_ACCESS) != 0;
    HANDLE copy = nullptr;
    if (hSourceHandle == PSEUDO_CURRENT_THREAD) {
        copy = OpenCurrentThreadHandle(sameAccess ? THREAD_ALL_ACCESS : dwDesiredAccess);
    } else if (hSourceHandle == PSEUDO_CURRENT_PROCESS) {
        copy = OpenProcess(sameAccess ? PROCESS_ALL_ACCESS : dwDesiredAccess, FALSE,
                           static_cast<DWORD>(getpid()));
    } else {
        // The copy is another handle to the same object, and the requested access plays no part in
        // this branch. Holding the object keeps it alive even if the source handle is closed
        // below.
        std::shared_ptr<plat::KernelObject> object = plat::ReferenceHandle(hSourceHandle);
        if (!object) return plat::FailWith(ERROR_INVALID_HANDLE);
        if (lpTargetHandle) copy = plat::InsertHandle(std::move(object));
    }
    // Fails before the source is closed, so the caller keeps a usable handle when no copy could be
    // made.
    if (!copy && lpTargetHandle) return FALSE;
    if (dwOptions & DUPLICATE_CLOSE_SOURCE) plat::RemoveHandle(hSourceHandle);
    // Without a target the call can still serve to close the source. A handle opened from a pseudo
    // handle has nobody to receive it then and is removed again.
    if (lpTargetHandle) {
        *lpTargetHandle = copy;
    } else if (copy) {
        plat::RemoveHandle(copy);
    }
    return TRUE;
}
