// Hive files: a key's tree saved and restored, and damaged files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/Paths.h"

namespace {

// Opens the key, or creates it with the missing keys on its path; the caller closes the handle.
// The class is copied because the API takes a writable string, and a null class goes through as
// null, not as an empty text.
HKEY Make(HKEY parent, const char16_t* path, const char16_t* cls = nullptr) {
    HKEY k = nullptr;
    std::u16string c = cls ? cls : u"";
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, cls ? c.data() : nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    return k;
}

// The tree below a key as text: each key's path and class, each value's name,
// type and bytes.
void Describe(HKEY k, const std::u16string& at, std::u16string& out) {
    WCHAR name[300];
    BYTE data[300];
    for (DWORD i = 0;; ++i) {
        // Both lengths go in as room and come back as what was used, so they are set again for
        // each value. Any error ends the loop, so a value of more than 300 bytes would cut the
        // listing short.
        DWORD cch = 300, cb = sizeof data, type = 0;
        if (RegEnumValueW(k, i, name, &cch, nullptr, &type, data, &cb) != ERROR_SUCCESS) break;
        out += at + u"|" + std::u16string(name, cch) + u"|" + char16_t(u'0' + type) + u"|";
        // A byte becomes a letter by its remainder: 0, 1, 254 and 255 come out as "ABUV", and a
        // value without bytes as nothing.
        for (DWORD b = 0; b < cb; ++b) out += char16_t(u'A' + data[b] % 26);
        out += u"\n";
    }
    for (DWORD i = 0;; ++i) {
        DWORD cch = 300, ccls = 300;
        WCHAR cls[300];
        if (RegEnumKeyExW(k, i, name, &cch, nullptr, cls, &ccls, nullptr) != ERROR_SUCCESS) break;
        std::u16string child = at + u"\\" + std::u16string(name, cch);
        out += child + u"(" + std::u16string(cls, ccls) + u")\n";
        HKEY sub = nullptr;
        // ASSERT_EQ returns without a value, so it needs a void function; that is why Describe
        // hands its text out through a parameter and Tree wraps it.
        ASSERT_EQ(RegOpenKeyExW(k, name, 0, KEY_READ, &sub), ERROR_SUCCESS);
        Describe(sub, child, out);
        RegCloseKey(sub);
    }
}

std::u16string Tree(HKEY k) {
    std::u16string out;
    Describe(k, u"", out);
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(RegistryHive, SaveAndRestoreAKeyTree) {
    HKEY source = Make(HKEY_CURRENT_USER, u"Software\\Hive\\Source");
    const DWORD number = 0x01020304;
    const BYTE bytes[] = {0, 1, 254, 255};
    ASSERT_EQ(
        RegSetValueExW(source, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"photo"), 12),
        ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(source, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
        ERROR_SUCCESS);
    // This one call makes Paper as well as Glossy; the next Make finds Paper and opens it.
    RegCloseKey(Make(source, u"Paper\\Glossy", u"Media"));
    HKEY paper = Make(source, u"Paper");
    ASSERT_EQ(RegSetValueExW(paper, u"", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
    // A value without bytes has to come back as a value, so the saved tree holds one.
    ASSERT_EQ(RegSetValueExW(paper, u"Empty", 0, REG_BINARY, bytes, 0), ERROR_SUCCESS);
    RegCloseKey(paper);
    const std::u16string saved = Tree(source);

    ASSERT_EQ(RegSaveKeyW(source, u"C:\\source.hiv", nullptr), ERROR_SUCCESS);
    const std::string file = plat::WindowsToHostPath(u"C:\\source.hiv");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
    // A file that exists is not overwritten.
    EXPECT_EQ(RegSaveKeyA(source, "C:\\SOURCE.HIV", nullptr), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(RegSaveKeyW(source, nullptr, nullptr), ERROR_INVALID_PARAMETER);

    // Restoring replaces what the target had, its own values included.
    HKEY target = Make(HKEY_CURRENT_USER, u"Software\\Hive\\Target");
    // The stale key and the stale value share a name the source does not have, so a restore that
    // merged instead of replacing would leave a trace in the text.
    RegCloseKey(Make(target, u"Stale\\Deep"));
    ASSERT_EQ(
        RegSetValueExW(target, u"Stale", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
        ERROR_SUCCESS);
    ASSERT_EQ(RegRestoreKeyA(target, "C:\\source.hiv", 0), ERROR_SUCCESS);
    EXPECT_EQ(Tree(target), saved);
    EXPECT_EQ(RegRestoreKeyW(target, u"C:\\missing.hiv", 0), ERROR_FILE_NOT_FOUND);

    // Damaged files change nothing: cut short, one byte more, a count far beyond
    // the file, a name longer than a key name may be.
    const std::string whole = ReadAll(file);
    std::string huge = whole;
    // The last four bytes of the file become the count 0x7fffffff, or 2147483647, stored low byte
    // first.
    huge.replace(huge.size() - 4, 4, "\xff\xff\xff\x7f");
    std::string longName = whole;
    // The bytes 00 01 00 00 are 256, one more than the 255 characters of a key name. The length 4
    // is passed because a plain literal would end at its first zero byte.
    longName.replace(8, 4, std::string("\x00\x01\x00\x00", 4));
    const std::string damaged[] = {
        whole.substr(0, whole.size() - 1), whole + "x", huge, longName, "RGHV", ""};
    HKEY other = Make(HKEY_CURRENT_USER, u"Software\\Hive\\Other");
    // With a subkey in the target, a restore that cleared it before the whole file was checked
    // would change the text.
    RegCloseKey(Make(other, u"Kept"));
    const std::u16string before = Tree(other);
    for (const std::string& bytes : damaged) {
        WriteAll(file, bytes);
        EXPECT_EQ(RegRestoreKeyW(other, u"C:\\source.hiv", 0), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(Tree(other), before);
    }
    RegCloseKey(other);
    RegCloseKey(target);
    RegCloseKey(source);
}

TEST(RegistryHive, LoadUnloadAndReplaceAHive) {
    HKEY source = Make(HKEY_CURRENT_USER, u"Software\\Hive\\Printer");
    const DWORD one = 1, two = 2;
    ASSERT_EQ(
        RegSetValueExW(source, u"Level", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSaveKeyW(source, u"C:\\one.hiv", nullptr), ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(source, u"Level", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSaveKeyW(source, u"C:\\two.hiv", nullptr), ERROR_SUCCESS);
    RegCloseKey(source);

    // Gives 0 for a key that is not loaded and for a missing value alike, so the levels stored are
    // 1, 2 and 3, never 0.
    auto read = []() -> DWORD {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Loaded", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS)
            return 0;
        DWORD value = 0, cb = 4;
        RegQueryValueExW(k, u"Level", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &cb);
        RegCloseKey(k);
        return value;
    };

    // Only one name right below the machine or the users.
    EXPECT_EQ(RegLoadKeyW(HKEY_CURRENT_USER, u"Loaded", u"C:\\one.hiv"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegLoadKeyW(HKEY_LOCAL_MACHINE, u"A\\B", u"C:\\one.hiv"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegLoadKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE", u"C:\\one.hiv"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(RegLoadKeyW(HKEY_LOCAL_MACHINE, u"Loaded", u"C:\\none.hiv"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read(), 0u);

    ASSERT_EQ(RegLoadKeyA(HKEY_LOCAL_MACHINE, "Loaded", "C:\\one.hiv"), ERROR_SUCCESS);
    EXPECT_EQ(read(), 1u);
    // SOFTWARE exists but was not brought in by RegLoadKey, so the refusal differs from the
    // ERROR_FILE_NOT_FOUND of a name that is not there.
    EXPECT_EQ(RegUnLoadKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE"), ERROR_INVALID_PARAMETER);

    // Replacing keeps the old tree in its own file and takes the new one now.
    EXPECT_EQ(RegReplaceKeyW(HKEY_LOCAL_MACHINE, u"Loaded", u"C:\\two.hiv", u"C:\\one.hiv"),
              ERROR_ALREADY_EXISTS);
    ASSERT_EQ(RegReplaceKeyW(HKEY_LOCAL_MACHINE, u"Loaded", u"C:\\two.hiv", u"C:\\old.hiv"),
              ERROR_SUCCESS);
    EXPECT_EQ(read(), 2u);

    // Unloading writes the tree back to the hive's file.
    HKEY loaded = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Loaded", 0, KEY_ALL_ACCESS, &loaded),
              ERROR_SUCCESS);
    // Since the replacement the key belongs to two.hiv, so this 3 must turn up in that file after
    // unloading, in place of the 2 saved there.
    const DWORD three = 3;
    ASSERT_EQ(
        RegSetValueExW(loaded, u"Level", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 4),
        ERROR_SUCCESS);
    RegCloseKey(loaded);
    ASSERT_EQ(RegUnLoadKeyW(HKEY_LOCAL_MACHINE, u"Loaded"), ERROR_SUCCESS);
    EXPECT_EQ(read(), 0u);
    EXPECT_EQ(RegUnLoadKeyW(HKEY_LOCAL_MACHINE, u"Loaded"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegLoadKeyW(HKEY_LOCAL_MACHINE, u"Loaded", u"C:\\two.hiv"), ERROR_SUCCESS);
    EXPECT_EQ(read(), 3u);
    ASSERT_EQ(RegUnLoadKeyW(HKEY_LOCAL_MACHINE, u"Loaded"), ERROR_SUCCESS);
    // The replacement put the tree loaded before it into old.hiv, so the level in there is still
    // 1.
    ASSERT_EQ(RegLoadKeyW(HKEY_USERS, u"Old", u"C:\\old.hiv"), ERROR_SUCCESS);
    HKEY old = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, u"Old", 0, KEY_READ, &old), ERROR_SUCCESS);
    DWORD value = 0, cb = 4;
    EXPECT_EQ(
        RegQueryValueExW(old, u"Level", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &cb),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    RegCloseKey(old);
}

TEST(RegistryHive, KeySecurityIsKeptPerKey) {
    HKEY a = Make(HKEY_CURRENT_USER, u"Software\\Secured\\A");
    HKEY b = Make(HKEY_CURRENT_USER, u"Software\\Secured\\B");
    BYTE got[64] = {};
    DWORD size = 4;
    // The needed 20 bytes are a self-relative descriptor with no owner, group or lists behind it:
    // two single bytes, a control word of 2 and four offsets of 4.
    EXPECT_EQ(RegGetKeySecurity(a, DACL_SECURITY_INFORMATION, got, &size),
              ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 20u);

    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    // The last TRUE marks the list as defaulted. That flag is what tells the descriptor set on a
    // from the default that b answers with.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, TRUE));
    ASSERT_EQ(RegSetKeySecurity(a, DACL_SECURITY_INFORMATION, &sd), ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeySecurity(a, DACL_SECURITY_INFORMATION, nullptr), ERROR_INVALID_PARAMETER);
    sd.Revision = 2;
    EXPECT_EQ(RegSetKeySecurity(a, DACL_SECURITY_INFORMATION, &sd), ERROR_INVALID_SECURITY_DESCR);

    // Each key answers its own: the one set, and the untouched default.
    size = sizeof got;
    ASSERT_EQ(RegGetKeySecurity(a, DACL_SECURITY_INFORMATION, got, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(got[0], 1);
    // The control word lies at offset 2, low byte first, and 0x8000 marks a self-relative
    // descriptor. With both list flags it is 0x800c here, and 0x8004 for b.
    EXPECT_EQ(got[2] | got[3] << 8, 0x8000 | SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    size = sizeof got;
    ASSERT_EQ(RegGetKeySecurity(b, DACL_SECURITY_INFORMATION, got, &size), ERROR_SUCCESS);
    EXPECT_EQ(got[2] | got[3] << 8, 0x8000 | SE_DACL_PRESENT);
    RegCloseKey(a);
    RegCloseKey(b);
}
