// The devices configuration shared between programs: two processes adding to one
// "Devices.xml" and one lock, handles on devices that are gone or were never
// there, copies that stand alone, LAN devices getting a printer port, and the
// scanner data source's settings that choosing the current device writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DevicesTestSupport.h"
#include "Settings.h"
#include "TSDevicesConf.h"
#include "Utility.h"
#include "machine/Trace.h"

namespace {

#ifdef UNICODE
// The program to start is picked by this build's text width, so a UNICODE test runs the child
// whose name ends in "U" and an 8-bit test runs the other.
const char kChild[] = "devices_shared_childU";
#else
const char kChild[] = "devices_shared_child";
#endif

// The text is appended as it stands, so it has to bring its own leading backslash: "\\bare.xml"
// ends up directly in the Windows folder.
CString WindowsPath(LPCTSTR rest) { return CUtility::GetWindowsDirectoryW() + rest; }

// Expected place of the settings unless a product.id inside a "cfg" folder names this product and
// moves them.
const CString kDefaultSettings = _T("\\twain_32\\MarlixTwain\\ZeZadovSettings.xml");

class WIDTH_SUITE(SharedDevices) : public ::testing::Test {
protected:
    // Runs before each test of the suite and is also called by hand between the cases of the data
    // source test, so it has to work when nothing is there: the result of DeleteFile is ignored
    // and remove_all accepts a missing folder.
    void SetUp() override {
        // The configuration's folder is reached through the layer by its path.
        ::DeleteFile(DevicesConf::FilePath());
        // The whole tree goes, not just the settings file, because a product.id left from an
        // earlier case would redirect the settings of the next one.
        std::filesystem::remove_all(HostPath(WindowsPath(_T("\\twain_32"))));
    }

    // A device added to the list without a printer installation.
    static std::unique_ptr<CTSDeviceInfo> Add(CTSDevicesConf& conf, LPCTSTR name,
                                              LPCTSTR connection, LPCTSTR network) {
        // The pointer is a handle that the caller owns, while the device itself belongs to the
        // list. Dropping the returned handle at once, as several tests do, leaves the device in
        // place.
        std::unique_ptr<CTSDeviceInfo> device(conf.AddDevice());
        device->SetName(name);
        device->SetConnectionType(connection);
        device->SetNetbiosOrIP(network);
        return device;
    }

    // A failed load is reported but does not stop the test, so the caller then goes on comparing
    // whatever the object holds.
    static CSettings LoadSettings(const CString& path) {
        CSettings settings;
        EXPECT_TRUE(settings.LoadFromXMLFile(path)) << Shown(path);
        return settings;
    }
};

// Walks the indexes from 0 so that the result also shows the list order. Each handle is freed at
// the end of its round.
std::vector<std::string> Names(CTSDevicesConf& conf) {
    std::vector<std::string> names;
    for (int i = 0; i < conf.GetCount(); ++i) {
        std::unique_ptr<CTSDeviceInfo> device(conf.GetDevice(i));
        names.push_back(Shown(device->GetName()));
    }
    return names;
}

}  // namespace

