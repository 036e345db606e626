// Finding, loading and enumerating module resources: the program's own (see
// ProgramResources.cpp) and a library's (TestLibrary.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/resource_script.h"
#include "machine/Root.h"
#include "plat/StringResources.h"

namespace {

// Looks resources up by module, type, name and language and compares the bytes behind the handle
// with those declared. Bytes takes a found handle through loading, locking and sizing; it copies
// by size, so zero bytes survive, and gives an empty string when there is no data to lock. The
// tests share process-wide state: the fixture puts the language setting back after each one, while
// the tests that load a library or register string tables undo that themselves.
std::string Bytes(HMODULE module, HRSRC found) {
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

// A handle that no longer stands for a resource has size 0. A resource declared with no bytes
// would look the same, so this suits only resources with content.
bool IsStillLive(HRSRC resource) { return SizeofResource(nullptr, resource) != 0; }

class Resources : public testing::Test {
protected:
    // The fall-back test ends with the user's language at 0x0C07. Left so, a later LoadStringW for
    // id 1 would give "Bereit" where "Ready" is expected. TearDown also runs when an ASSERT has
    // left the test early.
    void TearDown() override { plat::SetSetting("langid", "0x0409"); }
};

// Names match whatever their case, "FIRMWARE" finding the declared "Firmware", and the text "#300"
// means the same as the number 300.
TEST_F(Resources, FindsEachTypeInTheProgram) {
    struct Case {
        LPCWSTR type;
        LPCWSTR name;
        // Bytes containing zeros are built with an explicit length, since a string made from the
        // bare literal would stop at the first zero.
        std::string bytes;
    } cases[] = {
        {MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(1), "neutral"},
        {MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(100),
         std::string("\x01\x00\xFF\xFF\x00\x00\x00\x00", 8)},
        {MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(1), std::string("\x28\x00\x00\x00\x10", 5)},
        {MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(101), std::string("\x00\x00\x01\x00\x01\x00", 6)},
        {MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(200), std::string("\x28\x00\x00\x00\x02", 5)},
        {u"FIRMWARE", u"image", "FWIMAGE-1"},
        {u"#300", u"#7", "\x01\x02\x03"},
        {MAKEINTRESOURCEW(300), MAKEINTRESOURCEW(7), "\x01\x02\x03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        HRSRC found = FindResourceW(nullptr, c.name, c.type);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Bytes(nullptr, found), c.bytes);
        // A null module means the program itself, so both calls must give the very same handle,
        // not just equal bytes.
        EXPECT_EQ(FindResourceW(GetModuleHandleW(nullptr), c.name, c.type), found);
    }
    HRSRC narrow = FindResourceA(nullptr, "Image", "firmware");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(Bytes(nullptr, narrow), "FWIMAGE-1");
    // FreeResource returns FALSE for success, so this is the passing result.
    EXPECT_FALSE(FreeResource(LoadResource(nullptr, narrow)));
}

// The error tells how far the search came: a module without resources, then an unknown type, then
// an unknown name within a known type. A null name is refused as a bad parameter.
TEST_F(Resources, ReportsWhatIsMissing) {
    struct Case {
        HMODULE module;
        LPCWSTR type;
        LPCWSTR name;
        DWORD error;
    } cases[] = {
        {nullptr, MAKEINTRESOURCEW(301), MAKEINTRESOURCEW(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(2), ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, MAKEINTRESOURCEW(10), u"NOSUCH", ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, MAKEINTRESOURCEW(10), nullptr, ERROR_INVALID_PARAMETER},
        {reinterpret_cast<HMODULE>(0x7000), MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(1),
         ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Two neighbouring cases expect the same error; without the reset the second could pass on
        // the code left by the first.
        SetLastError(0);
        EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // No search returned this value, so the calls have to recognize handles before following them.
    HRSRC bogus = reinterpret_cast<HRSRC>(0x1234);
    EXPECT_EQ(SizeofResource(nullptr, bogus), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LoadResource(nullptr, bogus), nullptr);
}

// Every step of the language fall-back, with the user's language set.
TEST_F(Resources, FallsBackThroughTheLanguages) {
    // Traced for request 0x0807: there is no exact entry, its primary language is 0x0007, so "de"
    // is found. Request 0x0410 has neither, so the user's 0x040C gives "fr-FR"; with user 0x0413,
    // which has no entry, the neutral one is next. A request of 0 starts from the thread's
    // language instead.
    struct Case {
        const char* step;
        LPCWSTR name;
        LANGID requested;
        const char* user;
        std::string found;
    } cases[] = {
        {"exact", u"GREETING", 0x0407, "0x0409", "de-DE"},
        {"primary language neutral", u"GREETING", 0x0807, "0x0409", "de"},
        {"user's language", u"GREETING", 0x0410, "0x040C", "fr-FR"},
        {"language neutral", u"GREETING", 0x0410, "0x0413", "neutral"},
        {"English", u"NONEUTRAL", 0x0410, "0x0413", "en-US"},
        {"any: the lowest", u"ONLYASIAN", 0x0410, "0x0413", "ja"},
        {"none asked: the thread's language", u"GREETING", 0, "0x0407", "de-DE"},
        {"none asked, then its primary", u"GREETING", 0, "0x0C07", "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(plat::SetSetting("langid", c.user));
        HRSRC found = FindResourceExW(nullptr, MAKEINTRESOURCEW(10), c.name, c.requested);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Bytes(nullptr, found), c.found);
        // FindResourceW is the same search with no language asked, so the handles must be
        // identical.
        if (c.requested == 0) {
            EXPECT_EQ(FindResourceW(nullptr, c.name, MAKEINTRESOURCEW(10)), found);
        }
    }
}

// A numeric id travels in the pointer itself and must be told apart before the pointer is read as
// text; 10 becomes "#10". The result is a copy, so it doesn't depend on the item after the
// callback returns.
std::u16string Name(LPCWSTR item) {
    if (!IS_INTRESOURCE(item)) return item;
    std::string digits = std::to_string(reinterpret_cast<ULONG_PTR>(item));
    return u"#" + std::u16string(digits.begin(), digits.end());
}

TEST_F(Resources, EnumeratesNamedFirstThenByNumber) {
    std::vector<std::u16string> types;
    // A lambda passed as a callback can't capture, so the address of the result vector goes
    // through the LONG_PTR parameter and is cast back inside.
    ASSERT_TRUE(EnumResourceTypesW(
        nullptr,
        [](HMODULE, LPWSTR type, LONG_PTR param) -> BOOL {
            reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(Name(type));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&types)));
    // Numbers sort by value, #2 before #10, where sorting as text would reverse them. The named
    // type comes back in capitals although it is declared as "Firmware".
    EXPECT_EQ(types, (std::vector<std::u16string>{u"FIRMWARE", u"#2", u"#3", u"#5", u"#6", u"#10",
                                                  u"#14", u"#16", u"#300"}));

    std::vector<std::u16string> names;
    ASSERT_TRUE(EnumResourceNamesW(
        nullptr, MAKEINTRESOURCEW(10),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(Name(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names)));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"GREETING", u"NONEUTRAL", u"ONLYASIAN", u"#1"}));

    std::vector<WORD> languages;
    ASSERT_TRUE(EnumResourceLanguagesA(
        nullptr, MAKEINTRESOURCEA(10), "greeting",
        [](HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) -> BOOL {
            reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages)));
    // Ascending language ids, neutral 0x0000 first, though the table declares 0x0407 first.
    EXPECT_EQ(languages, (std::vector<WORD>{0x0000, 0x0007, 0x0407, 0x0409, 0x040C, 0x0411}));

    // The type has four names, so a count of 1 proves that FALSE stopped the enumeration at once.
    // The stop is reported as a failure with its own error code.
    int calls = 0;
    EXPECT_FALSE(EnumResourceNamesA(
        nullptr, MAKEINTRESOURCEA(10),
        [](HMODULE, LPCSTR, LPSTR, LONG_PTR param) -> BOOL {
            ++*reinterpret_cast<int*>(param);
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&calls)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
    EXPECT_EQ(calls, 1);
}

TEST_F(Resources, KeepsEachModulesOwn) {
    HMODULE library = LoadLibraryA("ResTestLib.dll");
    ASSERT_NE(library, nullptr);
    auto moduleOf = reinterpret_cast<HMODULE (*)()>(
        reinterpret_cast<void*>(GetProcAddress(library, "ResTestLibModule")));
    ASSERT_NE(moduleOf, nullptr);
    // The library's registrar must have attached itself to the same handle that LoadLibraryA
    // returned.
    EXPECT_EQ(moduleOf(), library);

    HRSRC inLibrary = FindResourceW(library, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10));
    ASSERT_NE(inLibrary, nullptr);
    EXPECT_EQ(Bytes(library, inLibrary), "library bytes");
    // Both modules declare type 10, name 1, so only the module handle decides between the two
    // contents.
    EXPECT_EQ(Bytes(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10))),
              "neutral");
    // The program does have dialog 100; a null result shows that a library's search doesn't carry
    // on into the program.
    EXPECT_EQ(FindResourceW(library, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(5)), nullptr);

    WCHAR text[32];
    // The count leaves out the terminator: "Library ready" is 13 characters, and "Ready" under the
    // same id in the program is 5.
    EXPECT_EQ(LoadStringW(library, 1, text, 32), 13);
    EXPECT_EQ(std::u16string(text), u"Library ready");
    EXPECT_EQ(LoadStringW(nullptr, 1, text, 32), 5);
    EXPECT_EQ(std::u16string(text), u"Ready");

    // Unloading the library withdraws its resources.
    EXPECT_TRUE(FreeLibrary(library));
    // From here the handle is stale and serves only as a value to look up; it must fail like a
    // module that never had resources.
    EXPECT_EQ(FindResourceW(library, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_FALSE(IsStillLive(inLibrary));
}

// The older string-table registration lives in the same store, beside what a
// module declares.
TEST_F(Resources, StringTablesRegisteredBesideDeclaredOnes) {
    // Id 500 lies in block 32, which the program doesn't declare, so the registered text is found.
    // Id 1 lies in declared block 1, where the declared string takes precedence.
    plat::RegisterStringTable(nullptr, {{500, u"registered"}, {1, u"shadowed"}});
    WCHAR text[32];
    EXPECT_EQ(LoadStringW(nullptr, 500, text, 32), 10);
    EXPECT_EQ(std::u16string(text), u"registered");
    EXPECT_EQ(LoadStringW(nullptr, 1, text, 32), 5);  // the declared English one wins
    std::u16string found;
    EXPECT_TRUE(plat::LookUpString(GetModuleHandleW(nullptr), 500, &found));
    EXPECT_EQ(found, u"registered");
    plat::ResetStringTables();
    EXPECT_EQ(LoadStringW(nullptr, 500, text, 32), 0);
    // The reset removes registered tables only; the declared string must still load.
    EXPECT_EQ(LoadStringW(nullptr, 1, text, 32), 5);

    // A made-up handle works because the table is found by the handle's value, without a loaded
    // module behind it.
    HMODULE made = reinterpret_cast<HMODULE>(0x5000);
    plat::RegisterStringTable(made, {{7, u"made up"}});
    EXPECT_EQ(LoadStringW(made, 7, text, 32), 7);
    plat::UnregisterStringTable(made);
    EXPECT_EQ(LoadStringW(made, 7, text, 32), 0);
}

}  // namespace
