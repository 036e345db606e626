// The emulated printer over its real connections: a client on the USB socket of
// the machine root or on TCP at 127.0.0.1, talking the job language byte by byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PhotoPrinter.h"
#include "TestClient.h"
#include "machine/Clock.h"

namespace emu {
namespace {

using namespace emu::test;
using namespace std::chrono_literals;

// Digits written with spaces between the fields, for reading.
std::string Hex(std::string spaced) {
    std::erase(spaced, ' ');
    return spaced;
}

// Hand-written from the record's layout: "VESK", vendor 0x1A5C, product 42,
// serial "SN0123456789ABCD", firmware "1.00".
const std::string kHead =
    Hex("5645534B 5C1A 2A00 534E3031323334353637383941424344 312E303000000000");
// Then: state, wifi, pass, progress | status | room.
const std::string kReady4096 = kHead + Hex("01000000 00000000 00100000");
// Numbers are stored low byte first, so the room 4096, 0x1000, reads 00100000. State 3 with pass 1
// is what the printer reports while a page is open.
const std::string kPrinting4096 = kHead + Hex("03000100 00000000 00100000");
// The status 0x80000001 reads 01000080. The state byte stays 1, as for a ready printer, and the
// status field alone tells that paper is out.
const std::string kPaperOut4096 = kHead + Hex("01000000 01000080 00100000");

// The serial, firmware and buffer size must agree with kHead and the 4096 records above, which
// were written out by hand. A test that changes one of them needs its own expected record.
PrinterConfig Config() {
    PrinterConfig c;
    c.usbPort = "USB001";
    c.tcp = true;
    c.tcpPort = 0;
    c.serial = "SN0123456789ABCD";
    c.firmware = "1.00";
    c.bufferSize = 4096;
    return c;
}

enum class Transport { Usb, Tcp };

// Each test starts the printer itself instead of leaving it to SetUp, so it can change the
// configuration first. An ASSERT that fails in these helpers leaves only the helper, and the test
// body runs on.
class PrinterTest : public ::testing::Test {
protected:
    void StartPrinter(PrinterConfig config = Config()) {
        printer_ = std::make_unique<PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
    }
    void Connect(TestClient& client, Transport t = Transport::Usb) {
        ASSERT_TRUE(t == Transport::Usb ? client.ConnectUnix(printer_->UsbSocketPath())
                                        : client.ConnectTcp(printer_->TcpPort()));
    }
    // Status request and its reply on a connection.
    std::string AskStatus(TestClient& client, const std::string& stamp = "12:34:56.7") {
        EXPECT_TRUE(client.Send(StatusRequest(stamp)));
        return client.ReadReply();
    }
    void TearDown() override {
        // The pointer is still null when a test ends before StartPrinter.
        if (printer_) printer_->Stop();
        // The clock speed is not part of the printer, so a test that raised it would otherwise
        // pass it on to the next one.
        plat::SetClockSpeed(1);
    }
    std::unique_ptr<PhotoPrinter> printer_;
};

// Tests on this class run once for each transport, and GetParam() tells Connect which one to use.
class PrinterTransportTest : public PrinterTest, public ::testing::WithParamInterface<Transport> {};

// Sends in pieces of 1, 2, 3, 5, 7, 11 and 13 bytes, so that headers and lines are
// cut everywhere.
void SendInPieces(TestClient& client, const std::string& bytes) {
    static const size_t kSizes[] = {1, 2, 3, 5, 7, 11, 13};
    size_t at = 0;
    for (size_t i = 0; at < bytes.size(); ++i) {
        // The sizes repeat after seven pieces, 42 bytes in all, and the last piece is cut to what
        // is left.
        size_t n = std::min(kSizes[i % 7], bytes.size() - at);
        ASSERT_TRUE(client.Send(bytes.substr(at, n)));
        at += n;
    }
}

TEST_P(PrinterTransportTest, JobWithStatusRequestsIsAnsweredAndLogged) {
    StartPrinter();
    TestClient client;
    Connect(client, GetParam());
    std::string sent;
    // Keeps a copy of what was sent, status requests included, to compare with the raw bytes of
    // the job log at the end.
    auto send = [&](const std::string& bytes) {
        SendInPieces(client, bytes);
        sent += bytes;
    };

    send(kJobHeader);
    send(StatusRequest("01:02:03.4"));
    EXPECT_EQ(client.ReadReply(), StatusReply(kReady4096, "01:02:03.4"));

    std::string page = PageRecords(1, 1000);
    // The last 6 bytes of the page are the header of its end record, which has no content. Holding
    // them back leaves the page open with all of its data in.
    std::string firstPart = Record(kRecordDebDoc, 0) + page.substr(0, page.size() - 6);
    send(firstPart);  // the page is open: its end has not come
    send(StatusRequest());
    EXPECT_EQ(client.ReadReply(), StatusReply(kPrinting4096));

    // The held-back header ends the first page, and a second page of 333 data bytes follows, so
    // the data adds up to 1000 + 333 = 1333.
    send(page.substr(page.size() - 6) + PageRecords(1, 333) + Record(kRecordFinDoc, 0));
    send(StatusRequest("23:59:59.9"));
    EXPECT_EQ(client.ReadReply(), StatusReply(kReady4096, "23:59:59.9"));
    send(kEndOfJob);

    // The printer works on its own time, so the log is read only after the job is reported as
    // finished. Jobs are numbered from 1.
    ASSERT_TRUE(printer_->WaitForJobFinished(1, 10s));
    JobLog job = *printer_->Job(1);
    EXPECT_EQ(job.via, GetParam() == Transport::Usb ? "usb" : "tcp");
    EXPECT_EQ(job.pagesBegun, 2u);
    EXPECT_EQ(job.pagesEnded, 2u);
    EXPECT_EQ(job.pagesPrinted, 2u);
    EXPECT_EQ(job.dataBytes, 1333u);
    // The two are the record that opens the document and the one that closes it.
    EXPECT_EQ(job.documentRecords, 2u);
    EXPECT_EQ(job.statusRequests, 3u);
    EXPECT_TRUE(job.endOfJob);
    EXPECT_FALSE(job.aborted);
    EXPECT_EQ(job.raw, sent);
    EXPECT_EQ(printer_->JobCount(), 1u);
}

// The monitor's requests come between the spooler's writes, which cut the records
// anywhere: here inside the DATA content (right after a UEL-like prefix) and
// inside the header that ends the page. Each is answered while the page is open,
// and the page still ends and prints.
TEST_P(PrinterTransportTest, RequestsInsideRecordsAreAnsweredAndThePageStillEnds) {
    StartPrinter();
    TestClient client;
    Connect(client, GetParam());
    std::string sent;
    auto send = [&](const std::string& bytes) {
        SendInPieces(client, bytes);
        sent += bytes;
    };
    const std::string page = PageRecords(1, 500);
    const size_t contentStart = 10 + 6;  // after the page's header and "PAGE", the DATA header
    // The content starts at 16, so the first cut is at 23, seven bytes into the data. The second
    // is at 519, halfway through the 6-byte header that ends the 522-byte page.
    const size_t cuts[] = {contentStart + 7, contentStart + 500 + 3};

    send(kJobHeader);
    size_t at = 0;
    for (size_t cut : cuts) {
        send(page.substr(at, cut - at));
        at = cut;
        send(StatusRequest());
        EXPECT_EQ(client.ReadReply(), StatusReply(kPrinting4096)) << "cut at " << cut;
    }
    // The last three bytes of the cut header go out here. The page ends only if the printer kept
    // the first three across the request.
    send(page.substr(at) + kEndOfJob);

    ASSERT_TRUE(printer_->WaitForJobFinished(1, 10s));
    JobLog job = *printer_->Job(1);
    EXPECT_EQ(job.pagesEnded, 1u);
    EXPECT_EQ(job.pagesPrinted, 1u);
    // The bytes of the two requests are not counted as page data, though the raw copy holds them.
    EXPECT_EQ(job.dataBytes, 500u);
    EXPECT_EQ(job.statusRequests, 2u);
    EXPECT_TRUE(job.endOfJob);
    EXPECT_EQ(job.raw, sent);
    EXPECT_EQ(AskStatus(client), StatusReply(kReady4096));
}

TEST_P(PrinterTransportTest, FlowControlRoomShrinksAndGrowsWithPacedConsumption) {
    PrinterConfig config = Config();
    // The consume rate makes the buffer drain over time, and the faster clock keeps the waits
    // short.
    config.bufferSize = 10000;
    config.consumeRate = 2000;
    StartPrinter(config);
    plat::SetClockSpeed(50);
    printer_->SetStatus(kStatusPaperOut);  // holds every byte in the buffer
    TestClient client;
    Connect(client, GetParam());
    // The room is the last field of the record: 32 bytes of identity, 4 of state and 4 of status
    // come before it, which gives offset 40.
    auto room = [&] { return U32At(RecordOfReply(AskStatus(client)), 40); };

    ASSERT_TRUE(client.Send(kJobHeader));
    EXPECT_EQ(room(), 10000u);  // job language does not fill the buffer
    // With a 6-byte header on each record this takes 6 + 10 + 6006 = 6022 bytes. The 3978 left are
    // 0x0F8A, written 8A0F0000.
    std::string records = Record(kRecordDebDoc, 0) + Record(kRecordDebPag, 4, "PAGE") +
                          Record(kRecordData, 6000, std::string(6000, 'd'));
    ASSERT_TRUE(client.Send(records));
    EXPECT_EQ(AskStatus(client),
              StatusReply(kHead + Hex("03000100 01000080 8A0F0000")));  // 10000 - 6022
    // Another 5006 bytes make 11028 against a buffer of 10000. The room stops at 0 and the excess
    // is counted, yet the data is not lost: the job log ends with all 11000 data bytes.
    ASSERT_TRUE(client.Send(Record(kRecordData, 5000, std::string(5000, 'e'))));
    EXPECT_EQ(room(), 0u);
    EXPECT_EQ(printer_->Counters().overrunBytes, 1028u);  // 11028 bytes held in 10000

    printer_->SetStatus(kStatusOk);
    // How far the buffer has drained by now depends on timing, so this value is only compared with
    // the final one and not with a number.
    uint32_t growing = room();
    ASSERT_TRUE(printer_->WaitForBufferEmpty(20s));
    uint32_t full = room();
    EXPECT_LE(growing, full);
    EXPECT_EQ(full, 10000u);

    // The page was left open until now, so it can end and print only after the buffer has emptied.
    ASSERT_TRUE(client.Send(Record(kRecordFinPag, 0) + kEndOfJob));
    ASSERT_TRUE(printer_->WaitForJobFinished(1, 20s));
    EXPECT_EQ(printer_->Job(1)->pagesPrinted, 1u);
    EXPECT_EQ(printer_->Job(1)->dataBytes, 11000u);
}

INSTANTIATE_TEST_SUITE_P(Transports, PrinterTransportTest,
                         ::testing::Values(Transport::Usb, Transport::Tcp), [](const auto& info) {
                             // Replaces the default index in the test names with the transport's
                             // name. gtest requires these suffixes to be unique and made of
                             // letters, digits or underscores.
                             return info.param == Transport::Usb ? "Usb" : "Tcp";
                         });

TEST_F(PrinterTest, ReportsScriptedStatesStatusesAndIdentity) {
    StartPrinter();
    TestClient client;
    Connect(client);
    EXPECT_EQ(AskStatus(client), StatusReply(kReady4096));
    printer_->SetStatus(kStatusPaperOut);
    EXPECT_EQ(AskStatus(client), StatusReply(kPaperOut4096));

    // The digits are the status with its low byte first: 0x40000080 becomes 80000040. They are
    // written without spaces, so they need no Hex().
    struct Case {
        uint32_t status;
        const char* digits;
    } statuses[] = {{kStatusCoverOpen, "00040080"}, {kStatusPaperJam, "08000080"},
                    {0x40000080, "80000040"},       {0x20000002, "02000020"},
                    {0x08000002, "02000008"},       {kStatusOk, "00000000"}};
    for (const auto& c : statuses) {
        printer_->SetStatus(c.status);
        EXPECT_EQ(AskStatus(client), StatusReply(kHead + "01000000" + c.digits + "00100000"))
            << std::hex << c.status;
    }

    printer_->SetBusy(true);
    EXPECT_EQ(AskStatus(client), StatusReply(kHead + Hex("02000000 00000000 00100000")));
    // A page with no content is enough to count as printing, and its end record brings the busy
    // state back because SetBusy is still on.
    ASSERT_TRUE(client.Send(kJobHeader + Record(kRecordDebPag, 0)));
    EXPECT_EQ(AskStatus(client), StatusReply(kPrinting4096));  // printing outranks busy
    ASSERT_TRUE(client.Send(Record(kRecordFinPag, 0)));
    EXPECT_EQ(AskStatus(client), StatusReply(kHead + Hex("02000000 00000000 00100000")));
    printer_->SetBusy(false);

    // 19 is 0x13 and the wifi status is the next byte, hence 1303. The override holds until it is
    // set to no value again, so both are put back before the identity checks.
    printer_->SetStateOverride(19);
    printer_->SetWifiStatus(3);
    EXPECT_EQ(AskStatus(client), StatusReply(kHead + Hex("13030000 00000000 00100000")));
    printer_->SetStateOverride(std::nullopt);
    printer_->SetWifiStatus(0);

    // 17 characters do not fit the 16-byte serial field, nor 9 the 8-byte firmware field, and both
    // calls are refused. Shorter text is filled up with zero bytes, as "2.10" shows below.
    EXPECT_FALSE(printer_->SetSerial("0123456789ABCDEFG"));
    EXPECT_FALSE(printer_->SetFirmware("123456789"));
    ASSERT_TRUE(printer_->SetSerial("0123456789ABCDEF"));  // no terminator
    ASSERT_TRUE(printer_->SetFirmware("2.10"));
    EXPECT_EQ(AskStatus(client),
              StatusReply(Hex("5645534B5C1A2A00 30313233343536373839414243444546 322E313000000000 "
                              "01000000 00000000 00100000")));
}

TEST_F(PrinterTest, PagesPrintPassByPassAfterTheirEnd) {
    PrinterConfig config = Config();
    // Ten million milliseconds are close to three hours, so the status request below is sure to
    // find the first pass still running.
    config.pageTimeMs = 10'000'000;  // the first pass lasts far longer than the test
    StartPrinter(config);
    TestClient client;
    Connect(client);
    ASSERT_TRUE(client.Send(kJobHeader + PageRecords(1, 10) + kEndOfJob));
    // The first pass (yellow) of the page whose bytes are all in.
    EXPECT_EQ(AskStatus(client), StatusReply(kHead + Hex("03000400 00000000 00100000")));
    // The end of the job has been read, but the job is not finished while one of its pages is
    // still printing.
    EXPECT_FALSE(printer_->Job(1)->finished);
    // The new page time must also reach the page already being printed, or the wait below would
    // run out.
    printer_->SetPageTime(0);
    ASSERT_TRUE(printer_->WaitForJobFinished(1, 10s));
    EXPECT_EQ(printer_->Job(1)->pagesPrinted, 1u);
    EXPECT_EQ(AskStatus(client), StatusReply(kReady4096));
}

TEST_F(PrinterTest, GarbledRepliesAreSentAsScripted) {
    StartPrinter();
    TestClient client;
    Connect(client);
    std::string lower = kReady4096;
    // The cast keeps a negative char away from tolower, where it would be undefined. The digits 0
    // to 9 stay as they are.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string echo = EchoLine("12:34:56.7");
    // StatusReply builds the cases that differ only in the record. The broken key and the missing
    // last UEL change the frame itself, so those replies are put together by hand.
    struct Case {
        ReplyGarble garble;
        std::string reply;
    } cases[] = {
        {ReplyGarble::LowerCaseHex, StatusReply(lower)},
        {ReplyGarble::BrokenKey, echo + kUelText + "@PJL INFO CURRENT_STATUS\r\nVQSTATUS:" +
                                     kReady4096 + "\r\n" + kUelText},
        {ReplyGarble::ShortHex, StatusReply(kReady4096.substr(0, 40))},
        {ReplyGarble::MissingFinalUel,
         echo + kUelText + "@PJL INFO CURRENT_STATUS\r\nVQSTATUS=" + kReady4096 + "\r\n"},
        {ReplyGarble::BadSignature, StatusReply("58" + kReady4096.substr(2))},
    };
    for (const auto& c : cases) {
        printer_->SetGarble(c.garble);
        ASSERT_TRUE(client.Send(StatusRequest()));
        // Reads by length because the reply without its final UEL has no end mark to wait for.
        EXPECT_EQ(client.ReadExactly(c.reply.size()), c.reply)
            << "garble " << static_cast<int>(c.garble);
    }
    // The garble stays on until it is changed, so it is turned off to show that normal replies
    // come back on the same connection.
    printer_->SetGarble(ReplyGarble::None);
    EXPECT_EQ(AskStatus(client), StatusReply(kReady4096));
}

TEST_F(PrinterTest, SplitRepliesArriveWholeInPieces) {
    StartPrinter();
    plat::SetClockSpeed(20);
    printer_->SetReplySplit(5, 100);
    TestClient client;
    Connect(client);
    // The pieces are counted as a difference, so that only those of this one reply matter.
    uint32_t before = printer_->Counters().replyPieces;
    EXPECT_EQ(AskStatus(client), StatusReply(kReady4096));
    EXPECT_EQ(printer_->Counters().replyPieces - before, 5u);
}

TEST_F(PrinterTest, CancelAndResumeAreAnsweredAndCancelDropsThePages) {
    PrinterConfig config = Config();
    config.consumeRate = 1;  // pages wait in the buffer until the cancel drops them
    StartPrinter(config);
    TestClient client;
    Connect(client);
    ASSERT_TRUE(client.Send(kJobHeader + PageRecords(2, 100)));
    // Both requests come before the end of the job, so the log counts them as part of it. Their
    // replies name the command and carry no status line.
    ASSERT_TRUE(client.Send(ResumeRequest("10:00:00.1")));
    EXPECT_EQ(client.ReadReply(),
              EchoLine("10:00:00.1") + kUelText + "@PJL RESUME_JOB\r\n" + kUelText);
    ASSERT_TRUE(client.Send(CancelRequest("10:00:00.2")));
    EXPECT_EQ(client.ReadReply(),
              EchoLine("10:00:00.2") + kUelText + "@PJL CANCEL_JOB\r\n" + kUelText);
    ASSERT_TRUE(client.Send(kEndOfJob));
    ASSERT_TRUE(printer_->WaitForJobFinished(1, 10s));
    JobLog job = *printer_->Job(1);
    EXPECT_TRUE(job.cancelled);
    EXPECT_EQ(job.resumeRequests, 1u);
    EXPECT_EQ(job.cancelRequests, 1u);
    // Both pages had arrived whole, so they count as ended, but the cancel came before they could
    // print.
    EXPECT_EQ(job.pagesEnded, 2u);
    EXPECT_EQ(job.pagesPrinted, 0u);
    EXPECT_EQ(AskStatus(client), StatusReply(kReady4096));
}

TEST_F(PrinterTest, SilentPrinterReadsButNeverAnswers) {
    StartPrinter();
    TestClient client;
    Connect(client);
    printer_->SetSilent(true);
    ASSERT_TRUE(client.Send(StatusRequest("00:00:00.1")));
    // Without this wait the printer might read the first request after silence is switched off,
    // and answer it.
    ASSERT_TRUE(printer_->WaitForRequests(1, 10s));
    printer_->SetSilent(false);
    // The first bytes back answer the second request: the first got nothing.
    EXPECT_EQ(AskStatus(client, "00:00:00.2"), StatusReply(kReady4096, "00:00:00.2"));
}

TEST_F(PrinterTest, OverlongRequestIsDroppedUnanswered) {
    StartPrinter();
    TestClient client;
    Connect(client);
    std::string filler;
    while (filler.size() < kMaxRequestBlock) filler += "@PJL COMMENT filler\r\n";
    // The filler alone reaches the limit, so the status command lies beyond it and the whole block
    // is dropped. The next request is answered as usual, which shows that the reader recovers at
    // the UEL.
    ASSERT_TRUE(
        client.Send(kUelText + "@PJL\r\n" + filler + "@PJL INFO CURRENT_STATUS\r\n" + kUelText));
    EXPECT_EQ(AskStatus(client), StatusReply(kReady4096));
    EXPECT_EQ(printer_->Counters().requestsDropped, 1u);
    EXPECT_EQ(printer_->Counters().repliesSent, 1u);
}

TEST_F(PrinterTest, ConnectionLostAfterBytesOrAtARequest) {
    StartPrinter();
    {
        // Ten bytes past the job header are the page's 6-byte header and its "PAGE" content, so
        // the page has begun but none of its data is read.
        printer_->CloseAfterBytes(kJobHeader.size() + 10);
        TestClient client;
        Connect(client);
        std::string job = kJobHeader + PageRecords(1, 100);
        // The result is not checked, because the printer may close the connection while the rest
        // is still being sent.
        client.Send(job);
        EXPECT_TRUE(client.WaitClosed());
        ASSERT_TRUE(printer_->WaitForJobFinished(1, 10s));
        JobLog log = *printer_->Job(1);
        EXPECT_TRUE(log.aborted);
        EXPECT_FALSE(log.endOfJob);
        EXPECT_EQ(log.raw, job.substr(0, kJobHeader.size() + 10));
        EXPECT_EQ(log.pagesBegun, 1u);
        EXPECT_EQ(log.pagesPrinted, 0u);
    }
    {
        // This works for one request: the later one on a new connection gets its reply.
        printer_->CloseAtNextRequest(true);
        TestClient client;
        Connect(client);
        ASSERT_TRUE(client.Send(kJobHeader + StatusRequest()));
        EXPECT_EQ(client.ReadReply(), "");
        EXPECT_TRUE(client.WaitClosed());
    }
    // The printer itself lives on: the next connection is served as usual, and the
    // page that was open when the line dropped no longer counts as printing.
    TestClient client;
    Connect(client);
    EXPECT_EQ(AskStatus(client), StatusReply(kReady4096));
    PrinterCounters counters = printer_->Counters();
    // The two closed connections are the scripted ones, as the last client is still connected.
    // Both broken jobs count as jobs, even the second, which had no page.
    EXPECT_EQ(counters.connectionsClosed, 2u);
    EXPECT_EQ(counters.repliesSent, 1u);
    EXPECT_EQ(printer_->JobCount(), 2u);
}

}  // namespace
}  // namespace emu