// The configuration passes through the file twice: this process saves "Desk", the child loads it,
// appends "Hall" and saves, and this process loads again. The second half checks the lock, with
// the child as the other party.
TEST_F(WIDTH_SUITE(SharedDevices), TwoProcessesAddToOneConfigurationAndShareItsLock) {
    CTSDevicesConf conf;
    Add(conf, _T("Desk"), _T("USB"), _T("\\\\?\\usb#one"));
    conf.Save();

    std::string output;
    ASSERT_EQ(
        plat::testing::RunProgram({plat::testing::BuiltProgram(kChild), "add", "Hall"}, &output), 0)
        << output;
    EXPECT_EQ(output, "Desk\nHall\n");
    // Until this call the object still holds only "Desk". Loading replaces the list instead of
    // adding to it; otherwise the names would be Desk, Desk, Hall.
    ASSERT_TRUE(conf.Load());
    EXPECT_EQ(Names(conf), (std::vector<std::string>{"Desk", "Hall"}));
    // A text argument is looked up as a device ID, a number as an index from 0. IDs count from 1,
    // so ID "2" is the device at index 1.
    std::unique_ptr<CTSDeviceInfo> hall(conf.GetDevice(_T("2")));
    ASSERT_TRUE(hall);
    EXPECT_TEXT(hall->GetName(), _T("Hall"));

    // The lock is one kernel object for every program of the product.
    HANDLE mutex =
        CreateMutex(nullptr, FALSE, CUtility::AddPrefixToStr(CTSDevicesConf::kMutexName));
    ASSERT_TRUE(mutex);
    // A mutex can be taken again by the thread that owns it, so a second wait here would succeed
    // and prove nothing. The probe therefore runs in another process, where a wait of 0 ms times
    // out and the child answers 0.
    ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(plat::testing::RunProgram({plat::testing::BuiltProgram(kChild), "probe"}, &output),
              0);
    ReleaseMutex(mutex);
    // With the mutex released the child's wait succeeds at once. It releases the mutex again and
    // answers 1.
    EXPECT_EQ(plat::testing::RunProgram({plat::testing::BuiltProgram(kChild), "probe"}, &output),
              1);
    CloseHandle(mutex);
}

TEST_F(WIDTH_SUITE(SharedDevices), HandlesOnMissingDevicesAnswerTheirFallbacks) {
    auto conf = std::make_unique<CTSDevicesConf>();
    std::unique_ptr<CTSDeviceInfo> device = Add(*conf, _T("Desk"), _T("USB"), _T("link"));
    device->SetPrinterPortName(_T("IP_1"));
    // Empty text does not clear the printer port or the scan format: both keep the value set just
    // before, as the two checks below show.
    device->SetPrinterPortName(_T(""));
    device->SetScanOutPutFormat(_T("PDF"));
    device->SetScanOutPutFormat(_T(""));
    EXPECT_TEXT(device->GetPrinterPortName(), _T("IP_1"));
    EXPECT_TEXT(device->GetScanOutPutFormat(), _T("PDF"));
    // A second, independent handle on the same device. An unknown ID, in contrast, gives a null
    // pointer and not an invalid handle.
    std::unique_ptr<CTSDeviceInfo> again(conf->GetDevice(_T("1")));
    std::unique_ptr<CTSDeviceInfo> missing(conf->GetDevice(_T("2")));
    EXPECT_FALSE(missing);

    // Two handles still refer to this device when it is deleted, and they outlive the
    // configuration too once it is reset below.
    conf->DeleteAt(0);
    EXPECT_EQ(conf->GetCount(), 0);
    CTSDeviceInfo unset;
    // A handle whose device was deleted, one on a configuration that is gone, and
    // one made on nothing all act alike.
    conf.reset();
    // Getters on such a handle return fixed fallbacks: empty text, -1, 10000 for the type and
    // UNDEF for the action. Callers that do arithmetic on a resolution or delay have to check for
    // them first.
    for (CTSDeviceInfo* handle : {device.get(), again.get(), &unset}) {
        EXPECT_FALSE(handle->IsValid());
        EXPECT_EQ(handle->GetDeviceType(), 10000);
        EXPECT_TEXT(handle->GetName(), _T(""));
        EXPECT_EQ(handle->GetMode(), -1);
        EXPECT_EQ(handle->GetXResolution(), -1);
        EXPECT_EQ(handle->GetDelayBeforeAction(), -1);
        EXPECT_EQ(handle->GetDefaultAction(), ScanToConf::UNDEF);
        EXPECT_FALSE(handle->CanDoDuplex());
        // A setter on a handle without a device is dropped silently, so the name read back is
        // still empty.
        handle->SetName(_T("Ghost"));
        EXPECT_TEXT(handle->GetName(), _T(""));
        DeviceInfo copy;
        EXPECT_FALSE(handle->GetDeviceInfo(copy));
    }
}

