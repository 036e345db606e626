// The update-mode channel against a firmware-update device on the emulated
// driver's socket: finding the driver, exchanges, stale answers, time-outs, a
// close while a read waits, and device changes.
#include <gtest/gtest.h>

#include <machine/Clock.h>

#include <memory>
#include <thread>

#include "ChannelFU.h"
#include "DevicePeers.h"
#include "FirmwareImage.h"
#include "WhoAreYouAnswer.h"
#include "WireBytes.h"

namespace {

using peers::TraceLog;
using peers::UpdateDevicePeer;

// The type and code must be set before CreatePayload, which chooses the payload by them. The tests
// hand the message to Write and do not delete it afterwards.
CDeviceMessage* Request(BYTE type) {
    auto* request = new CDeviceMessage;
    request->SetType(type);
    request->SetCode(REQUEST);
    request->CreatePayload();
    return request;
}

// Gives the encoded bytes of a device's answer. Only an identification answer has a record to
// fill; for other payloads the cast gives null and they are encoded as created, so one helper
// serves every type used here.
Bytes Answer(BYTE type, BYTE code) {
    CDeviceMessage answer;
    answer.SetType(type);
    answer.SetCode(code);
    answer.CreatePayload();
    if (auto* record = dynamic_cast<CWhoAreYouAnswer*>(answer.GetPayload())) {
        record->SetDeviceType(0x80506);
        record->SetFirmwareVersion(0x20100);
    }
    return Encode(answer);
}

class ChannelFUTest : public testing::Test {
protected:
    void SetUp() override {
        // The device tree and the clock speed are shared beyond this fixture, so they are set here
        // and put back in TearDown. At speed 50 a wait of five seconds passes in about a tenth of
        // a second.
        plat::ClearDeviceTree();
        plat::SetClockSpeed(50);
    }
    void TearDown() override {
        // The channel goes before the peer it is connected to, and both go before the clock and
        // the device tree are reset.
        channel_.reset();
        peer_.reset();
        plat::SetClockSpeed(1);
        plat::ClearDeviceTree();
    }
    // Plugs an update device and opens the channel to it.
    void PlugAndOpen() {
        // The order matters: the peer has to listen before Open, which otherwise ends with
        // DE_NOT_REACHABLE, and it can accept only once the channel has connected. A failed ASSERT
        // leaves only this helper, so the calling test would still go on.
        ASSERT_EQ(plat::PlugUpdateDevice(plug_), 0u);
        peer_ = std::make_unique<UpdateDevicePeer>(plug_.port);
        ASSERT_TRUE(peer_->Listening());
        ASSERT_EQ(channel_->Open(), DE_OK);
        ASSERT_TRUE(peer_->Accept());
        ASSERT_TRUE(channel_->IsOpen());
    }
    // One request and its answer through the channel.
    bool Exchange(BYTE type, const Bytes& reply, CDeviceMessage* answer) {
        // PrepareRead comes before the request is written, so that an answer already waiting is
        // dealt with before the new one can arrive.
        if (!channel_->PrepareRead() || !channel_->Write(Request(type))) return false;
        Bytes request;
        // Only requests without data fit this helper: they are eight bytes on the wire, the type
        // first. An upload with an image is longer and would be refused here.
        if (!peer_->Receive(&request) || request.size() != 8 || request[0] != type) return false;
        // An empty reply means that the device stays silent, which lets Read run into its
        // time-out.
        if (!reply.empty() && !peer_->Send(reply)) return false;
        return channel_->Read(answer);
    }

