// The emulated printer's USB control requests, byte for byte on its control socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhotoPrinter.h"
#include "TestClient.h"
#include "VendorRequests.h"
#include "machine/Devices.h"

namespace emu {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text) {
    Bytes out;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    // Two digits make a byte, and a single digit left at the end is dropped. The spaces in the
    // tables are just for grouping, so 2C00 and 2C 00 mean the same.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Gives each test a started printer of its own, so counters, scripted faults and the network
// record begin fresh.
class VendorRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrinterConfig config;
        config.usbPort = "USB041";
        // Comes back in the status and information records as 3C 00, low byte first.
        config.productId = 0x3C;
        printer_ = std::make_unique<PhotoPrinter>(config);
        std::string error;
        // A failure here also keeps the test body from running, so the tests can use the printer
        // without checking it.
        ASSERT_TRUE(printer_->Start(&error)) << error;
    }
    // One exchange on a connection of its own, as the device side makes it.
    Bytes Exchange(const Bytes& request) {
        test::TestClient client;
        EXPECT_TRUE(client.ConnectUnix(printer_->UsbControlPath()));
        EXPECT_TRUE(client.Send(std::string(request.begin(), request.end())));
        // An answer starts with a status byte, 0 for done and 1 for a stall, and a 16-bit length,
        // low byte first.
        std::string head = client.ReadExactly(3);
        // An empty result matches no expected answer, so a closed connection fails the comparison
        // in the test.
        if (head.size() != 3) return {};
        // The characters are made unsigned first; otherwise a length byte of 0x80 or more, such as
        // the BC of the network record, could turn negative.
        size_t length = static_cast<uint8_t>(head[1]) | static_cast<uint8_t>(head[2]) << 8;
        std::string rest = client.ReadExactly(length);
        std::string all = head + rest;
        // The three head bytes stay in the result, which is why the tests add 3 to lengths and
        // offsets.
        return Bytes(all.begin(), all.end());
    }
    std::unique_ptr<PhotoPrinter> printer_;
};

// Setup packets and the answers the documented layouts give for the default
// configuration (vendor 1A5C, product 003C, serial VQ0000000001, firmware 1.00).
TEST_F(VendorRequestTest, AnswersTheFamilysRequestsByteForByte) {
    // Twelve characters in a field of 16, filled up with zeros.
    const std::string kSerial = "56 51 30 30 30 30 30 30 30 30 30 31 00 00 00 00";
    // A request is the eight-byte USB setup packet: type, request code, then value, index and
    // length as 16-bit numbers, low byte first. In C0 1F 0100 0000 0800 the value 1 picks the log
    // entry and 8 is the room for the answer. Log entries count from 0, so with three of them
    // entry 3 is past the end.
    struct Case {
        const char* what;
        std::string request;
        std::string answer;
    } cases[] = {
        {"status record", "C0 14 0000 0000 2C00",
         "00 2C00  5645534B 5C1A 3C00 " + kSerial +
             " 312E3030 00000000  01 00 00 00  00000000  00001000"},
        {"information record", "C0 20 0000 0000 4E00",
         "00 4E00  00000000 5C1A 3C00 " + kSerial +
             " 312E3030 00000000  312E3032 00000000  46314335 42303043"
             " B0040000 25000000 33313530 88130000 0C00 0700 0100 0000000000000000"},
        {"log count", "C0 1E 0000 0000 0400", "00 0400 03000000"},
        {"log entry 1", "C0 1F 0100 0000 0800", "00 0800 54010000 0201 0100"},
        {"log entry past the end", "C0 1F 0300 0000 0800", "01 0000"},
        {"short buffer gets the first bytes", "C0 14 0000 0000 0600", "00 0600 5645534B 5C1A"},
        {"cancel", "40 15 0000 0000 0000", "00 0000"},
        {"resume", "40 1D 0000 0000 0000", "00 0000"},
        {"unknown code", "C0 77 0000 0000 0400", "01 0000"},
        {"status asked as a set", "40 14 0000 0000 0000", "01 0000"},
        {"identification of a product without updates", "C0 23 0000 0000 0004", "01 0000"},
        {"get-ready of a product without updates", "40 24 0000 0000 0000", "01 0000"},
        {"port status", "A1 01 0000 0000 0100", "00 0100 18"},
        {"device id", "A1 00 0000 0000 0500", "00 0500 0032 4D4647"},  // length 0x32, "MFG"
    };
    for (const Case& c : cases) EXPECT_EQ(Exchange(Hex(c.request)), Hex(c.answer)) << c.what;
    PrinterCounters counters = printer_->Counters();
    // Stalled requests are counted as well, so the total is the size of the table. Adding a row
    // that stalls also changes the 5 below.
    EXPECT_EQ(counters.controlRequests, std::size(cases));
    EXPECT_EQ(counters.controlStalls, 5u);
    EXPECT_EQ(counters.vendorCancels, 1u);
    EXPECT_EQ(counters.vendorResumes, 1u);
}

