// The worker-thread class the library builds in from the agent, in the library's
// form: a suspended thread that, once resumed, works every period until it is
// stopped or its work says so, and whose Stop waits for it and closes it.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Thread.h"

namespace {

// Long enough for a thread to start on a loaded machine; nothing waits it out.
constexpr DWORD kBoundMs = 10000;

class CJournalThread : public CThread {
public:
    // works: DoWork calls that answer TRUE before one answers FALSE; -1 for ever.
    CJournalThread(BOOL begin, int works)
        : CThread(1),
          m_bBegin(begin),
          m_nWorks(works),
          m_hWorked(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~CJournalThread() override {
        Stop();
        CloseHandle(m_hWorked);
    }

    std::vector<std::string> Journal() {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Journal;
    }
    // Waits until DoWork has run once.
    bool WaitWorked() { return WaitForSingleObject(m_hWorked, kBoundMs) == WAIT_OBJECT_0; }

protected:
    BOOL OnBegin() override {
        Note("begin");
        return m_bBegin;
    }
    BOOL DoWork() override {
        SetEvent(m_hWorked);
        std::lock_guard<std::mutex> hold(m_Lock);
        // Repeated work is noted once: how often it runs depends on the clock.
        if (m_Journal.back() != "work") m_Journal.push_back("work");
        if (m_nWorks < 0) return TRUE;
        return m_nWorks-- > 0;
    }
    void OnEnd() override { Note("end"); }

private:
    void Note(const char* what) {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Journal.push_back(what);
    }

    BOOL m_bBegin;
    int m_nWorks;
    HANDLE m_hWorked;
    std::mutex m_Lock;
    std::vector<std::string> m_Journal;
};

}  // namespace

TEST(NettroveThread, RunsFromResumeUntilStoppedOrItsWorkEnds) {
    using Journal = std::vector<std::string>;
    struct Case {
        const char* what;
        BOOL begin;
        int works;
        bool resume;
        bool waitForWork;
        Journal journal;
    };
    const Case cases[] = {
        // Stop lets it run only to see the stop event: no work is done.
        {"never resumed", TRUE, -1, false, false, {"begin", "end"}},
        {"refused to begin", FALSE, -1, true, false, {"begin"}},
        {"work ends by itself", TRUE, 3, true, true, {"begin", "work", "end"}},
        {"stopped while working", TRUE, -1, true, true, {"begin", "work", "end"}},
    };
    for (const Case& c : cases) {
        CJournalThread thread(c.begin, c.works);
        EXPECT_EQ(1u, thread.GetPeriod()) << c.what;
        EXPECT_NE(0u, thread.GetThreadId()) << c.what;
        if (c.resume) {
            EXPECT_EQ(1u, thread.Resume()) << c.what;  // the previous suspend count
        }
        if (c.waitForWork) {
            ASSERT_TRUE(thread.WaitWorked()) << c.what;
        }
        EXPECT_TRUE(thread.Stop()) << c.what;
        EXPECT_FALSE(thread.Stop()) << c.what;  // nothing left to stop
        EXPECT_EQ(c.journal, thread.Journal()) << c.what;
    }
}

TEST(NettroveThread, ResumeAnswersThePreviousSuspendCount) {
    CJournalThread thread(TRUE, -1);
    EXPECT_EQ(1u, thread.Resume());
    EXPECT_EQ(0u, thread.Resume());
    ASSERT_TRUE(thread.WaitWorked());
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(std::vector<std::string>({"begin", "work", "end"}), thread.Journal());
}

TEST(NettroveThread, CreationFailureCarriesTheWin32Code) {
    try {
        throw CThread::CExcept(ERROR_NOT_ENOUGH_MEMORY);
    } catch (const CThread::CExcept& e) {
        EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), e.GetError());
    }
}
