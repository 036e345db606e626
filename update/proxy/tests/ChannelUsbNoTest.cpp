// The USB printing-class normal-mode channel: its searches over device-tree
// fixtures, and its two commands as vendor requests to a printer's control
// socket.
#include <gtest/gtest.h>

#include <machine/Root.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ChannelUsbNo.h"
#include "DevicePeers.h"
#include "NoAnswerMessage.h"
#include "NoCommandMessage.h"
#include "NoWhoAreYouAnswer.h"
#include "WhoAreYouAnswer.h"
#include "WireBytes.h"

namespace {

using peers::TraceLog;
using peers::UsbControlPeer;

// The port name is made from the serial, so "SN1" gives "USB_SN1", the name under which the
// exchange fixture starts its control peer. Change one without the other and the channel's
// requests no longer match that peer.
plat::UsbPrinterPlug Printer(uint16_t vendor, uint16_t product, const char* serial) {
    plat::UsbPrinterPlug plug;
    plug.vendorId = vendor;
    plug.productId = product;
    plug.serial = serial;
    plug.port = std::string("USB_") + serial;
    return plug;
}

std::vector<std::string> Narrowed(const std::vector<CString>& paths) {
    std::vector<std::string> out;
    for (const CString& p : paths) out.push_back(Narrow(p));
    return out;
}

// No test deletes the returned message, even where Write refuses it, so make a fresh one for each
// call. The length passed is kNoCommandLength whatever the text, so a text must have at least that
// many characters.
CDeviceMessage* Command(const char* text) {
    auto* command = new CNoCommandMessage;
    command->SetBytes(text, kNoCommandLength);
    return command;
}

// The device tree outlives a single test, so it is emptied on both sides of each one. A printer
// left behind would turn an expected DE_OK into DE_SEVERAL_DEVICES.
class ChannelUsbNoTest : public testing::Test {
protected:
    void SetUp() override { plat::ClearDeviceTree(); }
    void TearDown() override {
        // One test sets the version to "98"; without this step the setting would carry over and
        // change which walk FindDriver takes in later tests.
        plat::SetSetting("version", "");
        plat::ClearDeviceTree();
    }
    // Returns the interface path, which is what the searches report for a printer. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    std::string Plug(const plat::UsbPrinterPlug& plug) {
        plat::PluggedUsbPrinter plugged;
        EXPECT_EQ(plat::PlugUsbPrinter(plug, &plugged), 0u);
        return plugged.interfacePath;
    }
    TraceLog trace_;
};

TEST_F(ChannelUsbNoTest, SearchesListTheServedPrintersOnly) {
    std::string a = Plug(Printer(0x1A5C, 0x56, "SNA"));
    std::string c = Plug(Printer(0x1A5C, 0x58, "SNC"));
    Plug(Printer(0x1A5C, 0x2A, "SNX"));  // another product of the maker
    Plug(Printer(0x04B8, 0x57, "SNY"));  // another maker's
    // A served device with another driver, and one without its printing interface.
    plat::DeviceNode otherDriver;
    // Vendor and product are those of a served printer and the printing interface is present, so
    // the service "usbscan" is what keeps this node out of Search.
    otherDriver.instanceId = "USB\\VID_1A5C&PID_0057\\SNZ";
    otherDriver.service = "usbscan";
    otherDriver.hardwareIds = {"USB\\VID_1A5C&PID_0057&REV_0100"};
    otherDriver.description = "USB Printing Support";
    otherDriver.interfaces = {{"{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}",
                               "\\\\?\\usb#vid_1a5c&pid_0057#snz#"
                               "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"}};
    // Starts as a copy and gets the right driver back, so the missing interface is the one thing
    // that keeps it off the list.
    plat::DeviceNode noInterface = otherDriver;
    noInterface.instanceId = "USB\\VID_1A5C&PID_0057\\SNW";
    noInterface.service = "usbprint";
    noInterface.interfaces.clear();
    ASSERT_EQ(plat::AddDeviceNodes({otherDriver, noInterface}), 0u);

    std::vector<CString> found;
    CChannelUsbNo::Search(found);
    std::vector<std::string> expected = {a, c};
    std::vector<std::string> got = Narrowed(found);
    // The order of the walk is not part of the check, so both lists are sorted before they are
    // compared.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    std::string lines = trace_.Take();
    EXPECT_NE(lines.find("CChannelUsbNo::Search() : Service 'USBPRINT' : "), std::string::npos);
    EXPECT_NE(lines.find("Hardware ID = 'USB\\VID_1A5C&PID_0056&REV_0100'"), std::string::npos);
    EXPECT_NE(lines.find("CChannelUsbNo::Search() : Link '" + a + "'"), std::string::npos);
    EXPECT_NE(lines.find("CChannelUsbNo::Search() : SetupDiEnumDeviceInfo() : ERROR_NO_MORE_ITEMS"),
              std::string::npos);
    EXPECT_TRUE(CChannelUsbNo::IsUsbPrintItfPresent());

    // The older systems' walk goes by the description and does not ask for the
    // driver: the device with another driver is listed too.
    found.clear();
    CChannelUsbNo::SearchAllClasses(found);
    got = Narrowed(found);
    std::sort(got.begin(), got.end());
    // The list grows by this one path. SNW still has no interface path to give, and SNX and SNY
    // stay out of this walk as well.
    expected.push_back(otherDriver.interfaces.front().path);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);

    // Two served printers: the channel cannot tell which one.
    CChannelUsbNo channel;
    EXPECT_EQ(channel.FindDriver(), DE_SEVERAL_DEVICES);
    // FindDriver names the ambiguity, but Open reports it as DE_NO_DEVICE, so a caller of Open
    // alone cannot tell two printers from none.
    EXPECT_EQ(channel.Open(), DE_NO_DEVICE);
    EXPECT_FALSE(channel.IsOpen());
}

