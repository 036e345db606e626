// The LAN channel's job-language exchange against a scripted printer on loopback:
// a real TCP peer that reads one request and answers with the bytes a case gives
// (built from the request's own echo line), closes, or stays silent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LanDevice.h"
#include "LanScriptedPrinter.h"
#include "LanStatusThread.h"
#include "LanThread.h"
#include "machine/Clock.h"
#include "TextPatterns.h"

namespace {

using agent_test::Act;
using agent_test::ScriptedPrinter;

// The job language's exit sequence: ESC and eight more characters, nine bytes in all. It opens and
// closes a request, and a reply needs one at its end.
const std::string kUel = "\x1B%-12345X";

// A LAN device with a link and no status thread: the test makes every request.
class CTestLanDevice : public CLanDevice {
public:
    explicit CTestLanDevice(const std::string& link)
        : CLanDevice(nullptr, "Lan printer", "IP_TEST", nullptr) {
        m_strLink = link.c_str();
    }
};

// Writes two upper-case digits for a byte, high half first, in memory order. On a little-endian
// machine the DWORD 0x40000001 therefore comes out as 01000040.
std::string Hex(const BYTE* bytes, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Used both to build the reply and as the expected result, so it must give the same bytes on each
// call for the memcmp in the status cases to hold.
DeviceStatusRecord SampleRecord() {
    DeviceStatusRecord r = CStatusRecord::MakeDefault(VQ_READY).Get();
    r.VqStatus = 0x40000001;
    r.VqFlowControl = 0x1000;
    return r;
}

// Sends the record as the hex of its raw memory, so the struct's layout is also the layout of the
// value after VQSTATUS=. The echo is a parameter so that a case can pass one that does not belong
// to the request.
std::string StatusReply(const std::string& echo) {
    DeviceStatusRecord r = SampleRecord();
    return echo + "\r\n" + kUel + "@PJL INFO CURRENT_STATUS\r\nVQSTATUS=" +
           Hex(reinterpret_cast<const BYTE*>(&r), sizeof r) + "\r\n" + kUel;
}

class LanExchange : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxSocketInit());  // as the agent does at start
        plat::SetClockSpeed(10);  // the 1 s and 3 s time-outs, kept above a loaded machine's pauses
    }
    // The clock speed outlives the fixture object, so it is put back for the tests that follow.
    void TearDown() override { plat::SetClockSpeed(1); }
};

enum class Ask { Status, Cancel, Resume };

struct Case {
    const char* what;
    Ask ask;
    Act act;
    // Null for Close and Silent, which send nothing.
    ScriptedPrinter::MakeReply reply;
    DWORD expected;
};

// Runs one request and gives back its code. Only Status writes to record, and it does so even when
// the read failed, so callers look at the code before the contents.
DWORD Exchange(CLanDevice& device, Ask ask, DeviceStatusRecord* record) {
    switch (ask) {
        case Ask::Status: {
            CStatusRecord out;
            DWORD rc = device.ReadStatus(&out);
            *record = out.Get();
            return rc;
        }
        case Ask::Cancel:
            return device.OnCancel();
        case Ask::Resume:
            return device.OnResume();
    }
    return ERROR_INVALID_PARAMETER;
}

