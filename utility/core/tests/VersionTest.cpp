// CVersion and CVersionIE: packing, formatting, comparison, the archive form and
// the versions read from a seeded registry of the machine root.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ArchiveBytes.h"
#include "Registry.h"
#include "SysInfo.h"
#include "Version.h"
#include "machine/Trace.h"

namespace {

// The std::string copies the characters before the temporary CStringA is destroyed, so the result
// can go straight into a failure message.
std::string Show(const CString& text) { return std::string(CStringA(text).GetString()); }

// Makes a key of the local machine with the given DWORD and text values.
void Seed(LPCTSTR key, std::initializer_list<std::pair<LPCTSTR, DWORD>> numbers,
          std::initializer_list<std::pair<LPCTSTR, LPCTSTR>> texts = {}) {
    // An ASSERT here ends only this helper, not the calling test, which would go on with its key
    // unseeded. Seeding an existing key again must also succeed, as the browser test does to add a
    // value.
    CRegistry registry;
    ASSERT_EQ(registry.Connect(HKEY_LOCAL_MACHINE), 1);
    ASSERT_EQ(registry.Create(key), 1);
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(registry.SetDoubleWordValue(name, value), 1);
    for (const auto& [name, value] : texts) EXPECT_EQ(registry.SetStringValue(name, value), 1);
}

// Returns the whole log as it stands at the call, or an empty string when the file can't be
// opened.
std::string TraceLog() {
    std::ifstream in(plat::TraceLogPath());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Version, PackingFormattingAndComparison) {
    struct Row {
        CVersion version;
        LPCTSTR text;
    };
    // The constructor keeps the low 8 bits of the first two parts and the low 16 of the third: 300
    // is 0x12C, leaving 0x2C = 44, and 70000 is 0x11170, leaving 0x1170 = 4464. A third part of
    // zero is left out of the text.
    const Row rows[] = {
        {CVersion(1, 2, 3), _T("1.2.3")},
        {CVersion(1, 2, 0), _T("1.2")},
        {CVersion(1, 300, 70000), _T("1.44.4464")},
        {CVersion(), _T("0.0")},
        {CVersion(255, 254, 65535), _T("255.254.65535")},
    };
    for (const Row& row : rows) EXPECT_EQ(row.version.GetVersionFormatted(), row.text);

    CVersion version(1, 2, 3);
    // Unlike the constructor, SetVersion refuses a part that is too large and keeps the old value.
    EXPECT_EQ(version.SetVersion(256, 0, 0), 0);
    EXPECT_EQ(version.GetVersionFormatted(), _T("1.2.3"));
    EXPECT_EQ(version.IsValid(), 1);

    // These two are neighbours when packed, 0x02000000 and 0x01FFFFFF, so the first part must
    // outweigh the largest values of the others.
    CVersion two(2, 0, 0), below(1, 255, 65535), invalid, nine(9, 9, 9);
    EXPECT_EQ(invalid.SetInvalid(), 1);
    EXPECT_EQ(invalid.IsValid(), 0);
    EXPECT_TRUE(invalid.GetVersionFormatted().IsEmpty());
    EXPECT_EQ(two > below, 1);
    EXPECT_EQ(two >= below, 1);
    EXPECT_EQ(below < two, 1);
    EXPECT_EQ(below <= two, 1);
    EXPECT_EQ(two == below, 0);
    EXPECT_EQ(two != below, 1);
    // An invalid version ranks above a real one, so callers that compare versions need to check
    // IsValid first.
    EXPECT_EQ(invalid > nine, 1);
    CVersion copy(two);
    EXPECT_EQ(copy == two, 1);
    copy = below;
    EXPECT_EQ(copy == below, 1);

    // The archive form: the packed value, little-endian.
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { version.Serialize(ar); }),
              (Bytes{0x03, 0x00, 0x02, 0x01}));
    // Read little-endian, the bytes give 0x04050010: 4, 5 and 0x0010 = 16.
    CVersion loaded;
    EXPECT_EQ(LoadBytes(Bytes{0x10, 0x00, 0x05, 0x04}, [&](CArchive& ar) { loaded.Serialize(ar); }),
              0);
    EXPECT_EQ(loaded.GetVersionFormatted(), _T("4.5.16"));
    // Made by the framework from its name.
    CObject* made = RUNTIME_CLASS(CVersion)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CVersion)));
    delete made;
    CSysInfo info;
    EXPECT_TRUE(info.IsKindOf(RUNTIME_CLASS(CObject)));
}