    // Kept as a member because tests plug the same device again, derive a second one from it or
    // unplug it by the instance id it yields.
    plat::UpdateDevicePlug plug_;
    std::unique_ptr<UpdateDevicePeer> peer_;
    std::unique_ptr<CChannelFU> channel_ = std::make_unique<CChannelFU>();
    TraceLog trace_;
};

TEST_F(ChannelFUTest, FindsExactlyOneDriver) {
    EXPECT_EQ(channel_->FindDriver(), DE_NO_DEVICE);
    EXPECT_EQ(channel_->Open(), DE_NO_DEVICE);
    EXPECT_NE(trace_.Take().find("CChannelFU::FindDriver found 0 drivers  : "), std::string::npos);

    plat::PluggedUpdateDevice first;
    ASSERT_EQ(plat::PlugUpdateDevice(plug_, &first), 0u);
    EXPECT_EQ(channel_->FindDriver(), DE_OK);
    EXPECT_EQ(Narrow(channel_->GetDevicePath()), first.interfacePath);
    EXPECT_NE(trace_.Take().find(
                  "CChannelFU::FindDriver found 1 drivers  : " + first.interfacePath + ", "),
              std::string::npos);

    // Two update devices: the channel cannot tell which, and opens none.
    plat::UpdateDevicePlug second = plug_;
    // A serial and a port of its own make this a second device beside the first.
    second.serial = "VQ0000000002";
    second.port = "FU002";
    ASSERT_EQ(plat::PlugUpdateDevice(second), 0u);
    // A new channel has no path from an earlier search, so this shows that Open itself refuses two
    // devices; channel_ below shows that a failed search keeps the path found before.
    CChannelFU fresh;
    EXPECT_EQ(fresh.Open(), DE_SEVERAL_DEVICES);
    EXPECT_FALSE(fresh.IsOpen());
    EXPECT_EQ(channel_->FindDriver(), DE_SEVERAL_DEVICES);
    EXPECT_EQ(Narrow(channel_->GetDevicePath()), first.interfacePath);  // kept
}

TEST_F(ChannelFUTest, ADeviceThatDoesNotListenIsNotReachable) {
    // The device is plugged but no peer is created for its port: the driver is found, and the
    // failure comes from connecting.
    ASSERT_EQ(plat::PlugUpdateDevice(plug_), 0u);
    EXPECT_EQ(channel_->Open(), DE_NOT_REACHABLE);
    EXPECT_FALSE(channel_->IsOpen());
    EXPECT_NE(trace_.Take().find("error opening Channel File ("), std::string::npos);
}

TEST_F(ChannelFUTest, ExchangesMessagesWithTheDevice) {
    PlugAndOpen();
    EXPECT_NE(trace_.Take().find("CChannelFU : connected to device"), std::string::npos);
    CDeviceMessage answer;
    ASSERT_TRUE(Exchange(WHO_ARE_YOU, Answer(WHO_ARE_YOU, ACK), &answer));
    EXPECT_EQ(answer.GetType(), WHO_ARE_YOU);
    EXPECT_EQ(answer.GetCode(), ACK);
    auto* record = dynamic_cast<CWhoAreYouAnswer*>(answer.GetPayload());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetFirmwareVersion(), 0x20100u);
    std::string lines = trace_.Take();
    EXPECT_NE(lines.find("ChannelFU wrote 8 bytes"), std::string::npos);
    EXPECT_NE(lines.find("ChannelFU read "), std::string::npos);

    // An upload request carries its image whole.
    auto* upload = new CDeviceMessage;
    upload->SetType(UPDATE_FW);
    upload->SetCode(REQUEST);
    Bytes image(100000);
    // Neighbouring bytes differ (0, 7, 14 and so on, modulo 256), so a byte that slips out of
    // place shows in the comparison below.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
    // The static_cast relies on the type and code set above, for which CreatePayload makes a
    // CFirmwareImage.
    static_cast<CFirmwareImage*>(upload->CreatePayload())
        ->SetData(image.data(), static_cast<DWORD>(image.size()));
    ASSERT_TRUE(channel_->PrepareRead());
    ASSERT_TRUE(channel_->Write(upload));
    Bytes sent;
    ASSERT_TRUE(peer_->Receive(&sent));
    // In front of the image stand the four-byte header and the image's four-byte length, so 100000
    // bytes travel as 100008.
    ASSERT_EQ(sent.size(), 8 + image.size());
    EXPECT_EQ(Bytes(sent.begin() + 8, sent.end()), image);
    ASSERT_TRUE(peer_->Send(Answer(UPDATE_FW, ACK)));
    ASSERT_TRUE(channel_->Read(&answer));
    EXPECT_EQ(answer.GetType(), UPDATE_FW);
}

