/*
 * Exercises the registry API in its W and A forms: values, names, enumeration, deletion, access
 * rights, predefined keys, limits, threads and the store behind it. The fixture makes a fresh key
 * named after the running test, hands its handle to the test and deletes the tree afterwards, so a
 * test must leave that key in place and key_ open. Tests that change the machine root or a setting
 * share it with the rest of the process and put it back at their end. The last test works without
 * the fixture, on roots whose registry file it damages first.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <windows.h>

#include "machine/Root.h"
#include "machine/Unicode.h"

using namespace std::literals;

namespace {

// Takes a view rather than a plain pointer so that zero characters inside the text count. A
// terminator is included only where the literal spells it out: u"hello\0"sv gives 12 bytes,
// "hello\0"sv gives 6.
template <class C>
std::vector<BYTE> Bytes(std::basic_string_view<C> text) {
    auto p = reinterpret_cast<const BYTE*>(text.data());
    return std::vector<BYTE>(p, p + text.size() * sizeof(C));
}

// For data that is not text; each number is cut to its low byte.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> out;
    for (int v : values) out.push_back(static_cast<BYTE>(v));
    return out;
}

// Every test works below its own key of the current user, made fresh.
class Registry : public testing::Test {
protected:
    void SetUp() override {
        path_ = u"Software\\Tests\\" +
                plat::Utf8ToUtf16(testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left the key behind, with values that would upset the
        // counts. The result is not checked because normally there is nothing to delete.
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(key_);
        // The delete goes by path, not through key_, and must succeed, so a test that removes its
        // own key or leaves another machine root in use fails here.
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()), ERROR_SUCCESS);
    }
    std::string PathA() const { return plat::Utf16ToUtf8(path_); }

    // Makes the missing keys on the path too, so Create(u"Tree\\A\\B\\C") yields four keys but
    // only the handle of the last, which the caller closes.
    HKEY Create(const char16_t* sub, REGSAM sam = KEY_ALL_ACCESS) {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExW(key_, sub, 0, nullptr, 0, sam, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        return k;
    }
    std::vector<std::u16string> SubkeyNames(HKEY k) {
        std::vector<std::u16string> out;
        // Room for the longest key name, 255 characters, and its terminator.
        WCHAR name[256];
        for (DWORD i = 0;; ++i) {
            DWORD cch = 256;
            LONG rc = RegEnumKeyExW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(rc, ERROR_SUCCESS);
            // Any other error fails the test but must also leave the loop, as the same error could
            // otherwise come back for every index without end.
            if (rc != ERROR_SUCCESS) break;
            out.emplace_back(name, cch);
        }
        return out;
    }
    // Works like SubkeyNames, in the order the API reports. Value names may be far longer than key
    // names, so a test using this has to keep them below 256 characters.
    std::vector<std::u16string> ValueNames(HKEY k) {
        std::vector<std::u16string> out;
        WCHAR name[256];
        for (DWORD i = 0;; ++i) {
            DWORD cch = 256;
            LONG rc = RegEnumValueW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(rc, ERROR_SUCCESS);
            if (rc != ERROR_SUCCESS) break;
            out.emplace_back(name, cch);
        }
        return out;
    }

    std::u16string path_;
    HKEY key_ = nullptr;
};

// One value in both widths. Only text types differ between the two; for the others the bytes must
// pass through untouched.
struct TypeCase {
    DWORD type;
    std::vector<BYTE> wide;  // as the W forms store and return it
    std::vector<BYTE> ansi;  // as the A forms take and return it
};

std::vector<TypeCase> TypeCases() {
    // For types that hold no text, where the W and A forms must agree byte for byte.
    auto same = [](DWORD type, std::vector<BYTE> data) { return TypeCase{type, data, data}; };
    return {
        {REG_SZ, Bytes(u"caf\u00e9\0"sv), Bytes("caf\xe9\0"sv)},
        {REG_SZ, Bytes(u"no terminator"sv), Bytes("no terminator"sv)},
        {REG_SZ, {}, {}},
        {REG_EXPAND_SZ, Bytes(u"%TEMP%\\x\0"sv), Bytes("%TEMP%\\x\0"sv)},
        {REG_MULTI_SZ, Bytes(u"a\0b\u00e9\0\0"sv), Bytes("a\0b\xe9\0\0"sv)},
        same(REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})),
        same(REG_DWORD, Bytes({1, 2, 3})),  // kept as given
        same(REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 1, 2})),
        same(REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 0x80})),
        same(REG_BINARY, Bytes({0, 0xff, 0, 0x10})),
        same(REG_NONE, {}),
        same(REG_NONE, Bytes({9})),
        same(0x1234, Bytes({1, 2})),
    };
}

TEST_F(Registry, EveryValueTypeRoundTripsInBothWidths) {
    auto cases = TypeCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const TypeCase& c = cases[i];
        const std::string digits = std::to_string(i);
        // Each case is stored twice, under "w0" by the W form and under "a0" by the A form. Both
        // are then read through both forms, so all four pairs of writer and reader are covered.
        std::string nameA = "a";
        nameA += digits;
        std::u16string nameW = u"w";
        nameW += plat::Utf8ToUtf16(digits);
        ASSERT_EQ(RegSetValueExW(key_, nameW.c_str(), 0, c.type, c.wide.data(),
                                 static_cast<DWORD>(c.wide.size())),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key_, nameA.c_str(), 0, c.type, c.ansi.data(),
                                 static_cast<DWORD>(c.ansi.size())),
                  ERROR_SUCCESS);
        for (const std::u16string& w : {nameW, plat::Utf8ToUtf16(nameA)}) {
            // The filling 0xcc makes a byte show that the call counted in cb but did not write.
            std::vector<BYTE> buf(64, 0xcc);
            DWORD type = 0, cb = 64;
            ASSERT_EQ(RegQueryValueExW(key_, w.c_str(), nullptr, &type, buf.data(), &cb),
                      ERROR_SUCCESS);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(std::vector<BYTE>(buf.begin(), buf.begin() + cb), c.wide);
        }
        for (const std::string& a : {nameA, plat::Utf16ToUtf8(nameW)}) {
            std::vector<BYTE> buf(64, 0xcc);
            DWORD type = 0, cb = 64;
            ASSERT_EQ(RegQueryValueExA(key_, a.c_str(), nullptr, &type, buf.data(), &cb),
                      ERROR_SUCCESS);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(std::vector<BYTE>(buf.begin(), buf.begin() + cb), c.ansi);
        }
    }
}

TEST_F(Registry, DefaultValueHasANullOrEmptyName) {
    DWORD one = 1;
    // The default value is set under a null name, read under an empty one through the A form and
    // deleted under an empty one, so all of these must mean the same value.
    ASSERT_EQ(RegSetValueExW(key_, nullptr, 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_SUCCESS);
    DWORD got = 0, cb = 4;
    EXPECT_EQ(RegQueryValueExA(key_, "", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(RegDeleteValueW(key_, u""), ERROR_SUCCESS);
    // With neither data nor size asked for, the query only tells whether the value exists.
    EXPECT_EQ(RegQueryValueExW(key_, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
}

// One query interface over both widths, so the buffer rules are checked alike.
struct Width {
    const char* label;
    std::function<LONG(HKEY, const char*, LPDWORD, LPDWORD, LPBYTE, LPDWORD)> query;
    std::vector<BYTE> text;  // what "hello" reads as in this width
};

TEST_F(Registry, QueryFollowsWindowsBufferRules) {
    ASSERT_EQ(RegSetValueExW(key_, u"text", 0, REG_SZ, Bytes(u"hello\0"sv).data(), 12),
              ERROR_SUCCESS);
    Width widths[] = {
        {"W",
         [](HKEY k, const char* n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD cb) {
             return RegQueryValueExW(k, plat::Utf8ToUtf16(n).c_str(), r, t, d, cb);
         },
         Bytes(u"hello\0"sv)},
        {"A", RegQueryValueExA, Bytes("hello\0"sv)},
    };
    for (const Width& w : widths) {
        SCOPED_TRACE(w.label);
        const DWORD size = static_cast<DWORD>(w.text.size());
        BYTE buf[64];
        DWORD type = 0, cb = 0;
        // Null data: the size, and the type.
        EXPECT_EQ(w.query(key_, "text", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
        EXPECT_EQ(cb, size);
        EXPECT_EQ(type, DWORD(REG_SZ));
        // One byte short: ERROR_MORE_DATA with the needed size, the type still set.
        type = 0;
        // One byte too few is 11 of 12 for W and 5 of 6 for A. The name is in capitals here, so
        // the lookup without case is checked along the way.
        cb = size - 1;
        EXPECT_EQ(w.query(key_, "TEXT", nullptr, &type, buf, &cb), ERROR_MORE_DATA);
        EXPECT_EQ(cb, size);
        EXPECT_EQ(type, DWORD(REG_SZ));
        // Exact fit and a roomy buffer both give the data with its terminator.
        for (DWORD room : {size, DWORD(sizeof buf)}) {
            cb = room;
            EXPECT_EQ(w.query(key_, "text", nullptr, nullptr, buf, &cb), ERROR_SUCCESS);
            EXPECT_EQ(std::vector<BYTE>(buf, buf + cb), w.text);
        }
        // Existence check, then the refusals.
        EXPECT_EQ(w.query(key_, "text", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        // A buffer without a size cannot be filled, so it is refused, while leaving out both is
        // the existence check above.
        EXPECT_EQ(w.query(key_, "text", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
        DWORD reserved = 0;
        EXPECT_EQ(w.query(key_, "text", &reserved, nullptr, nullptr, &cb), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(w.query(key_, "missing", nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(Registry, NamesMatchWithoutCaseAndKeepTheirCase) {
    DWORD disposition = 0;
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, u"MixedCase\\Inner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(k);
    // The other spelling and the other width must lead to the keys just made, so the disposition
    // says opened, and the names listed below keep the first spelling.
    ASSERT_EQ(RegCreateKeyExA(key_, "MIXEDCASE\\inner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(k);
    // A single backslash at the end of a path is accepted and adds no empty name.
    ASSERT_EQ(RegOpenKeyExW(key_, u"mixedcase\\INNER\\", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(RegOpenKeyExW(key_, u"mixedcase", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(k), std::vector<std::u16string>{u"Inner"});
    RegCloseKey(k);
    EXPECT_EQ(SubkeyNames(key_), std::vector<std::u16string>{u"MixedCase"});

    // Case folding reaches beyond ASCII.
    k = Create(u"\u00c9t\u00e9");
    RegCloseKey(k);
    EXPECT_EQ(RegOpenKeyExW(key_, u"\u00e9T\u00c9", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);

    // Rewriting a value under another spelling keeps the first spelling.
    DWORD v = 1;
    ASSERT_EQ(RegSetValueExW(key_, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_SUCCESS);
    // The second write goes to the same value: the data becomes 2, while the list still shows one
    // value named "Value".
    v = 2;
    ASSERT_EQ(RegSetValueExA(key_, "VALUE", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_SUCCESS);
    DWORD got = 0, cb = 4;
    EXPECT_EQ(
        RegQueryValueExW(key_, u"vAlUe", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &cb),
        ERROR_SUCCESS);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(ValueNames(key_), std::vector<std::u16string>{u"Value"});
}

TEST_F(Registry, SubkeysEnumerateInCaseInsensitiveAlphabeticalOrder) {
    for (const char16_t* name :
         {u"beta", u"Zulu", u"_under", u"Alpha", u"alpha2", u"a", u"Gamma"}) {
        RegCloseKey(Create(name));
    }
    // '_' sorts after the letters because names compare upper-cased.
    std::vector<std::u16string> expected = {u"a",     u"Alpha", u"alpha2", u"beta",
                                            u"Gamma", u"Zulu",  u"_under"};
    EXPECT_EQ(SubkeyNames(key_), expected);

    WCHAR nameW[8];
    char nameA[8];
    DWORD cch = 5;  // "Alpha" needs 6 with its terminator
    EXPECT_EQ(RegEnumKeyExW(key_, 1, nameW, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    // Unlike a query for data, a name that does not fit leaves the length as it was passed; the
    // caller is not told how much is needed.
    EXPECT_EQ(cch, 5u);
    cch = 6;
    FILETIME written{};
    EXPECT_EQ(RegEnumKeyExA(key_, 1, nameA, &cch, nullptr, nullptr, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_STREQ(nameA, "Alpha");
    // The length goes in with the terminator, 6, and comes back without it, 5.
    EXPECT_EQ(cch, 5u);
    // File times count steps of 100 ns from 1601, and the high half turns nonzero after some seven
    // minutes, so a zero would mean that no time was filled in.
    EXPECT_NE(written.dwHighDateTime, 0u);
    EXPECT_EQ(RegEnumKeyW(key_, 6, nameW, 8), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(nameW), u"_under");
    // Even "a" needs two characters with its terminator, so a room of 1 is too small. The short
    // forms take the room as a plain number and return no length.
    EXPECT_EQ(RegEnumKeyA(key_, 0, nameA, 1), ERROR_MORE_DATA);
    EXPECT_EQ(RegEnumKeyA(key_, 7, nameA, 8), ERROR_NO_MORE_ITEMS);
    cch = 8;
    EXPECT_EQ(RegEnumKeyExW(key_, 0, nullptr, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, ValuesEnumerateInTheOrderTheyWereFirstSet) {
    DWORD v = 7;
    auto set = [&](const char16_t* name) {
        ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
                  ERROR_SUCCESS);
    };
    // Five writes give four values: "ALPHA" finds "Alpha" and rewrites it where it stands, without
    // moving or renaming it.
    for (const char16_t* name : {u"zeta", u"Alpha", u"mid", u"", u"ALPHA"}) set(name);
    EXPECT_EQ(ValueNames(key_), (std::vector<std::u16string>{u"zeta", u"Alpha", u"mid", u""}));
    // Only a delete gives up the place in the order, so the value set again under the same name
    // goes to the end.
    ASSERT_EQ(RegDeleteValueA(key_, "ZETA"), ERROR_SUCCESS);
    set(u"zeta");
    EXPECT_EQ(ValueNames(key_), (std::vector<std::u16string>{u"Alpha", u"mid", u"", u"zeta"}));

    // The enumeration's buffer rules, in both widths.
    WCHAR nameW[8];
    char nameA[8];
    BYTE data[8];
    // With "zeta" moved to the end, index 0 is "Alpha", which needs 6 characters; 5 must fail even
    // though no data is asked for.
    DWORD cch = 5, type = 0, cb = 2;
    EXPECT_EQ(RegEnumValueW(key_, 0, nameW, &cch, nullptr, &type, nullptr, nullptr),
              ERROR_MORE_DATA);
    cch = 6;
    // The name fits now but the data does not, 2 bytes offered for 4. The name is still delivered,
    // and cb tells the size needed.
    EXPECT_EQ(RegEnumValueA(key_, 0, nameA, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 4u);
    EXPECT_STREQ(nameA, "Alpha");
    cch = 8;
    cb = 8;
    EXPECT_EQ(RegEnumValueW(key_, 3, nameW, &cch, nullptr, &type, data, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(nameW), u"zeta");
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(cb, 4u);
    EXPECT_EQ(RegEnumValueW(key_, 4, nameW, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, DeleteKeyRefusesKeysWithSubkeys) {
    RegCloseKey(Create(u"Parent\\Child"));
    // A plain delete never takes subkeys along: the child has to go first, after which the same
    // call on the parent succeeds.
    EXPECT_EQ(RegDeleteKeyW(key_, u"Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(key_, "parent\\child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key_, u"Parent\\Child"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(key_, u"Parent"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key_, u"none"), ERROR_FILE_NOT_FOUND);
    // Null is refused, while an empty name stands for the key of the handle itself, as the loop
    // below and the delete through an own handle in a later test rely on.
    EXPECT_EQ(RegDeleteKeyW(key_, nullptr), ERROR_INVALID_PARAMETER);

    // The keys behind predefined handles stay.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT}) {
        EXPECT_EQ(RegDeleteKeyW(root, u""), ERROR_ACCESS_DENIED);
    }
    // Reached by path these are still the keys that a predefined handle or a hive stands on, so
    // the path makes no difference to the refusal.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE"), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, DeleteTreeRemovesEverythingBelow) {
    DWORD v = 1;
    // This handle stays open while its key is removed from above, to see later what it answers.
    HKEY deep = Create(u"Tree\\A\\B\\C");
    ASSERT_EQ(RegSetValueExW(deep, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_SUCCESS);
    HKEY tree = Create(u"Tree");
    ASSERT_EQ(RegSetValueExW(tree, u"y", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_SUCCESS);
    RegCloseKey(Create(u"Tree\\D"));

    // Without a subkey the key stays, emptied.
    EXPECT_EQ(RegDeleteTreeW(tree, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(SubkeyNames(tree).empty());
    EXPECT_TRUE(ValueNames(tree).empty());
    // Reached through the handle, the removed key answers ERROR_KEY_DELETED, not
    // ERROR_FILE_NOT_FOUND, so a caller can tell a lost key from a missing value.
    EXPECT_EQ(RegQueryValueExW(deep, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);

    RegCloseKey(Create(u"Tree\\E\\F"));
    // Given a name, the call removes the key itself along with what is below it, so a second try
    // finds nothing.
    EXPECT_EQ(RegDeleteTreeA(key_, "tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeA(key_, "tree"), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(SubkeyNames(key_).empty());

    // Emptying a key needs the rights to read and delete through its handle.
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &readOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(readOnly, nullptr), ERROR_ACCESS_DENIED);
    // Handles of keys that are gone still have to be closed, and closing them succeeds.
    for (HKEY k : {deep, tree, readOnly}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(Registry, HandlesOfDeletedKeysAnswerKeyDeleted) {
    HKEY k = Create(u"Doomed");
    // An open handle does not stop the delete; from here on k refers to a key that no longer
    // exists.
    ASSERT_EQ(RegDeleteKeyW(key_, u"Doomed"), ERROR_SUCCESS);
    DWORD v = 1, cch = 8;
    WCHAR name[8];
    HKEY sub = nullptr;
    EXPECT_EQ(RegSetValueExW(k, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(k, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExW(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExW(k, u"Sub", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(RegFlushKey(k), ERROR_KEY_DELETED);
    // A new key under the old name is another key.
    RegCloseKey(Create(u"Doomed"));
    // The handle is tied to the key it was opened on, not to the path, so it does not come back to
    // life with the new key.
    EXPECT_EQ(RegFlushKey(k), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // Closing ends the handle for good: what was ERROR_KEY_DELETED before is ERROR_INVALID_HANDLE
    // now, the same as for a null handle.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(nullptr), ERROR_INVALID_HANDLE);

    // A key deleted through its own handle.
    HKEY self = Create(u"Self");
    EXPECT_EQ(RegDeleteKeyW(self, u""), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(self), ERROR_KEY_DELETED);
    RegCloseKey(self);
}

TEST_F(Registry, QueryInfoKeyReportsCountsAndMaxima) {
    HKEY k = nullptr;
    // The class is an array because the API takes it as a writable string.
    WCHAR cls[] = u"MyClass";
    ASSERT_EQ(RegCreateKeyExW(key_, u"Info", 0, cls, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    for (const char16_t* sub : {u"ab", u"abcdef", u"\u00e9\u00e9\u00e9"}) {
        HKEY s = nullptr;
        WCHAR subClass[] = u"Cls";
        ASSERT_EQ(RegCreateKeyExW(k, sub, 0, subClass, 0, KEY_READ, nullptr, &s, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(s);
    }
    ASSERT_EQ(RegSetValueExW(k, u"long value name", 0, REG_SZ, Bytes(u"hello\0"sv).data(), 12),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, u"b", 0, REG_BINARY, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}).data(), 9),
              ERROR_SUCCESS);

    WCHAR clsW[16];
    // The size of the security descriptor starts at 99, so the 0 expected later must have been
    // written by the call.
    DWORD cchClass = 16, subKeys = 0, maxSub = 0, maxClass = 0, values = 0, maxName = 0,
          maxData = 0, sd = 99;
    FILETIME written{};
    ASSERT_EQ(RegQueryInfoKeyW(k, clsW, &cchClass, nullptr, &subKeys, &maxSub, &maxClass, &values,
                               &maxName, &maxData, &sd, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(clsW), u"MyClass");
    EXPECT_EQ(cchClass, 7u);
    EXPECT_EQ(subKeys, 3u);
    // Lengths are in characters without a terminator: the subkeys have 2, 6 and 3, their class 3,
    // and "long value name" 15. Data is in bytes, where the text's 12 beat the binary value's 9.
    EXPECT_EQ(maxSub, 6u);
    EXPECT_EQ(maxClass, 3u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 15u);
    EXPECT_EQ(maxData, 12u);
    EXPECT_EQ(sd, 0u);
    EXPECT_NE(written.dwHighDateTime, 0u);

    // The A form measures the converted texts.
    char clsA[4];
    // The class needs 8 characters with its terminator, so 4 are too few. The needed length comes
    // back without it, and the other numbers are filled in despite the error.
    cchClass = 4;
    EXPECT_EQ(RegQueryInfoKeyA(k, clsA, &cchClass, nullptr, &subKeys, nullptr, nullptr, nullptr,
                               nullptr, &maxData, nullptr, nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(cchClass, 7u);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxData, 9u);  // "hello" is 6 bytes now; the binary value is longer
    RegCloseKey(k);

    HKEY empty = Create(u"Empty");
    ASSERT_EQ(RegQueryInfoKeyA(empty, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr,
                               &values, &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    // The numbers are unsigned and start from the key queried before, so the small sum is 0 only
    // if each of them was reset.
    EXPECT_EQ(subKeys + maxSub + values + maxName + maxData, 0u);
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryInfoKeyW(empty, nullptr, nullptr, &reserved, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(empty);
}

TEST_F(Registry, HandleAccessRightsLimitWhatItMayDo) {
    RegCloseKey(Create(u"Guarded\\Sub"));
    DWORD v = 1;
    ASSERT_EQ(RegSetValueExW(key_, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_SUCCESS);
    // One row for each mask asked for when opening, with the operations the handle must then
    // allow. A mask of 0 still opens the key, but the handle allows none of the four.
    struct Case {
        REGSAM sam;
        bool query, set, enumKeys, createSub;
    } cases[] = {
        {KEY_READ, true, false, true, false},         {GENERIC_READ, true, false, true, false},
        {KEY_QUERY_VALUE, true, false, false, false}, {KEY_SET_VALUE, false, true, false, false},
        {KEY_WRITE, false, true, false, true},        {KEY_ALL_ACCESS, true, true, true, true},
        {MAXIMUM_ALLOWED, true, true, true, true},    {0, false, false, false, false},
    };
    auto expect = [](bool allowed) { return allowed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sam);
        HKEY k = nullptr;
        // Opened by path from the user's key, so the rights come from the mask in this call and
        // not from key_, which has them all.
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, c.sam, &k), ERROR_SUCCESS);
        EXPECT_EQ(RegQueryValueExW(k, u"v", nullptr, nullptr, nullptr, nullptr), expect(c.query));
        EXPECT_EQ(RegSetValueExW(k, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
                  expect(c.set));
        // The value does not exist, so a handle that may delete gets as far as
        // ERROR_FILE_NOT_FOUND. One that may not is stopped before the lookup and learns nothing
        // about the name.
        EXPECT_EQ(RegDeleteValueW(k, u"nothing"),
                  c.set ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        WCHAR name[16];
        DWORD cch = 16;
        EXPECT_EQ(RegEnumKeyExW(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
                  expect(c.enumKeys));
        HKEY sub = nullptr;
        EXPECT_EQ(RegCreateKeyExW(k, u"Made", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
                  expect(c.createSub));
        if (sub) RegCloseKey(sub);
        // Removed through the full rights of key_, so that the next row has to create the key
        // again and not just open it. Where nothing was made the delete fails, which does not
        // matter.
        RegDeleteKeyW(key_, u"Made");
        // Opening what exists needs no right on the parent handle.
        EXPECT_EQ(RegCreateKeyExW(k, u"Guarded", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(sub);
        RegCloseKey(k);
    }
}

TEST_F(Registry, PredefinedKeysStandForTheirKeys) {
    // HKEY_CLASSES_ROOT is the machine's Classes key; HKEY_CURRENT_USER the one user.
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u".suitetest", &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // The key made through the one handle is found by its full path under the other, in another
    // spelling as well, so both lead to a single key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.SUITETEST", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u".suitetest"), ERROR_SUCCESS);
    // Below HKEY_USERS the user's key goes by its SID, and the fixture's path continues from there
    // unchanged.
    std::u16string viaUsers = u"S-1-5-21-1000\\" + path_;
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, viaUsers.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current",
                      0, KEY_READ, &k),
        ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_CONFIG), ERROR_SUCCESS);

    // Hives are not made through the API.
    EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"NewHive", &k), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyW(HKEY_USERS, u"NewUser", &k), ERROR_ACCESS_DENIED);

    // Performance data opens and answers with its size.
    ASSERT_EQ(RegOpenKeyExW(HKEY_PERFORMANCE_DATA, u"Global", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"Global", nullptr, nullptr, nullptr, &cb), ERROR_SUCCESS);
    // The header alone takes 88 bytes, so a larger size means that at least one object follows.
    EXPECT_GT(cb, 88u);
    // Closing a predefined handle succeeds and does not use it up; the tests go on using
    // HKEY_LOCAL_MACHINE afterwards.
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_DYN_DATA, u"x", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(uintptr_t(0x7777)), u"x", 0, KEY_READ, &k),
              ERROR_INVALID_HANDLE);
    // Before the two failed calls k still held the handle closed above, so the null shows that a
    // failed open clears its result.
    EXPECT_EQ(k, nullptr);
}

TEST_F(Registry, ConnectReachesOnlyThisMachine) {
    plat::SetSetting("computername", "LAB-PC");
    // Null, an empty name and the computer's own name mean this machine, with or without the two
    // backslashes and in any case. "LAB-PC2" checks that the whole name is compared and not just
    // its start.
    struct Case {
        const char16_t* machine;
        HKEY root;
        LONG code;
    };
    for (const Case& c :
         {Case{nullptr, HKEY_LOCAL_MACHINE, ERROR_SUCCESS}, Case{u"", HKEY_USERS, ERROR_SUCCESS},
          Case{u"lab-pc", HKEY_LOCAL_MACHINE, ERROR_SUCCESS},
          Case{u"\\\\LAB-PC", HKEY_PERFORMANCE_DATA, ERROR_SUCCESS},
          Case{u"\\\\OTHER", HKEY_LOCAL_MACHINE, ERROR_BAD_NETPATH},
          Case{u"LAB-PC2", HKEY_USERS, ERROR_BAD_NETPATH},
          Case{nullptr, HKEY_CURRENT_USER, ERROR_INVALID_HANDLE},
          Case{nullptr, HKEY_CLASSES_ROOT, ERROR_INVALID_HANDLE}}) {
        HKEY k = nullptr;
        EXPECT_EQ(RegConnectRegistryW(c.machine, c.root, &k), c.code);
        // A connection to this machine is the predefined handle itself, not a new one.
        EXPECT_EQ(k, c.code == ERROR_SUCCESS ? c.root : nullptr);
        if (k) {
            EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
        }
    }
    HKEY k = nullptr;
    ASSERT_EQ(RegConnectRegistryA("Lab-Pc", HKEY_LOCAL_MACHINE, &k), ERROR_SUCCESS);
    HKEY software = nullptr;
    EXPECT_EQ(RegOpenKeyExA(k, "SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    RegCloseKey(software);
    EXPECT_EQ(RegConnectRegistryA("far", HKEY_LOCAL_MACHINE, &k), ERROR_BAD_NETPATH);
    EXPECT_EQ(RegConnectRegistryA(nullptr, HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
    // The setting outlasts this test, so it is emptied again for those that follow.
    plat::SetSetting("computername", "");
}

TEST_F(Registry, OldFormsWorkOnTheDefaultValueAndReturnTheSameHandle) {
    HKEY same = nullptr;
    EXPECT_EQ(RegOpenKeyW(key_, nullptr, &same), ERROR_SUCCESS);
    // No name, null or empty, gives back the very handle passed in. It must not be closed here, as
    // that would close key_ under the fixture.
    EXPECT_EQ(same, key_);
    EXPECT_EQ(RegCreateKeyA(key_, "", &same), ERROR_SUCCESS);
    EXPECT_EQ(same, key_);

    // The text goes to the default value of "Verb\\Command", and the missing keys are made on the
    // way. The length is given as 0, yet the checks below expect the full text.
    ASSERT_EQ(RegSetValueA(key_, "Verb\\Command", REG_SZ, "run \xe9", 0), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueW(key_, u"Verb", REG_DWORD, u"x", 0), ERROR_INVALID_PARAMETER);
    WCHAR textW[16];
    LONG cb = sizeof textW;
    ASSERT_EQ(RegQueryValueW(key_, u"verb\\command", textW, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(textW), u"run \u00e9");
    EXPECT_EQ(cb, 12);
    char textA[16];
    cb = 3;
    EXPECT_EQ(RegQueryValueA(key_, "Verb\\Command", textA, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 6);
    // A key without a default value reads as an empty text; a missing key does not.
    cb = sizeof textA;
    ASSERT_EQ(RegQueryValueA(key_, "Verb", textA, &cb), ERROR_SUCCESS);
    // The one byte is the terminator of the empty text.
    EXPECT_EQ(cb, 1);
    EXPECT_STREQ(textA, "");
    EXPECT_EQ(RegQueryValueA(key_, "Nope", textA, &cb), ERROR_FILE_NOT_FOUND);
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyA(key_, "VERB", &opened), ERROR_SUCCESS);
    EXPECT_NE(opened, key_);
    RegCloseKey(opened);
}

// Programs of the 9x family write their keys as "\SYSTEM\..." under
// HKEY_LOCAL_MACHINE: the emulated 9x systems take the backslash as the root key,
// the NT family refuses it.
TEST_F(Registry, LeadingBackslashNamesTheRootKeyOnlyOnThe9xFamily) {
    const struct {
        const char* version;
        LONG rc;
    } systems[] = {
        {"95", ERROR_SUCCESS},       {"98", ERROR_SUCCESS},        {"me", ERROR_SUCCESS},
        {"nt4", ERROR_BAD_PATHNAME}, {"2000", ERROR_BAD_PATHNAME}, {"xp", ERROR_BAD_PATHNAME},
    };
    const std::u16string leaf = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Rooted";
    for (const auto& c : systems) {
        SCOPED_TRACE(c.version);
        // The version is looked at while the registry is in use, so the loop can go through six
        // systems in one machine root without reopening it.
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (u"\\" + leaf).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  c.rc);
        // Only the systems that accept the path return a key; on the others k has to stay null and
        // this part is skipped.
        if (k) {
            DWORD port = 9100;
            EXPECT_EQ(RegSetValueExW(k, u"PortNumber", 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&port), sizeof port),
                      ERROR_SUCCESS);
            RegCloseKey(k);
        }
        HKEY opened = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("\\" + plat::Utf16ToUtf8(leaf)).c_str(), 0,
                                KEY_READ, &opened),
                  c.rc);
        if (opened) RegCloseKey(opened);
        if (c.rc != ERROR_SUCCESS) continue;
        // The key landed below HKEY_LOCAL_MACHINE\SYSTEM, as its name without the backslash.
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, leaf.c_str(), 0, KEY_READ, &opened),
                  ERROR_SUCCESS);
        DWORD port = 0, type = 0, size = sizeof port;
        EXPECT_EQ(RegQueryValueExW(opened, u"PortNumber", nullptr, &type,
                                   reinterpret_cast<BYTE*>(&port), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(port, 9100u);
        RegCloseKey(opened);
        // The delete takes the leading backslash too. Removing the key also makes the next 9x
        // system create it again instead of finding this one.
        EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, (u"\\" + leaf).c_str()), ERROR_SUCCESS);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, leaf.c_str(), 0, KEY_READ, &opened),
                  ERROR_FILE_NOT_FOUND);
        // Two backslashes still leave an empty name.
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\\\SYSTEM", 0, nullptr, 0, KEY_READ,
                                  nullptr, &k, nullptr),
                  ERROR_BAD_PATHNAME);
    }
    plat::SetSetting("version", "");
}

TEST_F(Registry, PathsAndSizesAreBounded) {
    // 255 characters is the longest name of a single key, and the pair below stands right on both
    // sides of that limit.
    std::u16string longest(255, u'k');
    std::u16string tooLong(256, u'k');
    struct PathCase {
        std::u16string path;
        LONG create;
    } paths[] = {
        {u"\\Leading", ERROR_BAD_PATHNAME},
        {u"Empty\\\\Part", ERROR_BAD_PATHNAME},
        {u"Trailing\\", ERROR_SUCCESS},
        {u"Forward/Slash", ERROR_SUCCESS},  // '/' is an ordinary character in key names
        {longest, ERROR_SUCCESS},
        {tooLong, ERROR_INVALID_PARAMETER},
        {std::u16string(40000, u'a'), ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : paths) {
        // Only the first 20 characters go into the trace, as one of the paths has 40000.
        SCOPED_TRACE(plat::Utf16ToUtf8(c.path.substr(0, 20)));
        HKEY k = nullptr;
        EXPECT_EQ(
            RegCreateKeyExW(key_, c.path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr),
            c.create);
        if (k) RegCloseKey(k);
    }
    // The three are "Trailing", "Forward/Slash" and the longest name. The refused paths left
    // nothing behind, not even the "Empty" that begins one of them.
    EXPECT_EQ(SubkeyNames(key_).size(), 3u);

    // Value names have a limit of their own, 16383 characters, again tried on both sides.
    std::u16string nameOk(16383, u'n');
    std::u16string nameTooLong(16384, u'n');
    BYTE b = 1;
    EXPECT_EQ(RegSetValueExW(key_, nameOk.c_str(), 0, REG_BINARY, &b, 1), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key_, nameTooLong.c_str(), 0, REG_BINARY, &b, 1),
              ERROR_INVALID_PARAMETER);
    // One byte over 16 MiB, that is 16777217 bytes.
    std::vector<BYTE> big((16u << 20) + 1);
    EXPECT_EQ(RegSetValueExW(key_, u"big", 0, REG_BINARY, big.data(), DWORD(big.size())),
              ERROR_INVALID_PARAMETER);
    // Null data is an error only when a size is claimed for it; with size 0 it stores an empty
    // value.
    EXPECT_EQ(RegSetValueExW(key_, u"null", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(RegSetValueExW(key_, u"null", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
}

TEST_F(Registry, FailuresLeaveTheLastErrorAlone) {
    SetLastError(1234);
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key_, u"missing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key_, "missing", nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    // The registry functions return their error as a result, so the 1234 set before must survive
    // both failures.
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST_F(Registry, NonVolatileKeysCannotLiveUnderVolatileOnes) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, u"Fleeting", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    HKEY sub = nullptr;
    // A volatile key goes away with the session, and a lasting key below it would lose its parent,
    // so it is refused; a volatile one is accepted.
    EXPECT_EQ(RegCreateKeyExW(k, u"Lasting", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    EXPECT_EQ(RegCreateKeyExW(k, u"AlsoFleeting", 0, nullptr, REG_OPTION_VOLATILE, KEY_READ,
                              nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(k);
    EXPECT_EQ(RegCreateKeyExW(key_, u"Link", 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, ThreadsShareOneRegistry) {
    constexpr int kThreads = 4;
    constexpr int kValues = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            HKEY k = nullptr;
            // Each thread opens a handle of its own, with just the right to set values.
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_SET_VALUE, &k),
                      ERROR_SUCCESS);
            for (int i = 0; i < kValues; ++i) {
                // The thread's number in the name keeps the names apart, from "0-0" to "3-24", so
                // no write replaces another and each one lost lowers the count below 100.
                std::string name = std::to_string(t) + "-" + std::to_string(i);
                DWORD v = static_cast<DWORD>(i);
                EXPECT_EQ(
                    RegSetValueExA(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
                    ERROR_SUCCESS);
            }
            RegCloseKey(k);
        });
    }
    // All threads must be done before the values are counted; they also use this fixture's path_.
    for (auto& t : threads) t.join();
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, DWORD(kThreads * kValues));
}

TEST_F(Registry, AnotherMachineRootIsAnotherRegistry) {
    std::string home = plat::RootPath();
    std::string other = home + "/other-root";
    setenv("PLATFORM_ROOT", other.c_str(), 1);
    // The changed variable is followed by a reset of the cached root, here and on the way back, so
    // that the next call works on the root just named.
    plat::ResetRootCache();
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);
    // Handles from the first root do not reach into the second.
    EXPECT_EQ(RegFlushKey(key_), ERROR_KEY_DELETED);
    // The failed open above was enough to create the store of the new root.
    EXPECT_TRUE(std::filesystem::exists(other + "/registry.db"));
    setenv("PLATFORM_ROOT", home.c_str(), 1);
    plat::ResetRootCache();
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // The fixture's handle is stale now; give it a fresh one to clean up with.
    RegCloseKey(key_);
    // TearDown closes key_ and deletes the tree below the first root, so both must be valid there
    // again.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_ALL_ACCESS, &key_),
              ERROR_SUCCESS);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An SQLite database holding what the statements make.
void MakeDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // The assertion needs a function without a result, so the failure is recorded but the caller
    // goes on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A registry file that is not a store of ours is reported as corrupt by every call,
// and left exactly as it was: never seeded, converted or replaced.
TEST(RegistryFile, DamagedOrForeignStoresAreReportedAndLeftAlone) {
    const std::string home = plat::RootPath();
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"not a database",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
         }},
        {"a database header over garbage",
         [](const std::string& path) {
             // The length 16 takes in the zero byte that ends the header text; without it the
             // string would stop at 15 characters.
             std::string bytes("SQLite format 3\0", 16);
             for (int i = 0; i < 8192; ++i) bytes += static_cast<char>(i * 37 + 11);
             std::ofstream(path, std::ios::binary) << bytes;
         }},
        {"another program's database",
         [](const std::string& path) {
             // A sound database, so only its tables can tell that it is not a registry.
             MakeDatabase(path, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine');");
         }},
        {"tables of the registry's names but not its shape",
         [](const std::string& path) {
             // Both table names match but columns are missing, so a check by name alone would
             // accept this file.
             MakeDatabase(path,
                          "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER);"
                          "CREATE TABLE vals(key INTEGER);");
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory for each case, so none meets a file or an open store of the one before.
        std::string root = home + "/damaged-" + std::to_string(n++);
        std::filesystem::create_directories(root);
        const std::string file = root + "/registry.db";
        c.make(file);
        // Read after the file is made and before the first registry call, so the comparison covers
        // all that the calls below might do to it.
        const std::string before = FileBytes(file);
        setenv("PLATFORM_ROOT", root.c_str(), 1);
        plat::ResetRootCache();
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &k),
                  ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(k, nullptr);
        EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "x", nullptr, nullptr, nullptr, nullptr),
                  ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_REGISTRY_CORRUPT);
        DWORD one = 1;
        EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"One", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&one), 4),
                  ERROR_REGISTRY_CORRUPT);
        // The damaged root is left before its file is read again, so a change made while leaving
        // it would be seen as well.
        setenv("PLATFORM_ROOT", home.c_str(), 1);
        plat::ResetRootCache();
        // Compared as a plain truth, so a failure prints the short message and not the bytes of
        // two files.
        EXPECT_TRUE(FileBytes(file) == before) << "the file changed";
        // SQLite keeps its write-ahead log in a file with this ending; none may be left beside a
        // store that was refused.
        EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    }
    HKEY k = nullptr;
    // The refusal belongs to the damaged files alone: back in the home root the registry opens as
    // before.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

}  // namespace
