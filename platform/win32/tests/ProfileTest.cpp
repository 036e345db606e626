// The private-profile calls in both widths, on real files of the machine root.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "FilesTestSupport.h"

using files_test::Folder;

namespace {

// What one GetPrivateProfileString call gave: the characters it reported (a list's
// inner terminators shown as '|'), the count, the last error, and whether the
// terminators it owes are in place and nothing past the buffer was touched.
struct Got {
    std::string text;
    DWORD count;
    DWORD error;
    bool sound;
};

std::u16string Widen(const char* text) { return std::u16string(text, text + strlen(text)); }

// Narrow (ASCII) arguments for both widths; null stays null.
struct Args {
    explicit Args(const char* text) : narrow(text) {
        if (text) wide = Widen(text);
    }
    const char* A() const { return narrow; }
    const WCHAR* W() const { return narrow ? wide.c_str() : nullptr; }
    const char* narrow;
    std::u16string wide;
};

constexpr int kGuard = 4;

template <class Char>
Got Describe(const std::vector<Char>& buffer, DWORD size, DWORD count, bool list) {
    Got got{{}, count, GetLastError(), true};
    for (DWORD i = 0; i < count && i < size; ++i)
        got.text += buffer[i] ? static_cast<char>(buffer[i]) : '|';
    if (size > 0) {
        got.sound = count < size && buffer[count] == 0;
        // A list ends with a second terminator when it is empty or was cut.
        if (list && count + 1 < size && (count == 0 || count == size - 2))
            got.sound = got.sound && buffer[count + 1] == 0;
    }
    for (int i = 0; i < kGuard; ++i) got.sound = got.sound && buffer[size + i] == Char('#');
    return got;
}

Got GetA(const char* app, const char* key, const char* fallback, DWORD size, const char* file) {
    std::vector<char> buffer(size + kGuard, '#');
    SetLastError(0);
    DWORD n = GetPrivateProfileStringA(app, key, fallback, buffer.data(), size, file);
    return Describe(buffer, size, n, !app || !key);
}

Got GetW(const char* app, const char* key, const char* fallback, DWORD size, const char* file) {
    Args a(app), k(key), f(fallback), p(file);
    std::vector<WCHAR> buffer(size + kGuard, u'#');
    SetLastError(0);
    DWORD n = GetPrivateProfileStringW(a.W(), k.W(), f.W(), buffer.data(), size, p.W());
    return Describe(buffer, size, n, !app || !key);
}

// Files named without a folder are in the Windows folder.
std::u16string InWindows(const char16_t* name) {
    WCHAR folder[MAX_PATH];
    UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    return std::u16string(folder, n) + u"\\" + name;
}

void WriteFileText(const char16_t* name, const std::string& text) {
    ASSERT_TRUE(files_test::WriteText(InWindows(name), text));
}

class Profile : public Folder {
protected:
    void SetUp() override {
        Folder::SetUp();
        WriteFileText(u"settings.ini",
                      "; the suite's settings\r\n"
                      "[General]\n"
                      "  Name  =  Studio One  \n"
                      "Quoted=\"  padded  \"\n"
                      "Single='x'\n"
                      "Hex=0x1F\n"
                      "Junk=abc\n"
                      "Lead=12abc\n"
                      "Minus=-5\n"
                      "Empty=\n"
                      ";Commented=1\n"
                      "name=shadowed\n"
                      "\n"
                      "[ Later ]\r\n"
                      "Name=second\r\n"
                      "[general]\n"
                      "Other=never read\n");
    }
};

struct ReadCase {
    const char* app;
    const char* key;
    const char* fallback;
    DWORD size;
    const char* text;
    DWORD count;
    DWORD error;
};

TEST_F(Profile, ReadsValuesListsAndDefaultsInBothWidths) {
    const ReadCase cases[] = {
        // Values: blanks around them dropped, one pair of quotes removed, the first
        // section and entry of a name found, without regard to case.
        {"General", "Name", "d", 64, "Studio One", 10, ERROR_SUCCESS},
        {"GENERAL", "name", "d", 64, "Studio One", 10, ERROR_SUCCESS},
        {"General", "Quoted", "d", 64, "  padded  ", 10, ERROR_SUCCESS},
        {"General", "Single", "d", 64, "x", 1, ERROR_SUCCESS},
        {"General", "Empty", "d", 64, "", 0, ERROR_SUCCESS},
        {"Later", "Name", "d", 64, "second", 6, ERROR_SUCCESS},
        {"General", "Other", "d", 64, "d", 1, ERROR_FILE_NOT_FOUND},
        // Defaults lose their trailing blanks; a null default is empty.
        {"General", "Commented", "  default  ", 64, "  default", 9, ERROR_FILE_NOT_FOUND},
        {"Missing", "Name", nullptr, 64, "", 0, ERROR_FILE_NOT_FOUND},
        // A text that does not fit is cut to size - 1 and terminated.
        {"General", "Name", "d", 7, "Studio", 6, ERROR_MORE_DATA},
        {"General", "Name", "d", 11, "Studio One", 10, ERROR_SUCCESS},
        {"General", "Name", "d", 1, "", 0, ERROR_MORE_DATA},
        {"Missing", "Name", "fallback", 5, "fall", 4, ERROR_MORE_DATA},
        // Lists: the section names, or a section's keys, each once, in file order.
        {nullptr, "ignored", "d", 64, "General|Later|", 14, ERROR_SUCCESS},
        {"general", nullptr, "d", 64, "Name|Quoted|Single|Hex|Junk|Lead|Minus|Empty|", 45,
         ERROR_SUCCESS},
        {"Missing", nullptr, "d", 64, "", 0, ERROR_FILE_NOT_FOUND},
        // A list that does not fit is cut and ends with two terminators at size - 2.
        {nullptr, nullptr, "d", 11, "General|L", 9, ERROR_MORE_DATA},
        {nullptr, nullptr, "d", 2, "", 0, ERROR_MORE_DATA},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.app ? c.app : "(null)") + "/" + (c.key ? c.key : "(null)") +
                     " size " + std::to_string(c.size));
        for (Got got : {GetA(c.app, c.key, c.fallback, c.size, "settings.ini"),
                        GetW(c.app, c.key, c.fallback, c.size, "settings.ini")}) {
            EXPECT_EQ(c.text, got.text);
            EXPECT_EQ(c.count, got.count);
            EXPECT_EQ(c.error, got.error);
            EXPECT_TRUE(got.sound);
        }
    }
}

