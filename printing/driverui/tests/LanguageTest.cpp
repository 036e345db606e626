// The UI language: the choice from the user's default language, and the
// resources of every text language (dialogs with the same controls, print-mode
// and bin names).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <windows.h>

#include "AboutBox.h"
#include "Language.h"
#include "ResourceIds.h"
#include "Resources.h"
#include "machine/Dialogs.h"
#include "machine/Render.h"
#include "machine/Root.h"

namespace {

// The chosen language is shared by the whole process. The setting is reset first and the selection
// run again after it, because SelectUiLanguage reads the setting; in the other order the next test
// would start in this test's language.
class LanguageTest : public testing::Test {
protected:
    void TearDown() override {
        plat::SetSetting("langid", "");
        SelectUiLanguage(nullptr);
    }
};

// The primary language is the low ten bits of the LANGID, so 0x0413 and 0x0813 both reduce to 0x13
// and give Dutch. Texts and unit are separate answers: 0x041D has no texts of its own and gets
// English, yet stays metric, while 0x0409 gets English with inches.
TEST_F(LanguageTest, PrimaryLanguageChoosesTextsAndUnit) {
    struct Case {
        LANGID user;
        TUiLanguage texts;
        BOOL metric;
    } cases[] = {
        {0x0413, UI_DUTCH, TRUE},      {0x0813, UI_DUTCH, TRUE},    {0x040C, UI_FRENCH, TRUE},
        {0x0C0C, UI_FRENCH, TRUE},     {0x0407, UI_GERMAN, TRUE},   {0x0807, UI_GERMAN, TRUE},
        {0x0410, UI_ITALIAN, TRUE},    {0x0C0A, UI_SPANISH, TRUE},  {0x0816, UI_PORTUGUESE, TRUE},
        {0x0416, UI_PORTUGUESE, TRUE}, {0x0415, UI_POLISH, TRUE},   {0x0405, UI_CZECH, TRUE},
        {0x040E, UI_HUNGARIAN, TRUE},  {0x041D, UI_ENGLISH, TRUE},  {0x0408, UI_ENGLISH, TRUE},
        {0x041F, UI_ENGLISH, TRUE},    {0x0419, UI_ENGLISH, TRUE},  {0x0409, UI_ENGLISH, FALSE},
        {0x0809, UI_ENGLISH, FALSE},   {0x0411, UI_ENGLISH, FALSE}, {0x0406, UI_ENGLISH, FALSE},
        {0x0000, UI_ENGLISH, FALSE},
    };
    for (const Case& c : cases) {
        TLanguageChoice choice = ChooseUiLanguage(c.user);
        EXPECT_EQ(choice.texts, c.texts) << std::hex << c.user;
        EXPECT_EQ(choice.metric, c.metric) << std::hex << c.user;
    }
}

// Turns resource text into UTF-8 so that it can be compared with narrow literals. Each UTF-16 unit
// is encoded by itself, which suits characters that need no surrogate pair. For example U+016F
// takes the two-byte branch: 0xC0 | 5 and 0x80 | 0x2F give C5 AF.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Row(int row) {
    // The buffer starts zeroed, so a load that writes nothing reads back as an empty string and
    // fails the comparison.
    WCHAR text[64] = {};
    LoadRowString(row, text, 64);
    return Utf8(text);
}

TEST_F(LanguageTest, UserDefaultLanguagePicksTheResources) {
    struct Case {
        const char* langid;
        const char* borderless;
        const char* twenty;
        const char* bin;
        BOOL metric;
    } cases[] = {
        {"0x0409", "6 x 4 in, borderless", "6 x 4 in, 20 prints", "Cartridge", FALSE},
        {"0x041D", "6 x 4 in, borderless", "6 x 4 in, 20 prints", "Cartridge", TRUE},
        {"0x0419", "6 x 4 in, borderless", "6 x 4 in, 20 prints", "Cartridge", TRUE},
        {"0x0407", "6 x 4 in, randlos", "6 x 4 in, 20 Bilder", "Kassette", TRUE},
        {"0x040C", "6 x 4 in, sans bordure", "6 x 4 in, 20 tirages", "Cartouche", TRUE},
        {"0x0405", "6 x 4 in, bez okraj\u016f", "6 x 4 in, 20 sn\u00edmk\u016f", "Kazeta", TRUE},
    };
    for (const Case& c : cases) {
        plat::SetSetting("langid", c.langid);
        // Changing the setting has no effect on the rows until the language is selected again.
        SelectUiLanguage(nullptr);
        EXPECT_EQ(Row(ROW_MODE_BORDERLESS), c.borderless) << c.langid;
        EXPECT_EQ(Row(ROW_MODE_20_PICTURES), c.twenty) << c.langid;
        EXPECT_EQ(Row(ROW_BIN_NAME), c.bin) << c.langid;
        // The same row is read by copy and by pointer, and both ways must agree on the language.
        EXPECT_EQ(Utf8(GetResourceText(ROW_BIN_NAME)), c.bin) << c.langid;
        EXPECT_EQ(IsMetricUi(), c.metric) << c.langid;
    }
    // A dialog row has no string to point at and answers null, and a row past the end answers
    // resource id 0. Callers have to check before using either.
    EXPECT_EQ(GetResourceText(ROW_DEVICE_PAGE), nullptr);
    EXPECT_EQ(GetRowResource(ROW_COUNT), 0u);
    WCHAR tiny[4] = {u'x'};
    // The loop above ends with Czech selected, so the name here is "Kazeta". Four characters hold
    // "Kaz" and the terminator, and the result counts the three without it.
    EXPECT_EQ(LoadRowString(ROW_BIN_NAME, tiny, 4), 3);  // cut and terminated
    EXPECT_EQ(tiny[3], 0);
}

