#include "CancelSignal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "machine/Root.h"

namespace plat::spool {

// The root's count, mapped once per process and root; a watch keeps the mapping
// of the root it started on even when a test switches roots meanwhile.
struct CancelCount {
    explicit CancelCount(std::string rootPath) : root(std::move(rootPath)) {
        std::string folder = root + "/spool";
        MakeOwnerFolder(folder);
        int fd = OpenOwnerFile(folder + "/jobs.cancels", O_RDWR);
        if (fd < 0) return;
        // Whoever comes first gives the file its length; growing it to the length
        // it has already keeps the count another process has moved.
        struct stat st {};
        if (fstat(fd, &st) == 0 && (st.st_size >= kBytes || ftruncate(fd, kBytes) == 0)) {
            void* p = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) value = static_cast<uint64_t*>(p);
        }
        close(fd);
    }
    ~CancelCount() {
        if (value) munmap(value, kBytes);
    }
    CancelCount(const CancelCount&) = delete;
    CancelCount& operator=(const CancelCount&) = delete;

    // Processes share the count through the mapping alone, so it must not need a lock.
    static_assert(std::atomic_ref<uint64_t>::is_always_lock_free);
    static constexpr off_t kBytes = sizeof(uint64_t);

    uint64_t Load() const { return std::atomic_ref<uint64_t>(*value).load(); }
    void Bump() { std::atomic_ref<uint64_t>(*value).fetch_add(1); }

    std::string root;
    uint64_t* value = nullptr;  // null when the file could not be mapped
};

namespace {

std::shared_ptr<CancelCount> CurrentCount() {
    static std::mutex* mutex = new std::mutex;
    static auto* current = new std::shared_ptr<CancelCount>;
    std::string root = RootPath();
    std::lock_guard<std::mutex> guard(*mutex);
    // A count that could not be mapped is tried again at the next use.
    if (!*current || (*current)->root != root || !(*current)->value)
        *current = std::make_shared<CancelCount>(root);
    return *current;
}

}  // namespace

void SignalCancel() {
    auto count = CurrentCount();
    if (count->value) count->Bump();
}

CancelWatch::CancelWatch() : count_(CurrentCount()) {
    if (count_->value) seen_ = count_->Load();
}

CancelWatch::~CancelWatch() = default;

bool CancelWatch::Moved() {
    if (!count_->value) return true;
    uint64_t now = count_->Load();
    bool moved = first_ || now != seen_;
    first_ = false;
    seen_ = now;
    return moved;
}

}  // namespace plat::spool
