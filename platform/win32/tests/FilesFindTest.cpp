/*
 * Tests file searches: which names a pattern finds and in what order, what the find data holds,
 * and which errors bad folders and handles give. The fixture fills a fresh folder with four files
 * and a subfolder, and its helper turns a whole search into a list of names, or into one error
 * text, so that most cases are a plain comparison of lists.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "machine/Unicode.h"

using files_test::Folder;
using files_test::WriteText;

namespace {

class Find : public Folder {
protected:
    // The base set-up goes first, as the files below are placed in its folder. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override {
        Folder::SetUp();
        // Created out of order, so the listing's order is the search's own.
        ASSERT_TRUE(WriteText(At(u"c.log"), "log"));
        ASSERT_TRUE(WriteText(At(u"b.TXT"), "bb"));
        ASSERT_TRUE(WriteText(At(u"A.txt"), "a"));
        ASSERT_TRUE(WriteText(At(u"readme"), ""));
        ASSERT_TRUE(CreateDirectoryW(At(u"Sub").c_str(), nullptr));
    }

    // The names FindFirstFile/FindNextFile give, or {"<error N>"}.
    std::vector<std::string> Names(std::u16string_view search) {
        // Copied into a string because a view need not end in a zero, which the API relies on.
        std::u16string text(search);
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(text.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return {files_test::ErrorText(GetLastError())};
        std::vector<std::string> out;
        // The first match is already in fd when the search opens, so it is stored before asking
        // for the next.
        do {
            out.push_back(plat::Utf16ToUtf8(fd.cFileName));
        } while (FindNextFileW(h, &fd));
        // Tells a search that ran out from one that broke off; it has to be read before FindClose
        // can change the last error.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return out;
    }
};

using List = std::vector<std::string>;

// A pattern ending in a dot, "*.", finds only names without an extension, while "*.*" finds those
// too. Letter case matters neither for matching nor for order, but results keep the case the name
// was created with.
TEST_F(Find, ListsDotsFirstThenNamesWithoutRegardToCase) {
    struct Case {
        const char16_t* pattern;
        List names;
    } cases[] = {
        {u"*", {".", "..", "A.txt", "b.TXT", "c.log", "readme", "Sub"}},
        {u"*.*", {".", "..", "A.txt", "b.TXT", "c.log", "readme", "Sub"}},
        {u"*.txt", {"A.txt", "b.TXT"}},
        {u"?.LOG", {"c.log"}},
        {u"*.", {"readme", "Sub"}},
        {u"readme.*", {"readme"}},
        {u"*e*", {"readme"}},
        {u"SUB", {"Sub"}},
        {u"b.txt", {"b.TXT"}},
        {u"*.doc", {"<error 2>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.pattern));
        EXPECT_EQ(Names(At(c.pattern)), c.names);
    }
    // Relative, with '/', and a drive root (which has no dot entries).
    EXPECT_EQ(Names(u"./*.log"), List{"c.log"});
    List root = Names(u"C:\\*");
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root.front(), ".");
}

TEST_F(Find, FillsTheFindData) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(At(u"b.txt").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file holds "bb", hence 2 bytes.
    EXPECT_EQ(fd.nFileSizeLow, 2u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);
    EXPECT_EQ(fd.dwFileAttributes, DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(fd.cAlternateFileName[0], 0);
    FILETIME write;
    // Reads the time a second way, through a handle, so that the two sources are checked against
    // each other.
    HANDLE f = CreateFileW(At(u"b.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    GetFileTime(f, nullptr, nullptr, &write);
    CloseHandle(f);
    EXPECT_EQ(CompareFileTime(&fd.ftLastWriteTime, &write), 0);
    FindClose(h);

    WIN32_FIND_DATAA fa;
    h = FindFirstFileA("Sub", &fa);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fa.cFileName, "Sub");
    EXPECT_EQ(fa.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(fa.nFileSizeLow, 0u);
    // A pattern without wildcards has a single match, so the search is over after it.
    EXPECT_FALSE(FindNextFileA(h, &fa));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
}

// A missing folder gives 3, a file used as a folder 267, a path ending in a backslash 2, and a
// character not allowed in names 123.
TEST_F(Find, ReportsMissingFoldersAndStaleHandles) {
    EXPECT_EQ(Names(At(u"none\\*")), List{"<error 3>"});
    EXPECT_EQ(Names(At(u"c.log\\*")), List{"<error 267>"});
    EXPECT_EQ(Names(dir_ + u"\\"), List{"<error 2>"});
    EXPECT_EQ(Names(At(u"a|b*")), List{"<error 123>"});
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(At(u"*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(h));
    // A search handle is dead after its first close, both for closing again and for going on.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFileW(h, &fd));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // A file handle is not a search.
    HANDLE file = CreateFileW(At(u"c.log").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(FindNextFileW(file, &fd));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(file);
}

}  // namespace
