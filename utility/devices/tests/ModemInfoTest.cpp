// The modem list read from the registry's device enumeration of the machine root,
// on the NT and 9x families, and dial-up entries in the root's phone book.
#include <gtest/gtest.h>
#include <ras.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../core/tests/CollectionsTestSupport.h"
#include "ModemInfo.h"
#include "machine/Modems.h"
#include "machine/Root.h"

namespace {

struct Value {
    LPCTSTR name;
    DWORD type;
    std::vector<BYTE> data;
};

// The range runs one character past the text, because registry strings are stored with their
// terminator: Text(_T("USB")) gives four TCHARs.
std::vector<BYTE> Text(const CString& text, bool list = false) {
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.GetString()),
                            reinterpret_cast<const BYTE*>(text.GetString() + text.GetLength() + 1));
    if (list) bytes.insert(bytes.end(), sizeof(TCHAR), 0);
    return bytes;
}

// RegCreateKeyEx makes the missing keys on the way, so a deep path can be seeded in one call. A
// failed ASSERT leaves this helper only; the calling test goes on.
void Seed(const CString& path, const std::vector<Value>& values) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                               &key, nullptr),
              ERROR_SUCCESS);
    for (const Value& v : values)
        ASSERT_EQ(::RegSetValueEx(key, v.name, 0, v.type, v.data.data(), DWORD(v.data.size())),
                  ERROR_SUCCESS);
    ::RegCloseKey(key);
}

// Keeps the items in the dictionary's own order, so a comparison with the result checks the order
// of the keys as well as their values.
std::vector<std::string> Entries(CDictionary* modem) {
    std::vector<std::string> out;
    for (int i = 0; i < modem->GetCount(); ++i)
        out.push_back(Shown(modem->GetItem(i)->GetKey()) + "=" +
                      Shown(modem->GetItem(i)->GetValue()));
    return out;
}

// Emulates another system for the length of a scope. The destructor sets a fixed value and does
// not restore the earlier one, so an inner scope would also end the outer one's effect; use them
// one after the other.
class SystemScope {
public:
    explicit SystemScope(const char* version) { plat::SetSetting("version", version); }
    ~SystemScope() { plat::SetSetting("version", ""); }
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;
};

// Each test starts on a machine whose enumeration lists no device: the other
// tests leave the modems they seeded.
class WIDTH_SUITE(ModemInfo) : public testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, plat::kModemEnumerationKey); }
};

}  // namespace

TEST_F(WIDTH_SUITE(ModemInfo), ModemsAreFoundAnywhereBelowTheEnumeration) {
    CDictionaryArray modems;
    EXPECT_EQ(CModemInfo::Scan(modems), 0);  // none yet
    EXPECT_EQ(modems.GetCount(), 0);

    const CString nt = _T("SYSTEM\\ControlSet001\\Enum\\");
    // A modem as the machine-root tool seeds it.
    plat::ModemSeed standard;
    standard.friendlyName = "Standard Modem";
    ASSERT_EQ(plat::SeedModem(standard), DWORD(ERROR_SUCCESS));
    // Deeper down, the class in other case, most values missing.
    Seed(nt + _T("USB\\VID_0572\\5&1\\MODEM"), {{_T("Class"), REG_SZ, Text(_T("mOdEm"))}});
    // Neither this key nor the next may count, yet this one is the parent of the MODEM key above:
    // the scan has to go on below a key whose class is not a modem.
    Seed(nt + _T("USB\\VID_0572\\5&1"), {{_T("Class"), REG_SZ, Text(_T("USB"))}});
    Seed(nt + _T("ROOT\\PORTS\\0000"), {{_T("Class"), REG_SZ, Text(_T("Ports"))}});

    ASSERT_EQ(CModemInfo::Scan(modems), 2);
    ASSERT_EQ(modems.GetCount(), 2);
    std::vector<std::vector<std::string>> all = {Entries(modems.GetDictionary(0)),
                                                 Entries(modems.GetDictionary(1))};
    // The order in which the keys are walked is not part of the check. After sorting, the sparse
    // modem comes first, since "Capabilities=0" is less than "Capabilities=503".
    std::sort(all.begin(), all.end());
    // Values missing from the registry still have their item: empty for text, 0 for Capabilities
    // and ConfigFlags. The class keeps the case it was stored in.
    EXPECT_EQ(all[0],
              (std::vector<std::string>{
                  "Capabilities=0", "Class=mOdEm", "ClassGUID=", "ConfigFlags=0",
                  "DeviceDesc=", "Driver=", "FriendlyName=", "HardwareID=", "Mfg=", "PortName="}));
    EXPECT_EQ(
        all[1],
        (std::vector<std::string>{
            "Capabilities=503", "Class=Modem", "ClassGUID={4D36E96D-E325-11CE-BFC1-08002BE10318}",
            "ConfigFlags=0", "DeviceDesc=Standard 56000 bps Modem",
            "Driver={4D36E96D-E325-11CE-BFC1-08002BE10318}\\0000", "FriendlyName=Standard Modem",
            "HardwareID=MDMGEN56", "Mfg=(Standard Modem Types)", "PortName=COM3"}));

    // Scans append.
    EXPECT_EQ(CModemInfo::Scan(modems), 2);
    // The return value counts this scan's finds, the array everything collected: 2 found now, 2 +
    // 2 held.
    EXPECT_EQ(modems.GetCount(), 4);

    {
        // The 9x family walks its own enumeration key ("Enum"), absent here.
        SystemScope system("98");
        CDictionaryArray nineX;
        EXPECT_EQ(CModemInfo::Scan(nineX), 0);
    }
    {
        SystemScope system("win32s");
        CDictionaryArray none;
        // -1 marks a system the scan does not serve, as opposed to 0 for a search that found
        // nothing.
        EXPECT_EQ(CModemInfo::Scan(none), -1);
        EXPECT_EQ(none.GetCount(), 0);
    }
}

