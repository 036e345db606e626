// The printer's answers to the agent's own requests over TCP, byte for byte: the
// status, information, cancel and resume requests sent outside a job, with two
// blanks after "@PJL" as the agent writes them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "PhotoPrinter.h"
#include "TestClient.h"
#include "VendorRequests.h"

namespace emu::test {
namespace {

// The same line goes out in the request and is expected back as the first line of the reply, so
// one constant serves both sides.
const std::string kEcho = "@PJL ECHO Status at 09:05:07.0";

// Builds one request block closed by a UEL on both sides, with the echo line before the command
// because the reply also starts with the echo.
std::string AgentRequest(const std::string& command) {
    return kUelText + "@PJL\r\n" + kEcho + "\r\n" + command + "\r\n" + kUelText;
}

class LanRequests : public ::testing::Test {
protected:
    void SetUp() override {
        PrinterConfig config;
        config.tcp = true;
        // Port 0 lets the system pick a free port, which TcpPort() reports once Start has
        // succeeded.
        config.tcpPort = 0;
        config.serial = "SN0123456789ABCD";
        printer_ = std::make_unique<PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        ASSERT_TRUE(client_.ConnectTcp(printer_->TcpPort()));
    }
    // printer_ is set before the first assertion in SetUp, so this call has a printer even when
    // SetUp stopped early.
    void TearDown() override { printer_->Stop(); }

    // The check on Send is an EXPECT because an ASSERT returns without a value and does not
    // compile in a function that returns a string.
    std::string Ask(const std::string& command) {
        EXPECT_TRUE(client_.Send(AgentRequest(command)));
        return client_.ReadReply();
    }

