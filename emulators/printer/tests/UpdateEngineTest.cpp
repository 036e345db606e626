// The emulated printer's firmware update as bytes in and steps out: normal mode on
// the serial port and the vendor requests, the boot loader's exchanges, the upload
// with its progress, the reboot into the new version, and the scripted faults.
#include <gtest/gtest.h>

#include "UpdateBytes.h"
#include "UpdateEngine.h"

namespace emu {
namespace {

using namespace emu::test;
using Kind = UpdateStep::Kind;

// The same values as in kSampleRecord, so that a test can compare a whole identification answer
// with that record byte for byte.
UpdateSettings SampleSettings() {
    UpdateSettings s;
    s.deviceType = 0x80506;
    s.bootVersion = 0x10203;
    s.firmwareVersion = 0xA1403;
    s.flashSize = 16;
    s.sdramSize = 64;
    // Emptied because the record these settings are compared with has text for the three versions
    // and nothing else.
    s.bootCheck.clear();
    s.firmwareCheck.clear();
    // Counted in bytes: the 40-byte upload below fits, one of 65 bytes is refused.
    s.imageLimit = 64;
    return s;
}

// Hands the text over in one call, so a test that wants a command split calls this twice and
// relies on the engine keeping the unfinished part.
UpdateSteps Serial(UpdateEngine& engine, const std::string& text) {
    return engine.OnSerialBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
UpdateSteps Update(UpdateEngine& engine, const Bytes& bytes) {
    return engine.OnUpdateBytes(bytes.data(), bytes.size());
}
// The bytes of the Send steps, one entry per step; other steps as their kind.
std::vector<Bytes> Sent(const UpdateSteps& steps) {
    std::vector<Bytes> out;
    // Steps of other kinds are left out, so a comparison of this result does not show a pause or a
    // reboot; Kinds is there for those.
    for (const auto& s : steps)
        if (s.kind == Kind::Send) out.push_back(s.bytes);
    return out;
}
std::vector<Kind> Kinds(const UpdateSteps& steps) {
    std::vector<Kind> out;
    for (const auto& s : steps) out.push_back(s.kind);
    return out;
}

// The first byte is the message type, the second is 0 in a request and 0x10 in its ACK, and the
// last four count the payload bytes, none here.
const Bytes kWhoAreYou = Hex("01000000 00000000");
const Bytes kGetReady = Hex("02000000 00000000");
const Bytes kReboot = Hex("04000000 00000000");
Bytes UploadRequest(const Bytes& image) {
    Bytes r = Hex("03000000");
    uint32_t n = static_cast<uint32_t>(image.size());
    // The count goes out low byte first: the 65-byte image of the limit test gives 41 00 00 00.
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(n >> (8 * i)));
    return Cat(r, image);
}
// The IAKs 0 to 10 of 10, then the ACK.
std::vector<Bytes> UploadAnswers() {
    std::vector<Bytes> out;
    // Both ends are included, which makes eleven IAKs. The payload is two 16-bit numbers, the
    // phase and the total, so phase 3 ends in 03 00 0A 00.
    for (uint8_t phase = 0; phase <= 10; ++phase)
        out.push_back(Cat(Hex("03300000 04000000"), Bytes{phase, 0, 10, 0}));
    out.push_back(Hex("03100000 00000000"));
    return out;
}

TEST(UpdateEngineTest, SerialCommandsAreAnsweredWithPrefixedAnswers) {
    UpdateEngine engine(SampleSettings());
    // The prefix 0x42 is 66, the bytes after it: 4 of message head and the 62 of the record. The
    // prefix does not count itself.
    Bytes identification = Cat(Hex("4200 01100000"), SampleRecordInNormalMode());
    EXPECT_EQ(Sent(Serial(engine, "l2tstW")), std::vector<Bytes>{identification});
    // Split anywhere and several in one piece.
    EXPECT_TRUE(Serial(engine, "l2t").empty());
    // The first three characters finish the command begun in the call before, the rest is a second
    // command, and both are answered in order.
    EXPECT_EQ(Sent(Serial(engine, "stWl2tstW")),
              (std::vector<Bytes>{identification, identification}));
    // Unknown commands get no answer, as the firmware does.
    EXPECT_TRUE(Serial(engine, "l2tstX").empty());
    // The plain command, the split one, the one behind it and the unknown one: a command without
    // an answer is counted too.
    EXPECT_EQ(engine.Counters().serialCommands, 4u);
    EXPECT_EQ(engine.Mode(), UpdateMode::Normal);
}

TEST(UpdateEngineTest, GetReadyOnSerialRestartsIntoTheBootLoaderUnlessBusy) {
    UpdateEngine engine(SampleSettings());
    engine.SetBusy(true);
    // The refusal is an answer with a length prefix, 0x0B for its 11 characters, and it leaves the
    // mode alone.
    EXPECT_EQ(Sent(Serial(engine, "l2tstU")),
              std::vector<Bytes>{Cat(Hex("0B00"), Text("GRU_DEVBUSY"))});
    EXPECT_EQ(engine.Mode(), UpdateMode::Normal);

    engine.SetBusy(false);
    // Both commands arrive in one piece. The first one ends normal mode, so the second must be
    // dropped although its bytes were already delivered. The OK comes before the mode change,
    // while there is still a port to send it on.
    UpdateSteps steps = Serial(engine, "l2tstUl2tstW");
    EXPECT_EQ(Kinds(steps), (std::vector<Kind>{Kind::Send, Kind::EnterUpdateMode}));
    EXPECT_EQ(steps[0].bytes, Hex("0200 4F4B"));
    EXPECT_EQ(engine.Mode(), UpdateMode::Update);
    // The port is gone with the firmware: nothing more is answered on it.
    EXPECT_TRUE(Serial(engine, "l2tstW").empty());
}

TEST(UpdateEngineTest, VendorRequestsIdentifyAndGetReadyOrStall) {
    UpdateEngine engine(SampleSettings());
    // The same message as on the serial port but without the two length bytes.
    EXPECT_EQ(engine.OnIdentifyRequest(), Cat(Hex("01100000"), SampleRecordInNormalMode()));

    UpdateSteps after;
    engine.SetBusy(true);
    // False stands for a stalled request, and no step may be handed out with it, or the caller
    // would restart a busy printer.
    EXPECT_FALSE(engine.OnGetReadyRequest(&after));
    EXPECT_TRUE(after.empty());
    engine.SetBusy(false);
    engine.SetSilent(true);
    EXPECT_FALSE(engine.OnIdentifyRequest().has_value());
    EXPECT_FALSE(engine.OnGetReadyRequest(&after));
    engine.SetSilent(false);
    ASSERT_TRUE(engine.OnGetReadyRequest(&after));
    // There is no Send step as on the serial port: the true result is the whole answer.
    EXPECT_EQ(Kinds(after), std::vector<Kind>{Kind::EnterUpdateMode});
    // The USB node is gone in update mode.
    EXPECT_FALSE(engine.OnIdentifyRequest().has_value());
}

TEST(UpdateEngineTest, BootLoaderIdentifiesUploadsAndRebootsIntoTheNewVersion) {
    UpdateEngine engine(SampleSettings());
    UpdateSteps after;
    ASSERT_TRUE(engine.OnGetReadyRequest(&after));
    EXPECT_TRUE(engine.OnUpdateConnected().empty());

    // Now the record is compared unchanged, with 01 01 in bytes 6 and 7: op-code 257 tells the PC
    // that the boot loader is answering.
    EXPECT_EQ(Sent(Update(engine, kWhoAreYou)),
              std::vector<Bytes>{Cat(Hex("01100000"), kSampleRecord)});
    EXPECT_EQ(Sent(Update(engine, kGetReady)), std::vector<Bytes>{Hex("02100000 00000000")});

    Bytes image = Text("new firmware image");
    EXPECT_EQ(Sent(Update(engine, UploadRequest(image))), UploadAnswers());
    EXPECT_EQ(engine.LastImage(), image);
    EXPECT_EQ(engine.FirmwareVersion(), 0xA1403u);  // flashed, not yet running

    EXPECT_EQ(Kinds(Update(engine, kReboot)), std::vector<Kind>{Kind::Reboot});
    EXPECT_EQ(engine.Mode(), UpdateMode::Normal);
    // With no next version scripted, an accepted image raises the lowest byte by one, from 10.20.3
    // to 10.20.4, and the reboot makes it visible.
    EXPECT_EQ(engine.FirmwareVersion(), 0xA1404u);
    Bytes identification = *engine.OnIdentifyRequest();
    // The message head takes 4 bytes, and the firmware version starts at byte 20 of the record,
    // low byte first.
    EXPECT_EQ(identification[4 + 20], 0x04);  // the firmware number
    EXPECT_EQ(engine.CurrentIdentification().texts[4], "10.20.4");
    EXPECT_EQ(engine.Counters().imagesAccepted, 1u);
    EXPECT_EQ(engine.Counters().reboots, 1u);
}

TEST(UpdateEngineTest, FlashPhasesArePacedAndTheNextVersionIsScriptable) {
    UpdateEngine engine(SampleSettings());
    engine.SetPhaseTime(300);
    engine.SetNextFirmware(0xB0000);
    UpdateSteps after;
    ASSERT_TRUE(engine.OnGetReadyRequest(&after));
    UpdateSteps steps = Update(engine, UploadRequest(Text("x")));
    // Each answer, the final one too, after a phase's time.
    ASSERT_EQ(steps.size(), 24u);
    // Eleven IAKs and the ACK, with a pause before each, make the 24 steps: answer 11, the ACK, is
    // step 23 and its pause step 22.
    for (size_t answer = 0; answer <= 11; ++answer) {
        EXPECT_EQ(steps[2 * answer].kind, Kind::Pause);
        EXPECT_EQ(steps[2 * answer].ms, 300u);
        EXPECT_EQ(steps[2 * answer + 1].bytes, UploadAnswers()[answer]);
    }
    Update(engine, kReboot);
    // 0xB0000 is 11.0.0, whose zero build is left out of the text.
    EXPECT_EQ(engine.CurrentIdentification().texts[4], "11.0");
}

TEST(UpdateEngineTest, ImageBeyondTheLimitIsRefusedAndInstallsNothing) {
    UpdateEngine engine(SampleSettings());
    UpdateSteps after;
    ASSERT_TRUE(engine.OnGetReadyRequest(&after));
    // One byte more than the limit of 64.
    EXPECT_EQ(Sent(Update(engine, UploadRequest(Bytes(65, 1)))),
              std::vector<Bytes>{Hex("03400000 00000000")});
    EXPECT_EQ(engine.Counters().imagesRefused, 1u);
    Update(engine, kReboot);
    EXPECT_EQ(engine.FirmwareVersion(), 0xA1403u);
}

TEST(UpdateEngineTest, StaleAnswersWaitForTheNextPcThatOpensTheDevice) {
    UpdateEngine engine(SampleSettings());
    UpdateSteps after;
    ASSERT_TRUE(engine.OnGetReadyRequest(&after));
    EXPECT_TRUE(engine.SetStaleAnswers(2).empty());  // nobody has the device open
    // Nothing has been answered yet that could be copied, so the kinds are checked and not the
    // bytes.
    UpdateSteps steps = engine.OnUpdateConnected();
    EXPECT_EQ(Kinds(steps), (std::vector<Kind>{Kind::Send, Kind::Send}));
    Update(engine, kGetReady);
    // Scripted while open: at once, a copy of the last answer.
    EXPECT_EQ(Sent(engine.SetStaleAnswers(3)), std::vector<Bytes>(3, Hex("02100000 00000000")));
    engine.OnUpdateDisconnected();
    // Delivered stale answers are used up, so opening the device again brings none.
    EXPECT_TRUE(engine.OnUpdateConnected().empty());
}

TEST(UpdateEngineTest, UnpluggedMidUploadAnswersNothingUntilPowerCycled) {
    UpdateEngine engine(SampleSettings());
    engine.UnplugAfterImageBytes(10);
    UpdateSteps after;
    ASSERT_TRUE(engine.OnGetReadyRequest(&after));
    Bytes request = UploadRequest(Bytes(40, 7));
    // Eight bytes of head and 4 of the image, still short of the 10 after which the plug is
    // pulled.
    EXPECT_TRUE(Update(engine, Bytes(request.begin(), request.begin() + 12)).empty());
    // This piece brings the image to 12 bytes and so passes the mark in its middle; the mark need
    // not fall on the end of a piece.
    EXPECT_EQ(Kinds(Update(engine, Bytes(request.begin() + 12, request.begin() + 20))),
              std::vector<Kind>{Kind::Unplug});
    EXPECT_TRUE(engine.Unplugged());
    EXPECT_TRUE(Update(engine, Bytes(request.begin() + 20, request.end())).empty());
    EXPECT_TRUE(Update(engine, kWhoAreYou).empty());

    EXPECT_EQ(Kinds(engine.PowerCycle()), std::vector<Kind>{Kind::Reboot});
    EXPECT_EQ(engine.Mode(), UpdateMode::Normal);
    EXPECT_FALSE(engine.Unplugged());
    // The upload never completed, so the old version is still the one that starts.
    EXPECT_EQ(engine.FirmwareVersion(), 0xA1403u);
}

TEST(UpdateEngineTest, SilentDeviceReadsButNeverAnswers) {
    UpdateEngine engine(SampleSettings());
    engine.SetSilent(true);
    // The get-ready command is read and counted but not carried out, so the mode stays Normal
    // below.
    EXPECT_TRUE(Serial(engine, "l2tstWl2tstU").empty());
    EXPECT_EQ(engine.Counters().serialCommands, 2u);
    EXPECT_EQ(engine.Mode(), UpdateMode::Normal);
    // A silent device refuses the get-ready request, so the silence is lifted just for the way
    // into update mode.
    engine.SetSilent(false);
    UpdateSteps after;
    ASSERT_TRUE(engine.OnGetReadyRequest(&after));
    engine.SetSilent(true);
    EXPECT_TRUE(Update(engine, kWhoAreYou).empty());
    EXPECT_TRUE(Update(engine, UploadRequest(Text("abc"))).empty());
    EXPECT_EQ(engine.Counters().updateRequests, 2u);
    // The image was complete and within the limit, yet a silent device does not take it.
    EXPECT_EQ(engine.Counters().imagesAccepted, 0u);
}

}  // namespace
}  // namespace emu