TEST_F(Profile, MissingFileGivesTheDefaultAndAnEmptyList) {
    for (Got got : {GetA("General", "Name", "none ", 64, "absent.ini"),
                    GetW("General", "Name", "none ", 64, "absent.ini")}) {
        EXPECT_EQ("none", got.text);
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, got.error);
    }
    for (Got got : {GetA(nullptr, nullptr, "x", 8, "absent.ini"),
                    GetW(nullptr, nullptr, "x", 8, "absent.ini")}) {
        EXPECT_EQ("", got.text);
        EXPECT_TRUE(got.sound);
    }
    EXPECT_EQ(7u, GetPrivateProfileIntA("General", "Name", 7, "absent.ini"));
    EXPECT_EQ(0u, GetPrivateProfileStringA("General", "Name", "x", nullptr, 0, "absent.ini"));
}

TEST_F(Profile, ReadsIntegers) {
    struct Case {
        const char* key;
        UINT number;
    };
    const Case cases[] = {
        {"Hex", 31}, {"Lead", 12}, {"Junk", 0}, {"Minus", 0}, {"Empty", 0}, {"Missing", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.number, GetPrivateProfileIntA("General", c.key, 99, "settings.ini"));
        EXPECT_EQ(c.number,
                  GetPrivateProfileIntW(u"General", Widen(c.key).c_str(), 99, u"settings.ini"));
    }
    EXPECT_EQ(99u, GetPrivateProfileIntA("General", nullptr, 99, "settings.ini"));
}