TEST_F(LanExchange, RepliesAsTheirBytesSay) {
    // Builds a reply of exactly total bytes. The echo line with its line end takes 32 and the UEL
    // 9, so a total of 55 leaves 14 dots and 56 leaves 15. A total below 41 would wrap the
    // unsigned subtraction.
    auto pad = [](size_t total) {
        return [total](const std::string& echo) {
            std::string head = echo + "\r\n";
            return head + std::string(total - head.size() - kUel.size(), '.') + kUel;
        };
    };
    // The key is passed with its equals sign and the value gets its quotes here, giving for
    // example CANCEL_STATUS="0".
    auto answer = [](const char* key, const char* value) {
        return [key, value](const std::string& echo) {
            return echo + "\r\n" + kUel + "@PJL X\r\n" + key + "\"" + value + "\"\r\n" + kUel;
        };
    };
    // Where a reply lacks its end, the code tells how the wait finished: ERROR_EMPTY when the
    // printer closed, ERROR_TIMEOUT when it stayed connected. The two padded cases use Hold for
    // this reason: at 55 bytes the client goes on waiting until the time-out, at 56 it stops
    // reading and finds no key.
    const Case cases[] = {
        {"good status reply", Ask::Status, Act::Reply, StatusReply, ERROR_SUCCESS},
        {"final X in lower case ends the reply", Ask::Status, Act::Reply,
         [](const std::string& echo) {
             std::string r = StatusReply(echo);
             r.back() = 'x';
             return r;
         },
         ERROR_SUCCESS},
        {"55 bytes ending in a UEL are not complete", Ask::Status, Act::Hold, pad(55),
         ERROR_TIMEOUT},
        {"56 bytes ending in a UEL are complete (no key)", Ask::Status, Act::Hold, pad(56),
         ERROR_INVALID_DATA},
        {"echo of an earlier request", Ask::Status, Act::Reply,
         [](const std::string&) { return StatusReply("@PJL ECHO Status at 99:99:99.0"); },
         ERROR_INVALID_DATA},
        {"key garbled", Ask::Status, Act::Reply,
         [](const std::string& echo) {
             // Both spellings are nine characters long, so the reply keeps its length and its end
             // and only the key is lost.
             std::string r = StatusReply(echo);
             r.replace(r.find("VQSTATUS="), 9, "VQSTATUS:");
             return r;
         },
         ERROR_INVALID_DATA},
        {"closed without a reply", Ask::Status, Act::Close, nullptr, ERROR_EMPTY},
        {"closed after half a reply", Ask::Status, Act::Reply,
         [](const std::string& echo) { return StatusReply(echo).substr(0, 60); }, ERROR_EMPTY},
        {"silence", Ask::Status, Act::Silent, nullptr, ERROR_TIMEOUT},
        {"a reply longer than the buffer without its end", Ask::Status, Act::Reply,
         [](const std::string& echo) { return echo + "\r\n" + std::string(6000, 'A'); },
         ERROR_EMPTY},
        {"cancel done", Ask::Cancel, Act::Reply, answer("CANCEL_STATUS=", "0"), ERROR_SUCCESS},
        {"cancel refused", Ask::Cancel, Act::Reply, answer("CANCEL_STATUS=", "1"),
         ERROR_GEN_FAILURE},
        {"cancel without quote", Ask::Cancel, Act::Reply,
         [](const std::string& echo) {
             // The value stands without quotes, and is then refused as bad data instead of being
             // read as 0.
             return echo + "\r\n" + kUel + "@PJL CANCEL_JOB\r\nCANCEL_STATUS=0\r\n" + kUel;
         },
         ERROR_INVALID_DATA},
        {"resume done", Ask::Resume, Act::Reply, answer("RESUME_STATUS=", "0"), ERROR_SUCCESS},
        {"resume refused", Ask::Resume, Act::Reply, answer("RESUME_STATUS=", "7"),
         ERROR_GEN_FAILURE},
        {"resume answered with the cancel key", Ask::Resume, Act::Reply,
         answer("CANCEL_STATUS=", "0"), ERROR_INVALID_DATA},
    };
    for (const Case& c : cases) {
        // The printer listens before its constructor returns, so the device can connect at once.
        // It is declared first and so outlives the device.
        ScriptedPrinter printer(c.act, c.reply);
        CTestLanDevice device("127.0.0.1:" + std::to_string(printer.Port()));
        DeviceStatusRecord record{};
        EXPECT_EQ(Exchange(device, c.ask, &record), c.expected) << c.what;
        if (c.ask == Ask::Status && c.expected == ERROR_SUCCESS) {
            DeviceStatusRecord want = SampleRecord();
            EXPECT_EQ(std::memcmp(&record, &want, sizeof want), 0) << c.what;
        }
    }
}

