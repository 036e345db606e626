// The emulated printer's encoding of the update protocol against the byte tables,
// written out by hand, and its reader of the PC's requests.
#include <gtest/gtest.h>

#include <string>

#include "UpdateBytes.h"
#include "UpdateProtocol.h"

namespace emu {
namespace {

using namespace emu::test;

// Device type 0x80506, boot loader 0x10203, firmware 0xA1403, flash 16, SDRAM 64,
// running its boot loader; texts "8.5.6", "1.2.3", "", "", "10.20.3", "", "".
Identification SampleIdentification() {
    Identification id;
    // The value 257, stored as the 01 01 in bytes 6 and 7 of kSampleRecord.
    id.opCode = kOpCodeBootLoader;
    id.flashSize = 16;
    id.sdramSize = 64;
    id.deviceType = 0x80506;
    id.bootVersion = 0x10203;
    id.firmwareVersion = 0xA1403;
    // Texts that are not set here stay empty, and in the record an empty text still takes its
    // terminating zero byte and has its own offset.
    id.texts[0] = "8.5.6";
    id.texts[1] = "1.2.3";
    id.texts[4] = "10.20.3";
    return id;
}
TEST(UpdateProtocolTest, MessagesMatchTheByteTables) {
    // A message as the builders make it beside the same message written out by hand, so a change
    // in byte order or in a constant shows up as a difference.
    struct Case {
        const char* what;
        Bytes built;
        Bytes wire;
    } cases[] = {
        {"identification record", BuildIdentification(SampleIdentification()), kSampleRecord},
        {"WHO_ARE_YOU ACK",
         BuildMessage(kMsgWhoAreYou, kCodeAck, BuildIdentification(SampleIdentification())),
         Cat(Hex("01100000"), kSampleRecord)},
        {"IAK 3 of 10", BuildMessage(kMsgUpdateFirmware, kCodeIak, PhasePayload(3, 10)),
         Hex("03300000 04000000 0300 0A00")},
        {"phase report of a get-ready", BuildMessage(kMsgGetReady, kCodePhase, PhasePayload(1, 2)),
         Hex("02200000 04000000 0100 0200")},
        {"GET_READY ACK", BuildMessage(kMsgGetReady, kCodeAck, EmptyPayload()),
         Hex("02100000 00000000")},
        {"UPDATE_FW ACK", BuildMessage(kMsgUpdateFirmware, kCodeAck, EmptyPayload()),
         Hex("03100000 00000000")},
        {"refused image", BuildMessage(kMsgUpdateFirmware, kCodeRefused, EmptyPayload()),
         Hex("03400000 00000000")},
        {"answer OK", PrefixedAnswer(kAnswerOk), Hex("0200 4F4B")},
        {"answer busy", PrefixedAnswer(kAnswerBusy), Cat(Hex("0B00"), Text("GRU_DEVBUSY"))},
        {"normal-mode identification",
         PrefixedAnswer(
             BuildMessage(kMsgWhoAreYou, kCodeAck, BuildIdentification(SampleIdentification()))),
         Cat(Hex("4200 01100000"), kSampleRecord)},
    };
    // EXPECT and not ASSERT, so one wrong message does not hide the others; the name tells which
    // one failed.
    for (const Case& c : cases) EXPECT_EQ(c.built, c.wire) << c.what;
}

TEST(UpdateProtocolTest, VersionTextsLeaveOutAZeroBuild) {
    // The version has one byte per number below its top byte, which is ignored: 0xFF000102 reads
    // as 0.1.2. Just the last number is dropped when zero, so 0 gives 0.0.
    struct Case {
        uint32_t version;
        const char* text;
    } cases[] = {{0xA1403, "10.20.3"}, {0x10200, "1.2"},      {0x80506, "8.5.6"},
                 {0, "0.0"},           {0xFF000102, "0.1.2"}, {0xFFFFFF, "255.255.255"}};
    // The version is printed in decimal on failure: 0xA1403 appears as 660483.
    for (const Case& c : cases) EXPECT_EQ(VersionText(c.version), c.text) << c.version;
}

TEST(UpdateProtocolTest, LongTextsAreCutSoARecordStaysReadable) {
    Identification id = SampleIdentification();
    for (auto& text : id.texts) text = std::string(100, 'x');
    Bytes record = BuildIdentification(id);
    ASSERT_LE(record.size(), kIdentificationMax);
    // The length field is compared by its lowest byte, which is enough here: 38 bytes before the
    // texts and seven texts of 21 make 185.
    EXPECT_EQ(record[0], record.size());
    // Each offset leads to a terminated text inside the record.
    for (size_t i = 0; i < kIdentificationTexts; ++i) {
        size_t field = kIdentificationTextOffsets + 2 * i;
        // An offset counts from its own field, not from the start of the record. In kSampleRecord
        // the first field, at byte 24, holds 14 and leads to 38; the second, at 26, holds 18 and
        // leads to 44.
        size_t start = field + (record[field] | record[field + 1] << 8);
        ASSERT_LT(start, record.size());
        // Reads up to the first zero byte, so a text without its terminator would run on into the
        // next one and fail the comparison.
        std::string text(reinterpret_cast<const char*>(record.data() + start));
        EXPECT_EQ(text, std::string(20, 'x')) << i;
    }
}

std::vector<UpdateRequest> FeedInPieces(UpdateRequestReader& reader, const Bytes& bytes,
                                        size_t piece) {
    std::vector<UpdateRequest> out;
    // The last piece may be shorter: 13 bytes in pieces of 5 go in as 5, 5 and 3. Requests gather
    // in one list over the calls.
    for (size_t at = 0; at < bytes.size(); at += piece)
        reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at), &out);
    return out;
}