TEST_F(WIDTH_SUITE(SharedDevices), HandlesReachTheDeviceAndCopiesStandAlone) {
    CTSDevicesConf conf;
    struct Case {
        LPCTSTR connection;
        LPCTSTR identifier;
    };
    // The identifier is the serial number for a USB device, in either letter case, and the network
    // text for a LAN device. All three devices share "net" and "SN-7", which makes the searches
    // below ambiguous on purpose.
    const Case cases[] = {{_T("USB"), _T("SN-7")}, {_T("usb"), _T("SN-7")}, {_T("LAN"), _T("net")}};
    for (const Case& c : cases) {
        std::unique_ptr<CTSDeviceInfo> device = Add(conf, _T("Desk"), c.connection, _T("net"));
        device->SetSerialNumber(_T("SN-7"));
        EXPECT_TEXT(device->GetIdentifier(), c.identifier) << Shown(c.connection);
    }
    std::unique_ptr<CTSDeviceInfo> first(conf.GetDevice(0));
    CUIntArray modes;
    modes.Add(3);
    modes.Add(1);
    first->AddModes(modes);
    first->AddMode(4);
    CUIntArray got;
    // The array starts with a 9 to show that GetModes appends and does not clear. The result is 9,
    // then 3 and 1 from AddModes, then 4 from AddMode, so a caller who wants only the device's
    // modes must pass an empty array.
    got.Add(9);
    first->GetModes(got);
    ASSERT_EQ(got.GetSize(), 4);
    EXPECT_EQ((std::vector<UINT>{got[0], got[1], got[2], got[3]}), (std::vector<UINT>{9, 3, 1, 4}));
    first->SetXResolution(300);
    DeviceInfo record;
    // The record is filled from the device, and the resolution set through the handle is found in
    // its scan-to part.
    ASSERT_TRUE(first->GetDeviceInfo(record));
    EXPECT_EQ(record.GetScanToConf()->GetXResolution(), 300);
    // The search reads the same field that SetNetbiosOrIP filled. Several devices match, and the
    // first in the list, ID "1", is returned.
    std::unique_ptr<CTSDeviceInfo> byLink(conf.FindDeviceByUsbSymbolicLink(_T("net")));
    ASSERT_TRUE(byLink);
    EXPECT_TEXT(byLink->GetID(), _T("1"));
    std::unique_ptr<CTSDeviceInfo> bySerial(conf.FindDeviceBySerial(_T("SN-7")));
    ASSERT_TRUE(bySerial);
    // Links are compared with their letter case, unlike connection types, so "NET" does not match
    // "net".
    EXPECT_FALSE(conf.FindDeviceByUsbSymbolicLink(_T("NET")));

    {
        // The copy owns its own devices. After its first entry is deleted, index 0 is the
        // counterpart of the original's second device; neither the deletion nor the new name
        // reaches the original, and the handle "first" stays valid.
        CTSDevicesConf copy(conf);
        EXPECT_EQ(copy.GetCount(), 3);
        copy.DeleteAt(0);
        std::unique_ptr<CTSDeviceInfo> renamed(copy.GetDevice(0));
        renamed->SetName(_T("Copy"));
    }
    EXPECT_EQ(Names(conf), (std::vector<std::string>{"Desk", "Desk", "Desk"}));
    EXPECT_TRUE(first->IsValid());
}

