// The watch thread: polls the store's change notes, so a change made by another
// process of the machine root reaches this one's watchers as well.
#include "RegistryNotify.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "win32/sync.h"

namespace plat::reg {
namespace {

// How often the notes are read.
const auto kPollInterval = std::chrono::milliseconds(10);
// Keys are never nested deeper than this; a longer parent chain is damage.
const int kDeepestKey = 1024;

// One pending request, good for a single signal: Loop takes it off the list once its event is set.
// Handle and event together identify it, so one handle may wait on several events. seen is the
// number of the last change note already looked at.
struct Watch {
    HKEY handle;
    KeyId id;
    bool subtree;
    DWORD filter;
    HANDLE event;
    int64_t seen;
};

// Climbs from the key's parent upwards, so the key itself does not count as below. A deleted key
// has no record and gives false; the depth limit ends the walk if damaged parents form a circle.
bool IsBelow(RegistryStore& store, KeyId key, KeyId top) {
    for (int depth = 0; depth < kDeepestKey && key; ++depth) {
        std::optional<KeyRecord> record = store.Key(key);
        if (!record) return false;
        key = record->parent;
        if (key == top) return true;
    }
    return false;
}

bool Matches(RegistryStore& store, const Watch& watch, const RegistryStore::Change& change) {
    if (!(change.kind & watch.filter)) return false;
    return change.key == watch.id || (watch.subtree && IsBelow(store, change.key, watch.id));
}

class Watcher {
public:
    void Add(const Watch& watch) {
        std::lock_guard<std::mutex> guard(mutex_);
        watches_.push_back(watch);
        // The first watch starts the thread. After Stop has joined it, a later Add may start a new
        // one, which is why stop_ is cleared here.
        if (!thread_.joinable()) {
            stop_ = false;
            thread_ = std::thread([this] { Loop(); });
        }
    }

    void Drop(HKEY handle) {
        std::lock_guard<std::mutex> guard(mutex_);
        std::erase_if(watches_, [&](const Watch& w) { return w.handle == handle; });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stop_ = true;
            watches_.clear();
        }
        // The mutex must be free by now: Loop needs it to wake, see stop_ and leave, so joining
        // while holding it would hang.
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, kPollInterval, [this] { return stop_; });
            if (stop_) break;
            std::vector<Watch> watches = watches_;
            // Check takes the store's mutex and may wait on the database; Add and Drop need not
            // wait with it, as this mutex is free meanwhile.
            lock.unlock();
            std::vector<HANDLE> fired;
            std::vector<Watch> kept = Check(watches, &fired);
            for (HANDLE event : fired) ::SetEvent(event);
            lock.lock();
            // Watches added or dropped meanwhile stay as they are.
            for (const Watch& w : watches) {
                bool fire = true;
                for (const Watch& k : kept)
                    if (k.handle == w.handle && k.event == w.event) fire = false;
                if (fire)
                    std::erase_if(watches_, [&](const Watch& x) {
                        return x.handle == w.handle && x.event == w.event;
                    });
            }
            for (const Watch& k : kept)
                for (Watch& w : watches_)
                    if (w.handle == k.handle && w.event == k.event) w.seen = k.seen;
        }
    }

    // The watches still waiting; the events of the others go to fired.
    static std::vector<Watch> Check(std::vector<Watch> watches, std::vector<HANDLE>* fired) {
        std::vector<Watch> kept;
        try {
            RegistryStore& store = RegistryStore::Instance();
            std::lock_guard<std::mutex> guard(store.Mutex());
            store.Attach();
            // Under one read transaction the oldest note and the lists read below come from the
            // same state, even while another process writes.
            RegistryStore::Txn txn(store, false);
            int64_t first = store.FirstChange();
            for (Watch& watch : watches) {
                // Notes trimmed before they were read count as a change. With seen at 10, a first
                // of 11 leaves no gap, but 12 means note 11 is gone; an empty list gives 0 and no
                // gap.
                bool changed = first > watch.seen + 1;
                std::vector<RegistryStore::Change> changes = store.ChangesAfter(watch.seen);
                for (const auto& change : changes) {
                    changed = changed || Matches(store, watch, change);
                    // Moves past notes that do not match too, so the next poll does not read them
                    // again.
                    watch.seen = change.seq;
                }
                if (changed)
                    fired->push_back(watch.event);
                else
                    kept.push_back(watch);
            }
        } catch (const RegError&) {
            return watches;
        } catch (const std::bad_alloc&) {
            return watches;
        }
        return kept;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Watch> watches_;
    std::thread thread_;
    bool stop_ = false;
};

Watcher& TheWatcher() {
    // Never destroyed: keys may be closed on other libraries' exit paths.
    static Watcher* watcher = new Watcher;
    return *watcher;
}

}  // namespace

void AddWatch(HKEY handle, KeyId id, bool subtree, DWORD filter, HANDLE event, int64_t seen) {
    TheWatcher().Add(Watch{handle, id, subtree, filter, event, seen});
}

void DropWatches(HKEY handle) { TheWatcher().Drop(handle); }

void StopWatching() { TheWatcher().Stop(); }

}  // namespace plat::reg