TEST(Version, FromTheRegistry) {
    Seed(_T("SOFTWARE\\Basewerk Tests\\Packed"), {{_T("Version"), 0x01020003}});
    Seed(_T("SOFTWARE\\Basewerk Tests\\Parts"), {{_T("VersionMajor"), 3}, {_T("VersionMinor"), 7}});
    // A major number without its minor must not count as a version.
    Seed(_T("SOFTWARE\\Basewerk Tests\\HalfParts"), {{_T("VersionMajor"), 3}});
    // Among subkeys the highest version wins by number, not by text: 1.10 beats 1.2.3 because 10 >
    // 2, though it sorts first as a string. The name "abc" must not disturb the choice.
    Seed(_T("SOFTWARE\\Basewerk Tests\\Subkeys\\1.2.3"), {});
    Seed(_T("SOFTWARE\\Basewerk Tests\\Subkeys\\1.10"), {});
    Seed(_T("SOFTWARE\\Basewerk Tests\\Subkeys\\abc"), {});
    Seed(_T("SOFTWARE\\Basewerk Tests\\Empty"), {});

    struct Row {
        LPCTSTR key;
        int result;
        LPCTSTR text;  // the version after reading, from 9.9.9
    };
    const Row rows[] = {
        {_T("SOFTWARE\\Basewerk Tests\\Packed"), 1, _T("1.2.3")},
        {_T("SOFTWARE\\Basewerk Tests\\Parts"), 1, _T("3.7")},
        {_T("SOFTWARE\\Basewerk Tests\\Subkeys"), 1, _T("1.10")},
        {_T("SOFTWARE\\Basewerk Tests\\HalfParts"), 0, _T("9.9.9")},
        {_T("SOFTWARE\\Basewerk Tests\\Empty"), 0, _T("9.9.9")},
        {_T("SOFTWARE\\Basewerk Tests\\Missing"), 0, _T("9.9.9")},
        {_T(""), 0, _T("9.9.9")},
    };
    for (const Row& row : rows) {
        // A fresh 9.9.9 for each row shows that a failed read leaves the version untouched.
        CVersion version(9, 9, 9);
        EXPECT_EQ(version.GetVersionFromRegistry(row.key), row.result) << Show(row.key);
        EXPECT_EQ(version.GetVersionFormatted(), row.text) << Show(row.key);
    }
}

TEST(Version, OfTheBrowser) {
    // No browser key: 0.0.0, and the library's output says why.
    EXPECT_EQ(CVersionIE().GetVersionFormatted(), _T("0.0"));
    EXPECT_NE(TraceLog().find("CVersionIE::RetrieveInternetExplorerVersion() Failed to open key "
                              "SOFTWARE\\Microsoft\\Internet Explorer"),
              std::string::npos);

    // The key now exists but holds no Version value, which still gives 0.0.
    Seed(_T("SOFTWARE\\Microsoft\\Internet Explorer"), {});
    EXPECT_EQ(CVersionIE().GetVersionFormatted(), _T("0.0"));
    // Only the first three parts of the text are kept, so 2180 is dropped.
    Seed(_T("SOFTWARE\\Microsoft\\Internet Explorer"), {}, {{_T("Version"), _T("6.0.2900.2180")}});
    EXPECT_EQ(CVersionIE().GetVersionFormatted(), _T("6.0.2900"));
}