TEST_F(LanExchange, RequestBytesCarryTheEchoAndTheCommand) {
    struct {
        Ask ask;
        const char* command;
    } const requests[] = {{Ask::Status, "@PJL  INFO CURRENT_STATUS"},
                          {Ask::Cancel, "@PJL  CANCEL_JOB"},
                          {Ask::Resume, "@PJL  RESUME_JOB"}};
    for (const auto& r : requests) {
        ScriptedPrinter printer(Act::Close, nullptr);
        CTestLanDevice device("127.0.0.1:" + std::to_string(printer.Port()));
        DeviceStatusRecord record{};
        // The code is ignored, as the printer closes without answering. It stores the request
        // before it closes, so Request() is complete once the client has seen the connection end.
        Exchange(device, r.ask, &record);
        // The time of day varies, so the echo is matched by a pattern with the tenths fixed at 0.
        // The echo says Status for cancel and resume as well.
        const std::string golden =
            "\x1B%-12345X@PJL\r\n@PJL ECHO Status at [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"
            "\\.0\r\n" +
            std::string(r.command) + "\r\n\x1B%-12345X";
        EXPECT_TRUE(plat::testing::RegexMatch(printer.Request(), golden)) << r.command;
    }
    // With a fixed echo line the whole request can be compared byte for byte.
    EXPECT_EQ(
        CLanThread::BuildRequest("@PJL ECHO Status at 09:05:07.0", "@PJL  INFO CURRENT_STATUS"),
        CString(("\x1B%-12345X@PJL\r\n@PJL ECHO Status at 09:05:07.0\r\n"
                 "@PJL  INFO CURRENT_STATUS\r\n\x1B%-12345X")));
}

// A pair is read as a number up to its first character that is no hex digit, in either letter
// case: "G0" gives 0, "3G" gives 3, and "A" followed by the ESC of the closing UEL gives 0x0A.
TEST_F(LanExchange, HexPairsAreReadWithinTheReply) {
    struct {
        const char* what;
        std::string digits;
        BYTE first, second;
    } const cases[] = {
        {"G0 is no number", "G0FF", 0x00, 0xFF},
        {"3G reads 3", "3G7f", 0x03, 0x7F},
        {"a value cut short by the closing UEL", "A", 0x0A, 0x00},
    };
    // The value runs into the closing UEL and the end of the reply: the bytes it
    // lacks count as empty text.
    for (const auto& c : cases) {
        // Capturing c by reference is sound because the printer's destructor joins its thread at
        // the end of each pass, while c still exists.
        ScriptedPrinter printer(Act::Reply, [&c](const std::string& echo) {
            return echo + "\r\n" + std::string(40, '-') + kUel + "VQSTATUS=" + c.digits + kUel;
        });
        CTestLanDevice device("127.0.0.1:" + std::to_string(printer.Port()));
        DeviceStatusRecord record{};
        ASSERT_EQ(Exchange(device, Ask::Status, &record), static_cast<DWORD>(ERROR_SUCCESS))
            << c.what;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
        EXPECT_EQ(bytes[0], c.first) << c.what;
        // The one-digit case sends no second pair of its own, so only its first byte is checked.
        if (c.digits.size() > 2) {
            EXPECT_EQ(bytes[1], c.second) << c.what;
        }
    }
}

TEST_F(LanExchange, ConnectionFailuresAndLinks) {
    agent_test::RefusingPort nobody;
    CTestLanDevice refused("127.0.0.1:" + std::to_string(nobody.Port()));
    DeviceStatusRecord record{};
    EXPECT_EQ(Exchange(refused, Ask::Status, &record), static_cast<DWORD>(WSAECONNREFUSED));

    CTestLanDevice noColon("127.0.0.1");
    EXPECT_EQ(Exchange(noColon, Ask::Status, &record), static_cast<DWORD>(ERROR_GEN_FAILURE));
    // For the same link without a port, ReadStatus returns a code while the status thread's
    // constructor throws.
    EXPECT_THROW(CLanStatusThread thread(&noColon), CLanThread::CExcep);

    CString host;
    DWORD port = 0;
    EXPECT_TRUE(CLanThread::ParseLink("10.0.0.7:9100", host, port));
    EXPECT_EQ(host, CString("10.0.0.7"));
    EXPECT_EQ(port, 9100u);
    EXPECT_FALSE(CLanThread::ParseLink("10.0.0.7", host, port));
}

}  // namespace
