// The device controls of both modes against a scripted channel that stands where
// the device would be: what goes on the wire, how answers are read, and how each
// exchange ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceBytes.h"
#include "DeviceControlFU.h"
#include "DeviceControlNO.h"
#include "ScriptedChannel.h"
#include "UploadRecorder.h"

using namespace devbytes;
using Answer = CScriptedChannel::Answer;

namespace {

// The numbers start at 1 so that a field the control leaves untouched cannot pass for a decoded 0,
// as in the normal-mode test that expects opCode 0.
struct Identified {
    CString deviceType, firmware, bootloader;
    DWORD ulDeviceType = 1, ulBootloader = 1, ulFirmware = 1;
    WORD opCode = 1;

    bool Ask(CDeviceControl& control) {
        return control.WhoAreYou(deviceType, firmware, bootloader, ulDeviceType, ulBootloader,
                                 ulFirmware, opCode);
    }
};

CString Framework(const char* text) { return CString(text); }

// ---- upload --------------------------------------------------------------------

struct UploadCase {
    const char* name;
    // What the channel hands to successive reads, in order.
    std::vector<Answer> script;
    // The phase id and phase count of each report that the recorder should receive.
    std::vector<std::pair<WORD, WORD>> progress;
    bool succeeds;
    bool failWrites = false;
};

std::vector<UploadCase> UploadCases() {
    std::vector<UploadCase> cases;
    // The final answer ends the upload even though the last phase seen was 1 of 10, so success
    // does not depend on reaching the count.
    cases.push_back({"two phases then the final answer",
                     {Answer{Iak(0, 10)}, Answer{Iak(1, 10)}, Answer{Ack(kUpdateFw)}},
                     {{0, 10}, {1, 10}},
                     true});
    cases.push_back({"final answer before any phase", {Answer{Ack(kUpdateFw)}}, {}, true});
    cases.push_back({"the request cannot be written", {}, {}, false, true});
    // The second answer carries a valid phase record, but its code is kPhase and not kIak. The
    // upload fails and phase 1 is not reported.
    cases.push_back({"an unexpected answer",
                     {Answer{Iak(0, 4)}, Answer{Message(kUpdateFw, kPhase, Phase(1, 4))}},
                     {{0, 4}},
                     false});
    // The code is that of an acknowledgement, but the message type is kReboot and the payload is
    // four zero bytes, so there is no phase to report.
    cases.push_back({"an intermediate code without a phase record",
                     {Answer{Message(kReboot, kIak, Empty())}},
                     {},
                     false});
    cases.push_back({"the connection is lost",
                     {Answer{Iak(0, 10)}, CScriptedChannel::Lost()},
                     {{0, 10}},
                     false});
    // With a bound of 3, for example, this gives two failures and then the final answer, which
    // must still be accepted.
    std::vector<Answer> retried(CDeviceControlFU::kMaxFailedReads - 1, CScriptedChannel::Failure());
    retried.push_back(Answer{Ack(kUpdateFw)});
    cases.push_back({"failed reads below the bound are retried", retried, {}, true});
    // One failure more than the bound is scripted, so the script does not run out before the bound
    // is reached.
    cases.push_back(
        {"failed reads up to the bound end the upload",
         std::vector<Answer>(CDeviceControlFU::kMaxFailedReads + 1, CScriptedChannel::Failure()),
         {},
         false});
    return cases;
}

TEST(DeviceControlFUUpload, FollowsTheDevicesAcknowledgements) {
    const Bytes image{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11};
    for (const UploadCase& c : UploadCases()) {
        SCOPED_TRACE(c.name);
        CScriptedChannel channel(c.script);
        if (c.failWrites) channel.FailWrites();
        CDeviceControlFU control;
        control.SetChannel(&channel);
        CUploadRecorder recorder;
        // Starting succeeds even in the case where the request cannot be written; that failure
        // shows later, in UploadSucceeded.
        ASSERT_TRUE(
            control.StartFWUpload(image.data(), static_cast<long>(image.size()), &recorder));
        // Progress and result are read after this wait, since a successful start says nothing
        // about the outcome. The recorder is also destroyed before the control and the channel, so
        // the upload must be done with it by the end of the loop body.
        recorder.WaitFinished();
        EXPECT_EQ(c.progress, recorder.Progress());
        EXPECT_EQ(1, recorder.Finished());
        EXPECT_EQ(c.succeeds, control.UploadSucceeded());
        if (!c.failWrites) {
            ASSERT_FALSE(channel.Written().empty());
            // For this image the request is 14 bytes: 03 00 00 00, the length 06 00 00 00, then
            // the six image bytes, including the zero in the middle.
            EXPECT_EQ(UploadRequest(image), channel.Written().front());
        }
    }
}

TEST(DeviceControlFUUpload, ResultIsFalseBeforeTheFirstUploadAndKeepsTheLastOutcome) {
    // One script serves both uploads: the first takes the final answer, the second the lost
    // connection.
    CScriptedChannel channel({Answer{Ack(kUpdateFw)}, CScriptedChannel::Lost()});
    CDeviceControlFU control;
    control.SetChannel(&channel);
    EXPECT_FALSE(control.UploadSucceeded());
    const BYTE byte = 7;
    // The same control runs twice, so the second result must replace the first. Each round has its
    // own recorder, so the wait cannot be satisfied by the earlier upload.
    for (bool expected : {true, false}) {
        CUploadRecorder recorder;
        ASSERT_TRUE(control.StartFWUpload(&byte, 1, &recorder));
        recorder.WaitFinished();
        EXPECT_EQ(expected, control.UploadSucceeded());
    }
}

// ---- update-mode exchanges --------------------------------------------------------------

TEST(DeviceControlFU, IdentifiesTheBootLoader) {
    Identification id;
    id.opCode = 257;
    id.texts[1] = "A";
    id.texts[2] = "B";
    id.texts[3] = "C";
    CScriptedChannel channel({Answer{WhoAreYouAck(id)}});
    CDeviceControlFU control;
    control.SetChannel(&channel);
    Identified out;
    ASSERT_TRUE(out.Ask(control));
    EXPECT_EQ(std::vector<Bytes>{Request(kWhoAreYou)}, channel.Written());
    EXPECT_EQ(Framework("8.5.6"), out.deviceType);
    // The three boot loader texts become one string, the first followed by two spaces and the
    // other two in brackets. Empty texts keep the brackets and the comma, as the firmware line
    // shows.
    EXPECT_EQ(Framework("A  (B, C)"), out.bootloader);
    EXPECT_EQ(Framework("10.20.3  (, )"), out.firmware);
    EXPECT_EQ(0x80506u, out.ulDeviceType);
    // The number is a field of its own in the record: replacing the text "1.2.3" by "A" does not
    // change it.
    EXPECT_EQ(0x10203u, out.ulBootloader);
    EXPECT_EQ(0xA1403u, out.ulFirmware);
    EXPECT_EQ(257, out.opCode);
}

TEST(DeviceControlFU, IdentificationFailsWithoutAnIdentificationAnswer) {
    const std::vector<std::pair<const char*, Answer>> cases = {
        {"no answer", CScriptedChannel::Failure()},
        {"another message's answer", Answer{Ack(kReboot)}},
        {"a request instead of the answer", Answer{Request(kWhoAreYou)}},
    };
    // The last two cases each break one condition: Ack(kReboot) has the right code with the wrong
    // type, Request(kWhoAreYou) the right type with the wrong code.
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        CScriptedChannel channel({answer});
        CDeviceControlFU control;
        control.SetChannel(&channel);
        Identified out;
        EXPECT_FALSE(out.Ask(control));
    }
}

