// The device protocol's messages against their wire bytes: one table of
// messages both ways, then the identification record and malformed input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "EmptyPayload.h"
#include "FirmwareImage.h"
#include "NoAnswerMessage.h"
#include "NoCommandMessage.h"
#include "NoWhoAreYouAnswer.h"
#include "PhaseInfo.h"
#include "WhoAreYouAnswer.h"
#include "WireBytes.h"

namespace {

// CreatePayload chooses the payload class from type and code, so both must be set first: UPDATE_FW
// gives a CFirmwareImage with REQUEST, a CPhaseInfo with IAK and a CEmptyPayload with ACK. Phase
// and Upload depend on this for their casts.
std::unique_ptr<CDeviceMessage> Request(BYTE type, BYTE code) {
    auto message = std::make_unique<CDeviceMessage>();
    message->SetType(type);
    message->SetCode(code);
    message->CreatePayload();
    return message;
}

// The unchecked cast is valid only for pairs that get a phase payload. The table uses UPDATE_FW
// with IAK and GET_READY_FOR_UPDATE with PHASE_REPORT; any new pair must have one too.
std::unique_ptr<CDeviceMessage> Phase(BYTE type, BYTE code, WORD id, WORD count) {
    auto message = Request(type, code);
    static_cast<CPhaseInfo*>(message->GetPayload())->SetPhase(id, count);
    return message;
}

// An empty image is allowed: it is stored as a header and a length of zero, with nothing behind.
std::unique_ptr<CDeviceMessage> Upload(const Bytes& image) {
    auto message = Request(UPDATE_FW, REQUEST);
    static_cast<CFirmwareImage*>(message->GetPayload())
        ->SetData(image.data(), static_cast<DWORD>(image.size()));
    return message;
}

// Normal-mode commands go out as six raw bytes with no header, length or terminator, so text must
// supply at least six characters.
std::unique_ptr<CDeviceMessage> Command(const char* text) {
    auto message = std::make_unique<CNoCommandMessage>();
    message->SetBytes(text, 6);
    return message;
}

// The length comes from the string, so an empty answer can be built as well. On the wire it
// precedes the text in two bytes, low byte first: the 11 characters of GRU_DEVBUSY give 0B 00.
std::unique_ptr<CDeviceMessage> Answer(const std::string& text) {
    auto message = std::make_unique<CNoAnswerMessage>();
    message->SetBytes(text.data(), static_cast<DWORD>(text.size()));
    return message;
}

// The emulated device's identification: device type 8.5.6, boot loader
// 1.2.3, firmware 10.20.3.
template <typename Message>
std::unique_ptr<CDeviceMessage> Identification() {
    // The same record fills the update-mode message and the normal-mode answer, which differ on
    // the wire by two leading zero bytes. Versions take one byte per part, so 10.20.3 becomes
    // 0x0A1403.
    auto message = std::make_unique<Message>();
    message->SetType(WHO_ARE_YOU);
    message->SetCode(ACK);
    auto* record = static_cast<CWhoAreYouAnswer*>(message->CreatePayload());
    record->SetDeviceType(0x80506);
    record->SetBootloaderVersion(0x10203);
    record->SetFirmwareVersion(0xA1403);
    return message;
}

// Each text offset counts from its own position, the first being byte 24. There 0x0E leads to byte
// 38, "8.5.6"; 0x12 at byte 26 leads to 44, "1.2.3"; 0x16 at byte 28 leads to 50, a lone zero and
// so an empty text. The length of 62 includes its own four bytes.
const Bytes kIdentificationRecord = {
    0x3E, 0x00, 0x00, 0x00,                          // length 62
    0x00, 0x00, 0x00, 0x00,                          // reserved, op-code not carried
    0x00, 0x00, 0x00, 0x00,                          // flash, SDRAM
    0x06, 0x05, 0x08, 0x00,                          // device type
    0x03, 0x02, 0x01, 0x00,                          // boot loader
    0x03, 0x14, 0x0A, 0x00,                          // firmware
    0x0E, 0x00, 0x12, 0x00, 0x16, 0x00, 0x15, 0x00,  // text offsets [0] to [3]
    0x14, 0x00, 0x1A, 0x00, 0x19, 0x00,              // [4] to [6]
    '8',  '.',  '5',  '.',  '6',  0,    '1',  '.',  '2', '.', '3', 0,
    0,    0,    '1',  '0',  '.',  '2',  '0',  '.',  '3', 0,   0,   0};

// The head is taken by value and extended, so the caller's bytes, such as a builder's record, stay
// as they were.
Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

struct WireCase {
    const char* name;
    // A recipe and not a finished message: the test framework copies its parameters, and a
    // unique_ptr cannot be copied. Each call builds a fresh message.
    std::function<std::unique_ptr<CDeviceMessage>()> make;
    Bytes bytes;
    // The payload class that loading the bytes makes (update-mode messages).
    const std::type_info* payload;
    // Whether the loaded message stores the same bytes again.
    bool roundTrip;
};

const std::vector<WireCase>& WireCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Some rows copy kIdentificationRecord, which must therefore be initialised before that
    // call.
    static const std::vector<WireCase> cases = {
        {"WhoAreYouRequest",
         [] { return Request(WHO_ARE_YOU, REQUEST); },
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         &typeid(CEmptyPayload),
         true},
        {"GetReadyRequest",
         [] { return Request(GET_READY_FOR_UPDATE, REQUEST); },
         {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         &typeid(CEmptyPayload),
         true},
        {"RebootRequest",
         [] { return Request(REBOOT, REQUEST); },
         {0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         &typeid(CEmptyPayload),
         true},
        {"RebootAck",
         [] { return Request(REBOOT, ACK); },
         {0x04, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         &typeid(CEmptyPayload),
         true},
        {"UploadIakPhase3Of10",
         [] { return Phase(UPDATE_FW, IAK, 3, 10); },
         {0x03, 0x30, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x0A, 0x00},
         &typeid(CPhaseInfo),
         true},
        {"UploadAck",
         [] { return Request(UPDATE_FW, ACK); },
         {0x03, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         &typeid(CEmptyPayload),
         true},
        {"GetReadyPhaseReport",
         [] { return Phase(GET_READY_FOR_UPDATE, PHASE_REPORT, 1, 5); },
         {0x02, 0x20, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 0x00},
         &typeid(CGetReadyPhaseInfo),
         true},
        {"GetReadyAckIsEmpty",
         [] { return Request(GET_READY_FOR_UPDATE, ACK); },
         {0x02, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         &typeid(CEmptyPayload),
         true},
        {"UploadRequest",
         [] {
             return Upload({0xAA, 0xBB, 0xCC});
         },
         {0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC},
         &typeid(CFirmwareImage),
         true},
        {"UploadRequestOfNoImage",
         [] { return Upload({}); },
         {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         &typeid(CFirmwareImage),
         true},
        {"HeaderWithoutPayload",
         [] { return std::make_unique<CDeviceMessage>(); },
         {0xFF, 0xFF, 0x00, 0x00},
         &typeid(CEmptyPayload),
         false},
        {"IdentificationAck", [] { return Identification<CDeviceMessage>(); },
         Concat({0x01, 0x10, 0x00, 0x00}, kIdentificationRecord), &typeid(CWhoAreYouAnswer), false},
        {"NoIdentificationCommand",
         [] { return Command("l2tstW"); },
         {'l', '2', 't', 's', 't', 'W'},
         nullptr,
         true},
        {"NoGetReadyCommand",
         [] { return Command("l2tstU"); },
         {'l', '2', 't', 's', 't', 'U'},
         nullptr,
         true},
        {"NoAnswerOk", [] { return Answer("OK"); }, {0x02, 0x00, 'O', 'K'}, nullptr, true},
        {"NoAnswerBusy", [] { return Answer("GRU_DEVBUSY"); },
         Concat({0x0B, 0x00}, Bytes{'G', 'R', 'U', '_', 'D', 'E', 'V', 'B', 'U', 'S', 'Y'}),
         nullptr, true},
        {"NoAnswerEmpty", [] { return Answer(""); }, {0x00, 0x00}, nullptr, true},
        {"NoIdentificationAnswer", [] { return Identification<CNoWhoAreYouAnswer>(); },
         Concat({0x00, 0x00, 0x01, 0x10, 0x00, 0x00}, kIdentificationRecord),
         &typeid(CWhoAreYouAnswer), false},
    };
    return cases;
}

// The test framework finds this by argument lookup and shows the case's name in its output in
// place of the raw bytes of the struct.
void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

class WireTable : public testing::TestWithParam<WireCase> {};

TEST_P(WireTable, StoresItsBytesAndLoadsThemBack) {
    const WireCase& c = GetParam();
    auto message = c.make();
    EXPECT_EQ(Encode(*message), c.bytes);

    // The bytes alone do not tell which message class they belong to, as normal-mode commands and
    // text answers have no common header. The kind of the original message selects the class to
    // decode into.
    auto loaded = Decoded(c.bytes, message->GetKind());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetKind(), message->GetKind());
    // A null payload entry marks the raw normal-mode commands and text answers, whose bytes carry
    // neither type nor code, so there is nothing to compare.
    if (c.payload != nullptr) {
        EXPECT_EQ(loaded->GetType(), message->GetType());
        EXPECT_EQ(loaded->GetCode(), message->GetCode());
        ASSERT_NE(loaded->GetPayload(), nullptr);
        const auto& payload = *loaded->GetPayload();
        // Applied to a reference to a polymorphic object, typeid gives the class the decoder
        // really created and not the declared base class.
        EXPECT_EQ(typeid(payload), *c.payload);
    }
    // HeaderWithoutPayload cannot come back the same: loading gives it an empty payload, and a
    // message with an empty payload stores four length bytes more than the original four-byte
    // header.
    if (c.roundTrip) {
        EXPECT_EQ(Encode(*loaded), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, WireTable, testing::ValuesIn(WireCases()),
                         [](const testing::TestParamInfo<WireCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(MessageCodec, LoadedPayloadsCarryTheirValues) {
    // The table compares classes and bytes; here the values are read through the accessors. The
    // four payload bytes 03 00 0A 00 are two 16-bit numbers, low byte first: phase 3 of 10.
    auto iak = Decoded({0x03, 0x30, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x0A, 0x00},
                       MK_DEVICE_MESSAGE);
    ASSERT_NE(iak, nullptr);
    EXPECT_EQ(iak->GetCode(), IAK);
    auto* phase = static_cast<CPhaseInfo*>(iak->GetPayload());
    EXPECT_EQ(phase->GetPhaseId(), 3);
    EXPECT_EQ(phase->GetPhaseCount(), 10);

    auto upload = Decoded({0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC},
                          MK_DEVICE_MESSAGE);
    ASSERT_NE(upload, nullptr);
    auto* image = static_cast<CFirmwareImage*>(upload->GetPayload());
    ASSERT_EQ(image->GetLength(), 3u);
    EXPECT_EQ(Bytes(image->GetData(), image->GetData() + 3), (Bytes{0xAA, 0xBB, 0xCC}));

    auto ok = Decoded({0x02, 0x00, 'O', 'K'}, MK_NO_ANSWER);
    ASSERT_NE(ok, nullptr);
    DWORD length = 0;
    const char* text = static_cast<CNoAnswerMessage*>(ok.get())->GetText(length);
    // The string is built from pointer and length, so the check does not depend on a terminator
    // behind the text.
    EXPECT_EQ(std::string(text, length), "OK");

    auto command = Decoded({'l', '2', 't', 's', 't', 'U'}, MK_NO_COMMAND);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(static_cast<CNoCommandMessage*>(command.get())->Is(kNoGetReadyCommand));
    EXPECT_FALSE(static_cast<CNoCommandMessage*>(command.get())->Is(kNoWhoAreYouCommand));
}

TEST(MessageCodec, FactoriesMakeTheTablesClasses) {
    const std::pair<int, const std::type_info*> kinds[] = {
        {MK_DEVICE_MESSAGE, &typeid(CDeviceMessage)},
        {MK_NO_COMMAND, &typeid(CNoCommandMessage)},
        {MK_NO_ANSWER, &typeid(CNoAnswerMessage)},
        {MK_NO_WHO_ARE_YOU_ANSWER, &typeid(CNoWhoAreYouAnswer)}};
    for (const auto& [kind, type] : kinds) {
        std::unique_ptr<CDeviceMessage> message(CreateMessage(kind));
        ASSERT_NE(message, nullptr) << kind;
        const CDeviceMessage& created = *message;
        EXPECT_EQ(typeid(created), *type);
        EXPECT_EQ(message->GetKind(), kind);
        // A new message has 255 as type and code and no payload until CreatePayload or a decode
        // supplies one. That is why the table's HeaderWithoutPayload row starts with FF FF.
        EXPECT_EQ(message->GetType(), 255);
        EXPECT_EQ(message->GetCode(), 255);
        EXPECT_EQ(message->GetPayload(), nullptr);
    }
    // A kind outside the table gives a null pointer, so callers with a computed kind have to check
    // the result.
    EXPECT_EQ(CreateMessage(4), nullptr);
    EXPECT_EQ(CreateMessage(-1), nullptr);

    // A key has the code in its high byte and the type in its low byte: 0x2002 is code 0x20 with
    // type 2. Pairs without a class of their own, even 0xFFFF, get a CEmptyPayload and not null.
    const std::pair<WORD, const std::type_info*> payloads[] = {
        {0x0003, &typeid(CFirmwareImage)},     {0x1001, &typeid(CWhoAreYouAnswer)},
        {0x2002, &typeid(CGetReadyPhaseInfo)}, {0x3003, &typeid(CPhaseInfo)},
        {0x0001, &typeid(CEmptyPayload)},      {0x1003, &typeid(CEmptyPayload)},
        {0xFFFF, &typeid(CEmptyPayload)}};
    for (const auto& [key, type] : payloads) {
        std::unique_ptr<CMessagePayload> payload(CreatePayload(key));
        ASSERT_NE(payload, nullptr);
        const CMessagePayload& created = *payload;
        EXPECT_EQ(typeid(created), *type) << key;
    }
}

// The identification record as a device writes it: offsets count from each
// offset's own position.
struct RecordBuilder {
    // The fixed part is 24 bytes of length, numbers and versions followed by seven two-byte text
    // offsets: 24 + 2 * 7 = 38. The texts start right behind it.
    Bytes record = Bytes(38, 0);
    Bytes texts;
    // Points slot index at the end of the texts so far, then appends the text and its terminator.
    // With "dev" already stored, slot 1 lies at byte 26, its text starts at 38 + 4 = 42, and the
    // offset is 16. A slot that is not set keeps offset 0, which leads to its own zero bytes and
    // reads as an empty text.
    void Text(size_t index, const std::string& text) {
        size_t position = 24 + 2 * index;
        size_t start = 38 + texts.size();
        record[position] = static_cast<std::uint8_t>(start - position);
        record[position + 1] = static_cast<std::uint8_t>((start - position) >> 8);
        texts.insert(texts.end(), text.begin(), text.end());
        texts.push_back(0);
    }
    // The answer's bytes with the length field set to the record's length
    // plus extra.
    Bytes Answer(int extra = 0) const {
        // Works on a joined copy, so the builder stays unchanged. The length overwrites the
        // record's first four bytes, low byte first; the four header bytes put in front are not
        // counted in it.
        Bytes whole = Concat(record, texts);
        DWORD length = static_cast<DWORD>(whole.size() + extra);
        for (int i = 0; i < 4; ++i) whole[i] = static_cast<std::uint8_t>(length >> (8 * i));
        return Concat({0x01, 0x10, 0x00, 0x00}, whole);
    }
};

// Gives null for a failed decode as well as for another payload class, so one check in the test
// covers both. The result points into the message, which must outlive it.
const CWhoAreYouAnswer* Record(const std::unique_ptr<CDeviceMessage>& message) {
    return message ? dynamic_cast<const CWhoAreYouAnswer*>(message->GetPayload()) : nullptr;
}

TEST(IdentificationRecord, DecodesFieldsAndFormattedTexts) {
    RecordBuilder builder;
    // These 20 bytes fill record bytes 4 to 23: two reserved, then op-code, flash and SDRAM as
    // 16-bit numbers and three 32-bit ones. With the low byte first, 01 01 is 257, 00 08 is 0x0800
    // and 78 56 34 12 is 0x12345678.
    Bytes fixed = {0x00, 0x00, 0x01, 0x01, 0x00, 0x08, 0x00, 0x02, 0x78, 0x56,
                   0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A};
    std::copy(fixed.begin(), fixed.end(), builder.record.begin() + 4);
    const char* texts[] = {"PhotoBox", "A", "B", "C", "7.1", "beta", "2026"};
    for (size_t i = 0; i < 7; ++i) builder.Text(i, texts[i]);

    auto message = Decoded(builder.Answer(), MK_DEVICE_MESSAGE);
    const CWhoAreYouAnswer* record = Record(message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetOpCode(), 257);
    EXPECT_EQ(record->GetFlashSize(), 0x0800);
    EXPECT_EQ(record->GetSdramSize(), 0x0200);
    EXPECT_EQ(record->GetDeviceType(), 0x12345678u);
    EXPECT_EQ(record->GetBootloaderVersion(), 0x01020304u);
    EXPECT_EQ(record->GetFirmwareVersion(), 0x0A0B0C0Du);
    // Text 0 stands alone as the device type. Texts 1 to 3 form the boot loader's line and 4 to 6
    // the firmware's, the second and third of each going into the brackets.
    EXPECT_EQ(Narrow(record->GetDeviceTypeText()), "PhotoBox");
    EXPECT_EQ(Narrow(record->GetBootloaderText()), "A  (B, C)");
    EXPECT_EQ(Narrow(record->GetFirmwareText()), "7.1  (beta, 2026)");
}

TEST(IdentificationRecord, EmulatedDevicesRecordReadsBackWithEmptyFurtherTexts) {
    auto message =
        Decoded(Concat({0x01, 0x10, 0x00, 0x00}, kIdentificationRecord), MK_DEVICE_MESSAGE);
    const CWhoAreYouAnswer* record = Record(message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetOpCode(), 0);
    EXPECT_EQ(record->GetDeviceType(), 0x80506u);
    EXPECT_EQ(record->GetBootloaderVersion(), 0x10203u);
    EXPECT_EQ(record->GetFirmwareVersion(), 0xA1403u);
    EXPECT_EQ(Narrow(record->GetDeviceTypeText()), "8.5.6");
    // Empty further texts do not remove the brackets, so a bare version reads back with "  (, )"
    // behind it.
    EXPECT_EQ(Narrow(record->GetBootloaderText()), "1.2.3  (, )");
    EXPECT_EQ(Narrow(record->GetFirmwareText()), "10.20.3  (, )");
}

TEST(IdentificationRecord, LengthCountingMoreThanTheMessageHoldsYieldsTheWholeRecord) {
    RecordBuilder builder;
    builder.record[12] = 0x42;
    for (size_t i = 0; i < 7; ++i) builder.Text(i, "t" + std::to_string(i));
    // The seven texts take 3 bytes each, so the record has 38 + 21 = 59 bytes while its length
    // field says 63. Unlike an image length that is too large, this does not fail the decode.
    auto message = Decoded(builder.Answer(4), MK_DEVICE_MESSAGE);
    const CWhoAreYouAnswer* record = Record(message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetDeviceType(), 0x42u);
    EXPECT_EQ(Narrow(record->GetDeviceTypeText()), "t0");
    EXPECT_EQ(Narrow(record->GetFirmwareText()), "t4  (t5, t6)");
}

TEST(IdentificationRecord, TextsOutsideTheRecordOrUnterminatedReadAsEmpty) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    // The record of texts "dev", "boot", "", "", "fw", "", "" with one text
    // offset or byte spoiled.
    const Case cases[] = {
        {"OffsetPastTheEnd",
         [](Bytes& answer) {
             // The 4 skips the message header and 24 is the position of the first text offset.
             // 0x7FFF leads far behind any byte of the answer.
             answer[4 + 24] = 0xFF;
             answer[4 + 25] = 0x7F;
         }},
        {"OffsetPastTheKeptBuffer",
         [](Bytes& answer) {
             // 0xC8 is 200, which leads to record byte 224: behind the 56 bytes of this record and
             // also behind the 196 bytes that are kept.
             answer[4 + 24] = 0xC8;
             answer[4 + 25] = 0x00;
         }},
        {"LastTextUnterminated", [](Bytes& answer) { answer.back() = 'x'; }},
    };
    for (const Case& c : cases) {
        RecordBuilder builder;
        const char* texts[] = {"dev", "boot", "", "", "fw", "", "zz"};
        for (size_t i = 0; i < 7; ++i) builder.Text(i, texts[i]);
        Bytes answer = builder.Answer();
        c.spoil(answer);
        auto message = Decoded(answer, MK_DEVICE_MESSAGE);
        const CWhoAreYouAnswer* record = Record(message);
        ASSERT_NE(record, nullptr) << c.name;
        // The overwritten byte is the terminator of text 6, the firmware's last one, so "zz" is
        // missing from the brackets while the other texts stay. In the other cases only text 0 has
        // a bad offset, so the boot loader's text must survive.
        if (std::string(c.name) == "LastTextUnterminated") {
            EXPECT_EQ(Narrow(record->GetFirmwareText()), "fw  (, )") << c.name;
            EXPECT_EQ(Narrow(record->GetDeviceTypeText()), "dev") << c.name;
        } else {
            EXPECT_EQ(Narrow(record->GetDeviceTypeText()), "") << c.name;
            EXPECT_EQ(Narrow(record->GetBootloaderText()), "boot  (, )") << c.name;
        }
    }
}

TEST(IdentificationRecord, RecordLongerThanTheBufferKeepsItsFirst196Bytes) {
    RecordBuilder builder;
    builder.Text(0, "early");
    // A text that starts inside the kept bytes but ends behind them, and one
    // that starts behind them.
    builder.Text(1, std::string(150, 'a') + std::string(100, 'b'));
    // "early" takes bytes 38 to 43, so the 250-character text starts at 44 and ends at 294, beyond
    // the kept 196. It reads as empty and is not cut short. This text starts at 295, wholly
    // outside.
    builder.Text(4, "late");
    Bytes answer = builder.Answer();
    // Guards the test's own premise: the record has to be longer than 196 bytes, not counting the
    // four header bytes, or nothing would be dropped.
    ASSERT_GT(answer.size(), 4u + 196u);
    auto message = Decoded(answer, MK_DEVICE_MESSAGE);
    const CWhoAreYouAnswer* record = Record(message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Narrow(record->GetDeviceTypeText()), "early");
    EXPECT_EQ(Narrow(record->GetBootloaderText()), "  (, )");
    EXPECT_EQ(Narrow(record->GetFirmwareText()), "  (, )");
}

TEST(MalformedMessages, LengthsBeyondTheBytesReceivedFailTheDecode) {
    const std::pair<const char*, std::pair<Bytes, int>> cases[] = {
        {"ImageLengthHuge",
         {{0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA}, MK_DEVICE_MESSAGE}},
        {"ImageLengthOneMore",
         {{0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC}, MK_DEVICE_MESSAGE}},
        {"AnswerLengthHuge", {{0xFF, 0xFF, 'O', 'K'}, MK_NO_ANSWER}},
        {"AnswerLengthOneMore", {{0x03, 0x00, 'O', 'K'}, MK_NO_ANSWER}},
    };
    // Decode is called directly because its result is what counts here. Both the largest possible
    // length and one that is a single byte too long must be refused, for images as well as for
    // text answers.
    for (const auto& [name, c] : cases) {
        std::unique_ptr<CDeviceMessage> message(CreateMessage(c.second));
        EXPECT_FALSE(Decode(c.first, *message)) << name;
    }
}

TEST(MalformedMessages, ShortFixedFieldsTakeWhatIsThere) {
    // A header cut short reads its missing bytes as zero and still gets a
    // payload; a phase report cut short keeps the phase it has.
    auto header = Decoded({0x03}, MK_DEVICE_MESSAGE);
    // The single byte 03 is the type; the missing code reads as 0, which is REQUEST, so the pair
    // selects the payload of an upload request.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetType(), UPDATE_FW);
    EXPECT_EQ(header->GetCode(), REQUEST);
    ASSERT_NE(header->GetPayload(), nullptr);

    // The payload length says 4 but one byte follows. It becomes the low byte of the phase number,
    // giving 7, and the missing count reads as 0.
    auto iak = Decoded({0x03, 0x30, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x07}, MK_DEVICE_MESSAGE);
    ASSERT_NE(iak, nullptr);
    auto* phase = static_cast<CPhaseInfo*>(iak->GetPayload());
    EXPECT_EQ(phase->GetPhaseId(), 7);
    EXPECT_EQ(phase->GetPhaseCount(), 0);

    // A command has a fixed size, so two received bytes still give a command of length 6.
    auto command = Decoded({'l', '2'}, MK_NO_COMMAND);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(static_cast<CNoCommandMessage*>(command.get())->GetLength(), 6u);
}

TEST(MessageCodec, LoadingReplacesTheOldPayload) {
    CDeviceMessage message;
    // The message starts with the CPhaseInfo of an upload report. Decoding a reboot
    // acknowledgement into it must replace type, code and payload together, or the old payload
    // would no longer fit the new pair.
    message.SetType(UPDATE_FW);
    message.SetCode(IAK);
    ASSERT_NE(message.CreatePayload(), nullptr);
    ASSERT_TRUE(Decode({0x04, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, message));
    EXPECT_EQ(message.GetType(), REBOOT);
    EXPECT_EQ(message.GetCode(), ACK);
    const auto& payload = *message.GetPayload();
    EXPECT_EQ(typeid(payload), typeid(CEmptyPayload));
}

}  // namespace