TEST_F(ChannelFUTest, StaleAnswersAreFlushedBeforeTheNextRequest) {
    PlugAndOpen();
    // An answer nobody asked for waits in the driver.
    ASSERT_TRUE(peer_->Send(Answer(REBOOT, ACK)));
    CDeviceMessage answer;
    ASSERT_TRUE(Exchange(WHO_ARE_YOU, Answer(WHO_ARE_YOU, ACK), &answer));
    // Had the stale answer not been flushed, Read would have returned it first and the type would
    // be REBOOT.
    EXPECT_EQ(answer.GetType(), WHO_ARE_YOU);
    EXPECT_NE(trace_.Take().find("Garbage was available in the USB driver/device -> Flushed "
                                 "(waitRet=0, "),
              std::string::npos);

    // A device that answers late: the read times out, and the late answer is
    // flushed before the next exchange.
    ASSERT_FALSE(Exchange(REBOOT, {}, &answer));
    EXPECT_NE(trace_.Take().find("ChannelFU : Timeout while reading"), std::string::npos);
    // This answer belongs to the request that has already timed out, so the next exchange must not
    // take it for its own.
    ASSERT_TRUE(peer_->Send(Answer(REBOOT, ACK)));
    ASSERT_TRUE(Exchange(WHO_ARE_YOU, Answer(WHO_ARE_YOU, ACK), &answer));
    EXPECT_EQ(answer.GetType(), WHO_ARE_YOU);
    EXPECT_NE(trace_.Take().find("Garbage was available"), std::string::npos);

    // More stale answers than the channel flushes before a new request (the
    // first is held for a Read until the request goes, see below).
    for (int i = 0; i <= CChannelFU::kMaxReadAttempts; ++i)
        ASSERT_TRUE(peer_->Send(Answer(REBOOT, ACK)));
    // PrepareRead succeeds because it only holds the first answer; the flushing, and with it the
    // failure, comes with Write.
    EXPECT_TRUE(channel_->PrepareRead());
    EXPECT_FALSE(channel_->Write(Request(WHO_ARE_YOU)));
    EXPECT_NE(
        trace_.Take().find("Too much garbage is available in the USB driver/device -> Giving up!!"),
        std::string::npos);
}

TEST_F(ChannelFUTest, AnswersInARowAreReadUnlessANewRequestGoes) {
    PlugAndOpen();
    // One request, several answers that arrive together (an upload's
    // acknowledgements): after an answer was read, the next one already there
    // is kept for the next Read.
    ASSERT_TRUE(channel_->PrepareRead());
    ASSERT_TRUE(channel_->Write(Request(UPDATE_FW)));
    Bytes request;
    ASSERT_TRUE(peer_->Receive(&request));
    const BYTE codes[] = {IAK, IAK, ACK};
    for (BYTE code : codes) ASSERT_TRUE(peer_->Send(Answer(UPDATE_FW, code)));
    for (size_t i = 0; i < 3; ++i) {
        // The first answer is covered by the PrepareRead made before the request; each later Read
        // needs its own.
        if (i > 0) {
            ASSERT_TRUE(channel_->PrepareRead());
        }
        CDeviceMessage answer;
        ASSERT_TRUE(channel_->Read(&answer));
        EXPECT_EQ(answer.GetCode(), codes[i]);
    }
    // A flush would have left this line in the trace, so its absence shows that no answer was
    // thrown away between the reads.
    EXPECT_EQ(trace_.Take().find("Garbage was available"), std::string::npos);

    // One more answer kept that way is stale once a new request is written.
    ASSERT_TRUE(peer_->Send(Answer(UPDATE_FW, ACK)));
    CDeviceMessage answer;
    // The PrepareRead in Exchange meets the leftover answer and the Write that follows makes it
    // stale, so the Read must deliver the identification.
    ASSERT_TRUE(Exchange(WHO_ARE_YOU, Answer(WHO_ARE_YOU, ACK), &answer));
    EXPECT_EQ(answer.GetType(), WHO_ARE_YOU);
    EXPECT_NE(trace_.Take().find("Garbage was available in the USB driver/device -> Flushed"),
              std::string::npos);
}

