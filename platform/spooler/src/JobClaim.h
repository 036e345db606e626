// Who has a job in hand: a lock on the job's byte of "<root>/spool/jobs.lock",
// taken by the process that writes or prints the job and kept for as long as it
// does. The kernel lets go of it when that process ends, however it ends, so the
// spooler tells a job whose writer or printer is gone from one still in hand, and
// never takes a job from a live holder. Each claim has its own open file, so two
// holders in one process exclude each other as two processes do.
#pragma once

#include "windows.h"

namespace plat::spool {

enum class ClaimResult {
    Taken,          // nobody else has the job in hand; this claim holds it now
    HeldElsewhere,  // a live writer or printer holds it
    Unavailable,    // the lock file cannot be used: nobody can tell
};

class JobClaim {
public:
    JobClaim() = default;
    ~JobClaim() { Release(); }
    JobClaim(const JobClaim&) = delete;
    JobClaim& operator=(const JobClaim&) = delete;
    JobClaim(JobClaim&& other) noexcept : fd_(other.fd_), job_(other.job_) { other.fd_ = -1; }
    JobClaim& operator=(JobClaim&& other) noexcept;

    // Takes the job without waiting (a claim holds one job at a time).
    ClaimResult TryTake(DWORD jobId);
    void Release();
    bool Holds(DWORD jobId) const { return fd_ >= 0 && job_ == jobId; }

private:
    int fd_ = -1;
    DWORD job_ = 0;
};

}  // namespace plat::spool
