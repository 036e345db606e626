/*
 * Checks CPrinterAccess from the outside, by opening the named mapping and mutex it creates and
 * comparing what is found there. Records go in through the constructor or Update and come out
 * through ReadShared or a view mapped by the test, then are compared byte for byte. Trace output
 * is checked through a DebugCapture, which has to exist before the call whose lines matter.
 * Objects are found by name alone, so each test uses port names of its own and cannot meet those
 * of another.
 */
#include "PrinterAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "SharedNames.h"
#include "TestSupport.h"
#include "machine/DebugSink.h"

namespace {

// Deleter for handles whose failure value is null, as with the Create and Open calls used here.
// INVALID_HANDLE_VALUE would not be filtered out.
struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h) CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Compares raw memory, any padding included, which suits records that travel by memcpy.
bool SameBytes(const DeviceStatusRecord& a, const DeviceStatusRecord& b) {
    return std::memcmp(&a, &b, sizeof(DeviceStatusRecord)) == 0;
}

// What the agent does: open the port's mapping by name and copy the record out.
bool ReadShared(LPCTSTR name, DeviceStatusRecord& record) {
    Handle mapping(OpenFileMapping(FILE_MAP_READ, FALSE, name));
    if (!mapping) return false;
    // Asks for a whole record, so a smaller mapping makes this fail and the function return false
    // with record unchanged. The mapping handle is closed on that path by its owner.
    void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(DeviceStatusRecord));
    if (!view) return false;
    std::memcpy(&record, view, sizeof(record));
    UnmapViewOfFile(view);
    return true;
}

tstring Prefixed(bool global, LPCTSTR name) {
    return global ? tstring(TEXT("Global\\")) + name : tstring(name);
}

// Needs the whole captured line to match. Lines ending in a value that changes from run to run go
// through CapturedStart instead.
bool Captured(const plat::DebugCapture& capture, const std::string& line) {
    for (const std::string& l : capture.Lines()) {
        if (l == line) return true;
    }
    return false;
}

bool CapturedStart(const plat::DebugCapture& capture, const std::string& start) {
    for (const std::string& l : capture.Lines()) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (l.rfind(start, 0) == 0) return true;
    }
    return false;
}

DeviceStatusRecord SampleRecord() {
    DeviceStatusRecord record = MakeDefaultRecord();
    // Copies the 16 digits without the literal's terminator, so a reader of the field must stop by
    // length. Starting from the default record keeps the fields not set here well defined.
    std::memcpy(record.VqSerial, "1234567890123456", 16);
    record.VqState = VQ_PRINTING;
    record.VqPrintingState = VQ_PASS_MAGENTA;
    record.VqPrintingPassProgress = 40;
    record.VqFlowControl = 0x20000;
    return record;
}

TEST(PrinterAccessTest, ObjectsAreNamedPerSystem) {
    for (const VersionCase& v : kVersions) {
        // All passes use the same port. The access object and the opened handles end with each
        // pass, otherwise a name from an earlier system could still be found under the prefix that
        // must be absent.
        ScopedVersion version(v.version);
        plat::DebugCapture capture;
        CPrinterAccess access(TEXT("USB001"));
        ASSERT_TRUE(access.HasMapping()) << v.version;
        ASSERT_TRUE(access.HasMutex()) << v.version;
        // The reported name leaves out the prefix, even on systems where the mapping is created
        // under Global\.
        EXPECT_EQ(tstring(access.GetMappingName()), TEXT("VESK_DEVICE_STATUS.USB001"));

        // Found under the name with the system's prefix, and not under the other.
        tstring mapping = Prefixed(v.nt, TEXT("VESK_DEVICE_STATUS.USB001"));
        tstring other = Prefixed(!v.nt, TEXT("VESK_DEVICE_STATUS.USB001"));
        DeviceStatusRecord record;
        ASSERT_TRUE(ReadShared(mapping.c_str(), record)) << v.version;
        EXPECT_TRUE(SameBytes(record, MakeDefaultRecord())) << v.version;
        EXPECT_FALSE(ReadShared(other.c_str(), record)) << v.version;

        tstring mutex = Prefixed(v.nt, TEXT("KOVEL.Vqlm.Status.USB001.Mutex"));
        tstring otherMutex = Prefixed(!v.nt, TEXT("KOVEL.Vqlm.Status.USB001.Mutex"));
        Handle opened(OpenMutex(SYNCHRONIZE, FALSE, mutex.c_str()));
        EXPECT_TRUE(opened) << v.version;
        EXPECT_FALSE(Handle(OpenMutex(SYNCHRONIZE, FALSE, otherMutex.c_str()))) << v.version;

        // Only the NT platform builds security attributes.
        EXPECT_EQ(Captured(capture, "CPrinterAccess : SecurityDescriptor : SUCCESS"), v.nt);
        std::string prefix = v.nt ? "Global\\" : "";
        EXPECT_TRUE(Captured(capture, "CPrinterAccess : CreateFileMapping(" + prefix +
                                          "VESK_DEVICE_STATUS.USB001) SUCCESS"));
        EXPECT_TRUE(CapturedStart(capture, "Create the Mutex : The Current Thread ID is "));
        // The expected text contains a line break but is matched as one captured entry. It stops
        // at 0x because the handle value differs between runs.
        EXPECT_TRUE(CapturedStart(capture, "CPrinterAccess : Created Mutex : " + prefix +
                                               "KOVEL.Vqlm.Status.USB001.Mutex\nm_hMutex = 0x"));
    }
}