TEST_F(WIDTH_SUITE(SharedDevices), OnlyALanDeviceGetsAPrinterPortAndDeletingItRemovesIt) {
    // Lines left by earlier tests would satisfy the searches at the end, so the log starts out
    // absent.
    std::remove(plat::TraceLogPath().c_str());
    // Kept outside the block because the port name is needed after the configuration has been
    // destroyed.
    CString port;
    {
        CTSDevicesConf conf;
        struct Case {
            LPCTSTR connection;
            bool port;
        };
        for (const Case& c : {Case{_T("lan"), true}, Case{_T("USB"), false}}) {
            auto record = std::make_unique<DeviceInfo>();
            record->SetConnectionType(c.connection);
            // The record is released into the call, so from here on the test no longer frees it.
            std::unique_ptr<CTSDeviceInfo> device(conf.AddDevice(record.release()));
            ASSERT_TRUE(device);
            // A port name appears without any setter being called: adding the "lan" record creates
            // it, and the USB record's stays empty. The lower-case spelling counts as LAN.
            EXPECT_EQ(device->GetPrinterPortName().IsEmpty(), !c.port) << Shown(c.connection);
            if (c.port) port = device->GetPrinterPortName();
        }
        // Deleting the LAN device asks for its printer's removal (there is none),
        // then the right entry goes.
        conf.DeleteAt(0);
        ASSERT_EQ(conf.GetCount(), 1);
        std::unique_ptr<CTSDeviceInfo> left(conf.GetDevice(0));
        EXPECT_TEXT(left->GetConnectionType(), _T("USB"));
        // An index past the end is ignored and the remaining device stays.
        conf.DeleteAt(5);
        EXPECT_EQ(conf.GetCount(), 1);
    }
    // The configuration is gone once its printer installation has ended.
    std::ifstream in(plat::TraceLogPath(), std::ios::binary);
    const std::string trace((std::istreambuf_iterator<char>(in)), {});
    // Each line is searched for on its own, so their order is not checked. The failure line
    // contains the port name read earlier, which ties the removal to the port that was created for
    // this device.
    for (const std::string& line :
         {std::string("CTSDevicesConf::AddLanPrinter : entering"),
          std::string("CTSDevicesConf::AddLanPrinter : DONE"),
          std::string("CTSDevicesConf::RemoveLanPrinter : Begining"),
          "An error occured when attempting to remove the Printer using the Port " + Shown(port),
          std::string("CTSDevicesConf::RemoveLanPrinter : DONE")})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
}

TEST_F(WIDTH_SUITE(SharedDevices), ChoosingADeviceTellsTheScannerWhereItIs) {
    // Resolutions already offered stay in the file across device changes.
    {
        CSettings seed;
        for (WORD value : {150, 300}) {
            auto* entry = new CResolution();
            entry->SetValue(value);
            entry->SetDefault(value == 300);
            seed.Add(entry);
        }
        seed.SetSocketNumber(9100);
        // SetUp removed the folder, so it has to be made again before the file can be saved into
        // it.
        std::filesystem::create_directories(HostPath(WindowsPath(kDefaultSettings)).parent_path());
        seed.SaveToXMLFile(WindowsPath(kDefaultSettings));
    }
    CTSDevicesConf conf;
    // The two devices get the IDs "1" and "2". The same field carries a symbolic link for USB and
    // an address for LAN, and its text becomes the device of the scanner settings.
    Add(conf, _T("Desk"), _T("USB"), _T("\\\\?\\usb#vid_1234#7"));
    Add(conf, _T("Hall"), _T("Lan"), _T("192.0.2.7"));
    struct Case {
        LPCTSTR id;
        _LinkType link;
        LPCTSTR device;
    };
    for (const Case& c : {Case{_T("1"), LINK_SERIAL, _T("\\\\?\\usb#vid_1234#7")},
                          Case{_T("2"), LINK_LAN, _T("192.0.2.7")}}) {
        // Choosing a device writes the settings file at once, with no Save on the configuration.
        // Only the link type and device change: the socket number stays 9100 and the resolutions
        // stay at two, so the second round has not added them again.
        ASSERT_TRUE(conf.SetCurDevID(c.id));
        EXPECT_TEXT(conf.GetCurDevID(), c.id);
        CSettings settings = LoadSettings(WindowsPath(kDefaultSettings));
        EXPECT_EQ(settings.GetLinkType(), c.link) << Shown(c.id);
        EXPECT_TEXT(settings.GetDevice(), c.device);
        EXPECT_EQ(settings.GetSocketNumber(), 9100);
        ASSERT_EQ(settings.GetCount(), 2);
        const auto* second = static_cast<CResolution*>(settings.GetCustomObject(1));
        EXPECT_EQ(second->GetValue(), 300);
        EXPECT_TRUE(second->GetDefault());
        EXPECT_FALSE(static_cast<CResolution*>(settings.GetCustomObject(0))->GetDefault());
    }
    // An unknown device leaves both the choice and the file alone.
    const auto before = ReadHostFile(WindowsPath(kDefaultSettings));
    EXPECT_FALSE(conf.SetCurDevID(_T("77")));
    EXPECT_FALSE(conf.SetCurDevID(nullptr));
    EXPECT_TEXT(conf.GetCurDevID(), _T("2"));
    EXPECT_EQ(ReadHostFile(WindowsPath(kDefaultSettings)), before);
}

