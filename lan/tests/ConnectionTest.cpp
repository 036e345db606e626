// The connection base: opening and closing against the process's open count,
// a second open refused, and the hooks' answers when a class keeps them.
#include <gtest/gtest.h>

#include "TestConnection.h"
#include "machine/DebugSink.h"

TEST(Connection, OpenAndCloseCountTheProcesssOpenConnections) {
    std::vector<std::string> journal;
    const LONG before = CConnection::GetOpenCount();
    CTestDeviceConnection first(journal, "first", "10.0.0.1");
    CTestSystemConnection second(journal, "second");
    EXPECT_FALSE(first.IsOpen());

    EXPECT_EQ(0u, first.Open());
    EXPECT_EQ(0u, second.Open());
    EXPECT_TRUE(first.IsOpen());
    EXPECT_EQ(before + 2, CConnection::GetOpenCount());

    first.Close();
    first.Close();  // closing a closed connection changes nothing
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(before + 1, CConnection::GetOpenCount());
    second.Close();
    EXPECT_EQ(before, CConnection::GetOpenCount());

    EXPECT_EQ(0u, first.Open());  // reopens after a close
    EXPECT_EQ(before + 1, CConnection::GetOpenCount());
}

TEST(Connection, ASecondOpenIsRefusedAsInvalidStateAndTraced) {
    std::vector<std::string> journal;
    CTestDeviceConnection connection(journal, "c", "10.0.0.1");
    ASSERT_EQ(0u, connection.Open());
    const LONG open = CConnection::GetOpenCount();
    plat::DebugCapture capture;
    EXPECT_EQ(5023u, connection.Open());
    EXPECT_EQ(open, CConnection::GetOpenCount());
    EXPECT_EQ("CConnection::Open() :  Connection already open. GetLastError() = 5023\n",
              capture.Text());
}

TEST(Connection, LinkDefaultsToNoNameAndTheBaseHooksAnswerNeutrally) {
    struct CPlain : CSystemConnection {
        CPlain() : CSystemConnection(nullptr) {}
        CString GetName() const override { return "CPlain"; }
    } plain;
    EXPECT_EQ(CString("<NoName>"), plain.GetLink());
    EXPECT_EQ(nullptr, plain.GetOwner());
    EXPECT_TRUE(plain.OnQuerySuspend());
    EXPECT_EQ(0u, plain.OnQuerySuspendFailed());
    EXPECT_EQ(0u, plain.OnResumeSuspend());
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
