// The synchronisation classes: events, mutexes, semaphores and critical sections,
// alone and through CSingleLock and CMultiLock.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <functional>
#include <thread>

namespace {

// Runs work on another thread and returns what it returned.
BOOL OnOtherThread(const std::function<BOOL()>& work) {
    BOOL result = FALSE;
    std::thread([&] { result = work(); }).join();
    return result;
}

}  // namespace

TEST(WIDTH_SUITE(SyncEvent), AutoAndManualResetThroughSingleLock) {
    struct Case {
        BOOL manual;
        BOOL secondLockAfterSet;  // does the event stay signalled once taken?
    };
    for (const Case& c : {Case{FALSE, FALSE}, Case{TRUE, TRUE}}) {
        SCOPED_TRACE(c.manual);
        CEvent event(FALSE, c.manual);
        CSingleLock lock(&event);
        EXPECT_FALSE(lock.Lock(0));
        EXPECT_FALSE(lock.IsLocked());

        EXPECT_TRUE(event.SetEvent());
        EXPECT_TRUE(lock.Lock(0));
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_EQ(c.secondLockAfterSet, lock.Lock(0));
        lock.Unlock();

        EXPECT_TRUE(event.ResetEvent());
        EXPECT_FALSE(event.Lock(0));
        // A pulse with nobody waiting leaves the event as it was: not signalled.
        EXPECT_TRUE(event.PulseEvent());
        EXPECT_FALSE(event.Lock(0));
    }
    CEvent initiallySet(TRUE, TRUE);
    EXPECT_TRUE(CSingleLock(&initiallySet, TRUE).IsLocked());
}

TEST(WIDTH_SUITE(SyncEvent), NamedEventsShareTheirState) {
    CEvent first(FALSE, TRUE, _T("Local\\FrameworkSyncEvent"));
    CEvent second(FALSE, TRUE, _T("Local\\FrameworkSyncEvent"));
    EXPECT_NE(first.m_hObject, second.m_hObject);
    first.SetEvent();
    EXPECT_TRUE(second.Lock(0));
}

TEST(WIDTH_SUITE(SyncObjects), CreationFailureThrowsResourceException) {
    CMutex mutex(FALSE, _T("FrameworkSyncTaken"));
    // The name belongs to a mutex, so no event can be made under it.
    try {
        CEvent event(FALSE, FALSE, _T("FrameworkSyncTaken"));
        ADD_FAILURE() << "no exception";
    } catch (CResourceException* e) {
        TCHAR text[100];
        EXPECT_TRUE(e->GetErrorMessage(text, 100));
        e->Delete();
    }
}

TEST(WIDTH_SUITE(SyncMutex), OwnershipAcrossThreads) {
    CMutex mutex(TRUE);  // owned by this thread
    CSingleLock lock(&mutex);
    // Recursive for its owner...
    EXPECT_TRUE(lock.Lock(0));
    EXPECT_TRUE(lock.Unlock());
    // ...and out of reach of others while owned.
    EXPECT_FALSE(OnOtherThread([&] { return CSingleLock(&mutex).Lock(0); }));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(OnOtherThread([&] {
        CSingleLock other(&mutex);
        return other.Lock(0) && other.Unlock();
    }));
    // Only the owner may release it.
    EXPECT_FALSE(mutex.Unlock());
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_OWNER), GetLastError());
}

TEST(WIDTH_SUITE(SyncMutex), AbandonedMutexIsTakenByTheNextWaiter) {
    CMutex mutex;
    CEvent event;
    CSyncObject* objects[] = {&mutex, &event};
    // The other thread ends while it owns the mutex: the next owner hears of it.
    EXPECT_TRUE(OnOtherThread([&] { return mutex.Lock(); }));
    {
        CMultiLock lock(objects, 2);
        EXPECT_EQ(static_cast<DWORD>(WAIT_ABANDONED_0), lock.Lock(0, FALSE));
        EXPECT_TRUE(lock.IsLocked(0));
    }
    // Abandoned again; a single lock counts that as taken and gives it back.
    EXPECT_TRUE(OnOtherThread([&] { return mutex.Lock(); }));
    {
        CSingleLock lock(&mutex);
        EXPECT_TRUE(lock.Lock(0));
    }
    EXPECT_TRUE(OnOtherThread([&] { return mutex.Lock(0) && mutex.Unlock(); }));
}

TEST(WIDTH_SUITE(SyncSemaphore), CountsAndLimit) {
    CSemaphore semaphore(2, 3);
    CSingleLock first(&semaphore), second(&semaphore), third(&semaphore);
    EXPECT_TRUE(first.Lock(0));
    EXPECT_TRUE(second.Lock(0));
    EXPECT_FALSE(third.Lock(0));
    LONG previous = -1;
    EXPECT_TRUE(first.Unlock(2, &previous));  // back to 2 of 3
    EXPECT_EQ(0, previous);
    EXPECT_FALSE(first.IsLocked());
    EXPECT_TRUE(second.Unlock());  // 3 of 3
    // Past the maximum: refused, count unchanged.
    EXPECT_FALSE(semaphore.Unlock());
    EXPECT_EQ(static_cast<DWORD>(ERROR_TOO_MANY_POSTS), GetLastError());
}