TEST_F(WIDTH_SUITE(SharedDevices), TheDataSourceOfThisProductDecidesWhereItsSettingsGo) {
    struct Case {
        LPCTSTR idFile;    // below the Windows folder; none when empty
        bool naming;       // whether it names this product
        LPCTSTR settings;  // below the Windows folder
    };
    // The settings go to the folder that contains "cfg", however deep product.id lies below it:
    // Vendor\cfg\en\product.id leads to Vendor. A product.id that names something else, as under
    // "Other", has no effect.
    const Case cases[] = {
        {_T(""), false, kDefaultSettings},
        {_T("\\twain_32\\Other\\cfg\\product.id"), false, kDefaultSettings},
        {_T("\\twain_32\\Vendor\\cfg\\en\\product.id"), true,
         _T("\\twain_32\\Vendor\\ZeZadovSettings.xml")},
        // Outside a "cfg" folder the data source keeps its usual place.
        {_T("\\twain_32\\Loose\\product.id"), true, kDefaultSettings},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, not per case. Without this call the settings or
        // product.id of one case would still be there for the next.
        SetUp();
        if (*c.idFile) {
            const std::string product = Shown(CUtility::GetProductID());
            // The product name stands on the line after "NAME=" when the file names this product.
            WriteHostFile(WindowsPath(c.idFile),
                          TextBytes(c.naming ? "NAME=\r\n" + product + "\r\n" : "NAME=None\r\n"));
        }
        CTSDevicesConf conf;
        Add(conf, _T("Desk"), _T("USB"), _T("link"));
        ASSERT_TRUE(conf.SetCurDevID(_T("1")));
        EXPECT_TRUE(std::filesystem::exists(HostPath(WindowsPath(c.settings)))) << Shown(c.idFile);
        EXPECT_EQ(LoadSettings(WindowsPath(c.settings)).GetLinkType(), LINK_SERIAL);
    }
}

TEST(WIDTH_SUITE(ScannerSettings), MissingValuesTakeTheirDefaultsAndLinkTypesHaveNames) {
    CSettings settings;
    // Both values are set to something other than their defaults first, so the checks prove that
    // loading resets what the file leaves out: LINK_LAN becomes LINK_NONE and "OTHER" becomes
    // "DQVNT".
    settings.SetLinkType(LINK_LAN);
    settings.SetService(_T("OTHER"));
    const CString path = WindowsPath(_T("\\bare.xml"));
    WriteHostFile(path, TextBytes("<ZeZadovSettings Class=\"ZeZadovSettings\">"
                                  "<Resolution Class=\"Resolution\"/></ZeZadovSettings>"));
    ASSERT_TRUE(settings.LoadFromXMLFile(path));
    EXPECT_EQ(settings.GetLinkType(), LINK_NONE);
    EXPECT_EQ(settings.GetMaxScanSize(), 0);
    EXPECT_TEXT(settings.GetService(), _T("DQVNT"));
    EXPECT_TEXT(settings.GetDevice(), _T(""));
    ASSERT_EQ(settings.GetCount(), 1);
    // The Resolution element has no value in the file, and it is still added to the list, with the
    // value 1.
    EXPECT_EQ(static_cast<CResolution*>(settings.GetCustomObject(0))->GetValue(), 1);

    // The numbers are written out to pin the enumeration's values as well as the names. 7 belongs
    // to no link type and yields the placeholder text.
    const std::pair<int, const char*> names[] = {
        {0, "LINK_NONE"}, {1, "LINK_SERIAL"}, {2, "LINK_LAN"}, {7, "LINK_????"}};
    for (const auto& [type, name] : names)
        EXPECT_EQ(Shown(CSettings::LinkTypeName(static_cast<_LinkType>(type))), name);
}