// The controls of a dialog and their texts, read back from the resource.
plat::DialogTemplate Dialog(int row, TUiLanguage language) {
    // The language is passed explicitly, so this lookup does not depend on the one currently
    // selected.
    HRSRC found = FindResourceW(PivrelResourceModule(),
                                MAKEINTRESOURCEW(GetRowResource(row, language)), RT_DIALOG);
    plat::DialogTemplate t;
    // An EXPECT is used because ASSERT macros return without a value and cannot stand in a
    // function that returns one. The early return below keeps a missing resource away from the
    // parser.
    EXPECT_NE(found, nullptr) << row << " " << language;
    if (!found) return t;
    const void* bytes = LockResource(LoadResource(PivrelResourceModule(), found));
    EXPECT_TRUE(
        plat::ParseDialogTemplate(bytes, SizeofResource(PivrelResourceModule(), found), &t));
    return t;
}

TEST_F(LanguageTest, EveryLanguageHasEveryRowWithTheSameControls) {
    std::set<std::u16string> aboutTitles;
    for (int l = 0; l < UI_LANGUAGE_COUNT; ++l) {
        const auto language = static_cast<TUiLanguage>(l);
        // The range relies on the dialog rows being numbered consecutively from the About box to
        // the document page; the string rows further down rely on the same.
        for (int row = ROW_ABOUT_DIALOG; row <= ROW_DOCUMENT_PAGE; ++row) {
            plat::DialogTemplate english = Dialog(row, UI_ENGLISH);
            plat::DialogTemplate t = Dialog(row, language);
            // Must stop the test on a mismatch, since the loop below uses one index for both
            // control lists. Comparing ids by position also pins the order of the controls, not
            // just their set.
            ASSERT_EQ(t.controls.size(), english.controls.size()) << l << " row " << row;
            for (size_t i = 0; i < t.controls.size(); ++i) {
                EXPECT_EQ(t.controls[i].id, english.controls[i].id);
                EXPECT_FALSE(t.controls[i].className.Empty());
            }
            if (row == ROW_ABOUT_DIALOG) {
                aboutTitles.insert(t.title.name);
                // The version text is a format for two numbers in every language.
                const std::u16string& version = t.controls[1].text.name;
                EXPECT_NE(version.find(u"%d.%d"), std::u16string::npos) << l;
            }
        }
        for (int row = ROW_MODE_BORDERLESS; row <= ROW_BIN_NAME; ++row) {
            WCHAR text[64] = {};
            EXPECT_GT(LoadStringW(PivrelResourceModule(), GetRowResource(row, language), text, 64),
                      0)
                << l << " row " << row;
            // Print-mode names keep the untranslated size at the front, and rfind with position 0
            // tests for exactly that prefix. The bin name is the last row and has no such prefix.
            if (row < ROW_BIN_NAME) {
                EXPECT_EQ(std::u16string(text).rfind(u"6 x 4 in, ", 0), 0u);
            }
        }
    }
    // The set drops duplicates, so a few languages may share a title as long as eight different
    // ones remain.
    EXPECT_GE(aboutTitles.size(), 8u);  // translated, not copies of the English
    // The twelve preview pictures: portrait ones stand, landscape ones lie.
    for (UINT i = 0; i < IDB_PREVIEW_COUNT; ++i) {
        // Pictures 0 to 5 are portrait and 6 to 11 landscape, hence the swapped width and height
        // from index 6 on.
        HBITMAP bitmap =
            LoadBitmapW(PivrelResourceModule(), MAKEINTRESOURCEW(IDB_PREVIEW_FIRST + i));
        ASSERT_NE(bitmap, nullptr) << i;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, i < 6 ? kPreviewWidth : kPreviewHeight);
        EXPECT_EQ(info.bmHeight, i < 6 ? kPreviewHeight : kPreviewWidth);
        DeleteObject(bitmap);
    }
}

TEST_F(LanguageTest, AboutBoxSpeaksTheUsersLanguage) {
    struct Case {
        const char* langid;
        const char* title;
        const char* version;
    } cases[] = {
        {"0x0409", "\"About ...\"", "\"Version 2.6\""},
        {"0x041F", "\"About ...\"", "\"Version 2.6\""},
        {"0x0407", "\"Info ...\"", "\"Version 2.6\""},
        {"0x040E", "\"N\u00e9vjegy ...\"", "\"Verzi\u00f3 2.6\""},
        {"0x0C0A", "\"Acerca de ...\"", "\"Versi\u00f3n 2.6\""},
    };
    for (const Case& c : cases) {
        plat::SetSetting("langid", c.langid);
        SelectUiLanguage(nullptr);
        std::string shown;
        // The hook has to be in place before ShowAboutBox, which is modal and returns once the box
        // is closed. The text is rendered before the button is pressed, while the window still
        // exists.
        plat::OnDialogShown([&](HWND box) {
            shown = plat::RenderWindow(box);
            plat::PressDialogButton(box, IDC_ABOUT_OK);
        });
        EXPECT_EQ(ShowAboutBox(nullptr), IDOK);
        // The hook captures a local of this loop pass by reference, so it is removed before that
        // local goes away.
        plat::OnDialogShown({});
        EXPECT_NE(shown.find(c.title), std::string::npos) << c.langid << "\n" << shown;
        EXPECT_NE(shown.find(c.version), std::string::npos) << c.langid << "\n" << shown;
    }
}

}  // namespace