TEST(DeviceControlFU, RebootSendsTheRequestAndClosesWithoutWaiting) {
    CScriptedChannel channel;
    CDeviceControlFU control;
    control.SetChannel(&channel);
    // In update mode the device needs no preparation, so this succeeds without writing anything.
    EXPECT_TRUE(control.GetReadyForUpdate());
    EXPECT_TRUE(channel.Written().empty());
    EXPECT_TRUE(control.Reboot());
    EXPECT_EQ(std::vector<Bytes>{Request(kReboot)}, channel.Written());
    EXPECT_EQ(0, channel.Reads());
    EXPECT_FALSE(channel.IsOpen());

    CScriptedChannel refusing;
    refusing.FailWrites();
    control.SetChannel(&refusing);
    EXPECT_FALSE(control.Reboot());
    // The channel is closed after a request that went out; when the write fails it stays open.
    EXPECT_TRUE(refusing.IsOpen());
}

// ---- normal-mode exchanges --------------------------------------------------------------

TEST(DeviceControlNO, IdentifiesTheRunningFirmware) {
    // The answer is the same message as in update mode, with a two-byte count in front.
    CScriptedChannel channel({Answer{Counted(WhoAreYouAck(Identification{}))}});
    CDeviceControlNO control;
    control.SetChannel(&channel);
    Identified out;
    ASSERT_TRUE(out.Ask(control));
    EXPECT_EQ(std::vector<Bytes>{Command("l2tstW")}, channel.Written());
    EXPECT_EQ(Framework("8.5.6"), out.deviceType);
    EXPECT_EQ(Framework("10.20.3  (, )"), out.firmware);
    EXPECT_EQ(0xA1403u, out.ulFirmware);
    EXPECT_EQ(0, out.opCode);

    CScriptedChannel silent({CScriptedChannel::Failure()});
    control.SetChannel(&silent);
    EXPECT_FALSE(out.Ask(control));
}