TEST_F(VendorRequestTest, ScriptedLogAndStalls) {
    // Replaces the default log. The second entry has distinct bytes in every field, so its answer
    // shows the order: 0x01020304 travels as 04 03 02 01, 0xBEEF as EF BE.
    printer_->SetLog({{1, 2, 3}, {0x01020304, 0xBEEF, 0x0A0B}});
    // Just this entry stalls; it still belongs to the count of 2, and entry 1 stays readable.
    printer_->FailLogEntry(0);
    EXPECT_EQ(Exchange(Hex("C0 1E 0000 0000 0400")), Hex("00 0400 02000000"));
    EXPECT_EQ(Exchange(Hex("C0 1F 0000 0000 0800")), Hex("01 0000"));
    EXPECT_EQ(Exchange(Hex("C0 1F 0100 0000 0800")), Hex("00 0800 04030201 EFBE 0B0A"));
    printer_->StallRequest(kRequestStatus);
    EXPECT_EQ(Exchange(Hex("C0 14 0000 0000 2C00")), Hex("01 0000"));
    // An empty option ends the scripted stall, and the full record of 44 bytes, 0x2C, comes back.
    printer_->StallRequest(std::nullopt);
    EXPECT_EQ(Exchange(Hex("C0 14 0000 0000 2C00")).size(), 3u + 44u);
    printer_->ShortenAnswers(kRequestStatus, 6);
    EXPECT_EQ(Exchange(Hex("C0 14 0000 0000 2C00")), Hex("00 0600 5645534B 5C1A"));
    // The shortening is tied to one request code, so the log count still arrives whole.
    EXPECT_EQ(Exchange(Hex("C0 1E 0000 0000 0400")), Hex("00 0400 02000000"));
    printer_->ShortenAnswers(std::nullopt, 0);
    EXPECT_EQ(Exchange(Hex("C0 14 0000 0000 2C00")).size(), 3u + 44u);
}

// A cancel request drops the job the printer is busy with, as the job language's
// cancel does; a resume is recorded in the same job's log.
TEST_F(VendorRequestTest, CancelDropsTheJobInProgress) {
    printer_->SetPageTime(100000000);  // the page never finishes by itself
    test::TestClient stream;
    ASSERT_TRUE(stream.ConnectUnix(printer_->UsbSocketPath()));
    ASSERT_TRUE(stream.Send(test::kJobHeader + test::PageRecords(2, 64) + test::kEndOfJob));
    // The cancel acts on the job in progress, so the job must have arrived before the requests are
    // made.
    ASSERT_TRUE(printer_->WaitForJobReceived(1, std::chrono::seconds(10)));
    EXPECT_FALSE(printer_->Job(1)->finished);
    // The resume goes first, while the job is still there to record it.
    EXPECT_EQ(Exchange(Hex("40 1D 0000 0000 0000")), Hex("00 0000"));
    EXPECT_EQ(Exchange(Hex("40 15 0000 0000 0000")), Hex("00 0000"));
    // With the page time set above, the job could not end within ten seconds without the cancel.
    ASSERT_TRUE(printer_->WaitForJobFinished(1, std::chrono::seconds(10)));
    JobLog log = *printer_->Job(1);
    EXPECT_TRUE(log.cancelled);
    EXPECT_EQ(log.cancelRequests, 1u);
    EXPECT_EQ(log.resumeRequests, 1u);
    EXPECT_EQ(log.pagesPrinted, 0u);
}

