// The library object's shared state: made at start-up, and torn down with the
// connections (and what their threads still do) before the devices.
#include <gtest/gtest.h>

#include <thread>

#include "NettroveApp.h"
#include "TestConnection.h"

namespace {

using Journal = std::vector<std::string>;

// Long enough for a free lock on a loaded machine; a held one is not waited for.
constexpr DWORD kBoundMs = 10000;

class CJournalDevice : public CDevice {
public:
    CJournalDevice(Journal& journal, const char* tag) : m_Journal(journal), m_Tag(tag) {}
    ~CJournalDevice() override { m_Journal.push_back(m_Tag + " deleted"); }

private:
    Journal& m_Journal;
    std::string m_Tag;
};

// Like a search that finds one more device while it is being stopped.
class CLateFinder : public CTestDeviceConnection {
public:
    CLateFinder(Journal& journal, CDevicesList& devices)
        : CTestDeviceConnection(journal, "finder"), m_Journal(journal), m_Devices(devices) {}
    ~CLateFinder() override { m_Devices.Add(new CJournalDevice(m_Journal, "late device")); }

private:
    Journal& m_Journal;
    CDevicesList& m_Devices;
};

}  // namespace

TEST(NettroveApp, ExitDeletesTheConnectionsBeforeTheDevicesTheyMayStillAdd) {
    CNettroveApp& app = NettroveApp();
    ASSERT_TRUE(app.InitInstance());
    Journal journal;
    app.Devices().Add(new CJournalDevice(journal, "device"));
    app.Connections().Add(new CLateFinder(journal, app.Devices()));
    // The lock exists and is free: a lock left held fails here rather than hangs.
    ASSERT_TRUE(app.ApiLock().Lock(kBoundMs));
    app.ApiLock().Unlock();
    app.ExitInstance();
    EXPECT_EQ(Journal({"finder deleted", "late device deleted", "device deleted"}), journal);
}

TEST(NettroveApp, TheApiLockLetsOneHolderInAtATime) {
    CNettroveApp& app = NettroveApp();
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.ApiLock().Lock(kBoundMs));
    BOOL second = TRUE;
    std::thread other([&] { second = app.ApiLock().Lock(0); });
    other.join();
    EXPECT_FALSE(second);
    app.ApiLock().Unlock();
    std::thread after([&] {
        second = app.ApiLock().Lock(kBoundMs);
        if (second) app.ApiLock().Unlock();
    });
    after.join();
    EXPECT_TRUE(second);
    app.ExitInstance();
}
