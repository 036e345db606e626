// The information tree of one printer for each source of information, its texts
// (model names, filtered characters), and the "*.Info" export byte for byte.
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DeviceControl.h"
#include "DeviceInformation.h"
#include "InfoResources.h"
#include "InformationExport.h"
#include "UnicodeTextFile.h"
#include "machine/Paths.h"

namespace {

// The tree as "depth image/selected text" lines.
void Dump(CTreeCtrl& tree, HTREEITEM item, int depth, std::vector<std::string>* out) {
    // Lists an item, then its children, then its next sibling, so the lines stand in the order a
    // fully opened tree shows. A null item ends the recursion, which also covers an empty tree.
    for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        // If the images cannot be read, the line says "-1/-1" and fails the comparison instead of
        // repeating the previous item's numbers.
        int image = -1, selected = -1;
        tree.GetItemImage(item, image, selected);
        out->push_back(std::to_string(depth) + " " + std::to_string(image) + "/" +
                       std::to_string(selected) + " " + std::string(tree.GetItemText(item)));
        Dump(tree, tree.GetChildItem(item), depth + 1, out);
    }
}

// Binary mode and stream buffer iterators keep each byte, including line ends and blanks. A file
// that cannot be opened gives an empty vector.
std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-16LE bytes as readable text: the mark as "<BOM>", other units as UTF-8; a
// stray odd byte as "<odd>". Comparing these is comparing the bytes.
std::string Readable(const std::vector<BYTE>& bytes) {
    std::string out;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first: E9 00 becomes 0x00E9.
        unsigned c = bytes[i] | (bytes[i + 1] << 8);
        if (c == 0xFEFF) {
            out += "<BOM>";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The two-byte UTF-8 form, which covers units up to 0x7FF. For example 0xE9 gives 0xC0
            // | 3 = C3 and 0x80 | 0x29 = A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // The loop takes whole pairs, so `i` is short of the size only when the length is odd.
    if (i < bytes.size()) out += "<odd>";
    return out;
}

// Builds the expected file, mark included. Callers must not put a mark in `text`, or it would
// appear twice.
std::vector<BYTE> Utf16File(const std::u16string& text) {
    std::vector<BYTE> bytes = {0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

// Where the layer keeps a Windows path of the machine root.
std::string HostPath(const char* windowsPath) {
    // Widens each char to one UTF-16 unit without converting a code page, so it suits ASCII paths
    // only.
    std::u16string path(windowsPath, windowsPath + std::strlen(windowsPath));
    return plat::WindowsToHostPath(path);
}

class InformationTree : public testing::Test {
protected:
    void SetUp() override {
        RegisterInformationResources();
        // The tree is a child window and needs this parent first. The window is never shown; the
        // tests only read the items.
        ASSERT_TRUE(
            owner_.CreateEx(0, nullptr, "Owner", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(tree_.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), &owner_, 1027));
        // The identity is completed before MakeControl at the end, because the control is
        // constructed from parts_.
        parts_.identity.productName = [] { return CString("VqAgent"); };
        parts_.identity.productVersion = [](WORD v[4]) {
            v[0] = 2, v[1] = 5, v[2] = 1, v[3] = 9;
            return TRUE;
        };
        MakeControl();
    }
    // Released in the reverse order of creation: the control, then the tree, then the window that
    // is the tree's parent.
    void TearDown() override {
        control_.reset();
        tree_.DestroyWindow();
        owner_.DestroyWindow();
    }

    // The printer under test, made with the parts as they are now.
    void MakeControl() {
        // Drops the old control before the new one is constructed. Without this, the assignment
        // below would have two controls for the same port alive for a moment.
        control_.reset();
        control_ =
            std::make_unique<CDeviceControl>(parts_, nullptr, "Photo Desk", "FILE:", "FILE:");
    }

    std::vector<std::string> Fill() {
        // Filling adds items under the root and does not clear the tree, so a repeated Fill in one
        // test must empty it first. The export test relies on the adding to get two printers into
        // one tree.
        tree_.DeleteAllItems();
        control_->FillInformationTree(&info_, &tree_, TVI_ROOT);
        std::vector<std::string> out;
        Dump(tree_, tree_.GetRootItem(), 0, &out);
        return out;
    }

    static DeviceInformationRecord SampleRecord() {
        // Zeroed first: the texts below are copied without a terminator, and the zero bytes that
        // follow are what end the shorter ones.
        DeviceInformationRecord r{};
        r.VendorId = 0x1A5C;
        r.ProductId = 0x003D;
        // Sixteen characters with the firmware field right behind: nothing of it shows.
        std::memcpy(r.Serial, "ABCDEFGHIJKLMNOP", 16);
        std::memcpy(r.FirmwareVersion, "1.23", 4);
        std::memcpy(r.BootVersion, "0.9", 3);
        // The bytes 00 2F 30 7A, copied by length because the first is zero. FilterCharacter turns
        // them into a space, '?', '0' and 'z', hence "(CS= ?0z)".
        std::memcpy(r.FirmwareCheck, "\x00/0z", 4);
        std::memcpy(r.BootCheck,
                    "{\x80"
                    "AB",
                    4);
        r.PhotoCounter1 = 1200;
        // All bits set; the tree prints this counter as signed, so the line reads -1.
        r.PhotoCounter2 = 0xFFFFFFFF;
        std::memcpy(r.HeadResistor, "3150", 4);
        r.InternalCounter1 = 5000;
        // Printed as 65535, so unlike the photo counter this one does not come out negative.
        r.InternalCounter2 = 65535;
        r.InternalCounter3 = 7;
        r.InternalCounter4 = 1;
        return r;
    }

    CWnd owner_;
    CTreeCtrl tree_;
    // Controls that name the agent VqAgent 2.5.1.
    CDeviceControlParts parts_;
    std::unique_ptr<CDeviceControl> control_;
    // Starts with nothing read. Tests fill in one source after another and call Fill again, which
    // reads it afresh.
    CDeviceInformation info_;
};

// The lines before the device section's details: the printer's name at depth 0, then its
// properties and the Device heading at depth 1.
const std::vector<std::string> kHead = {
    "0 0/1 Printer Name : \"Photo Desk\"",
    "1 10/11 Port Name : \"FILE:\"",
    "1 2/3 Shared : \"Not Available\"",
    "1 4/5 Device",
};
// The lines after the device details. Element 1 is the Wi-Fi state, which a test replaces when the
// status record supplies one.
const std::vector<std::string> kTail = {
    "1 20/21 WiFi",
    "2 20/21 Information on the device is not available.  ",
    "1 18/19 Driver",
    "2 10/11 Driver Name : \"Not Available\"",
    "2 18/19 Product Name : \"VqAgent\"",
    "2 18/19 Product Version : 2.5.1",
};

// Joins head, device lines and tail in tree order. The device lines are at depth 2, below the
// "Device" heading that ends kHead.
std::vector<std::string> Tree(std::vector<std::string> device,
                              std::vector<std::string> tail = kTail) {
    std::vector<std::string> all = kHead;
    all.insert(all.end(), device.begin(), device.end());
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

// The sources are added one after another and none is withdrawn, so the test also shows which
// wins: the information record over the status record, and that over the stored strings. The
// stored firmware "1.20", for instance, gives way to the status record's "2.00ABCD".
TEST_F(InformationTree, EachSourceGivesItsDeviceLines) {
    // Nothing read: one line.
    EXPECT_EQ(Fill(), Tree({"2 4/5 Information on the device is not available.  "}));

    // Only the printer data the language monitor stored.
    info_.m_strFirmwareVersion = "1.20";
    info_.m_strSerialNumber = "VQ42";
    EXPECT_EQ(Fill(), Tree({"2 8/9 Firmware : \"1.20\"", "2 8/9 Serial Number : \"VQ42\""}));

    // The status record: five lines, and the Wi-Fi state.
    DeviceStatusRecord& s = info_.m_statusRecord.Get();
    std::memcpy(s.VqVeskId, "VESK", 4);
    s.VqVendorId = 0x1A5C;
    s.VqProductId = 0x0059;
    // All sixteen characters are shown although no terminator is copied; the eight of the firmware
    // below likewise.
    std::memcpy(s.VqSerial, "0123456789ABCDEF", 16);
    std::memcpy(s.VqFirmwareVersion, "2.00ABCD", 8);
    s.VqWifiStatus = 3;
    // The fields count only once this flag is set; filling the record alone would leave the stored
    // strings in the tree.
    info_.m_bStatusRecordValid = TRUE;
    std::vector<std::string> wifiReady = kTail;
    wifiReady[1] = "2 20/21 WIFI dongle ON - Ready for wireless printing";
    EXPECT_EQ(Fill(),
              Tree({"2 4/5 Vendor ID : 0x1a5c", "2 4/5 Product ID : 0x0059", "2 4/5 Model : ???",
                    "2 4/5 Serial Number : \"0123456789ABCDEF\"", "2 8/9 Firmware : \"2.00ABCD\""},
                   wifiReady));

    // The information record: ten lines, fields bounded by their own size.
    info_.m_infoRecord = SampleRecord();
    // The status record stays valid beside this one and still supplies the Wi-Fi line, which is
    // why wifiReady is expected again.
    info_.m_bInfoRecordValid = TRUE;
    EXPECT_EQ(
        Fill(),
        Tree({"2 4/5 Vendor ID : 0x1a5c", "2 4/5 Product ID : 0x003d", "2 4/5 Model : Tessaro K4",
              "2 4/5 Serial Number : \"ABCDEFGHIJKLMNOP\"", "2 8/9 Firmware : \"1.23\" (CS= ?0z)",
              "2 8/9 Boot Loader : \"0.9\" (CS=??AB)", "2 14/15 Photo Counter 1 : 1200",
              "2 14/15 Photo Counter 2 : -1", "2 12/13 Thermal Head Resistor Value : 3150",
              "2 6/7 Internal Counters : 5000.65535.7.1"},
             wifiReady));
}

TEST_F(InformationTree, WifiStatesAndVersionFallback) {
    // The record is marked valid with no identifiers filled in; only the Wi-Fi byte matters to
    // these cases.
    info_.m_bStatusRecordValid = TRUE;
    struct {
        BYTE state;
        const char* line;
    } cases[] = {
        {0, "2 20/21 USB/WIFI dongle is not connected"},
        {1, "2 20/21 WIFI dongle ON - WIFI parameters not configured"},
        {2, "2 20/21 WIFI dongle ON - IP parameters not configured"},
        {4, "2 20/21 Information on the device is not available.  "},
        {129, "2 20/21 Information on the device is not available.  "},
    };
    for (const auto& c : cases) {
        info_.m_statusRecord.Get().VqWifiStatus = c.state;
        EXPECT_EQ(Fill()[10], c.line) << int(c.state);
    }
    // With no version callback the line says so instead of showing zeros. The control has to be
    // made again to take up the changed identity.
    parts_.identity.productVersion = nullptr;
    MakeControl();
    EXPECT_EQ(Fill().back(), "2 18/19 Product Version : Not Available");
}

TEST(InformationTexts, ModelNamesAndFilteredCharacters) {
    struct {
        WORD id;
        const char* name;
    } models[] = {{0x2A, "Glimora K6"}, {0x3B, "Glimora K7"}, {0x3C, "Tessaro K2"},
                  {0x3D, "Tessaro K4"}, {0x3E, "Glimora K8"}, {0x3F, "Tessaro K2M"},
                  {0x56, "Tessaro K1"}, {0x57, "Tessaro K3"}, {0x58, "Tessaro K5"},
                  {0x59, "???"},        {0x00, "???"},        {0xFFFF, "???"}};
    for (const auto& m : models) EXPECT_STREQ(GetModelName(m.id), m.name) << m.id;

    struct {
        BYTE in;
        char out;
    } chars[] = {{0x00, ' '}, {0x2F, '?'}, {0x30, '0'}, {0x41, 'A'},
                 {0x7A, 'z'}, {0x7B, '?'}, {0x80, '?'}, {0xFF, '?'}};
    // The cases stand on both sides of the range that passes unchanged: 0x2F and 0x7B become '?',
    // while 0x30 and 0x7A are kept. Zero is the exception and becomes a space.
    for (const auto& c : chars) EXPECT_EQ(FilterCharacter(c.in), c.out) << int(c.in);
}

TEST_F(InformationTree, InfoExportsMatchTheirGoldenBytes) {
    info_.m_infoRecord = SampleRecord();
    info_.m_bInfoRecordValid = TRUE;
    // Only the information record is valid here, so the Wi-Fi line says that nothing is available.
    control_->FillInformationTree(&info_, &tree_, TVI_ROOT);
    // A USB printer that is not plugged in.
    CDeviceControl second(parts_, nullptr, "Lab \xE9", "USB009", nullptr);
    // Nothing read for the second printer, so its device section has the single "not available"
    // line.
    CDeviceInformation nothing;
    // Adds a second root item after the first; the tree is deliberately not cleared.
    second.FillInformationTree(&nothing, &tree_, TVI_ROOT);
    // Passed in so that the heading does not depend on the clock. 03:04:05 checks that single
    // digits are padded.
    const CTime when(2026, 12, 17, 3, 4, 5);
    const std::u16string rule(78, u'=');
    // One tab for each level of the tree. The same text is expected in both exports, alone in the
    // first and followed by the second printer in the other.
    const std::u16string first =
        u"Printer Name : \"Photo Desk\"\r\n"
        u"\tPort Name : \"FILE:\"\r\n"
        u"\tShared : \"Not Available\"\r\n"
        u"\tDevice\r\n"
        u"\t\tVendor ID : 0x1a5c\r\n"
        u"\t\tProduct ID : 0x003d\r\n"
        u"\t\tModel : Tessaro K4\r\n"
        u"\t\tSerial Number : \"ABCDEFGHIJKLMNOP\"\r\n"
        u"\t\tFirmware : \"1.23\" (CS= ?0z)\r\n"
        u"\t\tBoot Loader : \"0.9\" (CS=??AB)\r\n"
        u"\t\tPhoto Counter 1 : 1200\r\n"
        u"\t\tPhoto Counter 2 : -1\r\n"
        u"\t\tThermal Head Resistor Value : 3150\r\n"
        u"\t\tInternal Counters : 5000.65535.7.1\r\n"
        u"\tWiFi\r\n"
        u"\t\tInformation on the device is not available.  \r\n"
        u"\tDriver\r\n"
        u"\t\tDriver Name : \"Not Available\"\r\n"
        u"\t\tProduct Name : \"VqAgent\"\r\n"
        u"\t\tProduct Version : 2.5.1\r\n";

    // The tree holds two printers, yet this export writes only the first. The comparison covers
    // the whole file, so a line of the second would fail it.
    ASSERT_TRUE(ExportDeviceInformation("C:\\Device.Info", &tree_, when));
    EXPECT_EQ(Readable(ReadBytes(HostPath("C:\\Device.Info"))),
              Readable(Utf16File(u"VqAgent : Device Information : Thursday, December 17, 2026 "
                                 u"(03:04:05 AM)\r\n" +
                                 rule + u"\r\n" + first)));

    // Two printers, each from depth 0; the second name passes through the ANSI page.
    ASSERT_TRUE(
        ExportAboutInformation("C:\\About.Info", "VqAgent version 2.5", "(c) Kovel", &tree_, when));
    // The two about lines stand between two rules, and the printers follow without a separator.
    // Byte E9 of the second name must arrive as the unit U+00E9.
    EXPECT_EQ(Readable(ReadBytes(HostPath("C:\\About.Info"))),
              Readable(Utf16File(
                  u"VqAgent : About Information : Thursday, December 17, 2026 "
                  u"(03:04:05 AM)\r\n" +
                  rule + u"\r\nVqAgent version 2.5\r\n(c) Kovel\r\n" + rule + u"\r\n" + first +
                  u"Printer Name : \"Lab \u00e9\"\r\n\tPort Name : \"USB009\"\r\n" +
                  u"\tShared : \"Not Available\"\r\n\tDevice (Not connected)\r\n" +
                  u"\t\tInformation on the device is not available.  \r\n" +
                  u"\tWiFi\r\n\t\tInformation on the device is not available.  \r\n" +
                  u"\tDriver\r\n\t\tDriver Name : \"Not Available\"\r\n" +
                  u"\t\tProduct Name : \"VqAgent\"\r\n\t\tProduct Version : 2.5.1\r\n")));

    // A file that cannot be made is reported, with the system's reason.
    EXPECT_FALSE(ExportDeviceInformation("C:\\No Such Folder\\Device.Info", &tree_, when));
    // The export has to leave the system's error as it was when opening failed: the caller reads
    // it after the return to tell the user why.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(UnicodeTextFile, MarkOnlyAtTheStartAndLinesReadBack) {
    CUnicodeTextFile file;
    ASSERT_TRUE(file.Open("C:\\Lines.txt",
                          CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary, nullptr));
    // Text is given in the ANSI code page and stored as UTF-16, so E9 becomes the two bytes E9 00.
    EXPECT_TRUE(file.WriteLine("A\xE9\r\n"));
    // WriteLine adds no line end of its own: the expected file stops right after "B".
    EXPECT_TRUE(file.WriteLine("B"));
    // An empty line succeeds and writes nothing, neither a line end nor a second mark.
    EXPECT_TRUE(file.WriteLine(""));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Readable(ReadBytes(HostPath("C:\\Lines.txt"))), Readable(Utf16File(u"A\u00e9\r\nB")));

    // Opened without modeCreate, which would empty the file. The same object is used again after
    // Close.
    ASSERT_TRUE(file.Open("C:\\Lines.txt", CFile::modeRead | CFile::typeBinary, nullptr));
    CString line;
    EXPECT_TRUE(file.ReadLine(line));
    // The mark is skipped and the line end stays in the text, so writing the line back would give
    // the same units.
    EXPECT_EQ(line, "A\xE9\r\n");
    EXPECT_TRUE(file.ReadLine(line));
    // A last line without a line end still counts as read.
    EXPECT_EQ(line, "B");
    // The end of the file returns FALSE and also clears `line`, which held "B" until now.
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_TRUE(line.IsEmpty());
}

}  // namespace