    std::unique_ptr<PhotoPrinter> printer_;
    TestClient client_;
};

TEST_F(LanRequests, AreAnsweredByteForByte) {
    const std::string head = kEcho + "\r\n" + kUelText;
    // The request has two blanks after "@PJL" and the reply has one. The digits come from the
    // printer's own current record, so this checks the framing around the record and not its
    // fields.
    EXPECT_EQ(Ask("@PJL  INFO CURRENT_STATUS"),
              head + "@PJL INFO CURRENT_STATUS\r\nVQSTATUS=" + ToHex(printer_->CurrentRecord()) +
                  "\r\n" + kUelText);
    EXPECT_EQ(Ask("@PJL  CANCEL_JOB"),
              head + "@PJL CANCEL_JOB\r\nCANCEL_STATUS=\"0\"\r\n" + kUelText);
    // The first number becomes the cancel answer and the second the resume answer. Before this
    // call the cancel answer was "0".
    printer_->SetLanAnswers(1, 4);
    EXPECT_EQ(Ask("@PJL  CANCEL_JOB"),
              head + "@PJL CANCEL_JOB\r\nCANCEL_STATUS=\"1\"\r\n" + kUelText);
    EXPECT_EQ(Ask("@PJL  RESUME_JOB"),
              head + "@PJL RESUME_JOB\r\nRESUME_STATUS=\"4\"\r\n" + kUelText);

    std::string info = Ask("@PJL  INFO INFORMATIONS");
    const std::string key = head + "@PJL INFO INFORMATIONS\r\nVQCONFIG=";
    // After the key come two hex digits for each record byte, two bytes of line end and the
    // closing UEL. The size is asserted first because substr throws when its start lies past the
    // end. Record offset 8 is digit 16, and 16 characters take 32 digits.
    ASSERT_EQ(info.size(), key.size() + 2 * kInformationRecordSize + 2 + kUelSize);
    EXPECT_EQ(info.substr(0, key.size()), key);
    // The serial number's 16 characters sit at offset 8 of the record.
    EXPECT_EQ(info.substr(key.size() + 16, 32),
              ToHex(reinterpret_cast<const uint8_t*>("SN0123456789ABCD"), 16));

    // The two cancels are the one before and the one after SetLanAnswers.
    PrinterCounters counters = printer_->Counters();
    EXPECT_EQ(counters.lanCancels, 2u);
    EXPECT_EQ(counters.lanResumes, 1u);
    EXPECT_EQ(counters.infoRequests, 1u);
}

// The broken key has a colon where the equals sign belongs, while the value after it, quotes
// included, stays as it was.
TEST_F(LanRequests, GarbledKeysSpoilEveryKind) {
    printer_->SetGarble(ReplyGarble::BrokenKey);
    EXPECT_NE(Ask("@PJL  INFO INFORMATIONS").find("VQCONFIG:"), std::string::npos);
    EXPECT_NE(Ask("@PJL  CANCEL_JOB").find("CANCEL_STATUS:\"0\""), std::string::npos);
}

// Unlike AgentRequest this has no echo line, and a line end follows each UEL. The replies to it
// carry no UEL either, so the test reads them by length.
std::string Query(const std::string& what) {
    return kUelText + "\r\n@PJL INFO " + what + "\r\n" + kUelText + "\r\n";
}

TEST_F(LanRequests, IdentificationQueriesAreAnsweredFromTheScript) {
    ASSERT_TRUE(printer_->SetManufacturer("Corvane"));
    ASSERT_TRUE(printer_->SetModel("Tessaro Gamma"));
    ASSERT_TRUE(printer_->SetLanguages({"PCL", "POSTSCRIPT"}));
    // The body has no form feed at its end, so that each case below can add it or leave it out.
    const std::string config =
        "@PJL INFO CONFIG\r\nIN TRAYS [1 ENUMERATED]\r\n\tINTRAY1 PHOTO\r\n"
        "LANGUAGES [2 ENUMERATED]\r\n\tPCL\r\n\tPOSTSCRIPT\r\nMEMORY=33554432\r\n";
    struct Case {
        ReplyGarble garble;
        // With no value the count is that of the real list, here 2. The value 7 is announced while
        // two languages are still listed.
        std::optional<uint32_t> announced;
        std::string manufacturer, model, config;
    } cases[] = {
        {ReplyGarble::None, std::nullopt, "@PJL INFO MANUFACTURER\r\n\"Corvane\"\r\n\f",
         "@PJL INFO ID\r\n\"Tessaro Gamma\"\r\n\f", config + "\f"},
        {ReplyGarble::NoFormFeed, std::nullopt, "@PJL INFO MANUFACTURER\r\n\"Corvane\"\r\n",
         "@PJL INFO ID\r\n\"Tessaro Gamma\"\r\n", config},
        {ReplyGarble::Unquoted, 7, "@PJL INFO MANUFACTURER\r\nCorvane\r\n\f",
         "@PJL INFO ID\r\nTessaro Gamma\r\n\f",
         "@PJL INFO CONFIG\r\nIN TRAYS [1 ENUMERATED]\r\n\tINTRAY1 PHOTO\r\n"
         "LANGUAGES 7 ENUMERATED\r\n\tPCL\r\n\tPOSTSCRIPT\r\nMEMORY=33554432\r\n\f"},
    };
    for (const Case& c : cases) {
        printer_->SetGarble(c.garble);
        printer_->SetAnnouncedLanguageCount(c.announced);
        // Each pair holds a const char* and a string whatever the length of its literal, so the
        // three have one type and can share a braced list.
        for (const auto& [query, reply] :
             {std::pair{"MANUFACTURER", c.manufacturer}, std::pair{"ID", c.model},
              std::pair{"CONFIG", c.config}}) {
            ASSERT_TRUE(client_.Send(Query(query)));
            EXPECT_EQ(client_.ReadExactly(reply.size()), reply) << query;
        }
    }
    // Three garble settings times three queries make nine.
    EXPECT_EQ(printer_->Counters().identityRequests, 9u);
    // A list of 65 languages and a model name of 201 characters are both refused.
    EXPECT_FALSE(printer_->SetLanguages(std::vector<std::string>(65, "PCL")));
    EXPECT_FALSE(printer_->SetModel(std::string(201, 'M')));
}

// The line-printer port of a network printer, on the printer's own loopback
// address, beside the raw port.
TEST(LanLprPort, TakesConnectionsBesideTheRawPort) {
    // The ports are fixed here, unlike in the fixture, so the test can check that both are
    // reported as configured.
    PrinterConfig config;
    config.tcp = true;
    config.tcpHost = "127.0.0.71";
    config.tcpPort = 9100;
    config.lprPort = 9700;
    PhotoPrinter printer(config);
    std::string error;
    ASSERT_TRUE(printer.Start(&error)) << error;
    EXPECT_EQ(printer.TcpPort(), 9100);
    EXPECT_EQ(printer.LprPort(), 9700);
    for (uint16_t port : {9100, 9700}) {
        // The client lives for one turn of the loop. The wait below for two closed connections
        // counts on each one ending with its client.
        TestClient client;
        EXPECT_TRUE(client.ConnectTcp(port, "127.0.0.71")) << port;
    }
    EXPECT_TRUE(printer.WaitForConnectionsClosed(2, std::chrono::seconds(10)));
    printer.Stop();
}

}  // namespace
}  // namespace emu::test