TEST(PrinterAccessTest, RecordsReachTheAgentThroughTheMapping) {
    CPrinterAccess access(TEXT("USB002"));
    ASSERT_TRUE(access.HasMapping());
    LPCTSTR name = TEXT("Global\\VESK_DEVICE_STATUS.USB002");

    DeviceStatusRecord sample = SampleRecord();
    access.Update(sample);
    DeviceStatusRecord read;
    ASSERT_TRUE(ReadShared(name, read));
    EXPECT_TRUE(SameBytes(read, sample));
    EXPECT_EQ(GetRecordSerial(read), "1234567890123456");

    // Every update replaces the whole record.
    MakeUnreachable(sample);
    access.Update(sample);
    ASSERT_TRUE(ReadShared(name, read));
    EXPECT_TRUE(SameBytes(read, sample));
}

TEST(PrinterAccessTest, TheAgentKeepsTheLastRecordAfterTheJob) {
    LPCTSTR name = TEXT("Global\\VESK_DEVICE_STATUS.USB010");
    // Declared outside the block so that it outlives the access object and becomes the last handle
    // to the mapping.
    Handle agent;
    DeviceStatusRecord sample = SampleRecord();
    {
        CPrinterAccess access(TEXT("USB010"));
        access.Update(sample);
        // Has to be opened while the access object is alive: a named mapping can no longer be
        // opened once its last handle is closed.
        agent.reset(OpenFileMapping(FILE_MAP_READ, FALSE, name));
        ASSERT_TRUE(agent);
    }
    // The monitor's handles are gone; the mutex with them.
    EXPECT_FALSE(
        Handle(OpenMutex(SYNCHRONIZE, FALSE, TEXT("Global\\KOVEL.Vqlm.Status.USB010.Mutex"))));
    // A size of 0 maps the whole section. The handle alone is enough here, with no lookup by name.
    const void* view = MapViewOfFile(agent.get(), FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, &sample, sizeof(sample)), 0);
    UnmapViewOfFile(view);
    agent.reset();
    DeviceStatusRecord read;
    EXPECT_FALSE(ReadShared(name, read));
}

TEST(PrinterAccessTest, AnExistingMappingGetsTheDefaultRecord) {
    LPCTSTR name = TEXT("Global\\VESK_DEVICE_STATUS.USB003");
    // The agent still holds the mapping, with the previous job's last record.
    Handle agent(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                   sizeof(DeviceStatusRecord), name));
    ASSERT_TRUE(agent);
    // This view stays mapped while the access object is built. Seeing the default record through
    // it later proves that the existing mapping was reused and overwritten, not replaced by a new
    // one.
    void* view = MapViewOfFile(agent.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    DeviceStatusRecord previous = SampleRecord();
    std::memcpy(view, &previous, sizeof(previous));

    CPrinterAccess access(TEXT("USB003"));
    ASSERT_TRUE(access.HasMapping());
    DeviceStatusRecord now;
    std::memcpy(&now, view, sizeof(now));
    EXPECT_TRUE(SameBytes(now, MakeDefaultRecord()));
    UnmapViewOfFile(view);
}

