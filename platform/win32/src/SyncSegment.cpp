/*
 * Keeps the kernel objects of one root as slots in a shared memory segment that its processes map,
 * counting references per process and in total. CreateOrOpen and OpenNamed parse the name, attach,
 * then find or allocate a slot and reference it under one SegmentLock; a SyncObject then owns that
 * reference and its destructor gives it back. Processes that ended without leaving are found by
 * pid and start time, and their references and mutexes are released on their behalf. Locks nest in
 * one order: the attachment's mutex, the lock file, the segment lock, then the lock of the
 * watched-process list.
 */
#include "SyncSegment.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "plat/Errno.h"
#include "plat/ProcessLife.h"
#include "plat/ServiceSession.h"
#include "machine/Unicode.h"
#include "machine/Root.h"
#include "win32/errors.h"

namespace plat::sync {
namespace {

// This process's link to the segment. Attach fills it in once, and seg stays set and mapped even
// after Detach, so code that runs late must test g_detached rather than seg.
struct Attachment {
    std::mutex lock;
    Segment* seg = nullptr;
    uint32_t proc = 0;
    int lockFd = -1;
    std::string shmName;
};

Attachment& State() {
    // Never destroyed: threads and handles may outlive static destruction.
    static Attachment* state = new Attachment;
    return *state;
}

// Goes from false to true once and is never cleared: after that Attach refuses, and SyncObject
// destructors leave the segment alone.
std::atomic<bool> g_detached{false};

std::string SegmentShmName() { return "/plat-" + RootId() + "-objects-v4"; }

// Each character feeds its low byte, then its high byte, into a hash seeded with the namespace, so
// one name in two sessions usually differs. 0 marks a free or unnamed entry in the names table, so
// a computed 0 becomes 1. Collisions are harmless because FindNamed compares the full name.
uint32_t NameHash(uint32_t ns, std::u16string_view name) {
    uint32_t h = 2166136261u ^ ns;
    for (char16_t c : name) {
        h = (h ^ (c & 0xFF)) * 16777619u;
        h = (h ^ (c >> 8)) * 16777619u;
    }
    return h == 0 ? 1 : h;
}

void FreeSlot(Segment* s, uint32_t index) {
    Slot& slot = s->slots[index];
    // Must come before the memset, which wipes both the kind and the serial that the shared memory
    // name is built from.
    if (slot.kind == Kind::Mapping) shm_unlink(MappingShmName(slot.serial).c_str());
    // All zero bytes make the kind Kind::Free, which is what AllocSlot looks for.
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    s->names[index] = 0;
}

// Takes back everything row p still holds. A slot with total 5 of which the row holds 2 goes down
// to 3 and lives on; one with total 2 reaches 0 and is freed. The row ends up all zero, so the
// next process to take it starts without references.
void DropProcessRow(Segment* s, uint32_t p) {
    for (uint32_t i = 0; i < kSlots; ++i) {
        uint32_t n = s->refs[p][i];
        if (n == 0) continue;
        s->refs[p][i] = 0;
        Slot& slot = s->slots[i];
        slot.total = slot.total > n ? slot.total - n : 0;
        if (slot.total == 0) FreeSlot(s, i);
    }
    s->procs[p] = Proc{};
}

// Leaves the segment when the process ends: what it still holds is released and
// the mutexes it still owns become abandoned. The last process out removes the
// segment, so roots that come and go (tests) leave nothing in /dev/shm.
void Detach() {
    Attachment& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    // The flag is set before any reference is dropped, so handles destroyed later in this process
    // do not release them a second time.
    if (!a.seg || g_detached.exchange(true)) return;
    Segment* s = a.seg;
    // The same file lock Attach takes: no process can join between finding that nobody is left and
    // unlinking the segment.
    flock(a.lockFd, LOCK_EX);
    bool last = true;
    {
        SegmentLock lock(s);
        AbandonMutexesOf(s, getpid(), 0);
        DropProcessRow(s, a.proc);
        // Our own row is already empty here. A row whose process has died does not keep the
        // segment in existence.
        for (uint32_t p = 0; p < kProcs; ++p) {
            if (s->procs[p].pid != 0 && ProcessAlive(s->procs[p].pid, s->procs[p].start)) {
                last = false;
            }
        }
        Broadcast(s);
    }
    if (last) {
        // Slots still in use at this point belong to dead processes. With the segment gone no
        // sweep could reach them, so the shared memory of their mappings is unlinked now.
        for (uint32_t i = 0; i < kSlots; ++i) {
            if (s->slots[i].kind == Kind::Mapping)
                shm_unlink(MappingShmName(s->slots[i].serial).c_str());
        }
        shm_unlink(a.shmName.c_str());
    }
    flock(a.lockFd, LOCK_UN);
}

// Gives 0 when /proc cannot be read.
uint64_t ComputeMyStart() {
    uint64_t start = 0;
    char state = 0;
    ReadProcStart(getpid(), start, state);
    return start;
}

}  // namespace

pid_t MyTid() {
    static thread_local pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    return tid;
}

uint64_t MyStart() {
    static uint64_t start = ComputeMyStart();
    return start;
}

// Meaningful once Attach has succeeded; before that it is just the initial 0.
uint32_t MyProc() { return State().proc; }

bool Detached() { return g_detached; }

Segment* Attach() {
    Attachment& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    if (g_detached) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (a.seg) return a.seg;

    std::string lockPath = RootPath() + "/.kernel-objects.lock";
    int lockFd = OpenOwnerFile(lockPath, O_RDWR);
    if (lockFd < 0) {
        FailWithErrno();
        return nullptr;
    }
    // The file lock orders attaching (and initialising) against the last process
    // leaving and removing the segment.
    flock(lockFd, LOCK_EX);
    // Undoes the file lock and leaves a.seg null, so a later call to Attach tries again from the
    // start.
    auto fail = [&](DWORD code) -> Segment* {
        flock(lockFd, LOCK_UN);
        close(lockFd);
        SetLastError(code);
        return nullptr;
    };
    std::string name = SegmentShmName();
    // The segment holds every object's name: it is the root owner's alone, as the
    // root's files are.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    // The error code is worked out before fail runs, since its flock and close could change errno.
    if (fd < 0) return fail(ErrnoToWin32(errno));
    struct stat st {};
    fstat(fd, &st);
    // Size 0 means this call created the object. The file lock keeps others out until it is sized
    // and initialised.
    bool fresh = st.st_size == 0;
    if (fresh && ftruncate(fd, sizeof(Segment)) != 0) {
        close(fd);
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    // A segment of another size was laid out by a different Segment definition, and its fields
    // would be misread.
    if (!fresh && static_cast<size_t>(st.st_size) != sizeof(Segment)) {
        close(fd);
        return fail(ERROR_INVALID_HANDLE);
    }
    void* mem = mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid without the descriptor.
    close(fd);
    if (mem == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
    auto* s = static_cast<Segment*>(mem);
    // ftruncate supplies zeros, which already mean free slots, free process rows and empty name
    // hashes. What remains to set up is the mutex and the first serial.
    if (fresh) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        // Robust makes the next locker get EOWNERDEAD when the holder dies, instead of blocking
        // forever; SegmentLock relies on it.
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_init(&s->lock, &attr);
        pthread_mutexattr_destroy(&attr);
        s->nextSerial = 1;
    }
    uint32_t row = kProcs;
    {
        SegmentLock lock(s);
        SweepDeadProcesses(s);
        // A pid of 0 marks a free row; row stays at kProcs when none is left.
        for (uint32_t p = 0; p < kProcs && row == kProcs; ++p) {
            if (s->procs[p].pid == 0) row = p;
        }
        if (row != kProcs) s->procs[row] = Proc{getpid(), MyStart()};
    }
    if (row == kProcs) {
        munmap(mem, sizeof(Segment));
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    flock(lockFd, LOCK_UN);
    // The descriptor is unlocked but kept open, because Detach locks it again.
    a.lockFd = lockFd;
    a.proc = row;
    a.shmName = name;
    a.seg = s;
    // Registered once per process, as later calls return early with a.seg. A process that is
    // killed never runs it and is cleaned up by the sweeps of others.
    std::atexit(Detach);
    return s;
}

// The mutex is not recursive: code that already holds the segment lock must not construct a second
// SegmentLock. After EOWNERDEAD the mutex has to be marked consistent before it is unlocked, or it
// becomes unusable for every process.
SegmentLock::SegmentLock(Segment* s) : s_(s) {
    int rc = pthread_mutex_lock(&s_->lock);
    // The holder died inside a short update; the state is still usable.
    if (rc == EOWNERDEAD) pthread_mutex_consistent(&s_->lock);
}

SegmentLock::~SegmentLock() { pthread_mutex_unlock(&s_->lock); }

// Bumping before waking closes a race: a waiter that read the old value but is not yet asleep
// finds the word changed, and the kernel returns at once. The futex calls are not the private
// kind, since the waiters may be in other processes.
void Broadcast(Segment* s) {
    __atomic_fetch_add(&s->wake, 1, __ATOMIC_SEQ_CST);
    syscall(SYS_futex, &s->wake, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

bool VectorWaits() {
    // With no words the call is refused as invalid where it exists at all.
    static const bool supported =
        syscall(SYS_futex_waitv, nullptr, 0, 0, nullptr, 0) == 0 || errno != ENOSYS;
    return supported;
}

void Signal(Segment* s, Slot& slot) {
    if (!VectorWaits()) {
        Broadcast(s);
        return;
    }
    // Bumped even when nobody sleeps, so a thread about to wait on the old value notices the
    // change; the count merely saves the system call.
    __atomic_fetch_add(&slot.wake, 1, __ATOMIC_SEQ_CST);
    if (slot.waiters > 0) syscall(SYS_futex, &slot.wake, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// The hash table filters and the slot decides: a matching hash with a different namespace, length
// or text just continues the scan. NameHash never gives 0, so free and unnamed entries are passed
// over.
uint32_t FindNamed(Segment* s, uint32_t ns, std::u16string_view name) {
    if (ns == kUnnamed) return kNoSlot;
    const uint32_t hash = NameHash(ns, name);
    for (uint32_t i = 0; i < kSlots; ++i) {
        if (s->names[i] != hash) continue;
        const Slot& slot = s->slots[i];
        if (slot.kind == Kind::Free || slot.ns != ns || slot.nameLen != name.size()) continue;
        if (std::u16string_view(slot.name, slot.nameLen) == name) return i;
    }
    return kNoSlot;
}

// The new slot has a total of 0, so the caller must AddRef it or FreeSlot it before letting go of
// the lock. The second pass runs when the first found the table full, after a sweep that may have
// freed slots.
uint32_t AllocSlot(Segment* s, Kind kind, uint32_t ns, std::u16string_view name) {
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < kSlots; ++i) {
            Slot& slot = s->slots[i];
            if (slot.kind != Kind::Free) continue;
            std::memset(static_cast<void*>(&slot), 0, sizeof slot);
            slot.kind = kind;
            slot.ns = ns;
            // Slot indexes are reused but serials count upwards, so a new mapping does not get the
            // shared memory name of an earlier one.
            slot.serial = s->nextSerial++;
            slot.nameLen = static_cast<uint32_t>(std::min<size_t>(name.size(), kNameMax));
            std::copy_n(name.data(), slot.nameLen, slot.name);
            // Hashes the name as stored, after any cut to kNameMax, so that the table and the slot
            // agree.
            s->names[i] = ns == kUnnamed ? 0 : NameHash(ns, name.substr(0, slot.nameLen));
            return i;
        }
        SweepDeadProcesses(s);
    }
    return kNoSlot;
}

// Both counts move together: two references here and one in another process give rows of 2 and 1
// and a total of 3. The per-process count is what lets DropProcessRow take back exactly a dead
// process's share.
void AddRef(Segment* s, uint32_t slot) {
    s->refs[MyProc()][slot]++;
    s->slots[slot].total++;
}

void ReleaseLocked(Segment* s, uint32_t slot) {
    uint32_t& mine = s->refs[MyProc()][slot];
    // Without a reference of our own there is nothing to give back; going on would take one that
    // belongs to another process.
    if (mine == 0) return;
    mine--;
    Slot& sl = s->slots[slot];
    if (sl.total > 0) sl.total--;
    // The last reference anywhere frees the slot, and with it the name.
    if (sl.total == 0) FreeSlot(s, slot);
}

void SweepDeadProcesses(Segment* s) {
    // Our own row is skipped while attached. After Detach it has been given up and may belong to
    // another process, so kProcs, which matches no row, is used.
    uint32_t me = g_detached ? kProcs : MyProc();
    uint32_t rows[kProcs];
    Proc procs[kProcs];
    uint32_t n = 0;
    for (uint32_t p = 0; p < kProcs; ++p) {
        if (p == me || s->procs[p].pid == 0) continue;
        // Occupied rows are packed together for one ProcessesAlive call, and rows maps back: with
        // rows 2 and 5 occupied, rows[0] is 2 and rows[1] is 5.
        rows[n] = p;
        procs[n++] = s->procs[p];
    }
    bool alive[kProcs];
    ProcessesAlive(procs, n, alive);
    bool changed = false;
    for (uint32_t i = 0; i < n; ++i) {
        if (alive[i]) continue;
        AbandonMutexesOf(s, procs[i].pid, 0);
        DropProcessRow(s, rows[i]);
        changed = true;
    }
    if (changed) Broadcast(s);
}

// Returns true only when the start time was reached; on false, start is left as it was.
bool ReadProcStart(int32_t pid, uint64_t& start, char& state) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[1024];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return false;
    buf[n] = 0;
    // The command name may hold spaces and parentheses: fields start after the last ')'.
    char* p = strrchr(buf, ')');
    if (!p) return false;
    p++;
    // Field 3 is the state, field 22 the start time.
    int field = 2;
    char* save = nullptr;
    for (char* tok = strtok_r(p, " ", &save); tok; tok = strtok_r(nullptr, " ", &save)) {
        ++field;
        if (field == 3) state = tok[0];
        if (field == 22) {
            start = std::strtoull(tok, nullptr, 10);
            return true;
        }
    }
    return false;
}

namespace {

// A different start time means the pid now belongs to another process, so the one asked about has
// ended.
bool ProcAlive(int32_t pid, uint64_t start) {
    uint64_t actual = 0;
    char state = 0;
    if (!ReadProcStart(pid, actual, state)) return false;
    if (state == 'Z' || state == 'X' || state == 'x') return false;
    return actual == start;
}

// Processes seen alive keep a pidfd here, so that looking at them again is one
// poll instead of a read of /proc: waits and opens look at other processes often.
// A pidfd stays with its process, so a reused pid cannot pass for it; it becomes
// readable once the process has ended (a zombie counts as ended).
struct Watched {
    int32_t pid;
    uint64_t start;
    int fd;
};
// With 64 process rows this is 128. When the list is full Watch drops its oldest entry, which
// costs that process another read of /proc at the next look.
constexpr size_t kMaxWatched = 2 * kProcs;

// Like the list below, never destroyed, because Detach still checks processes while this one is
// exiting.
std::mutex& WatchedLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<Watched>& WatchedProcesses() {
    static auto* watched = new std::vector<Watched>;
    return *watched;
}

void Watch(int32_t pid, uint64_t start) {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    // Going without a pidfd is no error: the process is simply looked up in /proc each time.
    if (fd < 0) return;
    // The pid may have been reused between the look and the open.
    if (!ProcAlive(pid, start)) {
        close(fd);
        return;
    }
    std::lock_guard<std::mutex> guard(WatchedLock());
    auto& watched = WatchedProcesses();
    // Another thread may have added the same process, since the lock was not held during the look
    // in /proc.
    for (const Watched& w : watched) {
        if (w.pid == pid && w.start == start) {
            close(fd);
            return;
        }
    }
    if (watched.size() >= kMaxWatched) {
        close(watched.front().fd);
        watched.erase(watched.begin());
    }
    watched.push_back(Watched{pid, start, fd});
}

}  // namespace

// Answers come from three places: our own identity, a poll of the watched pidfds, and /proc for
// whatever is still unknown. The local arrays hold kProcs entries, so results past that number are
// not written and callers must stay within it.
void ProcessesAlive(const Proc* procs, uint32_t n, bool* alive) {
    n = std::min(n, kProcs);
    bool known[kProcs] = {};
    {
        // The watched ones in one poll, under the lock that keeps their descriptors open.
        std::lock_guard<std::mutex> guard(WatchedLock());
        auto& watched = WatchedProcesses();
        pollfd fds[kProcs];
        uint32_t asked[kProcs];
        size_t where[kProcs];
        uint32_t k = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const Proc& p = procs[i];
            // Our own pid needs no look, but the start time must still match: an equal pid with
            // another start is an earlier process that had our number.
            if (p.pid <= 0 || p.pid == getpid()) {
                known[i] = true;
                alive[i] = p.pid > 0 && p.start == MyStart();
                continue;
            }
            for (size_t w = 0; w < watched.size(); ++w) {
                if (watched[w].pid != p.pid || watched[w].start != p.start) continue;
                fds[k] = pollfd{watched[w].fd, POLLIN, 0};
                asked[k] = i;
                where[k++] = w;
                break;
            }
        }
        // A timeout of 0 returns immediately. If poll fails, known stays false for these entries
        // and they are read from /proc below.
        if (k > 0 && poll(fds, k, 0) >= 0) {
            std::vector<size_t> ended;
            for (uint32_t j = 0; j < k; ++j) {
                known[asked[j]] = true;
                alive[asked[j]] = fds[j].revents == 0;
                if (fds[j].revents != 0) ended.push_back(where[j]);
            }
            // Erased from the highest index down so that the remaining indexes stay right: with 1
            // and 3 ended, erasing 1 first would move entry 3 to position 2.
            std::sort(ended.rbegin(), ended.rend());
            for (size_t w : ended) {
                close(watched[w].fd);
                watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(w));
            }
        }
    }
    // The others from /proc; those alive are watched from now on.
    for (uint32_t i = 0; i < n; ++i) {
        if (known[i]) continue;
        alive[i] = ProcAlive(procs[i].pid, procs[i].start);
        // Called after the block above has released WatchedLock, because Watch takes it itself.
        if (alive[i]) Watch(procs[i].pid, procs[i].start);
    }
}

bool ProcessAlive(int32_t pid, uint64_t start) {
    Proc p{pid, start};
    bool alive = false;
    ProcessesAlive(&p, 1, &alive);
    return alive;
}

bool OwnerGone(const Slot& slot) {
    if (slot.ownerPid == 0) return false;
    // Threads of this process abandon their mutexes on the way out.
    if (slot.ownerPid == getpid() && slot.ownerStart == MyStart()) return false;
    if (!ProcessAlive(slot.ownerPid, slot.ownerStart)) return true;
    // For the main thread the tid equals the pid, and the process check above is taken as the
    // answer.
    if (slot.ownerTid == slot.ownerPid) return false;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task/%d", static_cast<int>(slot.ownerPid),
             static_cast<int>(slot.ownerTid));
    // A running thread has a directory under its process's task directory; when that is missing
    // the owner is gone although its process lives.
    return access(path, F_OK) != 0;
}

// A slot with a reaper is left to its creator while that creator runs, be it this process or
// another. Once the creator has died nobody will store the exit code, and the process must be
// looked at directly.
bool ProcessNeedsWatch(const Slot& slot) {
    if (slot.kind != Kind::Process || slot.signaled || (slot.flags & kSelf)) return false;
    if (slot.flags & kHasReaper) {
        if (slot.creatorPid == getpid() && slot.creatorStart == MyStart()) return false;
        if (ProcessAlive(slot.creatorPid, slot.creatorStart)) return false;
    }
    return true;
}

void LookAtProcess(Segment* s, Slot& slot) {
    if (!ProcessNeedsWatch(slot) || ProcessAlive(slot.pid, slot.pidStart)) return;
    // A recorded termination code becomes the exit code; otherwise exitCode keeps what the slot
    // already held.
    if (slot.terminateSet) slot.exitCode = static_cast<uint32_t>(slot.terminateCode);
    // Also makes ProcessNeedsWatch false from now on, so the end is signaled here once.
    slot.signaled = 1;
    Signal(s, slot);
}

namespace {

// Clears the owner so that the mutex can be gained again, and leaves the abandoned mark in the
// slot for whoever looks next.
void Abandon(Segment* s, Slot& slot) {
    slot.ownerPid = 0;
    slot.ownerTid = 0;
    slot.ownerStart = 0;
    slot.recursion = 0;
    slot.abandoned = 1;
    Signal(s, slot);
}

// The mutexes the calling thread has gained, so that its end looks at those
// rather than at every slot. Trivially destructible: other thread-exit code
// reads them after the thread's other objects are gone.
constexpr uint32_t kOwnedMax = 16;
// Slot indexes are added but not removed when a mutex is released, so an entry says only that this
// thread once gained it.
thread_local uint32_t t_owned[kOwnedMax];
thread_local uint32_t t_ownedCount = 0;
thread_local bool t_ownedMore = false;  // more than kOwnedMax: look at every slot

struct OwnerGuard {
    bool armed = false;
    ~OwnerGuard() {
        // After Detach there is nothing left to do: it has already abandoned the mutexes of every
        // thread of this process.
        if (!armed || g_detached) return;
        Segment* s = State().seg;
        if (!s) return;
        SegmentLock lock(s);
        AbandonMutexesOfThisThread(s);
    }
};
thread_local OwnerGuard t_ownerGuard;

}  // namespace

void AbandonMutexesOf(Segment* s, int32_t pid, int32_t tid) {
    for (uint32_t i = 0; i < kSlots; ++i) {
        Slot& slot = s->slots[i];
        if (slot.kind != Kind::Mutex || slot.ownerPid != pid) continue;
        if (tid != 0 && slot.ownerTid != tid) continue;
        Abandon(s, slot);
    }
}

void AbandonMutexesOfThisThread(Segment* s) {
    if (t_ownedMore) {
        AbandonMutexesOf(s, getpid(), MyTid());
    } else {
        for (uint32_t i = 0; i < t_ownedCount; ++i) {
            Slot& slot = s->slots[t_owned[i]];
            // The list can be out of date: the mutex may have been released, gained by someone
            // else, or its slot reused. Only one still owned by exactly this thread is abandoned.
            if (slot.kind == Kind::Mutex && slot.ownerPid == getpid() && slot.ownerTid == MyTid() &&
                slot.ownerStart == MyStart())
                Abandon(s, slot);
        }
    }
    // Emptied so that a second call during the same thread's exit finds nothing to do.
    t_ownedCount = 0;
    t_ownedMore = false;
}

void NoteMutexOwner(uint32_t slot) {
    // Arms the guard whose destructor runs at thread exit; threads that never gain a mutex do not
    // take the segment lock there.
    t_ownerGuard.armed = true;
    for (uint32_t i = 0; i < t_ownedCount; ++i) {
        if (t_owned[i] == slot) return;
    }
    // The list holds 16 different slots. A 17th is not stored but sets t_ownedMore, and the
    // thread's end then scans the whole table.
    if (t_ownedCount < kOwnedMax)
        t_owned[t_ownedCount++] = slot;
    else
        t_ownedMore = true;
}

// Depends on nothing but the root and the serial, so any process of the root can rebuild the name
// to unlink the object; serial 7 ends in "-map-7".
std::string MappingShmName(uint64_t serial) {
    return "/plat-" + RootId() + "-map-" + std::to_string(serial);
}

SyncObject::~SyncObject() {
    // Detach has already dropped the whole row, and another process may be using it by now.
    if (g_detached) return;
    SegmentLock lock(seg_);
    ReleaseLocked(seg_, slot_);
}

const char* SyncObject::TypeName() const {
    // Read without the segment lock: this object's reference keeps the slot from being freed and
    // given another kind.
    switch (seg_->slots[slot_].kind) {
        case Kind::Event:
            return "Event";
        case Kind::Mutex:
            return "Mutex";
        case Kind::Semaphore:
            return "Semaphore";
        case Kind::Mapping:
            return "Section";
        case Kind::Thread:
            return "Thread";
        case Kind::Process:
            return "Process";
        default:
            return "Object";
    }
}

// "Global\Foo" gives namespace 0 and "Foo"; "Local\Foo" and plain "Foo" give the session's
// namespace and "Foo". The prefixes are matched case-sensitively. An empty name is valid and means
// unnamed, but a prefix with nothing after it is ERROR_INVALID_NAME.
DWORD ParseName(const WCHAR* name, uint32_t& ns, std::u16string& rest) {
    std::u16string_view text = WideView(name);
    if (text.empty()) {
        ns = kUnnamed;
        rest.clear();
        return 0;
    }
    // The length is checked with the prefix still in place, so "Global\" counts towards the limit.
    if (text.size() > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    constexpr std::u16string_view kGlobal = u"Global\\";
    constexpr std::u16string_view kLocal = u"Local\\";
    // Session 0 (services) has no namespace of its own: its names are the global ones.
    ns = NameSession();
    if (text.starts_with(kGlobal)) {
        ns = 0;
        text.remove_prefix(kGlobal.size());
    } else if (text.starts_with(kLocal)) {
        text.remove_prefix(kLocal.size());
    }
    if (text.empty()) return ERROR_INVALID_NAME;
    if (text.find(u'\\') != std::u16string_view::npos) return ERROR_PATH_NOT_FOUND;
    rest.assign(text);
    return 0;
}

// Call it without the segment lock: if the object is dropped along the way, its destructor takes
// that lock to release the reference.
HANDLE HandleForSlot(Segment* s, uint32_t slot, DWORD access, const MakeObject& make) {
    std::shared_ptr<SyncObject> object =
        make ? make(s, slot, access) : std::make_shared<SyncObject>(s, slot, access);
    if (!object) return nullptr;  // make released the reference and set the error
    return InsertHandle(std::move(object));
}

HANDLE CreateOrOpen(Kind kind, const WCHAR* name, DWORD access,
                    const std::function<DWORD(Segment*, Slot&)>& initNew, const MakeObject& make) {
    uint32_t ns;
    std::u16string rest;
    if (DWORD e = ParseName(name, ns, rest)) {
        SetLastError(e);
        return nullptr;
    }
    Segment* s = Attach();
    if (!s) return nullptr;
    uint32_t slot;
    bool existed = false;
    {
        SegmentLock lock(s);
        // An object held only by dead processes must not be found as existing, so they are swept
        // before the name is looked up.
        if (ns != kUnnamed) SweepDeadProcesses(s);
        slot = FindNamed(s, ns, rest);
        if (slot != kNoSlot) {
            // Kinds share one set of names: while an event "X" exists, creating a mutex "X" fails.
            if (s->slots[slot].kind != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
        } else {
            slot = AllocSlot(s, kind, ns, rest);
            if (slot == kNoSlot) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            if (DWORD e = initNew(s, s->slots[slot])) {
                // No reference has been added yet, so ReleaseLocked would do nothing and the slot
                // is freed directly.
                FreeSlot(s, slot);
                SetLastError(e);
                return nullptr;
            }
        }
        // Taken under the same lock as the search or allocation, so the slot cannot be freed or
        // created twice in between.
        AddRef(s, slot);
    }
    HANDLE h = HandleForSlot(s, slot, access, make);
    // Set last, because the calls before it may change the last error.
    if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenNamed(Kind kind, const WCHAR* name, DWORD access, const MakeObject& make) {
    uint32_t ns;
    std::u16string rest;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (DWORD e = ParseName(name, ns, rest)) {
        SetLastError(e);
        return nullptr;
    }
    // An empty name parses as unnamed, and unnamed slots cannot be found by name.
    if (ns == kUnnamed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Segment* s = Attach();
    if (!s) return nullptr;
    uint32_t slot;
    {
        SegmentLock lock(s);
        // As in CreateOrOpen, names kept only by dead processes go first, so opening one reports
        // ERROR_FILE_NOT_FOUND.
        SweepDeadProcesses(s);
        slot = FindNamed(s, ns, rest);
        if (slot == kNoSlot) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (s->slots[slot].kind != kind) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        AddRef(s, slot);
    }
    return HandleForSlot(s, slot, access, make);
}

// The returned pointer keeps the object, and so its slot reference, alive while the caller works
// with it, even if the handle is closed meanwhile.
std::shared_ptr<SyncObject> Lookup(HANDLE h, Kind kind) {
    auto object = ReferenceHandleAs<SyncObject>(h);
    if (!object || object->segment()->slots[object->slot()].kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

}  // namespace plat::sync

namespace plat {

uint64_t ProcessStartTime() { return sync::MyStart(); }

bool ProcessRunning(int32_t pid, uint64_t start) { return sync::ProcessAlive(pid, start); }

}  // namespace plat
