// The log and its debug output, the text conversions and the value classes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "DebugOutput.h"
#include "IpConfiguration.h"
#include "StringHelper.h"
#include "WiFiParameters.h"
#include "WifiLog.h"
#include "WizmoraLogFile.h"
#include "machine/DebugSink.h"
#include "machine/Paths.h"

namespace {

using airbrack_test::LogFile;

// Checks the line format of the log, the conversions between wide and ANSI text, and the classes
// that hold Wi-Fi and IP settings. A logged line goes to the last-trace buffer, the debug output
// and the log file, and the tests compare these places with one another. The fixture deletes the
// file before each test, which lets a test compare the whole file with the lines it wrote itself.
// The conversion and copy tests use no log, so they run without the fixture.
class Log : public testing::Test {
protected:
    void SetUp() override { ::DeleteFileA(WifiLogPath()); }
};

TEST_F(Log, LinesCarryThePrefixAndOneLineFeed) {
    struct Case {
        const char* what;
        // Wrapped in a function so that the line is logged inside the loop, while that round's
        // capture is alive, and not while the table is built.
        std::function<void()> log;
        const char* line;
    };
    // A line feed is added only where the text lacks one, so "LoadLibrary failed \n" keeps its
    // single one. Percent signs inside an argument come through unchanged, which shows that the
    // finished text is not formatted a second time.
    const Case cases[] = {
        {"plain", [] { WifiLog("RetrieveNetworkInterfaces()"); },
         "<Airbrack> RetrieveNetworkInterfaces()\n"},
        {"arguments", [] { WifiLog("adding adapter #%d...", 3); },
         "<Airbrack> adding adapter #3...\n"},
        {"own line feed", [] { WifiLog("LoadLibrary failed \n"); },
         "<Airbrack> LoadLibrary failed \n"},
        {"empty format", [] { WifiLog("%s", ""); }, "<Airbrack> \n"},
        {"percent in an argument", [] { WifiLog("m_Ssid = %s", "net%d%s%n"); },
         "<Airbrack> m_Ssid = net%d%s%n\n"},
        {"path with %s", [] { WifiLog("%s", "C:\\100%s\\x"); }, "<Airbrack> C:\\100%s\\x\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        // Created anew in each round, so its text is exactly the one line logged there.
        plat::DebugCapture capture;
        c.log();
        expected += c.line;
        EXPECT_EQ(std::string(CDebugOutput::GetInstance().GetLastTrace()), c.line) << c.what;
        EXPECT_EQ(capture.Text(), c.line) << c.what;
    }
    // Equality with the joined lines shows that the file is appended to in order and holds nothing
    // else.
    EXPECT_EQ(LogFile(), expected);
}

TEST_F(Log, AnUnwritableLogFileIsSkipped) {
    ASSERT_TRUE(CreateDirectoryA(WifiLogPath(), nullptr));  // a folder in its place
    WifiLog("still %s", "traced");
    EXPECT_STREQ(CDebugOutput::GetInstance().GetLastTrace(), "<Airbrack> still traced\n");
    // DeleteFileA in SetUp cannot remove a directory, so a folder left here would keep later tests
    // from writing their log.
    RemoveDirectoryA(WifiLogPath());
}

TEST(StringHelper, ConvertsThroughTheAnsiCodePage) {
    // In the Western code page each of these characters is one byte: U+00E9 becomes E9 and U+20AC
    // becomes 80.
    EXPECT_STREQ(CStringHelper::WstrToString(u"Caf\u00e9 \u20ac"), "Caf\xe9 \x80");
    EXPECT_STREQ(CStringHelper::WstrToString(nullptr), "");
    EXPECT_STREQ(CStringHelper::MbcsToString("plain"), "plain");
    EXPECT_STREQ(CStringHelper::MbcsToString(nullptr), "");

    // The functions that return wide or multibyte buffers hand over an array allocated with new[],
    // which the caller must free with delete[]; the array form of unique_ptr does that.
    std::unique_ptr<WCHAR[]> wide(CStringHelper::StringToWstr("Caf\xe9 \x80"));
    EXPECT_EQ(std::u16string(wide.get()), u"Caf\u00e9 \u20ac");
    std::unique_ptr<char[]> narrow(CStringHelper::StringToMbcs("text"));
    EXPECT_STREQ(narrow.get(), "text");
    // Empty texts give a buffer holding only the terminator.
    std::unique_ptr<WCHAR[]> emptyWide(CStringHelper::StringToWstr(""));
    EXPECT_EQ(emptyWide[0], 0);
    std::unique_ptr<char[]> emptyNarrow(CStringHelper::StringToMbcs(""));
    EXPECT_EQ(emptyNarrow[0], 0);
}

TEST(WiFiParameters, DefaultsCopiesAndTheSsidBounds) {
    CWiFiParameters p;
    EXPECT_EQ(p.m_eNetworkType, NT_ADHOC);
    EXPECT_EQ(p.m_ucChannelNumber, 1u);
    EXPECT_EQ(p.m_eProfileType, PT_UNKNOWN);
    EXPECT_EQ(p.m_eEncryptionType, ET_UNKNOWN);
    BYTE buffer[32];
    EXPECT_EQ(p.GetSsid(buffer), 0);

    struct Case {
        const char* what;
        std::string given;
        BYTE length;
        std::string stored;
    };
    const std::string long40(40, 'x');
    const Case cases[] = {
        {"empty", "", 0, ""},
        {"short", "Studio", 6, "Studio"},
        {"with a zero byte", std::string("ab\0cd", 5), 5, std::string("ab\0cd", 5)},
        {"exactly 32", std::string(32, 'k'), 32, std::string(32, 'k')},
        {"longer is cut", long40, 40, std::string(32, 'x')},
    };
    // One object serves all cases, so leftovers would show. After "Studio" comes the five-byte
    // "ab\0cd", and byte 5, which held the 'o', must then be 0.
    for (const Case& c : cases) {
        p.SetSsid(reinterpret_cast<const BYTE*>(c.given.data()), c.length);
        // Filled with a marker so that bytes from the previous round cannot pass for this round's
        // result.
        std::memset(buffer, 0xEE, sizeof buffer);
        // The returned length is that of the stored SSID, not of the one given: a length of 40
        // goes in and 32 comes back.
        BYTE n = p.GetSsid(buffer);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), c.stored) << c.what;
        // Nothing of an earlier, longer SSID is left behind.
        for (size_t i = c.stored.size(); i < 32; ++i) EXPECT_EQ(p.m_Ssid.Ssid[i], 0) << c.what;
    }
    p.SetSsid(reinterpret_cast<const BYTE*>("Home"), 4);
    p.m_eNetworkType = NT_INFRASTRUCTURE;
    p.m_ucChannelNumber = 11;
    p.m_eEncryptionType = ET_WEP;
    // The four settings compared below were first moved off their defaults, so one that the copy
    // constructor missed would show its default instead.
    CWiFiParameters copy(p);
    EXPECT_EQ(copy.GetSsid(buffer), 4);
    EXPECT_EQ(std::memcmp(buffer, "Home", 4), 0);
    EXPECT_EQ(copy.m_eNetworkType, NT_INFRASTRUCTURE);
    EXPECT_EQ(copy.m_ucChannelNumber, 11u);
    EXPECT_EQ(copy.m_eEncryptionType, ET_WEP);
}

