// The in-process emulated devices through their channel, and the message queue
// between them and the proxy's side.
#include <gtest/gtest.h>

#include <machine/Clock.h>

#include <thread>

#include "ChannelEmu.h"
#include "DeviceEmulator.h"
#include "FifoMsg.h"
#include "FirmwareImage.h"
#include "Utility.h"
#include "NoAnswerMessage.h"
#include "NoCommandMessage.h"
#include "NoWhoAreYouAnswer.h"
#include "PhaseInfo.h"
#include "WhoAreYouAnswer.h"
#include "WireBytes.h"

namespace {

// Time-outs of seconds and the emulated device's 200 ms phases pass quickly.
class EmulatedDevice : public testing::Test {
protected:
    // The speed is set through a free function and would outlast the test, so TearDown puts it
    // back to 1 for tests that do not use this fixture.
    void SetUp() override { plat::SetClockSpeed(50); }
    void TearDown() override { plat::SetClockSpeed(1); }
};

// A normal-mode command is exactly six bytes, so text must have at least six characters. The raw
// pointer is meant for Write or AddMsg, which take the message over.
CDeviceMessage* Command(const char* text) {
    auto* command = new CNoCommandMessage;
    command->SetBytes(text, 6);
    return command;
}

// Type and code come before CreatePayload because the payload class depends on both. An UPDATE_FW
// request gets a CFirmwareImage, which the upload test below casts to.
CDeviceMessage* Request(BYTE type, BYTE code = REQUEST) {
    auto* request = new CDeviceMessage;
    request->SetType(type);
    request->SetCode(code);
    request->CreatePayload();
    return request;
}

// Cuts a version text at its first space, leaving out any bracketed details behind the number. A
// text without a space is returned whole, since substr accepts npos as a length.
std::string Leading(const CString& text) {
    std::string narrow = Narrow(text);
    return narrow.substr(0, narrow.find(' '));
}

// Versions are packed one part per byte: 0xA1403 is 0x0A, 0x14, 0x03 and so reads 10.20.3. The
// ASSERT leaves only this helper when it fails; the calling test goes on.
void ExpectEmulatedIdentification(const CDeviceMessage& answer) {
    EXPECT_EQ(answer.GetType(), WHO_ARE_YOU);
    EXPECT_EQ(answer.GetCode(), ACK);
    auto* record = dynamic_cast<const CWhoAreYouAnswer*>(answer.GetPayload());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetDeviceType(), 0x80506u);
    EXPECT_EQ(record->GetBootloaderVersion(), 0x10203u);
    EXPECT_EQ(record->GetFirmwareVersion(), 0xA1403u);
    EXPECT_EQ(record->GetOpCode(), 0);
    EXPECT_EQ(record->GetFlashSize(), 0);
    EXPECT_EQ(record->GetSdramSize(), 0);
    EXPECT_EQ(Narrow(record->GetDeviceTypeText()), "8.5.6");
    EXPECT_EQ(Leading(record->GetBootloaderText()), "1.2.3");
    EXPECT_EQ(Leading(record->GetFirmwareText()), "10.20.3");
}

TEST(FifoMsg, KeepsOrderAndOwnsWhatItHolds) {
    CFifoMsg queue;
    EXPECT_FALSE(queue.AddMsg(nullptr));
    CDeviceMessage* first = Request(WHO_ARE_YOU);
    CDeviceMessage* second = Request(REBOOT);
    ASSERT_TRUE(queue.AddMsg(first));
    ASSERT_TRUE(queue.AddMsg(second));
    // A third stays queued: the queue deletes it with itself.
    ASSERT_TRUE(queue.AddMsg(Request(UPDATE_FW)));
    // GetMsg hands ownership to the caller, hence the unique_ptr. Comparing the pointers shows
    // that the queue passes on the very objects it was given, in the order they were added.
    std::unique_ptr<CDeviceMessage> a(queue.GetMsg());
    std::unique_ptr<CDeviceMessage> b(queue.GetMsg());
    EXPECT_EQ(a.get(), first);
    EXPECT_EQ(b.get(), second);
}

TEST_F(EmulatedDevice, FifoMsgWaitsForAMessageOrItsTimeOut) {
    CFifoMsg queue;
    EXPECT_EQ(queue.GetMsg(1000), nullptr);

    CDeviceMessage* sent = Request(REBOOT);
    // The writer may run before or after the reader starts to wait, and the message must arrive
    // either way. The long time-out is a limit that a working queue does not reach.
    std::thread writer([&] { queue.AddMsg(sent); });
    std::unique_ptr<CDeviceMessage> got(queue.GetMsg(60000));
    writer.join();
    EXPECT_EQ(got.get(), sent);

    // A wake ends a wait without a message, whether it comes before or during it.
    std::thread waker([&] { queue.Wake(); });
    EXPECT_EQ(queue.GetMsg(), nullptr);
    waker.join();
}

