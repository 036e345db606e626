// The connection and device lists: order, ownership, look-ups and the apply
// operations with where they stop.
#include <gtest/gtest.h>

#include "ConnectionList.h"
#include "DevicesList.h"
#include "TestConnection.h"
#include "machine/DebugSink.h"

namespace {

using Journal = std::vector<std::string>;

class ConnectionListTest : public ::testing::Test {
protected:
    // The list owns what is added and deletes it; the returned pointer just lets a test set
    // answers or compare addresses.
    CTestDeviceConnection* Add(const char* tag, LPCSTR link = nullptr,
                               const char* name = "CTestConnection") {
        auto* connection = new CTestDeviceConnection(journal, tag, link, name);
        list.Add(connection);
        return connection;
    }

    // Declared before the list so that it is destroyed after it: the connections the list deletes
    // at the end still write their entries here.
    Journal journal;
    CConnectionList list;
};

// Writes its own deletion into the journal, which it holds by reference and which must therefore
// outlive it.
class CJournalDevice : public CDevice {
public:
    CJournalDevice(Journal& journal, const char* tag) : m_Journal(journal), m_Tag(tag) {}
    ~CJournalDevice() override { m_Journal.push_back(m_Tag + " deleted"); }

private:
    Journal& m_Journal;
    std::string m_Tag;
};

}  // namespace

TEST_F(ConnectionListTest, RemoveDeletesOnlyAListedConnection) {
    CTestDeviceConnection* a = Add("a");
    // The address of an int, not of a connection: a look-up that used the object behind the
    // pointer instead of comparing addresses would go wrong here.
    int outsider = 0;
    EXPECT_EQ(a, list.Find(a));
    EXPECT_EQ(nullptr, list.Find(&outsider));
    EXPECT_EQ(nullptr, list.Find(nullptr));
    EXPECT_FALSE(list.Remove(&outsider));
    EXPECT_TRUE(journal.empty());

    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(Journal({"a deleted"}), journal);
    // The object is gone by now, so the pointer serves as a bare address; a second Remove must
    // refuse it and delete nothing.
    EXPECT_EQ(nullptr, list.Find(a));
    EXPECT_FALSE(list.Remove(a));
}

// Additions go to the head, so a, b, c are deleted as c, b, a.
TEST_F(ConnectionListTest, RemoveAllAndTheDestructorDeleteHeadFirst) {
    Add("a");
    Add("b");
    Add("c");
    list.RemoveAll();
    EXPECT_EQ(Journal({"c deleted", "b deleted", "a deleted"}), journal);

    journal.clear();
    {
        // The inner block ends the list's life without a RemoveAll, so the entries for y and x
        // come from its destructor.
        CConnectionList owner;
        owner.Add(new CTestDeviceConnection(journal, "x"));
        owner.Add(new CTestDeviceConnection(journal, "y"));
    }
    EXPECT_EQ(Journal({"y deleted", "x deleted"}), journal);
}

