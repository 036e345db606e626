// The root's table of top-level windows, in "<root>/.windows.table".
#include "WindowDirectory.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "machine/Root.h"
#include "plat/ProcessLife.h"

namespace plat::ui {
namespace {

constexpr uint32_t kMagic = 0x4C4E5957;  // "WYNL"
constexpr uint32_t kLayout = 1;
constexpr uint32_t kEntries = 1024;
// The desktop is 0x10000 in every process; the others follow, four apart.
constexpr uint64_t kFirstHandle = 0x10004;
constexpr uint64_t kLastHandle = 0x7FFFFFFC;

struct Entry {
    uint64_t hwnd;  // 0: free
    int32_t pid;
    uint32_t tid;
    uint64_t start;
    uint64_t order;  // larger: listed later
    uint32_t titleLen;
    uint32_t forwardRequests;  // SetForegroundWindow calls of other processes
    char16_t title[kListedTitleMax + 1];
};
static_assert(sizeof(Entry) == 560);

struct Table {
    uint32_t magic;
    uint32_t layout;
    pthread_mutex_t lock;
    uint64_t nextHandle;
    uint64_t nextOrder;
    Entry entries[kEntries];
};

// Holds the table's lock; a holder that died left a short update behind, which
// every reader bounds (title lengths), so the table stays usable.
class TableLock {
public:
    explicit TableLock(Table* t) : t_(t) {
        if (pthread_mutex_lock(&t_->lock) == EOWNERDEAD) pthread_mutex_consistent(&t_->lock);
    }
    ~TableLock() { pthread_mutex_unlock(&t_->lock); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    Table* t_;
};

Table* MapTable(const std::string& root) {
    std::string path = root + "/.windows.table";
    int fd = OpenOwnerFile(path, O_RDWR);
    if (fd < 0) return nullptr;
    // The file lock orders the first process's set-up before every other use.
    flock(fd, LOCK_EX);
    Table* table = nullptr;
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        bool fresh = st.st_size == 0;
        bool sized = fresh ? ftruncate(fd, sizeof(Table)) == 0
                           : static_cast<size_t>(st.st_size) == sizeof(Table);
        void* mem = sized ? mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                          : MAP_FAILED;
        if (mem != MAP_FAILED) {
            table = static_cast<Table*>(mem);
            if (fresh) {
                pthread_mutexattr_t attr;
                pthread_mutexattr_init(&attr);
                pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
                pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
                pthread_mutex_init(&table->lock, &attr);
                pthread_mutexattr_destroy(&attr);
                table->nextHandle = kFirstHandle;
                table->nextOrder = 1;
                table->layout = kLayout;
                table->magic = kMagic;
            } else if (table->magic != kMagic || table->layout != kLayout) {
                munmap(mem, sizeof(Table));
                table = nullptr;
            }
        }
    }
    flock(fd, LOCK_UN);
    close(fd);
    return table;
}

struct Mapped {
    std::mutex m;
    std::map<std::string, Table*> tables;  // by root; a root that failed maps to null
};

Mapped& Tables() {
    // Never destroyed, nor the tables unmapped: windows may be destroyed during exit.
    static Mapped* mapped = new Mapped;
    return *mapped;
}

// The table of the current machine root (a test may switch roots); null when it
// cannot be used.
Table* Shared() {
    std::string root = RootPath();
    Mapped& m = Tables();
    std::lock_guard<std::mutex> guard(m.m);
    auto it = m.tables.find(root);
    if (it == m.tables.end()) it = m.tables.emplace(root, MapTable(root)).first;
    return it->second;
}

// Every table this process has mapped, for the windows it listed before a switch.
std::vector<Table*> AllShared() {
    Mapped& m = Tables();
    std::lock_guard<std::mutex> guard(m.m);
    std::vector<Table*> out;
    for (auto& [root, t] : m.tables)
        if (t) out.push_back(t);
    return out;
}

Entry* FindEntryLocked(Table* t, HWND h) {
    auto value = reinterpret_cast<uint64_t>(h);
    for (Entry& e : t->entries)
        if (e.hwnd == value) return &e;
    return nullptr;
}

void StoreTitle(Entry& e, std::u16string_view title) {
    size_t n = std::min(title.size(), kListedTitleMax);
    std::copy_n(title.data(), n, e.title);
    e.title[n] = u'\0';
    e.titleLen = static_cast<uint32_t>(n);
}

ForeignWindow Read(const Entry& e) {
    ForeignWindow w;
    w.hwnd = reinterpret_cast<HWND>(e.hwnd);
    w.pid = static_cast<DWORD>(e.pid);
    w.tid = e.tid;
    w.start = e.start;
    w.order = e.order;
    w.title.assign(e.title, std::min<size_t>(e.titleLen, kListedTitleMax));
    return w;
}

bool Mine(const Entry& e) {
    return e.pid == static_cast<int32_t>(getpid()) && e.start == ProcessStartTime();
}

// The other processes' entries, with those of ended processes dropped.
std::vector<ForeignWindow> Others(Table* t, HWND only) {
    std::vector<ForeignWindow> seen;
    {
        TableLock lock(t);
        for (const Entry& e : t->entries) {
            if (e.hwnd == 0 || Mine(e)) continue;
            if (only && e.hwnd != reinterpret_cast<uint64_t>(only)) continue;
            seen.push_back(Read(e));
        }
    }
    // Looked at outside the lock: it may read /proc.
    std::map<std::pair<DWORD, uint64_t>, bool> running;
    std::vector<ForeignWindow> alive, dead;
    for (ForeignWindow& w : seen) {
        auto key = std::make_pair(w.pid, w.start);
        auto it = running.find(key);
        if (it == running.end())
            it = running.emplace(key, ProcessRunning(static_cast<int32_t>(w.pid), w.start)).first;
        (it->second ? alive : dead).push_back(std::move(w));
    }
    if (!dead.empty()) {
        TableLock lock(t);
        for (const ForeignWindow& w : dead) {
            Entry* e = FindEntryLocked(t, w.hwnd);
            if (e && static_cast<DWORD>(e->pid) == w.pid && e->start == w.start) *e = Entry{};
        }
    }
    return alive;
}

}  // namespace

HWND NewSharedHandle() {
    Table* t = Shared();
    if (!t) return nullptr;
    TableLock lock(t);
    for (;;) {
        uint64_t h = t->nextHandle;
        t->nextHandle = h >= kLastHandle ? kFirstHandle : h + 4;
        if (h < kFirstHandle || h > kLastHandle) continue;  // a damaged counter starts again
        // After a wrap the handle of a window still listed is never given twice.
        if (!FindEntryLocked(t, reinterpret_cast<HWND>(h))) return reinterpret_cast<HWND>(h);
    }
}

bool ListWindow(HWND h, DWORD tid, std::u16string_view title) {
    Table* t = Shared();
    if (!t || !h) return false;
    TableLock lock(t);
    Entry* e = FindEntryLocked(t, h);
    if (!e) e = FindEntryLocked(t, nullptr);
    if (!e) return false;
    *e = Entry{};
    e->hwnd = reinterpret_cast<uint64_t>(h);
    e->pid = static_cast<int32_t>(getpid());
    e->tid = tid;
    e->start = ProcessStartTime();
    e->order = t->nextOrder++;
    StoreTitle(*e, title);
    return true;
}

void UnlistWindow(HWND h) {
    if (!h) return;
    for (Table* t : AllShared()) {
        TableLock lock(t);
        Entry* e = FindEntryLocked(t, h);
        if (e && Mine(*e)) *e = Entry{};
    }
}

void UnlistProcess() {
    for (Table* t : AllShared()) {
        TableLock lock(t);
        for (Entry& e : t->entries)
            if (e.hwnd && Mine(e)) e = Entry{};
    }
}

void SetListedTitle(HWND h, std::u16string_view title) {
    if (!h) return;
    for (Table* t : AllShared()) {
        TableLock lock(t);
        Entry* e = FindEntryLocked(t, h);
        if (e && Mine(*e)) StoreTitle(*e, title);
    }
}

std::vector<ForeignWindow> OtherProcessesWindows() {
    Table* t = Shared();
    if (!t) return {};
    std::vector<ForeignWindow> out = Others(t, nullptr);
    // Newest first, as a new window comes to the top.
    std::stable_sort(out.begin(), out.end(), [](const ForeignWindow& a, const ForeignWindow& b) {
        return a.order > b.order;
    });
    return out;
}

std::optional<ForeignWindow> FindOtherWindow(HWND h) {
    Table* t = Shared();
    if (!t || !h) return std::nullopt;
    std::vector<ForeignWindow> found = Others(t, h);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

bool RequestForeground(HWND h) {
    Table* t = Shared();
    if (!t || !h) return false;
    TableLock lock(t);
    Entry* e = FindEntryLocked(t, h);
    if (!e) return false;
    // Bounded: the count stops at its largest value.
    if (e->forwardRequests != UINT32_MAX) ++e->forwardRequests;
    return true;
}

uint32_t ForegroundRequestCount(HWND h) {
    Table* t = Shared();
    if (!t || !h) return 0;
    TableLock lock(t);
    Entry* e = FindEntryLocked(t, h);
    return e ? e->forwardRequests : 0;
}

}  // namespace plat::ui