TEST_F(ChannelUsbNoTest, FindDriverWalksByTheSystemsVersion) {
    CChannelUsbNo channel;
    EXPECT_FALSE(CChannelUsbNo::IsUsbPrintItfPresent());
    EXPECT_EQ(channel.FindDriver(), DE_NO_DEVICE);
    std::string path = Plug(Printer(0x1A5C, 0x57, "SN1"));
    EXPECT_EQ(channel.FindDriver(), DE_OK);
    EXPECT_EQ(Narrow(channel.GetDevicePath()), path);
    EXPECT_NE(trace_.Take().find("CChannelUsbNo::FindDriver found 1 drivers  : " + path + ", "),
              std::string::npos);
    ASSERT_TRUE(plat::SetSetting("version", "98"));
    EXPECT_EQ(channel.FindDriver(), DE_OK);
    std::string lines = trace_.Take();
    // The earlier Take holds the lines of the first walk, so these belong to the second. The same
    // printer is found again, this time without passing through Search.
    EXPECT_EQ(lines.find("CChannelUsbNo::Search()"), std::string::npos);
    EXPECT_NE(lines.find("CChannelUsbNo::FindDriver found 1 drivers"), std::string::npos);
}

class ChannelUsbNoExchange : public ChannelUsbNoTest {
protected:
    void SetUp() override {
        ChannelUsbNoTest::SetUp();
        // The peer has to listen before the printer is plugged and the channel opened. Its handler
        // keeps a copy of each setup packet, then answers by the request number in byte 1:
        // identification bytes for who-are-you, a stall for get-ready while busy_ is set, and
        // otherwise an empty success.
        peer_ =
            std::make_unique<UsbControlPeer>("USB_SN1", [this](const uint8_t* setup, const Bytes&) {
                setups_.emplace_back(setup, setup + plat::kUsbSetupSize);
                UsbControlPeer::Answer answer;
                if (setup[1] == CChannelUsbNo::kWhoAreYouRequest) answer.bytes = identification_;
                answer.stall = setup[1] == CChannelUsbNo::kGetReadyRequest && busy_;
                return answer;
            });
        ASSERT_TRUE(peer_->Listening());
        Plug(Printer(0x1A5C, 0x56, "SN1"));
        ASSERT_EQ(channel_.Open(), DE_OK);
        EXPECT_NE(trace_.Take().find("ChannelUsbNo : connected to device"), std::string::npos);
    }
    void TearDown() override {
        channel_.Close();
        // The handler writes to setups_ and reads identification_, which are declared after peer_
        // and so destroyed before it. Resetting the peer here ends it while they still exist.
        peer_.reset();
        ChannelUsbNoTest::TearDown();
    }
    std::unique_ptr<UsbControlPeer> peer_;
    std::vector<Bytes> setups_;
    Bytes identification_;
    bool busy_ = false;
    CChannelUsbNo channel_;
};