TEST_F(Log, ValueClassesTraceTheirFields) {
    CWiFiParameters p;
    // A full 32-byte SSID has no terminator: the trace shows exactly its bytes.
    p.SetSsid(reinterpret_cast<const BYTE*>("ABCDEFGHIJKLMNOPQRSTUVWXYZ%d%s%%"), 32);
    // Numbers without a name of their own are still traced with one: network type 2 prints
    // NT_INFRASTRUCTURE and profile type 9 prints PT_UNKNOWN.
    p.m_eNetworkType = static_cast<_NETWORK_TYPE>(2);
    p.m_eProfileType = static_cast<_PROFILE_TYPE>(9);
    p.m_eEncryptionType = ET_WPA;
    p.Trace();
    CIpConfiguration ip("10.0.0.7", "255.0.0.0", "");
    CIpConfiguration copy(ip);
    // Traces the copy, so the address lines also prove that the copy constructor carried the texts
    // over. The empty gateway leaves nothing after the equals sign.
    copy.Trace();
    std::string log = LogFile();
    for (const char* line :
         {"<Airbrack> m_Ssid            = ABCDEFGHIJKLMNOPQRSTUVWXYZ%d%s%%\n",
          "<Airbrack> m_eNetworkType    = NT_INFRASTRUCTURE\n",
          "<Airbrack> m_ucChannelNumber = 1\n", "<Airbrack> m_eProfileType    = PT_UNKNOWN\n",
          "<Airbrack> m_eEncryptionType = ET_WPA\n", "<Airbrack> m_strIp      = 10.0.0.7\n",
          "<Airbrack> m_strMask    = 255.0.0.0\n", "<Airbrack> m_strGateway = \n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    // The object's address differs from run to run, so the comparison stops at "0x".
    EXPECT_NE(log.find("<Airbrack> CWiFiParameters object (0x"), std::string::npos);
    EXPECT_NE(log.find("<Airbrack> CIpConfiguration object (0x"), std::string::npos);
}

}  // namespace
