#include "SharedNames.h"

#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"

namespace {

// A failed format is recorded without stopping the test, and the buffer is still returned for the
// caller's comparison. The text is copied into the string before the local buffer goes away.
tstring Name(TSharedObject object, LPCTSTR port, BOOL global) {
    TCHAR name[SHARED_NAME_SIZE];
    EXPECT_TRUE(FormatSharedName(object, port, global, name, SHARED_NAME_SIZE));
    return name;
}

// The result depends on the system in force at the time of the call, so any ScopedVersion must be
// set up first.
tstring MonitorName(TSharedObject object, LPCTSTR port) {
    TCHAR name[SHARED_NAME_SIZE];
    EXPECT_TRUE(FormatMonitorName(object, port, name, SHARED_NAME_SIZE));
    return name;
}

struct NameCase {
    TSharedObject object;
    LPCTSTR plain;
    bool globalOnNt;
};
const NameCase kNames[] = {
    {SharedStatusMapping, TEXT("VESK_DEVICE_STATUS.USB001"), true},
    {SharedStatusMutex, TEXT("KOVEL.Vqlm.Status.USB001.Mutex"), true},
    {SharedCancelEvent, TEXT("KOVEL.Vqlm.Console.USB001.Cancel"), false},
    {SharedResumeEvent, TEXT("KOVEL.Vqlm.Console.USB001.Resume"), false},
};

TEST(SharedNamesTest, NamesWithAndWithoutTheGlobalPrefix) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(Name(c.object, TEXT("USB001"), FALSE), c.plain);
        EXPECT_EQ(Name(c.object, TEXT("USB001"), TRUE), tstring(TEXT("Global\\")) + c.plain);
    }
}

TEST(SharedNamesTest, MonitorPrefixesMappingAndMutexOnNtOnly) {
    for (const VersionCase& v : kVersions) {
        ScopedVersion version(v.version);
        EXPECT_EQ(IsNtPlatform(), v.nt) << v.version;
        for (const NameCase& c : kNames) {
            // Both conditions are needed. The mutex becomes Global\KOVEL.Vqlm.Status.USB001.Mutex
            // on NT and has no prefix on 9x, while the cancel event has none on either.
            bool global = v.nt && c.globalOnNt;
            EXPECT_EQ(IsCreatedGlobal(c.object), global) << v.version;
            EXPECT_EQ(MonitorName(c.object, TEXT("USB001")),
                      global ? tstring(TEXT("Global\\")) + c.plain : tstring(c.plain))
                << v.version;
        }
    }
}

TEST(SharedNamesTest, PortNameIsTakenAsItIs) {
    // Every port has its own objects, and the spooler's spelling is kept.
    EXPECT_NE(Name(SharedStatusMapping, TEXT("USB001"), TRUE),
              Name(SharedStatusMapping, TEXT("USB002"), TRUE));
    // The %s in the port name must come out unchanged, which shows that the port is inserted as
    // text and never used as a format.
    EXPECT_EQ(Name(SharedStatusMutex, TEXT("IP_10.0.0.5%s"), FALSE),
              TEXT("KOVEL.Vqlm.Status.IP_10.0.0.5%s.Mutex"));
    // An empty port is accepted and leaves two dots in a row. A null port is refused, as checked
    // further down.
    EXPECT_EQ(Name(SharedCancelEvent, TEXT(""), FALSE), TEXT("KOVEL.Vqlm.Console..Cancel"));
}

