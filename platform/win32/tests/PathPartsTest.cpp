// _splitpath and _makepath in both widths: the parts, the size checks, and the
// double-byte characters of the ANSI code page.
#include <gtest/gtest.h>
#include <tchar.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "machine/Root.h"

namespace {

// Copies unit by unit without a code page, so it suits ASCII only: where char is signed, 0x95
// would become 0xFF95.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The member order matters, because the case tables and the split helpers fill it by position. The
// comparison includes errno, so one EXPECT_EQ checks the texts and the error together.
struct Parts {
    std::string drive, dir, fname, ext;
    int error;
    bool operator==(const Parts&) const = default;
};

// GoogleTest prints a failed comparison through this operator; the brackets make empty parts
// visible.
std::ostream& operator<<(std::ostream& os, const Parts& p) {
    return os << '[' << p.drive << "][" << p.dir << "][" << p.fname << "][" << p.ext << "] errno "
              << p.error;
}

// Buffers of the run-time's sizes, prefilled so that a part left alone shows.
template <class Char>
struct Buffers {
    // Only the first two elements are set, which is enough for the string "?"; the rest stays
    // uninitialised.
    Buffers() {
        for (Char* b : {drive, dir, fname, ext}) b[0] = Char('?'), b[1] = 0;
    }
    Char drive[_MAX_DRIVE];
    Char dir[_MAX_DIR];
    Char fname[_MAX_FNAME];
    Char ext[_MAX_EXT];
};

// errno is cleared first because a successful call need not reset it; a zero in the result then
// means that this call raised no error.
Parts SplitA(const char* path) {
    Buffers<char> b;
    errno = 0;
    _splitpath(path, b.drive, b.dir, b.fname, b.ext);
    return {b.drive, b.dir, b.fname, b.ext, errno};
}

// A null path is passed on as null. Sending the empty wide string instead would test the valid
// empty path, not the EINVAL case.
Parts SplitW(const char* path) {
    std::u16string wide = path ? Widen(path) : u"";
    Buffers<WCHAR> b;
    errno = 0;
    _wsplitpath(path ? wide.c_str() : nullptr, b.drive, b.dir, b.fname, b.ext);
    return {Narrow(b.drive), Narrow(b.dir), Narrow(b.fname), Narrow(b.ext), errno};
}

TEST(PathParts, SplitsIntoDriveDirectoryNameAndExtension) {
    // The longest texts each buffer holds with its terminator, and one more.
    auto text = [](size_t n) { return std::string(n, 'n'); };
    struct Case {
        std::string path;
        Parts parts;
    };
    // The extension starts at the last dot after the last separator, so "dir.d\name" has none and
    // ".." splits into "." and ".". Directory, name and extension buffers hold 256 characters: 254
    // letters and a backslash make 255 and fit with the null, while 255 letters and a backslash do
    // not.
    const Case cases[] = {
        {"C:\\dir\\name.ext", {"C:", "\\dir\\", "name", ".ext", 0}},
        {"c:/a/b\\file", {"c:", "/a/b\\", "file", "", 0}},
        {"name.tar.gz", {"", "", "name.tar", ".gz", 0}},
        {"dir.d\\name", {"", "dir.d\\", "name", "", 0}},
        {"\\\\server\\share\\f.txt", {"", "\\\\server\\share\\", "f", ".txt", 0}},
        {"C:", {"C:", "", "", "", 0}},
        {"C:\\", {"C:", "\\", "", "", 0}},
        {".profile", {"", "", "", ".profile", 0}},
        {"..", {"", "", ".", ".", 0}},
        {"", {"", "", "", "", 0}},
        // Each part fits its buffer with its terminator...
        {text(254) + "\\" + text(255) + "." + text(254),
         {"", text(254) + "\\", text(255), "." + text(254), 0}},
        // ...or the call fails with ERANGE and every part is empty.
        {text(255) + "\\x", {"", "", "", "", ERANGE}},
        {"C:\\" + text(256), {"", "", "", "", ERANGE}},
        {"x." + text(255), {"", "", "", "", ERANGE}},
    };
    for (const Case& c : cases) {
        // The trace is cut to 40 characters because the longest path here has 765.
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_EQ(c.parts, SplitA(c.path.c_str()));
        EXPECT_EQ(c.parts, SplitW(c.path.c_str()));
    }
    // Null is an error, unlike the empty path, yet the buffers must still be emptied and not left
    // at "?".
    const Parts invalid{"", "", "", "", EINVAL};
    EXPECT_EQ(invalid, SplitA(nullptr));
    EXPECT_EQ(invalid, SplitW(nullptr));
}

TEST(PathParts, OnlyTheAskedForPartsAreWrittenAndChecked) {
    const std::string path = std::string(300, 'd') + "\\name.ext";
    char fname[_MAX_FNAME] = "?";
    char ext[_MAX_EXT] = "?";
    errno = 0;
    // The directory is too long for its buffer, but nobody asked for it.
    _splitpath(path.c_str(), nullptr, nullptr, fname, ext);
    EXPECT_EQ(0, errno);
    EXPECT_STREQ("name", fname);
    EXPECT_STREQ(".ext", ext);
}

TEST(PathParts, DoubleByteCharactersStayWhole) {
    ASSERT_TRUE(plat::SetSetting("codepage", "932"));
    // In code page 932, 0x95 0x5C is one character whose trail byte is a backslash.
    char dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    // The literal is cut after 0x5C because "b" is a hex digit and would be read as part of the
    // escape.
    _splitpath(
        "C:\\a\x95\x5C"
        "b.\x82\xA0",
        nullptr, dir, fname, ext);
    // Were the trail byte taken for a separator, the directory would run on to include it and the
    // name would be just "b".
    EXPECT_STREQ("\\", dir);
    EXPECT_STREQ(
        "a\x95\x5C"
        "b",
        fname);
    EXPECT_STREQ(".\x82\xA0", ext);
    char path[_MAX_PATH];
    // The directory ends in the byte 0x5C, but as a trail byte it does not count as a separator,
    // so one is added.
    _makepath(path, nullptr, "d\x95\x5C", "f", nullptr);
    EXPECT_STREQ("d\x95\x5C\\f", path);
    ASSERT_TRUE(plat::SetSetting("codepage", "1252"));
    // In code page 1252 the same 0x5C is a real backslash, so nothing is added before "f".
    _makepath(path, nullptr, "d\x95\x5C", "f", nullptr);
    EXPECT_STREQ(
        "d\x95\x5C"
        "f",
        path);
}

TEST(PathParts, MakesPathsFromParts) {
    const std::string longName(255, 'n');
    struct Case {
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        std::string path;
        int error;
    };
    // A colon, a separator and a dot are added only where the part lacks them, and null or empty
    // parts add nothing. For the limit, "C:\" and 255 letters make 258 characters and fit into 260
    // with the null; ".e" makes 260, which leaves no room for it.
    const Case cases[] = {
        {"C", "\\dir", "name", "ext", "C:\\dir\\name.ext", 0},
        {"c:", "\\dir\\", "name", ".ext", "c:\\dir\\name.ext", 0},
        {"D:", "a/b/", "f", nullptr, "D:a/b/f", 0},
        {nullptr, nullptr, "name", "txt", "name.txt", 0},
        {"", "", "", "", "", 0},
        {nullptr, "dir", nullptr, nullptr, "dir\\", 0},
        // The whole path must fit _MAX_PATH with its terminator.
        {"C", "\\", longName.c_str(), "", "C:\\" + longName, 0},
        {"C", "\\", longName.c_str(), "e", "", ERANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        char narrow[_MAX_PATH] = "?";
        errno = 0;
        _makepath(narrow, c.drive, c.dir, c.fname, c.ext);
        // The ERANGE case expects an empty path, so the call must overwrite the "?" even when it
        // fails.
        EXPECT_EQ(c.path, narrow);
        EXPECT_EQ(c.error, errno);

        auto wide = [](const char* text) { return text ? Widen(text) : std::u16string(); };
        // Keeps a null part null in the wide call too. The pointers refer to the named strings
        // below, which must live until the call returns.
        auto ptr = [](const char* text, const std::u16string& w) {
            return text ? w.c_str() : nullptr;
        };
        std::u16string d = wide(c.drive), r = wide(c.dir), f = wide(c.fname), e = wide(c.ext);
        WCHAR out[_MAX_PATH] = u"?";
        errno = 0;
        _wmakepath(out, ptr(c.drive, d), ptr(c.dir, r), ptr(c.fname, f), ptr(c.ext, e));
        EXPECT_EQ(Widen(c.path), std::u16string(out));
        EXPECT_EQ(c.error, errno);
    }
    errno = 0;
    _makepath(nullptr, "C", "\\", "f", "e");
    EXPECT_EQ(EINVAL, errno);
}

TEST(PathParts, SplitAndMakeRoundTrip) {
    // The last path has an empty name and the extension ".y", so the parts alone must be enough to
    // rebuild it.
    for (const char* path : {"C:\\dir\\sub\\name.ext", "rel\\name", "C:name.e", "\\x\\.y"}) {
        SCOPED_TRACE(path);
        TCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT], back[_MAX_PATH];
        _tsplitpath(path, drive, dir, fname, ext);
        _tmakepath(back, drive, dir, fname, ext);
        EXPECT_STREQ(path, back);
    }
}

}  // namespace