TEST_F(ChannelUsbNoExchange, IdentificationIsAVendorGetDecodedWhole) {
    CDeviceMessage message;
    message.SetType(WHO_ARE_YOU);
    message.SetCode(ACK);
    static_cast<CWhoAreYouAnswer*>(message.CreatePayload())->SetFirmwareVersion(0x10203);
    identification_ = Encode(message);
    // The zeros fill the answer up to the size the channel asks for, so decoding has to find the
    // record at the front and put up with the padding behind it.
    identification_.resize(CChannelUsbNo::kAnswerSize, 0);  // a full answer buffer

    ASSERT_TRUE(channel_.PrepareRead());
    ASSERT_TRUE(channel_.Write(Command(kNoWhoAreYouCommand)));
    // The request is already out before Read is called: Write performs the whole transfer, and
    // PrepareRead adds no request of its own.
    ASSERT_EQ(setups_.size(), 1u);
    // Vendor, device to host; request 0x23, value 0, room for 1024 bytes.
    EXPECT_EQ(setups_[0], (Bytes{0xC0, 0x23, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}));
    CNoWhoAreYouAnswer answer;
    ASSERT_TRUE(channel_.Read(&answer));
    auto* record = dynamic_cast<CWhoAreYouAnswer*>(answer.GetPayload());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetFirmwareVersion(), 0x10203u);
    std::string lines = trace_.Take();
    EXPECT_NE(lines.find("CChannelUsbNo::WhoAreYou recognized"), std::string::npos);
    EXPECT_NE(lines.find("Send the WhoAreYou command"), std::string::npos);
    EXPECT_NE(lines.find("ChannelUsbNo read 1024 bytes"), std::string::npos);
}

TEST_F(ChannelUsbNoExchange, GetReadyIsAVendorSetThatABusyPrinterStalls) {
    ASSERT_TRUE(channel_.Write(Command(kNoGetReadyCommand)));
    ASSERT_EQ(setups_.size(), 1u);
    // 0x40 is a vendor request from host to device. The last two bytes are the length, here 0, so
    // no data follows the setup packet.
    EXPECT_EQ(setups_[0], (Bytes{0x40, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    CNoAnswerMessage answer;
    ASSERT_TRUE(channel_.Read(&answer));
    // Starts at 7 so that the 0 checked below must have been set by GetText. Read succeeds
    // although the printer sent no bytes, because get-ready has no data to return.
    DWORD length = 7;
    answer.GetText(length);
    EXPECT_EQ(length, 0u);
    EXPECT_NE(trace_.Take().find("Send the GetReadyForUpdate command"), std::string::npos);

    // From here the peer stalls get-ready. The refusal shows as a failed Write, not as an answer
    // to be read.
    busy_ = true;
    EXPECT_FALSE(channel_.Write(Command(kNoGetReadyCommand)));
}

TEST_F(ChannelUsbNoExchange, OnlyTheTwoCommandsGo) {
    // Differs from the two real commands in its last letter alone, so the whole text has to match.
    EXPECT_FALSE(channel_.Write(Command("l2tstX")));
    // The type is right for an identification, but this is an update-mode message and not a
    // command text, so it is refused too. The empty setups_ below shows that neither attempt
    // reached the printer.
    auto* request = new CDeviceMessage;
    request->SetType(WHO_ARE_YOU);
    EXPECT_FALSE(channel_.Write(request));
    EXPECT_TRUE(setups_.empty());
    std::string lines = trace_.Take();
    EXPECT_NE(lines.find("CChannelUsbNo::Unrecognized"), std::string::npos);
    EXPECT_NE(lines.find("Bad Msg Type"), std::string::npos);

    // Unplugged, the channel closes at the device change, and refuses.
    ASSERT_EQ(plat::UnplugDevice(plat::UsbPrinterInstanceId(Printer(0x1A5C, 0x56, "SN1"))), 0u);
    EXPECT_TRUE(channel_.OnDeviceChange());
    EXPECT_FALSE(channel_.IsOpen());
    CNoAnswerMessage answer;
    EXPECT_FALSE(channel_.Read(&answer));
    EXPECT_NE(
        trace_.Take().find("CChannelUsbNo::Channel error : Tried to read from a closed Channel"),
        std::string::npos);
    Plug(Printer(0x1A5C, 0x56, "SN1"));
    // True means that the open state changed. Plugging the same printer in again reopens the
    // channel without a call to Open.
    EXPECT_TRUE(channel_.OnDeviceChange());
    EXPECT_TRUE(channel_.IsOpen());
}

}  // namespace
