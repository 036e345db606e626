// The shared state of every kernel object of one machine root: one POSIX shared
// segment, guarded by one robust process-shared mutex. Each object has a wake word
// that its state changes bump and futex-wake; a wait sleeps on the words of the
// objects it waits for (and on the segment's own word, which events that touch
// many objects bump), and re-checks its objects each time it wakes. That is what
// lets one wait span objects of several processes without waking every waiter of
// the machine at every change.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "plat/Handles.h"
#include "win32/types.h"

namespace plat::sync {

constexpr uint32_t kSlots = 1024;
constexpr uint32_t kProcs = 64;
constexpr uint32_t kNameMax = 260;
constexpr uint32_t kUnnamed = 0xFFFFFFFFu;
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

enum class Kind : uint32_t { Free = 0, Event, Mutex, Semaphore, Mapping, Thread, Process };

// Process and thread slots
constexpr uint32_t kHasReaper = 1;  // the creator's reaper stores the exit code
constexpr uint32_t kSelf = 2;       // the slot stands for a process that cannot end under us
// Mapping slots
constexpr uint32_t kFileBacked = 4;  // the shared memory object holds the file's host path

struct Slot {
    Kind kind;
    uint32_t wake;     // futex word, bumped at each change waiters must look at
    uint32_t waiters;  // waits asleep on the word (a change with none wakes nobody)
    uint32_t ns;       // 0 = global, otherwise the logon session; kUnnamed for anonymous
    uint64_t serial;
    uint32_t total;  // references from every process
    uint32_t nameLen;
    char16_t name[kNameMax];
    // events, threads, processes
    int32_t signaled;
    int32_t manualReset;
    uint32_t pulseGen;
    int32_t pulseCredit;
    // semaphores
    int32_t count;
    int32_t maxCount;
    // mutexes
    int32_t ownerPid;
    int32_t ownerTid;
    uint64_t ownerStart;
    uint32_t recursion;
    int32_t abandoned;
    // mappings
    uint64_t size;
    uint32_t protect;
    // threads and processes
    int32_t pid;
    uint64_t pidStart;
    int32_t creatorPid;
    uint64_t creatorStart;
    uint32_t exitCode;
    uint32_t flags;
    int32_t terminateCode;
    int32_t terminateSet;
};

struct Proc {
    int32_t pid;
    uint64_t start;
};

struct Segment {
    pthread_mutex_t lock;
    uint32_t wake;  // futex word
    uint32_t pad;
    uint64_t nextSerial;
    Proc procs[kProcs];
    // A hash of each named slot's namespace and name (0: free or unnamed), so that
    // finding a name reads this small table rather than every slot.
    uint32_t names[kSlots];
    Slot slots[kSlots];
    uint32_t refs[kProcs][kSlots];
};

// The segment of this process's machine root, attached on first use; null when it
// cannot be attached (last error set).
Segment* Attach();
// True once the process has left the segment (at exit): references are no longer kept.
bool Detached();
// This process's row in the segment's reference table.
uint32_t MyProc();
// Process start time (clock ticks since boot) of this process, for pid-reuse checks.
uint64_t MyStart();
pid_t MyTid();

// Holds the segment lock; recovers the lock when its holder died.
class SegmentLock {
public:
    explicit SegmentLock(Segment* s);
    ~SegmentLock();
    SegmentLock(const SegmentLock&) = delete;
    SegmentLock& operator=(const SegmentLock&) = delete;

private:
    Segment* s_;
};

// Bumps the segment's wake word and wakes every waiter of every process (for
// changes that may touch any object: processes found dead, a process leaving).
void Broadcast(Segment* s);
// Wakes the waiters of one object after a change of its state. Lock held.
void Signal(Segment* s, Slot& slot);
// Whether a wait can sleep on several words at once (else every change wakes
// every waiter through the segment's word).
bool VectorWaits();

// Finds a free slot, or kNoSlot after sweeping dead processes. Lock held.
uint32_t AllocSlot(Segment* s, Kind kind, uint32_t ns, std::u16string_view name);
// The named slot of (ns, name), or kNoSlot. Lock held.
uint32_t FindNamed(Segment* s, uint32_t ns, std::u16string_view name);
// Reference counting per process. Lock held.
void AddRef(Segment* s, uint32_t slot);
void ReleaseLocked(Segment* s, uint32_t slot);
// Drops the references of processes that have ended. Lock held.
void SweepDeadProcesses(Segment* s);

// Whether a process (pid with that start time) is still running (zombies count as ended).
bool ProcessAlive(int32_t pid, uint64_t start);
// ProcessAlive for n processes at once (one poll for those already watched).
void ProcessesAlive(const Proc* procs, uint32_t n, bool* alive);
bool ReadProcStart(int32_t pid, uint64_t& start, char& state);
// Whether the mutex owner recorded in a slot is gone. Lock held.
bool OwnerGone(const Slot& slot);
// Whether a process slot can only learn of its process's end by looking (no live
// reaper stores the exit code). Lock held.
bool ProcessNeedsWatch(const Slot& slot);
// Looks whether such a process has ended and marks the slot so. Lock held.
void LookAtProcess(Segment* s, Slot& slot);
// Marks the mutexes a thread (tid 0: any thread of pid) holds as abandoned. Lock held.
void AbandonMutexesOf(Segment* s, int32_t pid, int32_t tid);
// Marks the mutexes the calling thread still holds as abandoned, at its end. Lock held.
void AbandonMutexesOfThisThread(Segment* s);
// Call when the current thread gains a mutex, so its exit abandons what it still holds.
void NoteMutexOwner(uint32_t slot);

// Name of the shared memory object holding a mapping's bytes.
std::string MappingShmName(uint64_t serial);

// The process-local side of a handle to a slot: one reference while it lives.
class SyncObject : public KernelObject {
public:
    SyncObject(Segment* s, uint32_t slot, DWORD access) : seg_(s), slot_(slot), access_(access) {}
    ~SyncObject() override;
    const char* TypeName() const override;
    Segment* segment() const { return seg_; }
    uint32_t slot() const { return slot_; }
    DWORD access() const { return access_; }

private:
    Segment* seg_;
    uint32_t slot_;
    DWORD access_;
};

// Parses an object name: the namespace it lands in and the name within it.
// Returns 0 or an error code (too long, a backslash inside the name).
DWORD ParseName(const WCHAR* name, uint32_t& ns, std::u16string& rest);

using MakeObject = std::function<std::shared_ptr<SyncObject>(Segment*, uint32_t, DWORD)>;
// Creates a slot of a kind, or opens the named one. initNew runs for a new slot
// only (lock held) and returns 0 or an error code. make builds the process-local
// object (default: a plain SyncObject). On success returns a handle; last error is
// 0 or ERROR_ALREADY_EXISTS. On failure returns null with the last error set.
HANDLE CreateOrOpen(Kind kind, const WCHAR* name, DWORD access,
                    const std::function<DWORD(Segment*, Slot&)>& initNew,
                    const MakeObject& make = {});
// Opens an existing named slot of a kind.
HANDLE OpenNamed(Kind kind, const WCHAR* name, DWORD access, const MakeObject& make = {});
// A handle to a slot this process already references (the reference is taken over).
HANDLE HandleForSlot(Segment* s, uint32_t slot, DWORD access, const MakeObject& make = {});

// The slot behind a handle (null with ERROR_INVALID_HANDLE when not of the kind).
std::shared_ptr<SyncObject> Lookup(HANDLE h, Kind kind);

}  // namespace plat::sync
