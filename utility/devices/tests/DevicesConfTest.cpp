// The devices configuration: "Devices.xml" read from a fixture, written and read
// back, the values of a new device and of missing elements, device IDs up to the
// last one, lookups, copies, and the print server's "PrinterSatus.xml".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <winsock2.h>

#include "DevicesConf.h"
#include "DevicesTestSupport.h"
#include "PrinterSatus.h"
#include "Utility.h"

namespace {

// Copies an MFC integer array into a vector, in order and with repeats kept, so that a test can
// compare it with a literal list. The index is signed like GetSize(); an empty array gives an
// empty vector.
std::vector<int> Values(const ScanCapabilities::IntArray& values) {
    std::vector<int> out;
    for (INT_PTR i = 0; i < values.GetSize(); ++i) out.push_back(values[i]);
    return out;
}

// Reads the IDs by index, so comparing the result checks the order of the devices and any repeated
// ID as well as their number.
std::vector<std::string> Ids(const DevicesConf& conf) {
    std::vector<std::string> ids;
    for (int i = 0; i < conf.GetCount(); ++i) ids.push_back(Shown(conf.GetDevice(i)->GetID()));
    return ids;
}

// The program's folders lie where the layer puts the running module: files are
// reached through the layer by their Windows paths.
std::string FileText(const CString& path) { return Shown(CUtility::LoadStringFromFile(path)); }

// ASSERT_TRUE needs a function that returns nothing, and on failure it leaves this helper alone:
// the calling test records the failure but carries on. The size passed is the length of the text,
// so no terminating zero gets into the file.
void WriteFile(const CString& path, const std::string& text) {
    ASSERT_TRUE(CUtility::SaveBufferToFile(path, reinterpret_cast<const BYTE*>(text.data()),
                                           static_cast<int>(text.size())));
}

// Binary mode brings the bytes over unchanged, line ends included. A fixture that cannot be opened
// gives an empty string here, and the failure then shows when the configuration is loaded.
std::string Fixture(const char* name) {
    std::ifstream in(std::filesystem::path(DEVICES_TEST_DATA) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every field of a device as one row of texts, state included.
std::vector<std::string> Fields(const DeviceInfo& d) {
    const ScanToConf& s = *d.GetScanToConf();
    const ScanCapabilities& c = *d.GetScanCapabilities();
    // The literal rows in the tests depend on this order. These 20 texts come first, with flags
    // written as "0" or "1"; the capability values follow.
    std::vector<std::string> row = {
        Shown(d.GetID()),
        Shown(d.GetName()),
        Shown(d.GetState()),
        Shown(d.GetSerialNumber()),
        Shown(d.GetNetbiosOrIP()),
        Shown(d.GetNetbiosName2()),
        Shown(d.GetMacAddress()),
        Shown(d.GetRegisteredPCNetBIOSName()),
        Shown(d.GetRegisteredPCName()),
        std::to_string(d.GetDeviceType()),
        Shown(d.GetConnectionType()),
        Shown(d.GetScanOutputFormat()),
        Shown(d.GetPrinterPortName()),
        std::to_string(s.GetMode()),
        std::to_string(s.GetXResolution()),
        std::to_string(s.GetYResolution()),
        std::to_string(s.GetDefaultAction()),
        std::to_string(s.GetDelayBeforeAction()),
        std::to_string(s.IsDuplexEnabled()),
        std::to_string(c.CanDoDuplex()),
    };
    // The modes, then the X and then the Y resolutions are appended without separators, so modes
    // 1, 2, 2 with X 100, 300 and Y 100 add six texts. A device without capabilities gives a row
    // of exactly 20.
    for (const auto* list : {&c.GetModes(), &c.GetXResolutions(), &c.GetYResolutions()})
        for (int v : Values(*list)) row.push_back(std::to_string(v));
    return row;
}

// Gives the scan settings values other than those of a new record, so that a setting lost in a
// copy or a file shows up as a difference. The ID is left alone: the caller sets it, or the
// configuration has already given one.
void FillEveryField(DeviceInfo& d) {
    d.SetName(_T("Lab"));
    d.SetState(_T("Connected"));
    d.SetSerialNumber(_T("SN-42"));
    d.SetNetbiosOrIP(_T("LABPRN"));
    d.SetNetbiosName2(_T("LABPRN2"));
    d.SetMacAddress(_T("AA:BB:CC:DD:EE:FF"));
    d.SetRegisteredPCNetBIOSName(_T("LABPC"));
    d.SetRegisteredPCName(_T("Lab PC"));
    // The largest 16-bit unsigned value, which would come back as -1 if it passed through a signed
    // 16-bit field.
    d.SetDeviceType(65535);
    d.SetConnectionType(_T("USB"));
    d.SetScanOutputFormat(_T("JPEG"));
    d.SetPrinterPortName(_T("USB003"));
    ScanToConf& s = *d.GetScanToConf();
    s.SetMode(4);
    s.SetXResolution(1200);
    // A negative number checks that the sign survives being written as text and read again.
    s.SetYResolution(-1);
    s.SetDefaultAction(ScanToConf::UNDEF);
    s.SetDelayBeforeAction(0);
    s.SetDuplexEnabled(true);
    ScanCapabilities& c = *d.GetScanCapabilities();
    // The modes and the Y resolutions are added in falling order, so a list that sorted its values
    // would no longer match.
    c.AddMode(3);
    c.AddMode(1);
    c.AddXResolution(150);
    c.AddYResolution(150);
    c.AddYResolution(75);
    c.SetCanDoDuplex(true);
}

class WIDTH_SUITE(DevicesConfFile) : public ::testing::Test {
protected:
    // Puts the fixture at the path Load() reads, replacing what an earlier step left there. The
    // assertion leaves this method only, so a test goes on after a failed load with whatever conf
    // holds.
    void LoadFixture() {
        WriteFile(DevicesConf::FilePath(), Fixture("Devices.xml"));
        ASSERT_TRUE(conf.Load());
    }
    // GoogleTest builds a new fixture object for each test, so no devices are carried over in
    // memory; what lies in the file at FilePath() is a separate matter.
    DevicesConf conf;
};

}  // namespace

TEST(WIDTH_SUITE(DeviceRecords), NewRecordsStartWithTheirConstructionValues) {
    DeviceInfo d;
    EXPECT_TEXT(d._GetClassName(), _T("deviceInfo"));
    EXPECT_TEXT(d.GetID(), _T(""));
    EXPECT_TEXT(d.GetState(), _T("Not Connected"));
    EXPECT_TEXT(d.GetScanOutputFormat(), _T("PaperPort PDF"));
    EXPECT_EQ(d.GetDeviceType(), 0);
    const ScanToConf& s = *d.GetScanToConf();
    // The order is mode, X and Y resolution, action, delay and duplex: the 5 is the delay, and the
    // last 0 means duplex is off.
    EXPECT_EQ(
        (std::vector<int>{s.GetMode(), s.GetXResolution(), s.GetYResolution(), s.GetDefaultAction(),
                          s.GetDelayBeforeAction(), s.IsDuplexEnabled()}),
        (std::vector<int>{2, 200, 200, ScanToConf::PAPERPORT, 5, 0}));
    EXPECT_TRUE(d.GetScanCapabilities()->GetModes().IsEmpty());
    EXPECT_FALSE(d.GetScanCapabilities()->CanDoDuplex());

    DevicesConf conf;
    EXPECT_TEXT(conf._GetObjectName(), _T("devicesConf"));
    EXPECT_TEXT(conf.GetCurDevID(), _T(""));
    // The 10 holds for a new object. Loading a file that lacks the attribute replaces it with 0,
    // as the fixture test shows.
    EXPECT_EQ(conf.GetMaxDevicesAmount(), 10);
    // One negated condition covers the three flags: it passes only when none of them is set.
    EXPECT_FALSE(conf.GetWarningAlreadyDisplayed() || conf.GetPdfEnabled() ||
                 conf.GetMailEnabled());
}

TEST(WIDTH_SUITE(DeviceRecords), ActionTextsAndTheScanToArchiveForm) {
    // The letter case of the text does not matter, and whatever is not a known action, including
    // an empty text and a null pointer, becomes UNDEF.
    const struct {
        LPCTSTR text;
        ScanToConf::Action action;
    } rows[] = {{_T("PAPERPORT"), ScanToConf::PAPERPORT},
                {_T("paperport"), ScanToConf::PAPERPORT},
                {_T("UNDEF"), ScanToConf::UNDEF},
                {_T("scan"), ScanToConf::UNDEF},
                {_T(""), ScanToConf::UNDEF},
                {nullptr, ScanToConf::UNDEF}};
    for (const auto& row : rows) EXPECT_EQ(ScanToConf::strToAction(row.text), row.action);
    EXPECT_TEXT(ScanToConf::actionToStr(ScanToConf::UNDEF), _T("UNDEF"));
    EXPECT_TEXT(ScanToConf::actionToStr(ScanToConf::PAPERPORT), _T("PAPERPORT"));

    ScanToConf stored;
    stored.SetMode(7);
    stored.SetXResolution(300);
    stored.SetYResolution(150);
    stored.SetDefaultAction(ScanToConf::UNDEF);
    // A negative delay shows that the number is stored with its sign and is not limited on the
    // way.
    stored.SetDelayBeforeAction(-3);
    stored.SetDuplexEnabled(true);
    CMemFile file;
    {
        // The archive buffers its output. Closing this block destroys it and flushes the bytes
        // into the memory file, without which the length checked next would be too short.
        CArchive ar(&file, CArchive::store);
        stored.Serialize(ar);
    }
    // Three integers, the action as a counted text "UNDEF", the delay, the flag.
    EXPECT_EQ(file.GetLength(), 12u + 4u + 5u + 4u + 4u);
    // Storing left the file position at the end; without going back, the loading archive would
    // find no data.
    file.SeekToBegin();
    ScanToConf loaded;
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    // ScanToConf is compared through two otherwise new devices, because Fields() works on a whole
    // device. Their other fields are equal from the start, so a difference can only come from the
    // two settings objects.
    DeviceInfo a, b;
    *a.GetScanToConf() = stored;
    *b.GetScanToConf() = loaded;
    EXPECT_EQ(Fields(a), Fields(b));
}

TEST(WIDTH_SUITE(DeviceRecords), CopiesAreDeepAndAStateIsNeverCopied) {
    DeviceInfo source;
    source.SetID(_T("5"));
    FillEveryField(source);

    DeviceInfo copy(source);
    // The source is "Connected", yet the copy starts with the state of a new record: the copy
    // constructor leaves the state out.
    EXPECT_TEXT(copy.GetState(), _T("Not Connected"));
    // The state is levelled by hand so that the row comparison can cover the remaining fields, the
    // ID "5" among them.
    copy.SetState(source.GetState());
    EXPECT_EQ(Fields(copy), Fields(source));

    DeviceInfo target;
    target.SetState(_T("Busy"));
    // Assignment likewise leaves the state out, but here the target already has one and keeps it:
    // "Busy" stays, and is neither reset nor replaced by "Connected".
    target = source;
    EXPECT_TEXT(target.GetState(), _T("Busy"));
    // Changes the nested objects of the target. If the assignment had shared them, the source
    // would now show mode 1 and a third capability value, 9.
    target.GetScanToConf()->SetMode(1);
    target.GetScanCapabilities()->AddMode(9);
    EXPECT_EQ(source.GetScanToConf()->GetMode(), 4);
    EXPECT_EQ(Values(source.GetScanCapabilities()->GetModes()), (std::vector<int>{3, 1}));

    // Text answers are copies: they outlive a change of the field.
    const CString name = source.GetName();
    // The name was read before this change, so a reference into the record would now read
    // "Renamed".
    source.SetName(_T("Renamed"));
    EXPECT_TEXT(name, _T("Lab"));
}

TEST_F(WIDTH_SUITE(DevicesConfFile), TheFixtureLoadsWithTheLoadDefaultsForWhatIsMissing) {
    LoadFixture();
    EXPECT_TEXT(conf.GetCurDevID(), _T("7"));
    EXPECT_TRUE(conf.GetWarningAlreadyDisplayed());  // "true" in lower case
    EXPECT_EQ(conf.GetMaxDevicesAmount(), 0);        // attribute missing
    EXPECT_TRUE(conf.GetPdfEnabled());
    EXPECT_FALSE(conf.GetMailEnabled());
    // Elements without the class, or with another, are skipped; a repeated ID loads.
    EXPECT_EQ(Ids(conf), (std::vector<std::string>{"7", "3", "3"}));

    // The literal follows the order of Fields(): 13 general texts, six scan settings and the
    // duplex capability, then the lists, here modes 1, 2, 2, X resolutions 100, 300 and Y
    // resolutions 100, 0.
    EXPECT_EQ(
        Fields(*conf.GetDevice(0)),
        (std::vector<std::string>{"7",
                                  "Front desk",
                                  "Connected",
                                  "SN-0007",
                                  "127.0.0.1",
                                  "DESK2",
                                  "00:11:22:33:44:55",
                                  "OFFICE-PC",
                                  "Office",
                                  "12",
                                  "LAN",
                                  "PaperPort PDF",
                                  "IP_127.0.0.1",
                                  "0",  // no "mode": the load default, not the construction value 2
                                  "300",
                                  "600",
                                  "1",
                                  "9",
                                  "1",
                                  "1",
                                  "1",
                                  "2",
                                  "2",  // repeated capability values load as they are
                                  "100",
                                  "300",
                                  "100",
                                  "0"}));
    // Nothing in the file: load defaults, and the scan parts of a new device.
    EXPECT_EQ(Fields(*conf.GetDevice(1)),
              (std::vector<std::string>{
                  "3", "Bare", "Not Connected", "",    "",  "",  "",  "", "", "0", "USB", "TIFF",
                  "",  "0",    "200",           "200", "0", "5", "0", "0"}));
    // Two devices share the ID "3", so this one is reached by its index. Its mode stays at the
    // construction value 2, while the device before it loaded the default 0.
    DeviceInfo* bare = conf.GetDevice(2);
    EXPECT_EQ(bare->GetScanToConf()->GetMode(), 2);  // no "ScanToConf": unchanged

    ScanCapabilities& caps = *conf.GetDevice(0)->GetScanCapabilities();
    // AddMode() ignores a value already in the list, so adding 2 changes nothing and adding 5
    // appends it. Loading makes no such check, which is why the repeated 2 from the file is still
    // there.
    caps.AddMode(2);
    caps.AddMode(5);
    EXPECT_EQ(Values(caps.GetModes()), (std::vector<int>{1, 2, 2, 5}));
}

TEST_F(WIDTH_SUITE(DevicesConfFile), EveryFieldSurvivesASaveAndALoad) {
    // The configuration owns the devices it adds. Both pointers stay usable for the comparison at
    // the end because nothing is deleted from conf in between.
    DeviceInfo* full = conf.AddDevice();
    ASSERT_NE(full, nullptr);
    FillEveryField(*full);
    DeviceInfo* fresh = conf.AddDevice();
    ASSERT_NE(fresh, nullptr);
    // The ID must belong to a device in the list, otherwise the call answers false; "2" is what
    // the second AddDevice() gave.
    ASSERT_TRUE(conf.SetCurDevID(_T("2")));
    conf.SetWarningAlreadyDisplayed(true);
    // 25 differs both from the 10 of a new object and from the 0 loaded when the attribute is
    // missing, so only a value really saved and read passes. The PDF flag is left unset to check
    // that a false comes back too.
    conf.SetMaxDevicesAmount(25);
    conf.SetMailEnabled(true);
    conf.Save();

    // The raw text is examined before anything is loaded, since a load that tolerates missing
    // elements could hide a change in the file's form.
    const std::string text = FileText(DevicesConf::FilePath());
    // A localized container: no "Count" on the root, no "Id" on the devices.
    EXPECT_EQ(text.find("Count="), std::string::npos) << text;
    EXPECT_EQ(text.find("Id="), std::string::npos) << text;
    EXPECT_NE(text.find("<li>150</li>"), std::string::npos) << text;
    // The children in the file's order.
    size_t at = 0;
    // Each search starts where the last name was found, so the loop passes only if the names can
    // be found in this order. The closing bracket matters: "<mode>" and "<xresolution>" are the
    // single settings, while "<modes" and "<xresolutions" open the lists.
    for (const char* name : {"<name>",
                             "<serialNumber>",
                             "<netBiosOrIP>",
                             "<netBiosName2>",
                             "<macAddress>",
                             "<registeredPCNetBIOSName>",
                             "<registeredPCName>",
                             "<deviceType>",
                             "<connectionType>",
                             "<ScanOutputFormat>",
                             "<PrinterPortName>",
                             "<State>",
                             "<ScanToConf",
                             "<mode>",
                             "<xresolution>",
                             "<yresolution>",
                             "<defaultAction>",
                             "<delayBeforeAction>",
                             "<duplexEnabled>",
                             "<ScanCapabilities",
                             "<modes",
                             "<xresolutions",
                             "<yresolutions",
                             "<canDoDuplex>"}) {
        const size_t next = text.find(name, at);
        ASSERT_NE(next, std::string::npos) << name << " in " << text;
        at = next;
    }

    // A second object does the loading, so values still held by conf cannot make the checks pass.
    DevicesConf loaded;
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(Ids(loaded), (std::vector<std::string>{"1", "2"}));
    // The rows include the state: unlike a copy in memory, the saved file carries "Connected"
    // over.
    EXPECT_EQ(Fields(*loaded.GetDevice(0)), Fields(*full));
    EXPECT_EQ(Fields(*loaded.GetDevice(1)), Fields(*fresh));
    EXPECT_TEXT(loaded.GetCurDevID(), _T("2"));
    EXPECT_TRUE(loaded.GetWarningAlreadyDisplayed());
    EXPECT_EQ(loaded.GetMaxDevicesAmount(), 25);
    EXPECT_FALSE(loaded.GetPdfEnabled());
    EXPECT_TRUE(loaded.GetMailEnabled());
}

TEST_F(WIDTH_SUITE(DevicesConfFile), AMissingOrBrokenFileLoadsAnEmptyList) {
    ::DeleteFile(DevicesConf::FilePath());
    // A device is added first so that the count of 0 shows that a failed load empties the list,
    // rather than that it was empty already.
    conf.AddDevice();
    EXPECT_FALSE(conf.Load());
    EXPECT_EQ(conf.GetCount(), 0);

    // Fills the list with the fixture's three devices before the file is replaced by one whose
    // root element is never closed. A parse failure must empty the list just as a missing file
    // does.
    LoadFixture();
    WriteFile(DevicesConf::FilePath(), "<devicesConf Class='devicesConf'>");
    EXPECT_FALSE(conf.Load());
    EXPECT_EQ(conf.GetCount(), 0);
}

TEST_F(WIDTH_SUITE(DevicesConfFile), IdsTakeTheFirstFreeNumberAndNeverRepeat) {
    for (int i = 0; i < 3; ++i) conf.AddDevice();
    EXPECT_EQ(Ids(conf), (std::vector<std::string>{"1", "2", "3"}));
    // Frees the ID "2" in the middle. The next device takes that number but goes to the end of the
    // list, so the order becomes 1, 3, 2.
    conf.DeleteAt(1);
    EXPECT_TEXT(conf.AddDevice()->GetID(), _T("2"));
    EXPECT_EQ(Ids(conf), (std::vector<std::string>{"1", "3", "2"}));

    // Texts that are not the plain number take none.
    for (LPCTSTR odd : {_T("05"), _T("5 "), _T("x")}) conf.AddDevice()->SetID(odd);
    // Each of the three devices in the loop was given "4" and then renamed, which freed the number
    // again. "05", "5 " and "x" do not count as numbers in use, so 4 is still the first free one.
    EXPECT_TEXT(conf.AddDevice()->GetID(), _T("4"));
    // Deleting at index 3 moves the next device into its place, so four deletions there remove the
    // three renamed devices and the "4".
    for (int i = 0; i < 4; ++i) conf.DeleteAt(3);
    EXPECT_EQ(Ids(conf), (std::vector<std::string>{"1", "3", "2"}));

    // The ID "1" is already in use, so AddWithUniqueId() overwrites it with the first free number,
    // 4, and answers the index of the new entry.
    auto own = std::make_unique<DeviceInfo>();
    own->SetID(_T("1"));
    EXPECT_EQ(conf.AddWithUniqueId(own.get()), 3);
    // After a successful add the list owns the record. Releasing it here keeps the smart pointer
    // from deleting it a second time.
    EXPECT_TEXT(own.release()->GetID(), _T("4"));

    // With 1 to 999 taken, nothing is added and no ID is given twice.
    while (conf.GetCount() < DevicesConf::kMaxDeviceId) ASSERT_NE(conf.AddDevice(), nullptr);
    EXPECT_EQ(conf.AddDevice(), nullptr);
    // When no number is free the answer is -1, the record keeps its empty ID, and it still belongs
    // to the caller, so the smart pointer frees it.
    auto extra = std::make_unique<DeviceInfo>();
    EXPECT_EQ(conf.AddWithUniqueId(extra.get()), -1);
    EXPECT_TEXT(extra->GetID(), _T(""));
    EXPECT_EQ(conf.GetCount(), DevicesConf::kMaxDeviceId);
    // With 999 devices the last index is 998; an index past the end or below zero gives a null
    // pointer.
    EXPECT_TEXT(conf.GetDevice(998)->GetID(), _T("999"));
    EXPECT_EQ(conf.GetDevice(999), nullptr);
    EXPECT_EQ(conf.GetDevice(-1), nullptr);
}

TEST_F(WIDTH_SUITE(DevicesConfFile), CurrentDeviceLookupsBySerialAndByAddress) {
    LoadFixture();
    EXPECT_FALSE(conf.SetCurDevID(_T("8")));  // skipped on load
    EXPECT_TEXT(conf.GetCurDevID(), _T("7"));
    EXPECT_TRUE(conf.SetCurDevID(_T("3")));
    EXPECT_TEXT(conf.GetCurDevID(), _T("3"));

    conf.GetDevice(0)->SetNetbiosOrIP(_T("127.0.0.9"));
    DeviceInfo* named = conf.GetDevice(1);
    named->SetNetbiosOrIP(_T("localhost"));
    // The address the host's resolver gives for the name, as dotted text.
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const hostent* host = gethostbyname("localhost");
    WSACleanup();
    ASSERT_NE(host, nullptr);
    in_addr local;
    // The first address is copied in network byte order, the form inet_ntoa() expects, so no
    // conversion is needed.
    memcpy(&local, host->h_addr_list[0], sizeof local);
    const CString localText(inet_ntoa(local));
    DeviceInfo* unresolved = conf.GetDevice(2);
    // The ending "invalid" is reserved and never resolves, so this device can be found only by its
    // stored text.
    unresolved->SetNetbiosOrIP(_T("no-such-host.invalid"));

    // The flag chooses the field: with true the text is compared with serial numbers, so an
    // address finds nothing; with false it is matched against the network field, as text or by
    // resolved address.
    const struct {
        LPCTSTR text;
        bool bySerial;
        DeviceInfo* expected;
    } rows[] = {
        {_T("SN-0007"), true, conf.GetDevice(0)},
        {_T("sn-0007"), true, nullptr},  // serials compare exactly
        {_T("127.0.0.1"), true, nullptr},
        {_T("127.0.0.9"), false, conf.GetDevice(0)},
        {localText, false, named},  // the name resolves to this address
        {_T("localhost"), false, named},
        {_T("no-such-host.invalid"), false, unresolved},
        {_T("NO-SUCH-HOST.invalid"), false, nullptr},
        {_T("127.0.0.2"), false, nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(conf.FindDevice(row.text, row.bySerial), row.expected) << Shown(row.text);
    EXPECT_EQ(conf.FindByNetworkField(_T("localhost")), named);
    // This lookup compares the stored text exactly and does not resolve it, so another letter case
    // finds nothing.
    EXPECT_EQ(conf.FindByNetworkField(_T("LOCALHOST")), nullptr);
}

TEST(WIDTH_SUITE(PrinterSatus), TheSwitchLivesInItsOwnFolderAndSurvivesASave) {
    CPrinterSatus status;
    const CString path = status.GetFilePath();
    EXPECT_TEXT(path, CUtility::GetCfgComPath(_T("QzPrintServer\\PrinterSatus.xml")));
    // The folder is there before anything has been saved, so Save() does not depend on an earlier
    // run having made it.
    EXPECT_TRUE(CUtility::DirectoryExists(CUtility::GetCfgComPath(_T("QzPrintServer"))));
    // No file exists yet: loading answers false and the flag stays off.
    EXPECT_FALSE(status.Load());
    EXPECT_FALSE(status.GetDefaultFlag());

    status.SetDefaultFlag(true);
    status.Save();
    const std::string text = FileText(path);
    // The flag is stored as an attribute with the upper-case text TRUE.
    EXPECT_NE(text.find("SetToDefault=\"TRUE\""), std::string::npos) << text;

    CPrinterSatus loaded;
    ASSERT_TRUE(loaded.Load());
    EXPECT_TRUE(loaded.GetDefaultFlag());
    // The saved document holds only the switch, so the container it is read into has no entries.
    EXPECT_EQ(loaded.GetCount(), 0);
}
