// Dial-up entries of the default phone book in the machine root: names, the
// default record, entries written and read back, and the password kept apart.
#include <gtest/gtest.h>
#include <ras.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

namespace fs = std::filesystem;

// Cuts the text to capacity - 1 characters to leave room for the terminator. What lay beyond it
// stays: "SMS" put over "Nobody" leaves "dy" after the terminator, which readers that stop at the
// first zero do not see.
void Put(WCHAR* field, size_t capacity, std::u16string_view text) {
    size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, field);
    field[n] = 0;
}

// The files of the root that hold the bytes, as paths below the root.
std::vector<std::string> FilesHolding(const std::string& bytes) {
    std::vector<std::string> found;
    // Walks the whole root, not just the ras folder, so a password copied into some other file
    // there would be found too.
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

// The first row expects 0, which holds only while the root has no entry called "SMS link"; nothing
// in this test creates one.
TEST(RasApi, EntryNamesAndPhoneBooks) {
    const struct {
        const char16_t* name;
        DWORD expected;
    } rows[] = {
        {u"SMS link", 0},
        {u"", ERROR_INVALID_NAME},
        {u".hidden", ERROR_INVALID_NAME},
        {u"a/b", ERROR_INVALID_NAME},
        {u"a\\..\\b", ERROR_INVALID_NAME},
        {u"c:x", ERROR_INVALID_NAME},
        {u"tab\there", ERROR_INVALID_NAME},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RasValidateEntryNameW(nullptr, r.name), r.expected) << plat::Utf16ToUtf8(r.name);
    // One character over the limit of 256.
    EXPECT_EQ(RasValidateEntryNameW(nullptr, std::u16string(257, u'x').c_str()),
              DWORD(ERROR_INVALID_NAME));
    // The name is a valid one, so only the phone book can be the cause of the refusal.
    EXPECT_EQ(RasValidateEntryNameW(u"C:\\other.pbk", u"SMS link"),
              DWORD(ERROR_CANNOT_OPEN_PHONEBOOK));
}

// The steps build on each other: the size query fills size for the later calls, the default record
// becomes the entry that is stored, and the dial parameters need that entry to exist.
TEST(RasApi, EntriesAreStoredAndThePasswordKeptApart) {
    RASENTRYW entry{};
    // device starts at 7 so that the 0 expected later must have been written by the call.
    DWORD size = 0, device = 7;
    EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"", nullptr, &size, nullptr, &device),
              DWORD(ERROR_BUFFER_TOO_SMALL));
    EXPECT_EQ(size, 3468u);
    // size is now 3468 and passes the buffer check, which leaves dwSize as the only reason to
    // refuse.
    entry.dwSize = 100;
    EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"", &entry, &size, nullptr, &device),
              DWORD(ERROR_INVALID_SIZE));
    entry.dwSize = sizeof entry;
    ASSERT_EQ(RasGetEntryPropertiesW(nullptr, u"", &entry, &size, nullptr, &device), 0u);
    EXPECT_EQ(device, 0u);
    EXPECT_EQ(entry.dwfNetProtocols, DWORD(RASNP_Ip));
    // The failed lookup leaves entry holding the defaults, and the lines below add to them.
    EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"SMS", &entry, &size, nullptr, nullptr),
              DWORD(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));

    entry.dwfOptions = RASEO_RemoteDefaultGateway;
    Put(entry.szLocalPhoneNumber, RAS_MaxPhoneNumber + 1, u"0612345678");
    Put(entry.szDeviceType, RAS_MaxDeviceType + 1, RASDT_Modem);
    Put(entry.szDeviceName, RAS_MaxDeviceName + 1, u"Standard Modem");
    ASSERT_EQ(RasSetEntryPropertiesW(nullptr, u"SMS", &entry, sizeof entry, nullptr, 0), 0u);
    // Stored as "SMS", asked for as "sms" here and as "Sms" below: all three come to the same file
    // stem.
    EXPECT_EQ(RasValidateEntryNameW(nullptr, u"sms"), DWORD(ERROR_ALREADY_EXISTS));
    RASENTRYW back{};
    // The caller must set dwSize before reading too, or the call answers ERROR_INVALID_SIZE.
    back.dwSize = sizeof back;
    ASSERT_EQ(RasGetEntryPropertiesW(nullptr, u"Sms", &back, &size, nullptr, nullptr), 0u);
    EXPECT_EQ(std::u16string(back.szLocalPhoneNumber), u"0612345678");
    EXPECT_EQ(std::u16string(back.szDeviceName), u"Standard Modem");
    EXPECT_EQ(back.dwfOptions, DWORD(RASEO_RemoteDefaultGateway));

    RASDIALPARAMSW dial{};
    dial.dwSize = sizeof dial;
    // The name is valid but has no entry, so the call stops before it writes dial data or a
    // password.
    Put(dial.szEntryName, RAS_MaxEntryName + 1, u"Nobody");
    EXPECT_EQ(RasSetEntryDialParamsW(nullptr, &dial, FALSE),
              DWORD(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
    Put(dial.szEntryName, RAS_MaxEntryName + 1, u"SMS");
    Put(dial.szUserName, UNLEN + 1, u"operator");
    Put(dial.szPassword, PWLEN + 1, u"Secr3t-Dial");
    ASSERT_EQ(RasSetEntryDialParamsW(nullptr, &dial, FALSE), 0u);
    // Only the password store holds it, readable by its owner alone.
    EXPECT_EQ(FilesHolding("Secr3t-Dial"), (std::vector<std::string>{"ras/passwords/sms"}));
    const auto perms = fs::status(fs::path(plat::RootPath()) / "ras/passwords/sms").permissions();
    // Masks out the owner's bits; any right left for the group or others fails the test.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // The user name is meant to be found, in the entry's dial file. This also shows that the
    // search does see what the call wrote.
    EXPECT_FALSE(FilesHolding("operator").empty());

    // dial still carries the password text, so this also checks that the remove flag wins over a
    // password that is passed along.
    ASSERT_EQ(RasSetEntryDialParamsW(nullptr, &dial, TRUE), 0u);
    EXPECT_TRUE(FilesHolding("Secr3t-Dial").empty());
    // Any size but 2096 is refused, before the name is looked at.
    dial.dwSize = 2000;
    EXPECT_EQ(RasSetEntryDialParamsW(nullptr, &dial, FALSE), DWORD(ERROR_INVALID_SIZE));
}

// Callers load the library at run time, so each function must be found by its plain name; one
// exported under a C++ mangled name would come back null here.
TEST(RasApi, TheLibraryLoadsByItsName) {
    HMODULE ras = LoadLibraryA("rasapi32.dll");
    ASSERT_NE(ras, nullptr);
    for (const char* name : {"RasValidateEntryNameW", "RasGetEntryPropertiesW",
                             "RasSetEntryPropertiesW", "RasSetEntryDialParamsW"})
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(ras, name)), nullptr) << name;
    FreeLibrary(ras);
}