TEST(UpdateProtocolTest, ReaderCutsRequestsWhateverThePieces) {
    const Bytes stream = Cat(Cat(Hex("01000000 00000000"), Hex("03000000 05000000 0102030405")),
                             Cat(Hex("04000000 00000000"), Hex("02000000 00000000")));
    // Pieces of 1 split every field, 7 ends one byte before the first head is complete, and 64
    // holds the whole stream of 37 bytes.
    for (size_t piece : {1, 2, 3, 7, 64}) {
        // A new reader for each size, so that nothing left over from one pass can help or disturb
        // the next.
        UpdateRequestReader reader(1024);
        auto requests = FeedInPieces(reader, stream, piece);
        ASSERT_EQ(requests.size(), 4u) << piece;
        EXPECT_EQ(requests[0].type, kMsgWhoAreYou);
        EXPECT_EQ(requests[1].type, kMsgUpdateFirmware);
        EXPECT_EQ(requests[1].code, kCodeRequest);
        EXPECT_EQ(requests[1].image, Hex("0102030405"));
        EXPECT_EQ(requests[2].type, kMsgReboot);
        EXPECT_EQ(requests[3].type, kMsgGetReady);
    }
}

TEST(UpdateProtocolTest, ReaderKeepsNoImageBeyondItsLimitAndCountsWhatArrived) {
    UpdateRequestReader reader(4);
    std::vector<UpdateRequest> out;
    // Announces 6 image bytes to a reader that keeps at most 4.
    Bytes head = Hex("03000000 06000000");
    reader.Feed(head.data(), head.size(), &out);
    Bytes three = Hex("AABBCC");
    reader.Feed(three.data(), three.size(), &out);
    // Bytes are counted as they arrive even though this image will not be kept; the count is how
    // progress inside an upload can be seen.
    EXPECT_EQ(reader.ImageBytesSoFar(), 3u);
    reader.Feed(three.data(), three.size(), &out);
    ASSERT_EQ(out.size(), 1u);
    // The request is still reported once its last byte is in, with its announced count but no
    // image, so that the engine can answer with a refusal.
    EXPECT_TRUE(out[0].imageTooLong);
    EXPECT_TRUE(out[0].image.empty());
    EXPECT_EQ(out[0].payloadCount, 6u);
    // The count belongs to the upload in progress and falls back to zero when that one is
    // complete.
    EXPECT_EQ(reader.ImageBytesSoFar(), 0u);
}

TEST(UpdateProtocolTest, ReaderTakesAnIdentificationRecordByItsOwnLength) {
    UpdateRequestReader reader(16);
    // This message has no payload count: after four bytes of head comes the record, whose first
    // field, 62, includes itself. Read as an ordinary count, it would swallow the first four bytes
    // of the reboot request behind it.
    Bytes stream = Cat(Cat(Hex("01100000"), kSampleRecord), Hex("04000000 00000000"));
    auto requests = FeedInPieces(reader, stream, 5);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, kCodeAck);
    EXPECT_EQ(requests[1].type, kMsgReboot);
}

TEST(UpdateProtocolTest, HugeCountOfAPlainMessageIsSkippedWithoutAllocation) {
    UpdateRequestReader reader(16);
    std::vector<UpdateRequest> out;
    Bytes head = Hex("01000000 FFFFFFFF");
    reader.Feed(head.data(), head.size(), &out);
    Bytes junk(4096, 0x55);
    // 65536 bytes of the announced 4294967295, so the message stays unfinished and nothing may be
    // reported.
    for (int i = 0; i < 16; ++i) reader.Feed(junk.data(), junk.size(), &out);
    EXPECT_TRUE(out.empty());
    // Without the reset the reboot request would be taken for more payload of the unfinished
    // message.
    reader.Reset();
    Bytes reboot = Hex("04000000 00000000");
    reader.Feed(reboot.data(), reboot.size(), &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, kMsgReboot);
}

}  // namespace
}  // namespace emu
