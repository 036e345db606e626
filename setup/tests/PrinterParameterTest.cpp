// The printer model against emulated photo printers plugged into the machine's
// device tree, and against the machine's network adapters.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MonitorAgentContract.h"
#include "PhotoPrinter.h"
#include "PluggedPrinters.h"
#include "PrinterParameter.h"
#include "WizmoraTestSupport.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/Prompts.h"

namespace {

using Record = emu::NetworkRecordBytes;

// The copy length is the size of the emulator's record, so GlxParam must be at least that long.
// Comparing raw bytes rather than fields also catches a change in bytes that have no named field.
Record BytesOf(const GlxParam& param) {
    Record bytes;
    std::memcpy(bytes.data(), &param, bytes.size());
    return bytes;
}

// The number ends both the name and the address: 1 gives a name ending in ...0001 and the address
// 192.168.1.21. Keep it to one digit, since the last group of the name has eleven zeros and takes
// just one more character.
plat::net::Adapter MakeAdapter(const char* description, bool wifi, int number) {
    plat::net::Adapter adapter;
    adapter.name = "{0C0FFEE0-0000-4000-8000-00000000000" + std::to_string(number) + "}";
    adapter.description = description;
    adapter.wifi = wifi;
    adapter.dhcp = true;
    adapter.addresses = {{"192.168.1." + std::to_string(20 + number), "255.255.255.0"}};
    return adapter;
}

class PrinterParameterTest : public testing::Test {
protected:
    void SetUp() override {
        plat::SetClockSpeed(100.0);  // the reset's wait for the printer
        plat::ClearDeviceTree();
        // One Wi-Fi adapter is present by default, so constructing the model finds an interface
        // and raises no prompt. Tests about missing adapters replace this list themselves.
        ASSERT_TRUE(plat::net::SetAdapters({MakeAdapter("Wireless LAN Card", true, 1)}));
    }
    // The device tree, the adapters and the clock speed live outside the fixture, so they are put
    // back here, or the next test would start with them.
    void TearDown() override {
        printers_.StopAll();
        plat::ClearDeviceTree();
        plat::net::SetAdapters({});
        plat::SetClockSpeed(1.0);
    }
    emu::PhotoPrinter& Plug(const char* port, const char* serial) {
        return printers_.Plug(port, serial);
    }
    wizmora_test::PluggedPrinters printers_;
};

// The record read from the printer, edited as the pages edit it and written back:
// the printer holds the edited record byte for byte, and the bytes the wizard never
// interprets are those it read.
TEST_F(PrinterParameterTest, ReadEditAndWriteTheRecordRoundTrip) {
    emu::PhotoPrinter& printer = Plug("USB001", "VQ0000000042");
    // A copy taken before anything is written. It is the baseline for the first read, for the
    // bytes that must survive the store and for the reset at the end.
    Record factory = printer.NetworkRecord();
    CPrinterParameter model;
    ASSERT_TRUE(model.ReadFromGlx());
    EXPECT_EQ(BytesOf(model.GetRecord()), factory);
    // The NetBIOS name is shorter than the serial number: VQ0000000042 has ten digits after the
    // letters, and the name keeps the last eight, giving VQ00000042.
    EXPECT_EQ(std::string(model.GetNetbiosName2()), "VQ00000042");

    GlxParam& record = model.GetRecord();
    std::memset(record.wifiSSID, 0, sizeof record.wifiSSID);
    std::memcpy(record.wifiSSID, "Studio-Network-With-32-Characte", 32);  // full field
    record.networkType = GLX_NT_INFRASTRUCTURE;
    record.wepKeySize = GLX_WEP_128;
    record.authentication = 3;
    record.activeKey = 2;
    // The length of the text decides where a key goes. These 26 hex digits become 13 bytes in the
    // 128-bit entry 2, while the five characters on the next line go to the 64-bit entry 1,
    // although the record's key size is set to 128.
    model.SetSecKey(2, "00112233445566778899aabbcc");
    model.SetSecKey(1, "abcde");
    record.ipMode = GLX_IP_FIXED;
    const BYTE address[4] = {192, 168, 1, 10};
    std::memcpy(record.ipAddress, address, 4);
    // Sixteen characters leave no room for a terminator, so whoever reads the name must stop at
    // the end of the field. The second model's GetNetbiosName2 below checks that.
    std::memcpy(record.netbiosName2, "STUDIOPRINTER123", 16);  // full field
    EXPECT_EQ(model.StoreToGlx(), 1);

    Record stored = printer.NetworkRecord();
    EXPECT_EQ(stored, BytesOf(model.GetRecord()));
    EXPECT_EQ(stored[0], factory[0]);
    for (size_t i = 119; i <= 121; ++i) EXPECT_EQ(stored[i], factory[i]) << i;
    // This range runs to the end of the record: it is 188 bytes long, so 187 is its last index.
    // The offset is streamed so that a failure names the byte.
    for (size_t i = 167; i <= 187; ++i) EXPECT_EQ(stored[i], factory[i]) << i;
    // The 128-bit entries start at 61 and take 14 bytes each, 13 for the key and one for its form.
    // Key 2 is the second entry, so its first byte is at 75, its last at 87 and its form at 88.
    EXPECT_EQ(stored[61 + 14 + 0], 0x00);
    EXPECT_EQ(stored[61 + 14 + 12], 0xCC);
    EXPECT_EQ(stored[61 + 14 + 13], GLX_KF_HEX);
    // The length is given explicitly because the five key bytes are not followed by a guaranteed
    // terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[37]), 5), "abcde");

    // Read again by a model of its own: the same record, the full text fields kept
    // within their size.
    CPrinterParameter again;
    ASSERT_TRUE(again.ReadFromGlx());
    EXPECT_EQ(BytesOf(again.GetRecord()), stored);
    EXPECT_EQ(std::string(again.GetSsid()), "Studio-Network-With-32-Characte");
    EXPECT_EQ(std::string(again.GetNetbiosName2()), "STUDIOPRINTER123");
    // The record holds raw bytes, so the text is rebuilt from them. The form byte saved with the
    // key is what makes it come back as 26 hex digits instead of 13 characters.
    EXPECT_EQ(std::string(again.GetSecKey(2)), "00112233445566778899aabbcc");

    std::string log = wizmora_test::ReadLog();
    EXPECT_NE(log.find("-- CPrinterParameter::ReadFromGlx() : NetBios : VQ00000042\n"),
              std::string::npos);
    EXPECT_NE(log.find("-- CPrinterParameter::ReadFromGlx() : SSID : VQ-Setup\n"),
              std::string::npos);
    EXPECT_NE(log.find("-- CPrinterParameter::StoreToGlx() : NetBios : STUDIOPRINTER123\n"),
              std::string::npos);

    // The reset brings the factory record back; the Wi-Fi status is the printer's.
    EXPECT_TRUE(again.ResetGlx());
    EXPECT_EQ(printer.NetworkRecord(), factory);
    // The status is changed twice under the same model, which shows that each GetPrinterStatus
    // call asks the printer again and does not return a remembered value.
    printer.SetWifiStatus(VQ_WIFI_READY);
    EXPECT_EQ(again.GetPrinterStatus(), VQ_WIFI_READY);
    printer.SetWifiStatus(VQ_WIFI_ENCRYPTION_ERROR);
    EXPECT_EQ(again.GetPrinterStatus(), VQ_WIFI_ENCRYPTION_ERROR);
}

// Without exactly one printer every operation gives its failure result and no
// request reaches a printer.
TEST_F(PrinterParameterTest, NoneOrTwoPrintersGiveTheFailureResults) {
    // The order matters, because nothing is unplugged between the passes. Zero has to come first
    // while the device tree is still empty.
    for (int count : {0, 2}) {
        SCOPED_TRACE(count);
        for (int i = 0; i < count; ++i)
            Plug(i == 0 ? "USB001" : "USB002", i == 0 ? "VQ0000000001" : "VQ0000000002");
        CPrinterParameter model;
        // A channel set by hand makes the record differ from a fresh one, so a failed operation
        // that cleared or refilled it would show in the comparison below.
        model.GetRecord().channel = 7;
        Record before = BytesOf(model.GetRecord());
        EXPECT_FALSE(model.ReadFromGlx());
        EXPECT_EQ(model.StoreToGlx(), ERROR_DEV_NOT_EXIST);
        EXPECT_EQ(model.GetPrinterStatus(), 255);
        EXPECT_FALSE(model.ResetGlx());
        EXPECT_EQ(BytesOf(model.GetRecord()), before);
        // With no printer plugged in the loop has nothing to check. With two, both must have seen
        // no control request, so the model has to count the printers before it talks to one.
        for (auto& printer : printers_) EXPECT_EQ(printer->Counters().controlRequests, 0u);
    }
}

// What a printer that refuses or answers short gives: each failure is reported,
// and a failed read keeps the record.
TEST_F(PrinterParameterTest, RequestFailuresAreReported) {
    emu::PhotoPrinter& printer = Plug("USB001", "VQ0000000042");
    // Each row breaks a single request, and the other columns keep their success values. A failed
    // read, for instance, must not keep the store, the reset or the status from working.
    struct Case {
        const char* what;
        uint8_t code;
        bool stall;  // else the answer is cut to 187 (status: 33) bytes
        BOOL read;
        bool storeTaken;
        BOOL reset;
        BYTE status;
    } cases[] = {
        {"read refused", emu::kRequestGetNetwork, true, FALSE, true, TRUE, VQ_WIFI_NONE},
        {"read short by one byte", emu::kRequestGetNetwork, false, FALSE, true, TRUE, VQ_WIFI_NONE},
        {"write refused", emu::kRequestSetNetwork, true, TRUE, false, TRUE, VQ_WIFI_NONE},
        {"reset refused", emu::kRequestResetNetwork, true, TRUE, true, FALSE, VQ_WIFI_NONE},
        {"status refused", emu::kRequestStatus, true, TRUE, true, TRUE, 255},
        {"status before its Wi-Fi byte", emu::kRequestStatus, false, TRUE, true, TRUE, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both faults are assigned on every pass, one of them to nothing, so the fault of the
        // previous row never carries over into the next. The cut at 187 leaves out just the last
        // byte of the 188-byte network record.
        printer.StallRequest(c.stall ? std::optional<uint8_t>(c.code) : std::nullopt);
        printer.ShortenAnswers(c.stall ? std::nullopt : std::optional<uint8_t>(c.code),
                               c.code == emu::kRequestStatus ? 33 : 187);
        CPrinterParameter model;
        model.GetRecord().channel = 99;
        Record before = BytesOf(model.GetRecord());
        EXPECT_EQ(model.ReadFromGlx(), c.read);
        if (!c.read) {
            EXPECT_EQ(BytesOf(model.GetRecord()), before);
        }
        int stored = model.StoreToGlx();
        // Success is exactly 1. Any other value counts as a failure and is printed, without tying
        // the test to a particular error code.
        EXPECT_EQ(stored == 1, c.storeTaken) << stored;
        EXPECT_EQ(model.ResetGlx(), c.reset);
        EXPECT_EQ(model.GetPrinterStatus(), c.status);
    }
    // The log is searched once after all rows. The first three texts stop before the error number,
    // so the test does not depend on its value.
    std::string log = wizmora_test::ReadLog();
    for (const char* line :
         {"CUsbDevice::ReadWiFiParameters() : DeviceIoControl() failed. GetLastError() = ",
          "CUsbDevice::WriteFiFiParameters() : DeviceIoControl() failed. GetLastError() = ",
          "CUsbDevice::ResetParameters() : DeviceIoControl() failed. GetLastError() = ",
          "CUsbDevice::GetWifiStatus() : DeviceIoControl() failed.\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The current interface: without a Wi-Fi interface the last one; without any the
// user is told and the model says so. (Lists with Wi-Fi interfaces: PrinterPcTest.)
TEST_F(PrinterParameterTest, ChoosesTheCurrentInterface) {
    struct Case {
        const char* what;
        std::vector<plat::net::Adapter> machine;
        const char* current;  // nullptr: none
        BOOL wired;
    } cases[] = {
        {"two adapters",
         {MakeAdapter("Onboard Ethernet", false, 1), MakeAdapter("Docking Ethernet", false, 2)},
         "Docking Ethernet",
         TRUE},
        {"none", {}, nullptr, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The constructor raises the prompt, so old records must be dropped before the model is
        // made for the count of one below to belong to this row.
        plat::ResetPrompts();
        ASSERT_TRUE(plat::net::SetAdapters(c.machine));
        CPrinterParameter model;
        EXPECT_EQ(model.GetInterfaceList()->GetSize(), static_cast<INT_PTR>(c.machine.size()));
        // Without any interface the answer is FALSE as well, so FALSE alone does not mean that the
        // current interface is Wi-Fi. HasNoEquipment tells the two apart.
        EXPECT_EQ(model.IsCurrentInterfaceWired(), c.wired);
        EXPECT_EQ(model.HasNoEquipment(), c.current ? FALSE : TRUE);
        std::vector<plat::PromptRecord> prompts = plat::PromptRecords();
        if (c.current) {
            ASSERT_NE(model.GetCurrentInterface(), nullptr);
            EXPECT_EQ(std::string(model.GetCurrentInterface()->GetDescription()), c.current);
            EXPECT_TRUE(prompts.empty());
        } else {
            EXPECT_EQ(model.GetCurrentInterface(), nullptr);
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].owner, nullptr);
            // The low four bits of a message box style select its buttons. Masking them out leaves
            // icon and other flags free to change.
            EXPECT_EQ(prompts[0].style & 0xF, static_cast<UINT>(MB_OK));
        }
    }
    // The log text is in a one-byte character set where E9 is an accented e. Each escape is
    // followed by a letter that is no hex digit, since otherwise the compiler would read that
    // letter as part of the escape.
    EXPECT_NE(wizmora_test::ReadLog().find("CPrinterParameter::CPrinterParameter() : Pas "
                                           "d'interface r\xE9seau, ou mat\xE9riel \xE9teint\n"),
              std::string::npos);
}

}  // namespace