TEST(DeviceControlNO, GetReadySucceedsUnlessTheDeviceIsBusy) {
    struct Case {
        const char* name;
        Answer answer;
        bool ready;
    };
    // The count covers 13 bytes, but the text ends at the zero, so it still reads as busy.
    // "GRU_DEVBUSYX" below has no zero and is a different text, so it counts as ready: the
    // comparison takes the whole text, not a prefix.
    Bytes busyWithTail = Command("GRU_DEVBUSY");
    busyWithTail.push_back(0);
    busyWithTail.push_back('x');
    const std::vector<Case> cases = {
        {"answered OK", Answer{Text("OK")}, true},
        {"not answered: the device restarts", CScriptedChannel::Failure(), true},
        {"answered busy", Answer{Text("GRU_DEVBUSY")}, false},
        {"answered busy up to a zero byte", Answer{Counted(busyWithTail)}, false},
        {"answered with a longer text", Answer{Text("GRU_DEVBUSYX")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedChannel channel({c.answer});
        CDeviceControlNO control;
        control.SetChannel(&channel);
        EXPECT_EQ(c.ready, control.GetReadyForUpdate());
        EXPECT_EQ(std::vector<Bytes>{Command("l2tstU")}, channel.Written());
        // Ready closes the channel, with or without an answer; busy leaves it open.
        EXPECT_EQ(!c.ready, channel.IsOpen()) << "a ready device's channel is closed";
    }
}

TEST(DeviceControlNO, NeitherRebootsNorUploads) {
    CScriptedChannel channel;
    CDeviceControlNO control;
    control.SetChannel(&channel);
    // Reports success although nothing is sent, as the empty Written() below confirms.
    EXPECT_TRUE(control.Reboot());
    const BYTE byte = 1;
    CUploadRecorder recorder;
    // A refused start never calls the recorder's finish, so waiting on it here would not return.
    EXPECT_FALSE(control.StartFWUpload(&byte, 1, &recorder));
    EXPECT_FALSE(control.UploadSucceeded());
    EXPECT_TRUE(channel.Written().empty());
    EXPECT_EQ(0, recorder.Finished());
}

TEST(DeviceControl, WithoutAChannelEveryExchangeFails) {
    CDeviceControlFU fu;
    CDeviceControlNO no;
    for (CDeviceControl* control :
         {static_cast<CDeviceControl*>(&fu), static_cast<CDeviceControl*>(&no)}) {
        Identified out;
        EXPECT_FALSE(out.Ask(*control));
        EXPECT_FALSE(control->GetReadyForUpdate());
        // This fails for the normal-mode control too, although its Reboot sends nothing when it
        // has a channel.
        EXPECT_FALSE(control->Reboot());
    }
    CUploadRecorder recorder;
    const BYTE byte = 1;
    // The upload still starts without a channel and reports its end once; the failure is visible
    // in UploadSucceeded alone.
    ASSERT_TRUE(fu.StartFWUpload(&byte, 1, &recorder));
    recorder.WaitFinished();
    EXPECT_EQ(1, recorder.Finished());
    EXPECT_FALSE(fu.UploadSucceeded());
}

}  // namespace
