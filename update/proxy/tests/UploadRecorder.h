// An upload observer that records what it is told and lets a test wait for the
// end of the upload.
#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "FWUploalObserver.h"

class CUploadRecorder : public FWUploalObserver {
public:
    void Notify_UploadProgress(WORD phaseId, WORD phaseCount) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_progress.emplace_back(phaseId, phaseCount);
    }
    void Notify_UploadFinished() override {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_finished;
        m_changed.notify_all();
    }

    // Waits for the finished call (the upload's reads are bounded, so it comes).
    void WaitFinished() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_finished > 0; });
    }
    std::vector<std::pair<WORD, WORD>> Progress() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_progress;
    }
    int Finished() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_finished;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<WORD, WORD>> m_progress;
    int m_finished = 0;
};