TEST(SharedNamesTest, NamesThatDoNotFitAreRefusedNotCut) {
    TCHAR name[SHARED_NAME_SIZE];
    // "VESK_DEVICE_STATUS.USB001" is 25 characters.
    struct Case {
        BOOL global;
        size_t size;
        bool fits;
    };
    for (const Case& c : {Case{FALSE, 26, true}, Case{FALSE, 25, false}, Case{TRUE, 33, true},
                          Case{TRUE, 32, false}, Case{TRUE, 7, false}, Case{TRUE, 1, false}}) {
        SetLastError(0);
        EXPECT_EQ(FormatSharedName(SharedStatusMapping, TEXT("USB001"), c.global, name, c.size),
                  c.fits)
            << c.size;
        if (!c.fits) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
            // A refused name leaves an empty string, even where the pass before had put a complete
            // name in the same buffer.
            EXPECT_EQ(name[0], 0);
        }
    }
    // The port alone fills the whole buffer, so no name containing it can fit.
    tstring longPort(SHARED_NAME_SIZE, TEXT('P'));
    EXPECT_FALSE(FormatMonitorName(SharedCancelEvent, longPort.c_str(), name, SHARED_NAME_SIZE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));

    EXPECT_FALSE(FormatSharedName(SharedStatusMapping, nullptr, FALSE, name, SHARED_NAME_SIZE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(FormatSharedName(SharedStatusMapping, TEXT("USB001"), FALSE, nullptr, 10));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(SharedNamesTest, PortEventsAreAutoResetAndStartClear) {
    for (TSharedObject object : {SharedCancelEvent, SharedResumeEvent}) {
        HANDLE created = CreatePortEvent(object, TEXT("USB003"));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(WaitForSingleObject(created, 0), DWORD(WAIT_TIMEOUT));

        // The agent's side: open by the plain name, with the right to signal it.
        tstring name = Name(object, TEXT("USB003"), FALSE);
        // This right allows signalling but not waiting, so the waits below go through the created
        // handle.
        HANDLE agent = OpenEvent(EVENT_MODIFY_STATE, FALSE, name.c_str());
        ASSERT_NE(agent, nullptr);
        ASSERT_TRUE(SetEvent(agent));
        EXPECT_EQ(WaitForSingleObject(created, 0), DWORD(WAIT_OBJECT_0));
        // The successful wait just before consumed the signal. A manual-reset event would still be
        // set here.
        EXPECT_EQ(WaitForSingleObject(created, 0), DWORD(WAIT_TIMEOUT));

        // A job thread waiting on the event is woken by the agent's signal.
        DWORD woken = WAIT_FAILED;
        // It does not matter whether the thread is already waiting when the signal comes: the
        // event stays set until one wait takes it.
        std::thread job([&] { woken = WaitForSingleObject(created, INFINITE); });
        ASSERT_TRUE(SetEvent(agent));
        job.join();
        EXPECT_EQ(woken, DWORD(WAIT_OBJECT_0));

        // Created again while it exists, it is the same event.
        HANDLE again = CreatePortEvent(object, TEXT("USB003"));
        ASSERT_NE(again, nullptr);
        // Read straight after creation, as the code from the underlying create call must still be
        // in place for the caller.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
        ASSERT_TRUE(SetEvent(again));
        EXPECT_EQ(WaitForSingleObject(created, 0), DWORD(WAIT_OBJECT_0));

        // All three handles have to be closed before the name disappears. One left open would keep
        // the event available to OpenEvent.
        CloseHandle(again);
        CloseHandle(agent);
        CloseHandle(created);
        // Gone with its last handle: the agent then talks to the printer itself.
        EXPECT_EQ(OpenEvent(EVENT_MODIFY_STATE, FALSE, name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    }
}

TEST(SharedNamesTest, PortEventsHaveNoPrefixOnAnySystem) {
    for (const char* v : {"98", "xpsp2"}) {
        ScopedVersion version(v);
        HANDLE created = CreatePortEvent(SharedCancelEvent, TEXT("USB004"));
        ASSERT_NE(created, nullptr);
        HANDLE plain = OpenEvent(SYNCHRONIZE, FALSE, TEXT("KOVEL.Vqlm.Console.USB004.Cancel"));
        EXPECT_NE(plain, nullptr) << v;
        // Looked up while the plain event exists, so finding nothing means that no prefixed one
        // was made beside it.
        EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, TEXT("Global\\KOVEL.Vqlm.Console.USB004.Cancel")),
                  nullptr)
            << v;
        if (plain) CloseHandle(plain);
        CloseHandle(created);
    }
}

TEST(SharedNamesTest, OnlyTheEventsAreMadeAsPortEvents) {
    // An event under either of these names would block the real mapping or mutex, since the kinds
    // share one namespace.
    for (TSharedObject object : {SharedStatusMapping, SharedStatusMutex}) {
        EXPECT_EQ(CreatePortEvent(object, TEXT("USB005")), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

}  // namespace
