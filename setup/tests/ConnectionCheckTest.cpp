// The connection test's parts that stand without a page: the TCP check of the
// printer's raw port against real loopback sockets, the Wi-Fi status table and the
// diagnosis rules.
#include <gtest/gtest.h>

#include <afxsock.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "ConnectionRules.h"
#include "PrinterPort.h"
#include "VerifIpPc.h"
#include "WizmoraTestSupport.h"
#include "machine/Clock.h"

namespace {

using R = CConnectionRules;

using wizmora_test::PrinterPort;

// Prepares sockets before each test, since both the checked code and the loopback printer use
// them. The clock speed is not part of the fixture object, so TearDown has to put it back or later
// tests in the process would run on the fast clock.
class ConnectionCheckTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxSocketInit());
        plat::SetClockSpeed(1000.0);  // the 5-second wait of a connection nobody answers
    }
    void TearDown() override { plat::SetClockSpeed(1.0); }
};

// The address where one test process's printer answers is never the one where
// another process's printer must not answer, nor another process's printer
// address (processes started side by side have neighbouring ids).
TEST(ProcessLoopbackTest, NeighbouringProcessesNeverShareAnAddress) {
    const unsigned first = static_cast<unsigned>(::GetCurrentProcessId());
    // Each of 400 consecutive ids is compared with the ids 1, 199, 200 and 201 above it, which
    // catches a scheme that repeats after about 200 ids as well as one where direct neighbours
    // collide. From a first id of 1000, the first pass checks 1001, 1199, 1200 and 1201.
    for (unsigned a = first; a < first + 400; ++a)
        for (unsigned b : {a + 1, a + 199, a + 200, a + 201}) {
            // Index 0 is the address with a listener and index 1 the one without. Two processes
            // may share index 1, as neither listens there, so that pair is not compared.
            EXPECT_NE(wizmora_test::LoopbackOf(a, 0), wizmora_test::LoopbackOf(b, 0))
                << a << " " << b;
            EXPECT_NE(wizmora_test::LoopbackOf(a, 1), wizmora_test::LoopbackOf(b, 0))
                << a << " " << b;
            EXPECT_NE(wizmora_test::LoopbackOf(a, 0), wizmora_test::LoopbackOf(b, 1))
                << a << " " << b;
        }
}

TEST_F(ConnectionCheckTest, VerifConnectsOnlyToAListeningPrinterPort) {
    const std::string listening = wizmora_test::ProcessLoopback();
    const std::string closed = wizmora_test::ProcessLoopback(1);
    // The .invalid ending is reserved for names that never resolve, so the last row fails at the
    // lookup. Its expected log line stops before the error number, which leaves the test
    // independent of that value.
    struct Case {
        const char* what;
        std::string host;
        bool listening;
        BOOL expected;
        std::string logLine;
    } cases[] = {
        {"listener", listening, true, TRUE,
         "CVerifIpPc::Verif() : Connect(" + listening + ":9100) returns WSAEWOULDBLOCK\n"},
        {"closed port", closed, false, FALSE,
         "CVerifIpPc::Verif() : Unable to connect to " + closed + "\n"},
        {"unresolvable name", "no-such-printer.invalid", false, FALSE,
         "CVerifIpPc::Verif() : Connect(no-such-printer.invalid:9100) failed. "
         "GetLastError() = "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The listener has to exist before Verif is called and goes away at the end of each pass;
        // rows without one leave the optional empty.
        std::optional<PrinterPort> port;
        if (c.listening) {
            port.emplace(c.host.c_str());
            ASSERT_TRUE(port->Listening());
        }
        // The log is appended to, so searching from its length before the call keeps a line
        // written by an earlier case from satisfying the check.
        const size_t logStart = wizmora_test::ReadLog().size();
        EXPECT_EQ(CVerifIpPc::Verif(c.host.c_str()), c.expected);
        EXPECT_NE(wizmora_test::ReadLog().find(c.logLine, logStart), std::string::npos);
        if (port) {
            // A TRUE result alone does not show that the connection arrived, so the listener is
            // asked too.
            EXPECT_TRUE(port->Accepted());
        }
    }
}

// Here read is the raw byte and counted the status after unknown values have become 0. A real 0
// has a text and an error code, whereas 255 has neither, so the two can still be told apart
// although both count as 0.
TEST(ConnectionRulesTest, WifiStatusGivesLightTextAndError) {
    struct Case {
        BYTE read;
        BYTE counted;
        R::Light light;
        const char* textKey;
        int error;
        bool endsWait;
    } cases[] = {
        {0, 0, R::LIGHT_UNCHANGED, "IDS_WIFI_NOT_CONNECTED", R::WIFI_NOT_CONNECTED, false},
        {1, 1, R::LIGHT_RED, "IDS_WIFI_NETWORK_CONFIG_RUNNING", 0, false},
        {2, 2, R::LIGHT_ORANGE, "IDS_WIFI_IP_CONFIG_RUNNING", 0, false},
        {3, 3, R::LIGHT_ORANGE, "IDS_WIFI_READY", R::WIFI_READY, true},
        {4, 4, R::LIGHT_RED, "IDS_WIFI_NETWORK_DISCONNECTED", R::WIFI_NETWORK_DISCONNECTED, true},
        {129, 129, R::LIGHT_RED, "IDS_WIFI_ERROR_SYSTEM", R::WIFI_ERROR_SYSTEM, true},
        {130, 130, R::LIGHT_RED, "IDS_WIFI_ERROR_ACCESS_POINT", R::WIFI_ERROR_ACCESS_POINT, true},
        {131, 131, R::LIGHT_RED, "IDS_WIFI_ERROR_AUTO_IP", R::WIFI_ERROR_AUTO_IP, true},
        {132, 132, R::LIGHT_RED, "IDS_WIFI_ERROR_ENCRYPTION", R::WIFI_ERROR_ENCRYPTION, true},
        // Unreadable (255) and unknown values count as 0 without text, light or error.
        {255, 0, R::LIGHT_UNCHANGED, nullptr, 0, false},
        {5, 0, R::LIGHT_UNCHANGED, nullptr, 0, false},
        {128, 0, R::LIGHT_UNCHANGED, nullptr, 0, false},
        {133, 0, R::LIGHT_UNCHANGED, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.read));
        const R::StatusView view = R::ViewOfStatus(c.read);
        EXPECT_EQ(view.status, c.counted);
        EXPECT_EQ(view.light, c.light);
        EXPECT_STREQ(view.textKey, c.textKey);
        EXPECT_EQ(view.error, c.error);
        // The wait is decided on the counted status, not the raw byte: 133 becomes 0 and the wait
        // goes on, while 132 is kept and ends it.
        EXPECT_EQ(R::EndsStatusWait(view.status), c.endsWait);
    }
}