TEST(FifoMsg, EventIsNotNamedByTheProcessCountAlone) {
    // A name made of a count that restarts in every process would be shared by
    // the queues of two processes of one session.
    CFifoMsg first;
    CFifoMsg second;
    // OpenEvent finds just those events that exist at the moment, so both queues must stay alive
    // throughout the loop. A null handle means that no event has the tried name.
    for (int i = 0; i < 64; ++i) {
        CString name;
        name.Format(_T("FIFO_mutex_%i"), i);
        HANDLE shared = ::OpenEvent(EVENT_ALL_ACCESS, FALSE, CUtility::AddPrefixToStr(name));
        EXPECT_EQ(shared, nullptr) << i;
        if (shared != nullptr) ::CloseHandle(shared);
    }
}

TEST_F(EmulatedDevice, FifoMsgQueuesDoNotWakeEachOthersReaders) {
    CFifoMsg one;
    CFifoMsg other;
    ASSERT_TRUE(one.AddMsg(Request(REBOOT)));
    // The reader of the empty queue must time out although the other queue was signalled. The read
    // with a time-out of 0 below then shows that the message is still in its own queue.
    EXPECT_EQ(other.GetMsg(500), nullptr);
    std::unique_ptr<CDeviceMessage> kept(one.GetMsg(0));
    EXPECT_NE(kept, nullptr);
}

TEST_F(EmulatedDevice, NormalModeAnswersIdentificationAndGetReady) {
    CChannelEmu channel(new CDeviceEmulator("NOMode"));
    ASSERT_TRUE(channel.PrepareRead());
    ASSERT_TRUE(channel.Write(Command(kNoWhoAreYouCommand)));
    // The caller picks the class to read into, and it has to fit the request: identification and
    // get-ready have different answer formats in normal mode.
    CNoWhoAreYouAnswer identification;
    ASSERT_TRUE(channel.Read(&identification));
    ExpectEmulatedIdentification(identification);

    ASSERT_TRUE(channel.Write(Command(kNoGetReadyCommand)));
    CNoAnswerMessage ready;
    ASSERT_TRUE(channel.Read(&ready));
    DWORD length = 0;
    const char* text = ready.GetText(length);
    EXPECT_EQ(std::string(text, length), "OK");
}

TEST_F(EmulatedDevice, UnansweredRequestsFailTheReadAfterItsTimeOut) {
    struct Case {
        const char* device;
        // A function and not a ready message, because Write takes ownership and a message is
        // needed only when its case runs. Lambdas without captures convert to this pointer type.
        CDeviceMessage* (*request)();
        int answerKind;
    };
    const Case cases[] = {
        {"NOMode", [] { return Command("l2tstX"); }, MK_NO_ANSWER},
        {"FUMode", [] { return Request(9); }, MK_DEVICE_MESSAGE},
        {"FUMode", [] { return Request(WHO_ARE_YOU, ACK); }, MK_DEVICE_MESSAGE},
    };
    for (const Case& c : cases) {
        CChannelEmu channel(new CDeviceEmulator(c.device));
        ASSERT_TRUE(channel.Write(c.request()));
        // The same object takes the failed read and the later successful one, so a read that times
        // out must leave it usable.
        std::unique_ptr<CDeviceMessage> answer(CreateMessage(c.answerKind));
        EXPECT_FALSE(channel.Read(answer.get())) << c.device;
        // The device still answers the next request.
        ASSERT_TRUE(channel.Write(std::string(c.device) == "NOMode" ? Command(kNoGetReadyCommand)
                                                                    : Request(REBOOT)));
        EXPECT_TRUE(channel.Read(answer.get())) << c.device;
    }
}

TEST_F(EmulatedDevice, UpdateModeAnswersEachRequest) {
    CChannelEmu channel(new CDeviceEmulator("FUMode"));
    ASSERT_TRUE(channel.Write(Request(WHO_ARE_YOU)));
    CDeviceMessage identification;
    ASSERT_TRUE(channel.Read(&identification));
    ExpectEmulatedIdentification(identification);

    const std::pair<BYTE, const char*> plain[] = {{GET_READY_FOR_UPDATE, "get ready"},
                                                  {REBOOT, "reboot"}};
    for (const auto& [type, name] : plain) {
        ASSERT_TRUE(channel.Write(Request(type)));
        CDeviceMessage answer;
        ASSERT_TRUE(channel.Read(&answer)) << name;
        EXPECT_EQ(answer.GetType(), type) << name;
        EXPECT_EQ(answer.GetCode(), ACK) << name;
        // Eight bytes are the four-byte header and a four-byte payload length of zero, so the
        // acknowledgement carries no data.
        EXPECT_EQ(Encode(answer).size(), 8u) << name;
    }
}