// Two connections share one link and differ in class name. The push connection is added last and
// so is met first when no name is given.
TEST_F(ConnectionListTest, FindByLinkMatchesExactBytesAndTheClassNameNewestFirst) {
    CTestDeviceConnection* http = Add("http", "10.0.0.5", "CXmlConnection");
    CTestDeviceConnection* search = Add("search", nullptr, "CDevConnection");
    CTestDeviceConnection* push = Add("push", "10.0.0.5", "CPshConnection");

    struct Case {
        LPCSTR link;
        LPCSTR name;
        CConnection* found;
    };
    // The near misses cover a longer link, a shorter one, a trailing blank, an empty one and a
    // different case; none may match. A null name accepts any class, and a null link finds the
    // connection made without one.
    const Case cases[] = {
        {"10.0.0.5", nullptr, push},  // the newest with the link
        {"10.0.0.5", "CXmlConnection", http},
        {"10.0.0.5", "CPshConnection", push},
        {"10.0.0.5", "CDevConnection", nullptr},
        {"10.0.0.50", nullptr, nullptr},
        {"10.0.0.", nullptr, nullptr},
        {"10.0.0.5 ", nullptr, nullptr},
        {"", nullptr, nullptr},
        {nullptr, nullptr, search},  // no link stands for "<NoName>"
        {"<NoName>", "CDevConnection", search},
        {"<noname>", nullptr, nullptr},
        {nullptr, "CXmlConnection", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, list.FindByLink(c.link, c.name))
            << (c.link ? c.link : "(null)") << " / " << (c.name ? c.name : "(any)");
}

TEST_F(ConnectionListTest, ApplyAllReachesEveryConnectionHeadFirst) {
    Add("a");
    Add("b");
    list.ApplyAll(&CConnection::OnSuspend);
    EXPECT_EQ(Journal({"b suspend", "a suspend"}), journal);
}

TEST_F(ConnectionListTest, lAndApplyAllStopsAtTheFirstRefusal) {
    // With nobody to refuse, the answer is TRUE.
    EXPECT_TRUE(list.lAndApplyAll(&CConnection::OnQuerySuspend));  // empty list

    Add("a");
    CTestDeviceConnection* b = Add("b");
    Add("c");
    EXPECT_TRUE(list.lAndApplyAll(&CConnection::OnQuerySuspend));
    EXPECT_EQ(Journal({"c query", "b query", "a query"}), journal);

    journal.clear();
    // The walk goes c, b, a: c agrees, b refuses, and a must not be asked, so its entry is missing
    // below.
    b->m_Agree = FALSE;
    EXPECT_FALSE(list.lAndApplyAll(&CConnection::OnQuerySuspend));
    EXPECT_EQ(Journal({"c query", "b query"}), journal);
}

TEST_F(ConnectionListTest, dwApplyAllStopsAtAndTracesTheFirstCode) {
    EXPECT_EQ(0u, list.dwApplyAll(&CConnection::OnResumeSuspend));

    // The connection added first is visited last, so its code 87 ends the walk after all three
    // were called.
    Add("a")->m_Code = 87;
    CTestDeviceConnection* b = Add("b");
    Add("c");
    plat::DebugCapture capture;
    EXPECT_EQ(87u, list.dwApplyAll(&CConnection::OnResumeSuspend));
    EXPECT_EQ(Journal({"c resume", "b resume", "a resume"}), journal);
    // The code appears twice in the trace line, in the brackets and as the last error.
    EXPECT_EQ("CConnectionList::dwApplyAll(87) : GetLastError() = 87\n", capture.Text());

    journal.clear();
    // a still holds 87, but b comes before it: 1460 is returned and a is not resumed.
    b->m_Code = 1460;
    EXPECT_EQ(1460u, list.dwApplyAll(&CConnection::OnResumeSuspend));
    EXPECT_EQ(Journal({"c resume", "b resume"}), journal);
}

// Unlike the connection list, Remove here hands the device back to the caller, while RemoveAll
// deletes what is still listed.
TEST(DevicesList, RemoveOnlyUnlinksAndRemoveAllDeletesHeadFirst) {
    Journal journal;
    CDevicesList list;
    auto* a = new CJournalDevice(journal, "a");
    auto* b = new CJournalDevice(journal, "b");
    list.Add(a);
    list.Add(b);
    int outsider = 0;
    EXPECT_TRUE(list.Find(a));
    EXPECT_FALSE(list.Find(&outsider));

    EXPECT_TRUE(list.Remove(a));
    EXPECT_TRUE(journal.empty());  // the caller deletes what it removes
    EXPECT_FALSE(list.Find(a));
    EXPECT_FALSE(list.Remove(a));
    delete a;

    // c joins ahead of b, so after the explicit delete of a the journal continues with c and then
    // b.
    list.Add(new CJournalDevice(journal, "c"));
    list.RemoveAll();
    EXPECT_EQ(Journal({"a deleted", "c deleted", "b deleted"}), journal);
    // b was deleted by RemoveAll; its address is compared, not used.
    EXPECT_FALSE(list.Find(b));
}
