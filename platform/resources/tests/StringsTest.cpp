// LoadString: the language of the string tables and the buffer rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "machine/Root.h"

namespace {

class Strings : public testing::Test {
protected:
    void TearDown() override {
        plat::SetSetting("langid", "0x0409");
        SetThreadLocale(LOCALE_USER_DEFAULT);
    }
};

std::u16string Load(UINT id) {
    WCHAR text[64];
    int n = LoadStringW(nullptr, id, text, 64);
    return std::u16string(text, static_cast<size_t>(n));
}

// A string comes from the block (16 strings) of the language found by the
// fall-back; a block without the string does not fall back further.
TEST_F(Strings, ByTheUsersLanguage) {
    struct Case {
        const char* user;
        UINT id;
        std::u16string text;
    } cases[] = {
        {"0x0407", 1, u"Bereit (DE)"},      // exact
        {"0x0C07", 1, u"Bereit"},           // primary language, SUBLANG_NEUTRAL
        {"0x0413", 1, u"Ready (neutral)"},  // LANG_NEUTRAL
        {"0x0409", 1, u"Ready"},            // exact
        {"0x0413", 17, u"Cancel"},          // English
        {"0x040C", 17, u"Annuler"},         // exact
        {"0x0409", 33, u"\u6e96\u5099"},    // any
        {"0x0407", 2, u""},                 // the German block has no string 2
        {"0x0409", 2, u"Only English"},
        {"0x0409", 3, u""},    // empty
        {"0x0409", 4, u""},    // none in its block
        {"0x0409", 999, u""},  // no such block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.id));
        ASSERT_TRUE(plat::SetSetting("langid", c.user));
        EXPECT_EQ(Load(c.id), c.text);
    }
}

TEST_F(Strings, TheThreadLocaleComesFirst) {
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT), SORT_DEFAULT)));
    EXPECT_EQ(Load(17), u"Annuler");
    EXPECT_EQ(Load(1), u"Ready");  // no French block 1: the user's language next
}

TEST_F(Strings, BufferRules) {
    // 15 is "Café €" (6 characters).
    WCHAR wide[8];
    EXPECT_EQ(LoadStringW(nullptr, 15, wide, 8), 6);
    EXPECT_EQ(std::u16string(wide), u"Caf\u00e9 \u20ac");
    EXPECT_EQ(LoadStringW(nullptr, 15, wide, 4), 3);
    EXPECT_EQ(std::u16string(wide), u"Caf");
    EXPECT_EQ(LoadStringW(nullptr, 15, wide, 1), 0);
    EXPECT_EQ(wide[0], 0);
    wide[0] = u'x';
    EXPECT_EQ(LoadStringW(nullptr, 4, wide, 8), 0);
    EXPECT_EQ(wide[0], 0);

    // nBufferMax 0: a read-only pointer to the stored text, not terminated.
    const WCHAR* stored = nullptr;
    EXPECT_EQ(LoadStringW(nullptr, 15, reinterpret_cast<LPWSTR>(&stored), 0), 6);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::u16string(stored, 6), u"Caf\u00e9 \u20ac");
    EXPECT_EQ(LoadStringW(nullptr, 4, reinterpret_cast<LPWSTR>(&stored), 0), 0);

    // The narrow form converts to the ANSI code page (1252: é is E9, € is 80).
    char narrow[8];
    EXPECT_EQ(LoadStringA(nullptr, 15, narrow, 8), 6);
    EXPECT_STREQ(narrow, "Caf\xe9 \x80");
    EXPECT_EQ(LoadStringA(nullptr, 15, narrow, 3), 2);
    EXPECT_STREQ(narrow, "Ca");
    EXPECT_EQ(LoadStringA(nullptr, 15, narrow, 0), 0);
    EXPECT_EQ(LoadStringW(nullptr, 15, nullptr, 8), 0);
}

}  // namespace