TEST(PrinterAccessTest, TwoPortsShareNothing) {
    CPrinterAccess first(TEXT("USB004"));
    CPrinterAccess second(TEXT("USB005"));
    // Only the first port is updated, so the second must still hold the default record from its
    // constructor.
    first.Update(SampleRecord());
    DeviceStatusRecord read;
    ASSERT_TRUE(ReadShared(TEXT("Global\\VESK_DEVICE_STATUS.USB005"), read));
    EXPECT_TRUE(SameBytes(read, MakeDefaultRecord()));
    ASSERT_TRUE(ReadShared(TEXT("Global\\VESK_DEVICE_STATUS.USB004"), read));
    EXPECT_TRUE(SameBytes(read, SampleRecord()));
}

TEST(PrinterAccessTest, TheConstructingThreadDoesNotKeepTheMutex) {
    CPrinterAccess access(TEXT("USB006"));
    Handle agent(OpenMutex(SYNCHRONIZE, FALSE, TEXT("Global\\KOVEL.Vqlm.Status.USB006.Mutex")));
    ASSERT_TRUE(agent);
    DWORD result = WAIT_FAILED;
    // The check needs another thread. A Windows mutex can be taken again by its owner, so a wait
    // on the constructing thread would succeed even if it had kept the mutex.
    std::thread other([&] {
        result = WaitForSingleObject(agent.get(), 0);
        // Released on the thread that took it, since ownership belongs to a thread and the mutex
        // would otherwise be abandoned when that thread ends.
        if (result == WAIT_OBJECT_0) ReleaseMutex(agent.get());
    });
    other.join();
    EXPECT_EQ(result, DWORD(WAIT_OBJECT_0));
}

TEST(PrinterAccessTest, AnExistingMutexKeepsItsOwner) {
    // This thread already owns the port's mutex: making the access object must not
    // take that ownership away.
    Handle held(CreateMutex(nullptr, TRUE, TEXT("Global\\KOVEL.Vqlm.Status.USB012.Mutex")));
    ASSERT_TRUE(held);
    CPrinterAccess access(TEXT("USB012"));
    ASSERT_TRUE(access.HasMutex());
    DWORD result = WAIT_FAILED;
    std::thread other([&] { result = WaitForSingleObject(held.get(), 0); });
    other.join();
    EXPECT_EQ(result, DWORD(WAIT_TIMEOUT));
    // ReleaseMutex succeeds only for the owning thread, which confirms that the ownership survived
    // the constructor.
    EXPECT_TRUE(ReleaseMutex(held.get()));
}

