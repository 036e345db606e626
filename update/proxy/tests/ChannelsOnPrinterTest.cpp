// The three driver channels against the emulated photo printer (product 0x56) on
// the machine's devices: identification over the serial port and over USB, the
// restart into the boot loader, an upload with its acknowledgements through the
// update-mode channel, and the reboot into the new version.
#include <gtest/gtest.h>

#include <machine/Clock.h>

#include <chrono>
#include <memory>

#include "ChannelFU.h"
#include "ChannelNO.h"
#include "ChannelUsbNo.h"
#include "FirmwareImage.h"
#include "NoAnswerMessage.h"
#include "NoCommandMessage.h"
#include "NoWhoAreYouAnswer.h"
#include "PhaseInfo.h"
#include "PhotoPrinter.h"
#include "WhoAreYouAnswer.h"
#include "WireBytes.h"

namespace {

constexpr int kComPort = 5;
constexpr auto kWait = std::chrono::seconds(10);

CDeviceMessage* Command(const char* text) {
    auto* command = new CNoCommandMessage;
    command->SetBytes(text, kNoCommandLength);
    return command;
}

CDeviceMessage* Request(BYTE type) {
    auto* request = new CDeviceMessage;
    request->SetType(type);
    request->SetCode(REQUEST);
    request->CreatePayload();
    return request;
}

const CWhoAreYouAnswer* Record(const CDeviceMessage& answer) {
    return dynamic_cast<const CWhoAreYouAnswer*>(answer.GetPayload());
}

std::string TextOf(const CNoAnswerMessage& answer) {
    DWORD length = 0;
    const char* text = answer.GetText(length);
    return text ? std::string(text, length) : std::string();
}

class ChannelsOnPrinter : public testing::Test {
protected:
    void SetUp() override {
        plat::ClearDeviceTree();
        emu::PrinterConfig config;
        config.usbPort = "USB056";
        config.productId = 0x56;
        config.comPort = kComPort;
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        ASSERT_NE(printer_->Update(), nullptr);
        ASSERT_EQ(printer_->PlugIntoDeviceTree(), 0u);
    }
    void TearDown() override {
        printer_->Stop();
        plat::SetClockSpeed(1);
        plat::ClearDeviceTree();
    }
    // One exchange: the request out, the answer into `answer`.
    static bool Exchange(CChannel& channel, CDeviceMessage* request, CDeviceMessage* answer) {
        return channel.PrepareRead() && channel.Write(request) && channel.Read(answer);
    }

    std::unique_ptr<emu::PhotoPrinter> printer_;
};

TEST_F(ChannelsOnPrinter, NormalModeIdentifiesOverSerialAndUsb) {
    CChannelNO serial;
    ASSERT_EQ(serial.Open(), DE_OK);
    CNoWhoAreYouAnswer overSerial;
    ASSERT_TRUE(Exchange(serial, Command(kNoWhoAreYouCommand), &overSerial));
    ASSERT_NE(Record(overSerial), nullptr);
    EXPECT_EQ(Record(overSerial)->GetFirmwareVersion(), 0x10000u);
    EXPECT_EQ(Record(overSerial)->GetOpCode(), 0);

    CChannelUsbNo usb;
    ASSERT_EQ(usb.Open(), DE_OK);
    CNoWhoAreYouAnswer overUsb;
    ASSERT_TRUE(Exchange(usb, Command(kNoWhoAreYouCommand), &overUsb));
    ASSERT_NE(Record(overUsb), nullptr);
    EXPECT_EQ(Record(overUsb)->GetFirmwareVersion(), 0x10000u);
    EXPECT_EQ(Narrow(Record(overUsb)->GetFirmwareText()),
              Narrow(Record(overSerial)->GetFirmwareText()));

    // A busy printer refuses to get ready: in words on the serial port, by a
    // stalled request over USB.
    printer_->SetBusy(true);
    CNoAnswerMessage refusal;
    ASSERT_TRUE(Exchange(serial, Command(kNoGetReadyCommand), &refusal));
    EXPECT_EQ(TextOf(refusal), "GRU_DEVBUSY");
    EXPECT_FALSE(usb.Write(Command(kNoGetReadyCommand)));
    EXPECT_EQ(printer_->Update()->Mode(), emu::UpdateMode::Normal);
}

TEST_F(ChannelsOnPrinter, UpdateModeTakesAnImageAndRebootsIntoTheNewVersion) {
    // No time between the phases: the acknowledgements and the final answer come
    // in a row, and none of them is lost between two reads.
    printer_->Update()->SetPhaseTime(0);
    plat::SetClockSpeed(50);
    CChannelUsbNo usb;
    ASSERT_EQ(usb.Open(), DE_OK);
    CNoAnswerMessage ready;
    ASSERT_TRUE(Exchange(usb, Command(kNoGetReadyCommand), &ready));
    ASSERT_TRUE(printer_->Update()->WaitForMode(emu::UpdateMode::Update, kWait));
    // The USB node went: the channel closes at the device change.
    EXPECT_TRUE(usb.OnDeviceChange());
    EXPECT_FALSE(usb.IsOpen());

    CChannelFU update;
    ASSERT_EQ(update.Open(), DE_OK);
    CDeviceMessage identification;
    ASSERT_TRUE(Exchange(update, Request(WHO_ARE_YOU), &identification));
    ASSERT_NE(Record(identification), nullptr);
    EXPECT_EQ(Record(identification)->GetOpCode(), 0x101);

    auto* upload = new CDeviceMessage;
    upload->SetType(UPDATE_FW);
    upload->SetCode(REQUEST);
    Bytes image(200000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13);
    static_cast<CFirmwareImage*>(upload->CreatePayload())
        ->SetData(image.data(), static_cast<DWORD>(image.size()));
    ASSERT_TRUE(update.PrepareRead());
    ASSERT_TRUE(update.Write(upload));
    for (WORD phase = 0; phase <= 10; ++phase) {
        CDeviceMessage iak;
        ASSERT_TRUE(update.Read(&iak)) << phase;
        EXPECT_EQ(iak.GetCode(), IAK);
        auto* info = dynamic_cast<CPhaseInfo*>(iak.GetPayload());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetPhaseId(), phase);
        EXPECT_EQ(info->GetPhaseCount(), 10);
        ASSERT_TRUE(update.PrepareRead());
    }
    CDeviceMessage ack;
    ASSERT_TRUE(update.Read(&ack));
    EXPECT_EQ(ack.GetType(), UPDATE_FW);
    EXPECT_EQ(ack.GetCode(), ACK);
    EXPECT_EQ(printer_->Update()->LastImage(), image);

    // The device goes without an answer to the reboot.
    ASSERT_TRUE(update.Write(Request(REBOOT)));
    ASSERT_TRUE(printer_->Update()->WaitForMode(emu::UpdateMode::Normal, kWait));
    EXPECT_TRUE(update.OnDeviceChange());
    EXPECT_FALSE(update.IsOpen());
    EXPECT_TRUE(usb.OnDeviceChange());
    ASSERT_TRUE(usb.IsOpen());
    CNoWhoAreYouAnswer after;
    ASSERT_TRUE(Exchange(usb, Command(kNoWhoAreYouCommand), &after));
    ASSERT_NE(Record(after), nullptr);
    EXPECT_EQ(Record(after)->GetFirmwareVersion(), 0x10001u);
}

}  // namespace
