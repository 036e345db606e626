// The connection base: opening and closing against the process's open count,
// a second open refused, the hooks' answers when a class keeps them, and the
// system-event connections.
#include <gtest/gtest.h>

#include "PnpConnection.h"
#include "PowerSystemConnection.h"
#include "TestConnection.h"
#include "machine/DebugSink.h"

TEST(Connection, OpenAndCloseCountTheProcesssOpenConnections) {
    std::vector<std::string> journal;
    // The count belongs to the whole process, so the test measures differences from this value
    // rather than absolute numbers.
    const LONG before = CConnection::GetOpenCount();
    CTestDeviceConnection first(journal, "first", "10.0.0.1");
    CTestSystemConnection second(journal, "second");
    EXPECT_FALSE(first.IsOpen());

    EXPECT_EQ(0u, first.Open());
    EXPECT_EQ(0u, second.Open());
    EXPECT_TRUE(first.IsOpen());
    EXPECT_EQ(before + 2, CConnection::GetOpenCount());

    first.Close();
    // A second decrement would give before instead of before + 1 below, as the other connection is
    // still open.
    first.Close();  // closing a closed connection changes nothing
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(before + 1, CConnection::GetOpenCount());
    second.Close();
    EXPECT_EQ(before, CConnection::GetOpenCount());

    EXPECT_EQ(0u, first.Open());  // reopens after a close
    EXPECT_EQ(before + 1, CConnection::GetOpenCount());
}

// 5023 is ERROR_INVALID_STATE. The refused call must leave the count alone, or one Close would no
// longer balance it.
TEST(Connection, ASecondOpenIsRefusedAsInvalidStateAndTraced) {
    std::vector<std::string> journal;
    CTestDeviceConnection connection(journal, "c", "10.0.0.1");
    ASSERT_EQ(0u, connection.Open());
    const LONG open = CConnection::GetOpenCount();
    // Capturing starts after the successful open, so the text compared below is the refusal's line
    // alone.
    plat::DebugCapture capture;
    EXPECT_EQ(5023u, connection.Open());
    EXPECT_EQ(open, CConnection::GetOpenCount());
    EXPECT_EQ("CConnection::Open() :  Connection already open. GetLastError() = 5023\n",
              capture.Text());
}

TEST(Connection, LinkDefaultsToNoNameAndTheBaseHooksAnswerNeutrally) {
    // Adds a constructor and a name, so the hooks called below are the inherited ones. The null
    // passed on is the owner; no link is given, which yields "<NoName>".
    struct CPlain : CSystemConnection {
        CPlain() : CSystemConnection(nullptr) {}
        CString GetName() const override { return "CPlain"; }
    } plain;
    EXPECT_EQ(CString("<NoName>"), plain.GetLink());
    EXPECT_EQ(nullptr, plain.GetOwner());
    EXPECT_TRUE(plain.OnQuerySuspend());
    EXPECT_EQ(0u, plain.OnQuerySuspendFailed());
    EXPECT_EQ(0u, plain.OnResumeSuspend());
    // These two hooks return nothing; the test just needs them to come back without opening the
    // connection.
    plain.OnSuspend();
    plain.OnDeviceChange();
    EXPECT_FALSE(plain.IsOpen());
}

TEST(Connection, CExcepCarriesTheWin32Code) {
    try {
        throw CConnection::CExcep(ERROR_NOT_SUPPORTED);
    } catch (const CConnection::CExcep& e) {
        EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED), e.m_dwError);
    }
}

namespace {

// The callbacks receive its address as their user data and cast it back, so it must outlive the
// registration.
struct CallbackJournal {
    std::vector<std::string> calls;
};

void Failed(LPVOID data, TROVIX_STATUS status) {
    static_cast<CallbackJournal*>(data)->calls.push_back("failed " + std::to_string(status));
}

void Resumed(LPVOID data, TROVIX_STATUS status) {
    static_cast<CallbackJournal*>(data)->calls.push_back("resumed " + std::to_string(status));
}

}  // namespace

TEST(Connection, PowerRegistrationIsOpenWithoutLinkAndMapsCodesForItsCallbacks) {
    CallbackJournal journal;
    // Two of the callbacks are set; the query and suspend ones are left alone to test what happens
    // without them.
    CPowerCallbacks callbacks;
    callbacks.m_pOnQuerySuspendFailed = Failed;
    callbacks.m_pOnResumeSuspend = Resumed;
    callbacks.m_pUserData = &journal;
    const LONG before = CConnection::GetOpenCount();
    {
        // Construction alone opens the connection, with no call to Open(); leaving the block must
        // bring the count back to its earlier value.
        CPowerSystemConnection power(nullptr, callbacks);
        EXPECT_TRUE(power.IsOpen());
        EXPECT_EQ(CString("CPowerSystemConnection"), power.GetName());
        EXPECT_EQ(CString("<NoName>"), power.GetLink());
        EXPECT_EQ(before + 1, CConnection::GetOpenCount());
        // Its own hooks keep the base's answers; the window calls the callbacks.
        EXPECT_TRUE(power.OnQuerySuspend());
        EXPECT_EQ(0u, power.OnResumeSuspend());
        const CPowerCallbacks& kept = power.GetCallbacks();
        EXPECT_TRUE(kept.OnQuerySuspend());  // no query callback: allowed
        kept.OnSuspend();                    // no suspend callback: nothing
        struct Code {
            DWORD win32;
            TROVIX_STATUS status;
        };
        // Pairs of a Win32 code and the status the callbacks must see: 0 stays 0, ERROR_BUSY
        // becomes 6, 1460 (ERROR_TIMEOUT) becomes 7, and 1235, which has no row in the status map,
        // becomes 12.
        for (const Code& code : {Code{0, 0}, Code{ERROR_BUSY, 6}, Code{1460, 7}, Code{1235, 12}}) {
            kept.OnQuerySuspendFailed(code.win32);
            kept.OnResumeSuspend(code.win32);
        }
    }
    EXPECT_EQ(before, CConnection::GetOpenCount());
    // Each code runs through both callbacks before the next one, so the entries alternate between
    // failed and resumed.
    EXPECT_EQ(std::vector<std::string>({"failed 0", "resumed 0", "failed 6", "resumed 6",
                                        "failed 7", "resumed 7", "failed 12", "resumed 12"}),
              journal.calls);
}

// A numeric address and a host name are both refused by the constructor's exception, and the
// unchanged count shows that a refused connection is not left counted as open.
TEST(Connection, DeviceChangeRegistrationIsNeverMade) {
    const LONG before = CConnection::GetOpenCount();
    for (LPCSTR link : {"10.0.0.1", "printer.local"}) {
        try {
            CPnpConnection refused(nullptr, link);
            // Reached just when nothing was thrown. ADD_FAILURE records the failure and lets the
            // loop go on to the next link.
            ADD_FAILURE() << link;
        } catch (const CConnection::CExcep& e) {
            EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED), e.m_dwError) << link;
        }
    }
    EXPECT_EQ(before, CConnection::GetOpenCount());
}