// A change counts in either direction: 2 after 1 and 1 after 2 are both shown. 0 and 130 stay
// hidden even though the last status shown was 1.
TEST(ConnectionRulesTest, StatusLineOnlyOnChangeAndNeverForNotConnectedOrAccessPoint) {
    struct Case {
        BYTE status;
        BYTE lastShown;
        bool shown;
    } cases[] = {
        {1, 1, false},   {2, 1, true},   {2, 2, false},  {3, 2, true}, {0, 1, false},
        {130, 1, false}, {129, 1, true}, {131, 2, true}, {4, 3, true}, {1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " after " + std::to_string(c.lastShown));
        EXPECT_EQ(R::IsShown(c.status, c.lastShown), c.shown);
    }
}

// Covers codes 0 to 18 and one value beyond each end. A code without a title gives null for the
// running text but IDS_NO_INFO for the dialog, which so still has keys to look up. Only 14 to 17,
// the differences Diagnose can report, have a diagnosis name; the others give an empty string, not
// null.
TEST(ConnectionRulesTest, TitlesAndExplanationsOfEveryError) {
    struct Case {
        int error;
        const char* title;  // null: no title in the running text
        const char* dialogTitle;
        const char* diagnosisName;
    } cases[] = {
        {0, nullptr, "IDS_NO_INFO", ""},
        {1, "IDS_WIFI_NOT_CONNECTED", "IDS_WIFI_NOT_CONNECTED", ""},
        {2, nullptr, "IDS_NO_INFO", ""},
        {3, nullptr, "IDS_NO_INFO", ""},
        {4, "IDS_WIFI_READY", "IDS_WIFI_READY", ""},
        {5, "IDS_WIFI_NETWORK_DISCONNECTED", "IDS_WIFI_NETWORK_DISCONNECTED", ""},
        {6, "IDS_WIFI_ERROR_SYSTEM", "IDS_WIFI_ERROR_SYSTEM", ""},
        {7, "IDS_WIFI_ERROR_ACCESS_POINT", "IDS_WIFI_ERROR_ACCESS_POINT", ""},
        {8, "IDS_WIFI_ERROR_AUTO_IP", "IDS_WIFI_ERROR_AUTO_IP", ""},
        {9, "IDS_WIFI_ERROR_ENCRYPTION", "IDS_WIFI_ERROR_ENCRYPTION", ""},
        {10, "IDS_WIFI_PARAM_INCONSISTENCY", "IDS_WIFI_PARAM_INCONSISTENCY", ""},
        {11, "IDS_IP_PARAM_INCONSISTENCY", "IDS_IP_PARAM_INCONSISTENCY", ""},
        {12, "IDS_SIGNAL_LEVEL_LOW", "IDS_SIGNAL_LEVEL_LOW", ""},
        {13, "IDS_PRINTER_OFFLINE", "IDS_PRINTER_OFFLINE", ""},
        {14, "IDS_WIFI_BAD_SSID", "IDS_WIFI_BAD_SSID", "WIFI_BAD_SSID"},
        {15, "IDS_WIFI_BAD_NETWORKTYPE", "IDS_WIFI_BAD_NETWORKTYPE", "WIFI_BAD_NETWORKTYPE"},
        {16, "IDS_IP_BAD_SUBNETMASK", "IDS_IP_BAD_SUBNETMASK", "IP_BAD_SUBNETMASK"},
        {17, "IDS_IP_BAD_ADDRESS", "IDS_IP_BAD_ADDRESS", "IP_BAD_ADDRESS"},
        {18, "IDS_INSTALL_READY", "IDS_INSTALL_READY", ""},
        {19, nullptr, "IDS_NO_INFO", ""},
        {-1, nullptr, "IDS_NO_INFO", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_STREQ(R::TitleKey(c.error), c.title);
        CString title;
        CString explanation;
        R::DialogKeys(c.error, title, explanation);
        EXPECT_EQ(std::string(title), c.dialogTitle);
        EXPECT_EQ(std::string(explanation), std::string(c.dialogTitle) + "_EXPLANATION");
        EXPECT_STREQ(R::DiagnosisName(c.error), c.diagnosisName);
    }
}

// Builds one side of a comparison. Zeroing the record first clears what a short SSID leaves of its
// field, so equal names give equal bytes.
GlxParam Record(const char* ssid, BYTE networkType, std::array<BYTE, 4> mask,
                std::array<BYTE, 4> address) {
    GlxParam record{};
    // The copy is cut at the field size and adds no terminator: the 33-character name loses its
    // last letter and fills all 32 bytes.
    std::memcpy(record.wifiSSID, ssid, std::min(std::strlen(ssid), sizeof record.wifiSSID));
    record.networkType = networkType;
    std::memcpy(record.subnetMask, mask.data(), 4);
    std::memcpy(record.ipAddress, address.data(), 4);
    return record;
}

TEST(ConnectionRulesTest, DiagnosisNamesTheFirstDifference) {
    const char kFull[] = "Studio-Network-With-32-Characters";  // 33: the field keeps 32
    const std::array<BYTE, 4> m24{255, 255, 255, 0};
    const std::array<BYTE, 4> m16{255, 255, 0, 0};
    struct Case {
        const char* what;
        GlxParam pc;
        GlxParam printer;
        bool pcHasAddress;
        int current;
        int expected;
    } cases[] = {
        {"same subnet, other host", Record("Home", 1, m24, {192, 168, 1, 7}),
         Record("Home", 1, m24, {192, 168, 1, 20}), true, 0, 0},
        {"other subnet", Record("Home", 1, m24, {192, 168, 2, 20}),
         Record("Home", 1, m24, {192, 168, 1, 20}), true, 0, R::IP_BAD_ADDRESS},
        {"masks differ", Record("Home", 1, m16, {192, 168, 1, 20}),
         Record("Home", 1, m24, {192, 168, 1, 20}), true, 0, R::IP_BAD_SUBNETMASK},
        {"16-bit mask, third octet outside it", Record("Home", 1, m16, {192, 168, 2, 20}),
         Record("Home", 1, m16, {192, 168, 1, 20}), true, 0, 0},
        {"16-bit mask, second octet inside it", Record("Home", 1, m16, {192, 169, 1, 20}),
         Record("Home", 1, m16, {192, 168, 1, 20}), true, 0, R::IP_BAD_ADDRESS},
        {"network types differ", Record("Home", 1, m16, {10, 0, 0, 1}),
         Record("Home", 2, m24, {192, 168, 1, 20}), true, 0, R::WIFI_BAD_NETWORKTYPE},
        {"SSIDs differ before anything else", Record("Home", 1, m16, {10, 0, 0, 1}),
         Record("Office", 2, m24, {192, 168, 1, 20}), true, 0, R::WIFI_BAD_SSID},
        {"SSIDs differ in case", Record("home", 1, m24, {192, 168, 1, 20}),
         Record("Home", 1, m24, {192, 168, 1, 20}), true, 0, R::WIFI_BAD_SSID},
        {"full 32-byte SSIDs alike", Record(kFull, 1, m24, {192, 168, 1, 20}),
         Record(kFull, 1, m24, {192, 168, 1, 20}), true, 0, 0},
        {"no difference keeps the current error", Record("Home", 1, m24, {192, 168, 1, 20}),
         Record("Home", 1, m24, {192, 168, 1, 20}), true, R::WIFI_READY, R::WIFI_READY},
        {"PC without address: no IP comparison", Record("Home", 1, {}, {}),
         Record("Home", 1, m24, {192, 168, 1, 20}), false, R::WIFI_READY, R::WIFI_READY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(R::Diagnose(c.pc, c.printer, c.pcHasAddress, c.current), c.expected);
    }
}

}  // namespace
