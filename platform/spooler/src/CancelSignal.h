// Tells a runner between two chunks, without asking the queue, whether a job of
// the root may have been cancelled meanwhile: a count in "<root>/spool/jobs.cancels",
// mapped shared by every process of the root, that goes up after every change of
// the queue that removes a job or marks it deleted. A runner reads it before each
// chunk and asks the queue about its own job only when it moved, so the check
// costs one load of shared memory per chunk however long the queue, whichever
// process (an application, the tool, a monitor) deleted the job.
#pragma once

#include <cstdint>
#include <memory>

namespace plat::spool {

struct CancelCount;

// Moves the count of the current root. Called once the change is in the queue, so
// that a runner that sees the count move and then asks finds it there.
void SignalCancel();

class CancelWatch {
public:
    // Reads the count of the current root; made before the runner's first look at
    // the job, so that no cancel falls between the two unseen.
    CancelWatch();
    ~CancelWatch();
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

    // Whether the runner should ask the queue about its job now: on the first
    // call, and then whenever the count moved since the call before. Always when
    // the count cannot be mapped.
    bool Moved();

private:
    std::shared_ptr<CancelCount> count_;
    uint64_t seen_ = 0;
    bool first_ = true;
};

}  // namespace plat::spool