TEST_F(Profile, WritesKeepTheFilesOtherLines) {
    WriteFileText(u"edit.ini",
                  "; kept\r\n"
                  "[General]\n"
                  "Name=one\n"
                  ";note\n"
                  "\n"
                  "[Gone]\n"
                  "A=1\n"
                  "[Last]\n"
                  "B=2\n");
    EXPECT_TRUE(WritePrivateProfileStringA("general", "NAME", "two", "edit.ini"));
    EXPECT_TRUE(WritePrivateProfileStringW(u"General", u"Added", u"3", u"edit.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Gone", nullptr, nullptr, "edit.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Last", "B", nullptr, "edit.ini"));
    EXPECT_TRUE(WritePrivateProfileStringW(u"New", u"C", u"4", u"edit.ini"));
    // Removing what is not there changes nothing and succeeds.
    EXPECT_TRUE(WritePrivateProfileStringA("Nowhere", "X", nullptr, "edit.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Nowhere", nullptr, nullptr, "edit.ini"));
    EXPECT_EQ(
        "; kept\r\n"
        "[General]\r\n"
        "NAME=two\r\n"
        ";note\r\n"
        "Added=3\r\n"
        "\r\n"
        "[Last]\r\n"
        "[New]\r\n"
        "C=4\r\n",
        files_test::ReadText(InWindows(u"edit.ini")));
}

TEST_F(Profile, WideTextGoesThroughTheAnsiCodePage) {
    EXPECT_TRUE(WritePrivateProfileStringW(u"Gr\u00fc\u00dfe", u"K\u00f6ln", u"Stra\u00dfe 1",
                                           u"wide.ini"));
    EXPECT_EQ(
        "[Gr\xfc\xdf"
        "e]\r\nK\xf6ln=Stra\xdf"
        "e 1\r\n",
        files_test::ReadText(InWindows(u"wide.ini")));
    WCHAR value[32];
    EXPECT_EQ(8u, GetPrivateProfileStringW(u"GR\u00fc\u00dfE", u"K\u00f6LN", u"", value, 32,
                                           u"wide.ini"));
    EXPECT_EQ(std::u16string(u"Stra\u00dfe 1"), std::u16string(value));
    char narrow[32];
    EXPECT_EQ(8u, GetPrivateProfileStringA("Gr\xfc\xdf"
                                           "e",
                                           "K\xf6ln", "", narrow, 32, "wide.ini"));
    EXPECT_EQ(std::string("Stra\xdf"
                          "e 1"),
              std::string(narrow));
}

TEST_F(Profile, BareNamesLiveInTheWindowsFolder) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "windows", "bare.ini"));
    EXPECT_EQ("[S]\r\nK=windows\r\n", files_test::ReadText(InWindows(u"bare.ini")));
    EXPECT_EQ("<error 2>", files_test::ReadText(At(u"bare.ini")));
    // A name with a folder in it is used as it is (here relative to the current one).
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "here", ".\\bare.ini"));
    EXPECT_EQ("[S]\r\nK=here\r\n", files_test::ReadText(At(u"bare.ini")));
    char value[16];
    GetPrivateProfileStringA("S", "K", "", value, sizeof value, "BARE.INI");
    EXPECT_STREQ("windows", value);
    // No file name at all is win.ini in the Windows folder.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"win", nullptr));
    EXPECT_EQ("[S]\r\nK=win\r\n", files_test::ReadText(InWindows(u"win.ini")));
}

TEST_F(Profile, OversizedFileIsReadUpToTheLimitAndNeverRewritten) {
    // Over 4 MiB is no settings file: reads stop at the limit, and a write that
    // would cut the file short is refused.
    std::string text = "[Head]\r\nKey=first\r\n";
    text.resize(4u * 1024 * 1024 + 1, ';');
    text += "\r\n[Tail]\r\nKey=beyond\r\n";
    WriteFileText(u"huge.ini", text);
    EXPECT_EQ("first", GetA("Head", "Key", "", 16, "huge.ini").text);
    EXPECT_EQ("none", GetA("Tail", "Key", "none", 16, "huge.ini").text);
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("Head", "Key", "second", "huge.ini"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_TOO_LARGE), GetLastError());
    EXPECT_EQ(text.size(), files_test::ReadText(InWindows(u"huge.ini")).size());
}

TEST_F(Profile, WriteArgumentChecks) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "K", "V", "args.ini"));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    // All three null would write a cache back: FALSE, as Windows always answers.
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, u"args.ini"));
    EXPECT_EQ("<error 2>", files_test::ReadText(InWindows(u"args.ini")));
    // A file in a folder that does not exist cannot be written.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", "C:\\no\\such\\folder\\x.ini"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

}  // namespace
