// The job language as the monitor reads it, and the record walk over the driver's
// job stream: both take their input from outside and must never read past it.
#include "JobLanguage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakePrinterPort.h"
#include "GdiParser.h"
#include "MonitorTrace.h"
#include "machine/DebugSink.h"

namespace {

const std::string kEcho = "@PJL ECHO Status at 12:34:56.7\r\n";

DeviceStatusRecord Sample() {
    DeviceStatusRecord r = MakeDefaultRecord();
    std::memcpy(r.VqSerial, "ABCDEFGH12345678", 16);
    std::memset(r.VqFirmwareVersion, 0, sizeof r.VqFirmwareVersion);
    std::memcpy(r.VqFirmwareVersion, "2.10", 4);
    r.VqVendorId = 0x1A5C;
    r.VqProductId = 0x0102;
    r.VqState = VQ_PRINTING;
    r.VqWifiStatus = VQ_WIFI_READY;
    r.VqPrintingState = VQ_PASS_YELLOW;
    r.VqPrintingPassProgress = 55;
    r.VqStatus = 0x80000400;
    r.VqFlowControl = 0x00012345;
    return r;
}

TStatusDecode Decode(const std::string& reply, DeviceStatusRecord& record) {
    record = {};
    return DecodeStatusReply(reinterpret_cast<const BYTE*>(reply.data()), reply.size(), record);
}

TEST(JobLanguage, RequestsAreFramedWithTheEchoLine) {
    SYSTEMTIME t = {};
    t.wHour = 9;
    t.wMinute = 5;
    t.wSecond = 7;
    t.wMilliseconds = 987;
    EXPECT_EQ(BuildJobRequest(JobRequestStatus, t),
              "\033%-12345X@PJL\r\n@PJL ECHO Status at 09:05:07.9\r\n"
              "@PJL INFO CURRENT_STATUS\r\n\033%-12345X");
    EXPECT_EQ(BuildJobRequest(JobRequestCancel, t),
              "\033%-12345X@PJL ECHO Status at 09:05:07.9\r\n@PJL CANCEL_JOB\r\n\033%-12345X");
    EXPECT_EQ(BuildJobRequest(JobRequestResume, t),
              "\033%-12345X@PJL ECHO Status at 09:05:07.9\r\n@PJL RESUME_JOB\r\n\033%-12345X");
    EXPECT_EQ(std::string(JOB_HEADER), "\033%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=VQGDI\r\n");
    EXPECT_EQ(std::string(JOB_END), "\033%-12345X\r\n@PJL EOJ\r\n\033%-12345X");
}

TEST(JobLanguage, GoldenReplyDecodesToTheRecord) {
    const DeviceStatusRecord sample = Sample();
    const std::string golden = kEcho +
                               "\033%-12345X@PJL INFO CURRENT_STATUS\r\nVQSTATUS="
                               "5645534B"
                               "5C1A"
                               "0201"
                               "41424344454647483132333435363738"
                               "322E313000000000"
                               "03"
                               "03"
                               "04"
                               "37"
                               "00040080"
                               "45230100"
                               "\r\n\033%-12345X";
    ASSERT_EQ(golden, FakePrinter::MakeStatusReply(kEcho, sample, StatusReply::Normal));
    DeviceStatusRecord record;
    ASSERT_EQ(Decode(golden, record), StatusDecoded);
    EXPECT_EQ(std::memcmp(&record, &sample, sizeof record), 0);
    // The frame and the key are found without regard to case.
    std::string lowerFrame = golden;
    lowerFrame.replace(lowerFrame.find("VQSTATUS="), 9, "vqstatus=");
    size_t uel = lowerFrame.find("12345X");
    lowerFrame[uel + 5] = 'x';
    EXPECT_EQ(Decode(lowerFrame, record), StatusDecoded);
}

TEST(JobLanguage, UntrustedRepliesGiveNoStatus) {
    const DeviceStatusRecord sample = Sample();
    struct Case {
        const char* name;
        std::string reply;
        TStatusDecode expected;
    };
    std::string normal = FakePrinter::MakeStatusReply(kEcho, sample, StatusReply::Normal);
    std::string atZero = FakePrinter::MakeStatusReply(kEcho, sample, StatusReply::UelFirst);
    const Case cases[] = {
        {"UEL at byte 0", atZero, StatusNoFrame},
        {"UEL at byte 1", "\n" + atZero, StatusNoFrame},
        {"UEL at byte 2 is fine", "\r\n" + atZero, StatusDecoded},
        {"one UEL only", normal.substr(0, normal.size() - 9), StatusNoFrame},
        {"no key", FakePrinter::MakeStatusReply(kEcho, sample, StatusReply::NoKey), StatusNoKey},
        {"digits cut by the frame's end",
         FakePrinter::MakeStatusReply(kEcho, sample, StatusReply::Truncated), StatusTruncated},
        {"digits cut by the bytes held", normal.substr(0, normal.find("VQSTATUS=") + 50),
         StatusNoFrame},
        {"lower-case digits", FakePrinter::MakeStatusReply(kEcho, sample, StatusReply::LowerCase),
         StatusBadSignature},
        {"empty", "", StatusNoFrame},
    };
    for (const Case& c : cases) {
        DeviceStatusRecord record;
        EXPECT_EQ(Decode(c.reply, record), c.expected) << c.name;
    }
    // The key right before the closing UEL with its digits beyond the bytes held.
    std::string late = kEcho + "\033%-12345XVQSTATUS=\033%-12345X" + "4142";
    DeviceStatusRecord record;
    EXPECT_EQ(Decode(late, record), StatusTruncated);
}

TEST(JobLanguage, ReplyBufferHoldsAtMostItsCapacity) {
    CReplyBuffer reply;
    reply.Clear();
    EXPECT_EQ(reply.FreeSize(), 1024u);
    std::memset(reply.FreeSpace(), 'A', reply.FreeSize());
    reply.Commit(5000);  // a port that claims more than it was given
    EXPECT_EQ(reply.Held(), 1024u);
    EXPECT_EQ(reply.FreeSize(), 0u);
    EXPECT_EQ(std::strlen(reply.Text()), 1024u);
}

TEST(JobLanguage, TraceLinesAreCutAtTheirBuffer) {
    plat::DebugCapture capture;
    std::string reply(3000, 'R');
    MonitorTrace(TEXT("-->MONITOR_STATUS result = %hs\n"), reply.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].size(), static_cast<size_t>(MONITOR_TRACE_SIZE - 1));
    EXPECT_EQ(capture.Lines()[0].rfind("-->MONITOR_STATUS result = RRR", 0), 0u);
}