TEST_F(EmulatedDevice, UploadReportsElevenPhasesThenAcknowledgesAndKeepsTheImage) {
    CChannelEmu channel(new CDeviceEmulator("FUMode"));
    // 70000 bytes exceed what a 16-bit length can hold (65535). The pattern i * 7 changes from
    // byte to byte, so shifted or lost data would show in the comparison at the end.
    Bytes image(70000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    CDeviceMessage* upload = Request(UPDATE_FW);
    static_cast<CFirmwareImage*>(upload->GetPayload())
        ->SetData(image.data(), static_cast<DWORD>(image.size()));
    ASSERT_TRUE(channel.Write(upload));

    // Phases run from 0 to 10 inclusive, which makes eleven reports, while the count in each of
    // them stays 10.
    for (WORD phase = 0; phase <= 10; ++phase) {
        CDeviceMessage iak;
        ASSERT_TRUE(channel.Read(&iak)) << phase;
        EXPECT_EQ(iak.GetType(), UPDATE_FW);
        ASSERT_EQ(iak.GetCode(), IAK);
        auto* info = static_cast<CPhaseInfo*>(iak.GetPayload());
        EXPECT_EQ(info->GetPhaseId(), phase);
        EXPECT_EQ(info->GetPhaseCount(), 10);
    }
    CDeviceMessage ack;
    ASSERT_TRUE(channel.Read(&ack));
    EXPECT_EQ(ack.GetType(), UPDATE_FW);
    EXPECT_EQ(ack.GetCode(), ACK);

    // The file is opened only after the final ACK has been read, when the device has reported the
    // upload as done.
    CFile file;
    ASSERT_TRUE(file.Open(_T("c:\\image.txt"), CFile::modeRead));
    Bytes saved(static_cast<size_t>(file.GetLength()));
    ASSERT_EQ(file.Read(saved.data(), static_cast<UINT>(saved.size())), saved.size());
    EXPECT_EQ(saved, image);
}

TEST_F(EmulatedDevice, DestroyingTheDeviceEndsItsThreadMidUpload) {
    auto channel = std::make_unique<CChannelEmu>(new CDeviceEmulator("FUMode"));
    // One of the eleven phase reports is read before the channel goes, so the device's thread is
    // still in the middle of its upload when it has to end.
    ASSERT_TRUE(channel->Write(Request(UPDATE_FW)));
    CDeviceMessage iak;
    ASSERT_TRUE(channel->Read(&iak));
    EXPECT_EQ(iak.GetCode(), IAK);
    // Deleting the channel deletes the device: its thread is woken and ends.
    channel.reset();
}

TEST_F(EmulatedDevice, DeviceGivesUpAfterItsCommandLimit) {
    CDeviceEmulator device("FUMode");
    // Unanswered requests count towards the limit too. The loop runs from 1 and queues
    // kMaxCommands - 1 of them, which makes the REBOOT behind it the last command the device
    // handles.
    for (int i = 1; i < CDeviceEmulator::kMaxCommands; ++i)
        ASSERT_TRUE(device.GetInput().AddMsg(Request(9)));
    // The last request within the limit is answered, the one behind it never.
    ASSERT_TRUE(device.GetInput().AddMsg(Request(REBOOT)));
    ASSERT_TRUE(device.GetInput().AddMsg(Request(WHO_ARE_YOU)));
    std::unique_ptr<CDeviceMessage> last(device.GetOutput().GetMsg());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetType(), REBOOT);
    std::unique_ptr<CDeviceMessage> behind(device.GetOutput().GetMsg(5000));
    EXPECT_EQ(behind, nullptr);
}

TEST(ChannelEmu, ChannelSlotsFollowItsDevice) {
    CChannelEmu channel(new CDeviceEmulator("NOMode"));
    EXPECT_EQ(channel.Open(), DE_OK);
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_TRUE(channel.PrepareRead());
    EXPECT_FALSE(channel.OnDeviceChange());
    // Close reports success but leaves the channel open: an emulated channel counts as open for as
    // long as it has a device.
    EXPECT_TRUE(channel.Close());
    EXPECT_TRUE(channel.IsOpen());

    // A channel without a device is a legal object whose calls fail: Open names the reason, while
    // Write and Read return false.
    CChannelEmu none(nullptr);
    EXPECT_EQ(none.Open(), DE_NO_DEVICE);
    EXPECT_FALSE(none.IsOpen());
    // The message is freed on this path too (the leak checker would tell).
    EXPECT_FALSE(none.Write(Command(kNoWhoAreYouCommand)));
    EXPECT_FALSE(none.Write(nullptr));
    CDeviceMessage answer;
    EXPECT_FALSE(none.Read(&answer));
    EXPECT_FALSE(channel.Read(nullptr));
}

}  // namespace