// The Wi-Fi network record: read, replaced only by a whole record, back to the
// factory record on reset; the Wi-Fi status travels in byte 33 of the status record.
TEST_F(VendorRequestTest, KeepsTheNetworkRecord) {
    // Built from the default serial, the one the fixture's printer has, so it equals the record
    // the printer starts with.
    const NetworkRecordBytes factory = BuildFactoryNetworkRecord("VQ0000000001");
    auto withSetup = [](const char* setup, const Bytes& data) {
        Bytes out = Hex(setup);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    // The length 0xBC is 188, the size of the whole record.
    auto answerOf = [](const NetworkRecordBytes& record) {
        Bytes out = Hex("00 BC00");
        out.insert(out.end(), record.begin(), record.end());
        return out;
    };
    // Two changed bytes are enough to tell the stored record from the factory one when it is read
    // back.
    NetworkRecordBytes edited = factory;
    edited[2] = 'Z';
    edited[117] = 3;
    Bytes whole(edited.begin(), edited.end());
    // 187 bytes, and its setup packet says BB 00 to match: the request is consistent in itself and
    // stalls just because the record is not whole.
    Bytes shortOne(whole.begin(), whole.end() - 1);
    // The steps build on each other and must run in this order; the last field is the record the
    // printer must hold afterwards, also after a stall.
    struct Step {
        const char* what;
        Bytes request;
        Bytes answer;
        NetworkRecordBytes kept;
    } steps[] = {
        {"read at start", Hex("C0 25 0000 0000 BC00"), answerOf(factory), factory},
        {"a short record stalls", withSetup("40 26 0000 0000 BB00", shortOne), Hex("01 0000"),
         factory},
        {"a whole record replaces it", withSetup("40 26 0000 0000 BC00", whole), Hex("00 0000"),
         edited},
        {"read back", Hex("C0 25 0000 0000 BC00"), answerOf(edited), edited},
        {"read asked as a set", Hex("40 25 0000 0000 0000"), Hex("01 0000"), edited},
        {"reset", Hex("40 28 0000 0000 0000"), Hex("00 0000"), factory},
        {"reset asked as a get", Hex("C0 28 0000 0000 0000"), Hex("01 0000"), factory},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Exchange(s.request), s.answer) << s.what;
        EXPECT_EQ(printer_->NetworkRecord(), s.kept) << s.what;
    }
    PrinterCounters counters = printer_->Counters();
    // The first read and the read back. The stalled requests, the short write among them, leave
    // these counters alone.
    EXPECT_EQ(counters.networkReads, 2u);
    EXPECT_EQ(counters.networkWrites, 1u);
    EXPECT_EQ(counters.networkResets, 1u);

    // Ready, access-point error, not connected.
    for (uint8_t status : {3, 130, 0}) {
        printer_->SetWifiStatus(status);
        Bytes record = Exchange(Hex("C0 14 0000 0000 2C00"));
        ASSERT_EQ(record.size(), 3u + 44u);
        // Byte 33 of the record, behind the three bytes of the answer's head.
        EXPECT_EQ(record[3 + 33], status);
    }
}

TEST_F(VendorRequestTest, RecordBuildersFollowTheLayouts) {
    InformationFields f;
    f.serial = "0123456789ABCDEFXX";  // only 16 characters fit, without a terminator
    f.headResistor = "12345";
    InformationRecordBytes r = BuildInformationRecord(f);
    EXPECT_EQ(std::string(r.begin() + 8, r.begin() + 24), "0123456789ABCDEF");
    // The byte after the serial's field at 8 to 23: the two surplus characters must not spill into
    // it.
    EXPECT_EQ(r[24], 0);
    // The same for a four-character field at 56: the fifth character is dropped and byte 60 stays
    // zero.
    EXPECT_EQ(std::string(r.begin() + 56, r.begin() + 60), "1234");
    EXPECT_EQ(r[60], 0);
    // In the type byte C0 the top bit means device to host and the next one a vendor request. The
    // value bytes 02 01 read as 0x0102.
    ControlSetup s = ParseSetup(Hex("C0 1F 0201 0000 0800").data());
    EXPECT_TRUE(s.DeviceToHost());
    EXPECT_TRUE(s.Vendor());
    EXPECT_EQ(s.value, 0x0102);
    EXPECT_EQ(s.length, 8);
}

}  // namespace
}  // namespace emu