TEST_F(WIDTH_SUITE(ModemInfo), ADeepRegistryIsWalkedOnlySoFar) {
    CDictionaryArray before;
    const int already = CModemInfo::Scan(before);
    // A branch of its own below the enumeration, one modem per level.
    CString path;
    path.Format(_T("SYSTEM\\ControlSet001\\Enum\\Deep%u"), ::GetTickCount());
    // Level 0 is the branch key itself and each later level adds one subkey, so kMaxDepth + 3
    // modems lie on one path. Levels 0 to kMaxDepth - 1 are expected to be found and the three
    // deepest to be left out.
    for (int level = 0; level < CModemInfo::kMaxDepth + 3; ++level) {
        if (level > 0) path.AppendFormat(_T("\\L%d"), level);
        Seed(path, {{_T("Class"), REG_SZ, Text(_T("Modem"))}});
    }
    CDictionaryArray modems;
    EXPECT_EQ(CModemInfo::Scan(modems), already + CModemInfo::kMaxDepth);
}

namespace {

// The files of the machine root that hold the bytes, as paths below the root.
std::vector<std::string> FilesHolding(const std::string& bytes) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(plat::RootPath())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find(bytes) != std::string::npos)
            found.push_back(fs::relative(entry.path(), plat::RootPath()).string());
    }
    return found;
}

}  // namespace

TEST_F(WIDTH_SUITE(ModemInfo), DialUpEntriesThroughAModemKeepThePasswordApart) {
    CDictionary parameters;
    parameters.Add(_T("ModemName"), _T("Standard 56000 bps Modem"));
    parameters.Add(_T("PhoneNumber"), _T("+33 6 12 34 56 78"));
    parameters.Add(_T("UserName"), _T("sms-gateway"));
    parameters.Add(_T("Password"), _T("N0t-In-Logs"));
    ASSERT_TRUE(CModemInfo::CreateConnectoid(_T("SMS sending"), parameters));
    // An entry that exists already is written again.
    ASSERT_TRUE(CModemInfo::CreateConnectoid(_T("SMS sending"), parameters));

    RASENTRYW entry{};
    // RAS reads the structure's version from dwSize, so it has to be set before the call.
    entry.dwSize = sizeof entry;
    DWORD size = sizeof entry;
    ASSERT_EQ(RasGetEntryPropertiesW(nullptr, u"SMS sending", &entry, &size, nullptr, nullptr), 0u);
    EXPECT_EQ(entry.dwfOptions, DWORD(RASEO_RemoteDefaultGateway));
    EXPECT_EQ(entry.dwfNetProtocols, DWORD(RASNP_Ip));
    EXPECT_EQ(std::u16string(entry.szLocalPhoneNumber), u"+33 6 12 34 56 78");
    EXPECT_EQ(std::u16string(entry.szDeviceType), u"modem");
    EXPECT_EQ(std::u16string(entry.szDeviceName), u"Standard 56000 bps Modem");
    // The password may stand in one file, kept under the entry's name in lower case, and not in
    // the phone book itself.
    EXPECT_EQ(FilesHolding("N0t-In-Logs"), (std::vector<std::string>{"ras/passwords/sms sending"}));
    const char16_t wide[] = u"N0t-In-Logs";
    // The same search for the UTF-16 form, which the 8-bit search would miss: 11 characters of 2
    // bytes are 22 bytes, without the terminator.
    EXPECT_TRUE(FilesHolding(std::string(reinterpret_cast<const char*>(wide), 22)).empty());

    // A long modem name is cut at its field; a name the phone book refuses fails.
    parameters.Add(_T("ModemName"), _T("ignored: the first item of a key counts"));
    CDictionary longName;
    longName.Add(_T("ModemName"), CString(_T('M'), 300));
    EXPECT_TRUE(CModemInfo::CreateConnectoid(_T("Long"), longName));
    ASSERT_EQ(RasGetEntryPropertiesW(nullptr, u"Long", &entry, &size, nullptr, nullptr), 0u);
    // Of the 300 characters, RAS_MaxDeviceName remain; the field's last place is for the
    // terminator.
    EXPECT_EQ(std::u16string(entry.szDeviceName), std::u16string(RAS_MaxDeviceName, u'M'));
    EXPECT_FALSE(CModemInfo::CreateConnectoid(_T("bad/name"), parameters));
    EXPECT_FALSE(CModemInfo::CreateConnectoid(_T(""), parameters));
    EXPECT_TRUE(FilesHolding("bad").empty());
}
