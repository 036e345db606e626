// The library object's shared state: made at start-up, and torn down with the
// connections (and what their threads still do) before the devices.
#include <gtest/gtest.h>

#include "NettroveApp.h"
#include "TestConnection.h"

namespace {

using Journal = std::vector<std::string>;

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
    {
        CSemaphoreLock::CHold api(app.ApiLock());  // the lock exists and is free
    }
    app.ExitInstance();
    EXPECT_EQ(Journal({"finder deleted", "late device deleted", "device deleted"}), journal);
}