// ---- the record walk -----------------------------------------------------------

std::string Header(WORD type, DWORD length) {
    std::string h(6, '\0');
    h[0] = static_cast<char>(type & 0xFF);
    h[1] = static_cast<char>(type >> 8);
    for (int i = 0; i < 4; ++i) h[2 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return h;
}

std::string Page(size_t dataBytes) {
    std::string page = Header(CIMP_VESK_DEBPAG, 3) + "pag" +
                       Header(CIMP_VESK_DATA, static_cast<DWORD>(dataBytes)) +
                       std::string(dataBytes, '\x13') + Header(CIMP_VESK_FINPAG, 777);
    return page;
}

// Walks the stream cut at the given offsets; records the flag after each piece.
std::vector<BOOL> Walk(const std::string& stream, const std::vector<size_t>& cuts) {
    CGdiParser parser;
    parser.Reset();
    BOOL between = TRUE;
    std::vector<BOOL> flags;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t end : ends) {
        // Each piece lives in its own allocation, so a read past it is caught.
        std::vector<BYTE> piece(stream.begin() + from, stream.begin() + end);
        parser.ParseData(piece.data(), static_cast<DWORD>(piece.size()), between);
        flags.push_back(between);
        from = end;
    }
    return flags;
}

TEST(GdiParser, FollowsPagesAcrossAnyCut) {
    const std::string stream =
        Header(CIMP_VESK_DEBDOC, 99) + Page(40) + Page(10) + Header(CIMP_VESK_FINDOC, 1234);
    const size_t page1End = 6 + Page(40).size();
    // Every single cut point, including ones inside headers.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        std::vector<BOOL> flags = Walk(stream, {cut});
        // After the first piece: between pages exactly when the cut lies at or after a
        // page end and before the next page's header is complete.
        bool inFirstPage = cut >= 6 + 6 && cut < page1End;
        bool inSecondPage = cut >= page1End + 6 && cut < stream.size() - 6;
        EXPECT_EQ(flags[0], (inFirstPage || inSecondPage) ? FALSE : TRUE) << "cut " << cut;
        EXPECT_EQ(flags[1], TRUE) << "cut " << cut;
    }
    // Several awkward cuts at once: in the middle of a header, of a length, of data.
    std::vector<BOOL> flags = Walk(stream, {3, 8, 9, 17, 30, page1End + 2, page1End + 20});
    EXPECT_EQ(flags.back(), TRUE);
}

TEST(GdiParser, UnknownTypesAndHugeLengthsStayInsideTheBuffer) {
    CGdiParser parser;
    BOOL between = TRUE;
    // An unknown type ends the walk of the buffer; the next is walked from its start.
    std::string unknown = Header(0x77, 5) + Header(CIMP_VESK_DEBPAG, 0);
    parser.ParseData(reinterpret_cast<const BYTE*>(unknown.data()), 12, between);
    EXPECT_EQ(between, TRUE);
    std::string page = Header(CIMP_VESK_DEBPAG, 0);
    parser.ParseData(reinterpret_cast<const BYTE*>(page.data()), 6, between);
    EXPECT_EQ(between, FALSE);
    // A length far beyond anything written is skipped buffer after buffer.
    std::string data = Header(CIMP_VESK_DATA, 0xFFFFFFFF);
    parser.ParseData(reinterpret_cast<const BYTE*>(data.data()), 6, between);
    EXPECT_EQ(parser.GetPending(), 0xFFFFFFFFull);
    std::vector<BYTE> chunk(4096, CIMP_VESK_FINPAG);
    parser.ParseData(chunk.data(), static_cast<DWORD>(chunk.size()), between);
    EXPECT_EQ(parser.GetPending(), 0xFFFFFFFFull - 4096);
    EXPECT_EQ(between, FALSE);
    parser.ParseData(nullptr, 100, between);  // nothing to read: nothing read
}

}  // namespace