TEST_F(ChannelFUTest, AWriteTheDeviceDoesNotTakeTimesOut) {
    PlugAndOpen();
    auto* upload = new CDeviceMessage;
    upload->SetType(UPDATE_FW);
    upload->SetCode(REQUEST);
    // The peer never receives in this test, and four megabytes are meant to be more than the
    // connection buffers, so the write cannot finish and has to time out.
    Bytes image(4u << 20, 0xA5);
    static_cast<CFirmwareImage*>(upload->CreatePayload())
        ->SetData(image.data(), static_cast<DWORD>(image.size()));
    EXPECT_FALSE(channel_->Write(upload));
    EXPECT_NE(trace_.Take().find("ChannelFU : Timeout while writing"), std::string::npos);
}

TEST_F(ChannelFUTest, ClosingWhileAReadWaitsEndsTheRead) {
    PlugAndOpen();
    plat::SetClockSpeed(1);  // the read waits its full five seconds unless closed
    ASSERT_TRUE(channel_->PrepareRead());
    ASSERT_TRUE(channel_->Write(Request(WHO_ARE_YOU)));
    // Starts as true, so the false expected below can only come from Read. It is looked at after
    // the join, when the thread no longer writes it.
    bool read = true;
    std::thread reader([&] {
        CDeviceMessage answer;
        read = channel_->Read(&answer);
    });
    Bytes request;
    ASSERT_TRUE(peer_->Receive(&request));
    // Close may come while the reader waits or just before it calls Read; both must end with
    // false, since a closed channel refuses reads too.
    EXPECT_TRUE(channel_->Close());
    reader.join();
    EXPECT_FALSE(read);
    EXPECT_FALSE(channel_->IsOpen());
    // Closing a channel that is already closed counts as success.
    EXPECT_TRUE(channel_->Close());
}

TEST_F(ChannelFUTest, ClosedChannelsRefuseAndALostDeviceFails) {
    // No device is plugged yet, so the channel has never been open and each call must refuse by
    // itself.
    EXPECT_FALSE(channel_->Write(Request(WHO_ARE_YOU)));
    EXPECT_FALSE(channel_->PrepareRead());
    CDeviceMessage answer;
    EXPECT_FALSE(channel_->Read(&answer));
    std::string lines = trace_.Take();
    EXPECT_NE(lines.find("Channel error : Writing to a Channel that was not open"),
              std::string::npos);
    EXPECT_NE(lines.find("Channel error : Tried to read from a closed Channel"), std::string::npos);

    PlugAndOpen();
    ASSERT_TRUE(channel_->PrepareRead());
    // The connection is dropped with no answer sent, so Read must report a failed read, not wait
    // for an answer.
    peer_->Hangup();
    EXPECT_FALSE(channel_->Read(&answer));
    EXPECT_NE(trace_.Take().find("Channel error : Reading from a ChannelFU failed: "),
              std::string::npos);
}

TEST_F(ChannelFUTest, DeviceChangesOpenAndCloseTheChannel) {
    // The result tells whether the call opened or closed the channel: false twice while nothing
    // changes, true when the unplugged device closes it, and true again when the device is back.
    EXPECT_FALSE(channel_->OnDeviceChange());  // nothing there, nothing open
    PlugAndOpen();
    EXPECT_FALSE(channel_->OnDeviceChange());  // there and open
    ASSERT_EQ(plat::UnplugDevice(plat::UpdateDeviceInstanceId(plug_)), 0u);
    EXPECT_TRUE(channel_->OnDeviceChange());
    EXPECT_FALSE(channel_->IsOpen());
    ASSERT_EQ(plat::PlugUpdateDevice(plug_), 0u);
    EXPECT_TRUE(channel_->OnDeviceChange());
    EXPECT_TRUE(channel_->IsOpen());
    // The channel has opened a new connection, so the peer, still listening on the same port, must
    // accept once more before the exchange below.
    ASSERT_TRUE(peer_->Accept());
    std::string lines = trace_.Take();
    EXPECT_NE(lines.find("CChannelFU::OnDeviceChange. end ->true"), std::string::npos);
    EXPECT_NE(lines.find("CChannelFU::OnDeviceChange. end ->false"), std::string::npos);
    CDeviceMessage answer;
    EXPECT_TRUE(Exchange(WHO_ARE_YOU, Answer(WHO_ARE_YOU, ACK), &answer));
}

}  // namespace