TEST(PrinterAccessTest, TheJobThreadOwnsTheMutexUntilItReleasesIt) {
    CPrinterAccess access(TEXT("USB007"));
    Handle owned(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    Handle finish(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    plat::DebugCapture capture;
    BOOL acquired = FALSE;
    // Acquire and Release run on the same thread because only the owner can release the mutex. The
    // two events hold the job in between, so the main thread can look at the mutex while it is
    // taken.
    std::thread job([&] {
        acquired = access.Acquire();
        SetEvent(owned.get());
        WaitForSingleObject(finish.get(), INFINITE);
        access.Release();
    });
    // Without this wait the agent's check could run before the job has the mutex and find it free.
    ASSERT_EQ(WaitForSingleObject(owned.get(), INFINITE), DWORD(WAIT_OBJECT_0));

    // An agent sees a job on the port...
    Handle agent(OpenMutex(SYNCHRONIZE, FALSE, TEXT("Global\\KOVEL.Vqlm.Status.USB007.Mutex")));
    ASSERT_TRUE(agent);
    EXPECT_EQ(WaitForSingleObject(agent.get(), 0), DWORD(WAIT_TIMEOUT));
    // ...and its USB requests for the port wait until the job ends.
    SetEvent(finish.get());
    // WAIT_OBJECT_0 rather than WAIT_ABANDONED shows that the job released the mutex explicitly
    // and did not just end while owning it.
    EXPECT_EQ(WaitForSingleObject(agent.get(), INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(ReleaseMutex(agent.get()));
    job.join();

    // Read after the join, when the job thread can no longer write it.
    EXPECT_TRUE(acquired);
    EXPECT_TRUE(Captured(capture, "CPrinterAccess::Waiting for the mutex"));
    EXPECT_TRUE(Captured(capture, "CPrinterAccess::mutex:OK"));
    EXPECT_FALSE(CapturedStart(capture, "-->ReleaseMutex FAILED"));
}

TEST(PrinterAccessTest, ReleaseWithoutOwnershipIsTracedAndIgnored) {
    CPrinterAccess access(TEXT("USB008"));
    plat::DebugCapture capture;
    access.Release();
    // 288 is ERROR_NOT_OWNER: the mutex exists, but this thread never acquired it.
    EXPECT_TRUE(Captured(capture, "-->ReleaseMutex FAILED; GetLastError = 288"));
}

TEST(PrinterAccessTest, NameHeldByAnotherKindLeavesNoMapping) {
    // Events, mutexes and file mappings share one namespace, so an event under the mapping's name
    // makes CreateFileMapping fail with ERROR_INVALID_HANDLE, which is 6.
    Handle squatter(CreateEvent(nullptr, TRUE, FALSE, TEXT("Global\\VESK_DEVICE_STATUS.USB009")));
    ASSERT_TRUE(squatter);
    plat::DebugCapture capture;
    CPrinterAccess access(TEXT("USB009"));
    EXPECT_FALSE(access.HasMapping());
    EXPECT_TRUE(access.HasMutex());  // printing goes on without a shared record
    EXPECT_TRUE(
        Captured(capture, "CPrinterAccess : CreateFileMapping() failed. GetLastError() = 6"));
    // With no mapping there is nowhere to write, and the call has to return without touching
    // memory. The mutex has a different name and still works.
    access.Update(SampleRecord());
    EXPECT_TRUE(access.Acquire());
    access.Release();
}

TEST(PrinterAccessTest, SmallerExistingMappingIsNotWrittenPastItsEnd) {
    LPCTSTR name = TEXT("Global\\VESK_DEVICE_STATUS.USB011");
    // Creating a mapping under an existing name opens the existing one and ignores the requested
    // size. The access object therefore gets these 8 bytes, and mapping a whole record fails with
    // ERROR_ACCESS_DENIED, which is 5.
    Handle other(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, name));
    ASSERT_TRUE(other);
    void* view = MapViewOfFile(other.get(), FILE_MAP_ALL_ACCESS, 0, 0, 8);
    ASSERT_NE(view, nullptr);
    std::memcpy(view, "ABCDEFGH", 8);

    plat::DebugCapture capture;
    CPrinterAccess access(TEXT("USB011"));
    // A handle alone does not count as a mapping: the view must have been mapped too.
    EXPECT_FALSE(access.HasMapping());
    EXPECT_TRUE(Captured(capture, "CPrinterAccess : MapViewOfFile() failed. GetLastError() = 5"));
    access.Update(SampleRecord());
    // Covers the constructor's default record as well as the update, since either would have
    // changed these bytes.
    EXPECT_EQ(std::memcmp(view, "ABCDEFGH", 8), 0);
    UnmapViewOfFile(view);
}

TEST(PrinterAccessTest, PortNameTooLongForANameLeavesNoObjects) {
    tstring port(300, TEXT('P'));
    plat::DebugCapture capture;
    CPrinterAccess access(port.c_str());
    EXPECT_FALSE(access.HasMapping());
    EXPECT_FALSE(access.HasMutex());
    // 206 is ERROR_FILENAME_EXCED_RANGE, the code FormatSharedName sets for a name that does not
    // fit. The name is refused, not shortened, as a cut name could be the same for two ports.
    EXPECT_TRUE(
        Captured(capture, "CPrinterAccess : CreateFileMapping() failed. GetLastError() = 206"));
    access.Update(SampleRecord());
    // Acquire reports failure when there is no mutex, and the Release after it must cope with that
    // as well.
    EXPECT_FALSE(access.Acquire());
    access.Release();
}

}  // namespace