TEST(WIDTH_SUITE(SyncCriticalSection), HeldAgainstOtherThreads) {
    CCriticalSection section;
    EXPECT_EQ(nullptr, section.m_hObject);
    {
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(OnOtherThread([&] { return section.Lock(0); }));
        EXPECT_TRUE(section.Lock(0));  // recursive for its owner
        section.Unlock();
    }
    // The lock's destructor left the section.
    EXPECT_TRUE(OnOtherThread([&] { return section.Lock(0) && section.Unlock(); }));
}

TEST(WIDTH_SUITE(SyncMultiLock), WaitAnyTakesTheLowestFreeObject) {
    CEvent first, second, third(FALSE, TRUE);
    CSyncObject* objects[] = {&first, &second, &third};
    CMultiLock lock(objects, 3);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), lock.Lock(0, FALSE));

    third.SetEvent();
    second.SetEvent();
    EXPECT_EQ(WAIT_OBJECT_0 + 1, lock.Lock(0, FALSE));
    EXPECT_FALSE(lock.IsLocked(0));
    EXPECT_TRUE(lock.IsLocked(1));
    EXPECT_FALSE(lock.IsLocked(2));
    EXPECT_FALSE(lock.IsLocked(3));  // out of range
    EXPECT_EQ(WAIT_OBJECT_0 + 2, lock.Lock(0, FALSE));
    EXPECT_TRUE(lock.IsLocked(2));
    EXPECT_TRUE(lock.Unlock());
    for (DWORD i = 0; i < 3; ++i) EXPECT_FALSE(lock.IsLocked(i));
}

TEST(WIDTH_SUITE(SyncMultiLock), WaitAllTakesEverythingOrNothing) {
    CEvent event(FALSE, FALSE);
    CMutex mutex;
    CSemaphore semaphore(1, 1);
    CSyncObject* objects[] = {&event, &mutex, &semaphore};
    {
        CMultiLock lock(objects, 3);
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), lock.Lock(0, TRUE));
        for (DWORD i = 0; i < 3; ++i) EXPECT_FALSE(lock.IsLocked(i));
        // Nothing was taken by the failed wait: the others are still free.
        EXPECT_TRUE(OnOtherThread([&] { return mutex.Lock(0) && mutex.Unlock(); }));

        event.SetEvent();
        EXPECT_EQ(WAIT_OBJECT_0, lock.Lock(INFINITE, TRUE));
        for (DWORD i = 0; i < 3; ++i) EXPECT_TRUE(lock.IsLocked(i));
        EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(0); }));
        EXPECT_FALSE(semaphore.Lock(0));
    }
    // The destructor gave the mutex and the semaphore back.
    EXPECT_TRUE(OnOtherThread([&] { return mutex.Lock(0) && mutex.Unlock(); }));
    EXPECT_TRUE(semaphore.Lock(0));
}

TEST(WIDTH_SUITE(SyncMultiLock), WaitsForAnotherThreadToSignal) {
    CEvent ready, done;
    CSyncObject* objects[] = {&ready, &done};
    CMultiLock lock(objects, 2);
    std::thread signaller([&] { done.SetEvent(); });
    EXPECT_EQ(WAIT_OBJECT_0 + 1, lock.Lock(INFINITE, FALSE));
    signaller.join();
}

TEST(WIDTH_SUITE(SyncMultiLock), WakeMaskReportsQueuedMessages) {
    MSG msg;
    // This thread's queue, without what the tests before left in it.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CEvent event;
    CSyncObject* objects[] = {&event};
    CMultiLock lock(objects, 1);
    EXPECT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP + 3, 0, 0));
    EXPECT_EQ(WAIT_OBJECT_0 + 1, lock.Lock(INFINITE, FALSE, QS_ALLPOSTMESSAGE));
    EXPECT_FALSE(lock.IsLocked(0));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_APP + 3), msg.message);
    // Waiting for all objects together with input is not supported.
    EXPECT_EQ(WAIT_FAILED, lock.Lock(0, TRUE, QS_ALLPOSTMESSAGE));
}

TEST(WIDTH_SUITE(SyncMultiLock), RejectsAnEmptyOrOversizedList) {
    CEvent event;
    CSyncObject* objects[MAXIMUM_WAIT_OBJECTS + 1];
    for (CSyncObject*& o : objects) o = &event;
    for (DWORD count : {0u, static_cast<DWORD>(MAXIMUM_WAIT_OBJECTS + 1)}) {
        CMultiLock lock(objects, count);
        EXPECT_EQ(WAIT_FAILED, lock.Lock(0, FALSE));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
        EXPECT_FALSE(lock.IsLocked(0));
    }
}
