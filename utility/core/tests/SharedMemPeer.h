// What the two processes of the shared-memory tests agree on: the block's size,
// where each writes, the names of the events by which they tell each other what
// they heard, and a callback target that records what it was woken for.
#pragma once

#include <afx.h>

#include <atomic>
#include <cstring>

#include "SharedMem.h"

namespace peer {

constexpr DWORD kSize = 64;
// The parent's greeting, there before the child opens the block.
constexpr char kGreeting[] = "from parent";
// Each side writes its mark and a word at the same place, so the place always
// tells who wrote last.
constexpr DWORD kTalk = 32;
constexpr char kPing[] = "Pping";
constexpr char kPong[] = "Cpong";
constexpr DWORD kWordLength = 5;
// Each try waits this long for the other side before writing again: a pulse
// reaches only a notify thread that is waiting at that moment.
constexpr DWORD kTryWait = 50;
constexpr int kTries = 400;

inline CString EventName(const CString& block, LPCTSTR what) { return block + what; }

// Set by the child's callback when it heard the ping, by the parent's when it
// heard the pong; the child sets "_Ready" once its callback is registered.
constexpr LPCTSTR kReady = _T("_Ready");
constexpr LPCTSTR kHeardPing = _T("_HeardPing");
constexpr LPCTSTR kHeardPong = _T("_HeardPong");

// Called in the notify thread: reads the talk place and counts whether the other
// side or this one wrote it last.
class Listener : public CObject {
public:
    Listener(CSharedMem& mem, char ownMark, HANDLE heard)
        : m_mem(mem), m_ownMark(ownMark), m_heard(heard) {}

    bool OnChange(long, unsigned int) {
        char word[kWordLength] = {0};
        DWORD done = 0;
        m_mem.SafeRead(word, kWordLength, &done, kTalk);
        if (word[0] == m_ownMark) {
            ++own;
        } else if (word[0] != 0) {
            ++other;
            ::SetEvent(m_heard);
        }
        return true;
    }

    std::atomic<int> own{0};
    std::atomic<int> other{0};

private:
    CSharedMem& m_mem;
    char m_ownMark;
    HANDLE m_heard;
};

// Writes the word until the event tells that the other side heard it; the
// number of writes, or 0 when it never was heard.
inline int WriteUntilHeard(CSharedMem& mem, const char* word, HANDLE heard) {
    for (int tries = 1; tries <= kTries; ++tries) {
        mem.SafeWrite(word, kWordLength, nullptr, kTalk);
        if (::WaitForSingleObject(heard, kTryWait) == WAIT_OBJECT_0) return tries;
    }
    return 0;
}

}  // namespace peer
