// CUtility's file and folder operations on real files of the test's machine root:
// deleting, copying, sizes, viewing, numbered names, images and random numbers.
#include <Tracelor.h>
#include <gtest/gtest.h>
#include <objidl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "CollectionsTestSupport.h"
#include "FilesTestSupport.h"
#include "Utility.h"
#include "machine/ShellRecords.h"
#include "machine/Trace.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole log anew on each call, so lines written since the last check are seen. If the
// log can't be opened the result is empty, and the check fails with its "missing" message.
std::string TraceLog() {
    std::ifstream trace(plat::TraceLogPath());
    std::stringstream lines;
    lines << trace.rdbuf();
    return lines.str();
}

// A macro and not a function, so a failure is reported at the line of the test. It looks for a
// part of the log, so any earlier line with the same text would satisfy it too; the paths in the
// expected lines keep them apart.
#define EXPECT_TRACED(text) \
    EXPECT_NE(TraceLog().find(text), std::string::npos) << "missing: " << (text)

// A tree of files and folders below root.
void MakeTree(const CString& root) {
    // Files of 1, 2 and 3 bytes on three levels, 6 bytes in all, which the size test relies on.
    // The empty folder is there because an operation that walks files alone would miss it.
    WriteHostFile(root + _T("\\a.txt"), TextBytes("a"));
    WriteHostFile(root + _T("\\sub\\b.txt"), TextBytes("bb"));
    WriteHostFile(root + _T("\\sub\\deeper\\c.bin"), TextBytes("ccc"));
    fs::create_directories(HostPath(root + _T("\\empty")));
}

// Paths are relative to root so that two trees can be compared, folders end in a slash to tell
// them from files, and the set makes the order of iteration irrelevant.
std::set<std::string> Listing(const CString& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(HostPath(root)))
        names.insert(fs::relative(entry.path(), HostPath(root)).string() +
                     (entry.is_directory() ? "/" : ""));
    return names;
}

TEST(WIDTH_SUITE(UtilityFileOps), DeleteDirectoryEmptiesOrRemovesTheTree) {
    MakeTree(_T("C:\\d"));
    ::SetFileAttributes(_T("C:\\d\\sub\\b.txt"), FILE_ATTRIBUTE_READONLY);
    // False deletes the files at every level but leaves the folders. The read-only b.txt must go
    // too, although Windows refuses to delete a file with that attribute until it is cleared.
    EXPECT_TRUE(CUtility::DeleteDirectory(_T("C:\\d"), false));
    EXPECT_EQ(Listing(_T("C:\\d")), (std::set<std::string>{"empty/", "sub/", "sub/deeper/"}));

    // Puts the files back into the folders left by the first call. The path then comes with a
    // trailing backslash, which must make no difference.
    MakeTree(_T("C:\\d"));
    EXPECT_TRUE(CUtility::DeleteDirectory(_T("C:\\d\\"), true));
    EXPECT_FALSE(fs::exists(HostPath(_T("C:\\d"))));

    EXPECT_FALSE(CUtility::DeleteDirectory(nullptr, true));
}

// The server and share of a network path are taken as they are, never made; the
// machine has no network, so the first folder below a share cannot be made.
TEST(WIDTH_SUITE(UtilityFileOps), NetworkPathsStartBelowTheShare) {
    struct Row {
        LPCTSTR path;
        bool made;
    };
    // True also means that there was nothing to make: the first three paths name no folder below a
    // share.
    for (Row row : {Row{_T("\\\\server\\share"), true}, Row{_T("\\\\server\\share\\"), true},
                    Row{_T("\\\\server"), true}, Row{_T("\\\\server\\share\\a\\b"), false}})
        EXPECT_EQ(CUtility::CreateDir(row.path), row.made) << Show(row.path);
}

TEST(WIDTH_SUITE(UtilityFileOps), DirectoryCopyReplacesFilesAndMakesFolders) {
    MakeTree(_T("C:\\src"));
    // An older, read-only copy already stands in the target, so the copy has to get past the
    // attribute as well as the existing file.
    WriteHostFile(_T("C:\\dst\\a.txt"), TextBytes("old"));
    ::SetFileAttributes(_T("C:\\dst\\a.txt"), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(CUtility::DirectoryCopy(_T("C:\\src"), _T("C:\\dst\\")));
    // The listings match because the target held nothing but a.txt, which the source has too. This
    // doesn't show that a copy removes extra files from the target.
    EXPECT_EQ(Listing(_T("C:\\dst")), Listing(_T("C:\\src")));
    EXPECT_EQ(ReadHostFile(_T("C:\\dst\\a.txt")), TextBytes("a"));
    EXPECT_EQ(ReadHostFile(_T("C:\\dst\\sub\\deeper\\c.bin")), TextBytes("ccc"));

    // A missing source cannot be listed; the target is made all the same.
    EXPECT_FALSE(CUtility::DirectoryCopy(_T("C:\\nothing"), _T("C:\\made")));
    EXPECT_TRUE(CUtility::DirectoryExists(_T("C:\\made")));
}

TEST(WIDTH_SUITE(UtilityFileOps), SizesAreSixtyFourBit) {
    MakeTree(_T("C:\\z"));
    EXPECT_EQ(CUtility::FileSize(_T("C:\\z\\sub\\deeper\\c.bin")), 3u);
    EXPECT_EQ(CUtility::DirectorySize(_T("C:\\z")), 6u);
    EXPECT_EQ(CUtility::DirectorySize(_T("C:\\z\\"), true), 6u);

    // A sparse file beyond 4 GiB takes no room on the disk.
    const ULONGLONG big = (5ull << 30) + 7;
    {
        // The stream is a temporary, so the empty file is created and closed within this
        // statement, before resize_file extends it.
        std::ofstream(HostPath(_T("C:\\z\\sub\\big.bin")));
        fs::resize_file(HostPath(_T("C:\\z\\sub\\big.bin")), big);
    }
    // The size is 5368709127. Cut to 32 bits it would read 1073741831, so a lost high half shows
    // here and in the folder's total.
    EXPECT_EQ(CUtility::FileSize(_T("C:\\z\\sub\\big.bin")), big);
    EXPECT_EQ(CUtility::DirectorySize(_T("C:\\z")), big + 6);

    // A missing file gives 0 just as an empty one does; only the trace line tells them apart.
    EXPECT_EQ(CUtility::FileSize(_T("C:\\z\\missing")), 0u);
    EXPECT_TRACED("CUtility::FileSize() , File C:\\z\\missing does not exist !");
    EXPECT_EQ(CUtility::FileSize(nullptr), 0u);
    EXPECT_EQ(CUtility::DirectorySize(nullptr), 0u);
    EXPECT_EQ(CUtility::DirectorySize(_T("C:\\missing")), 0u);
}

TEST(WIDTH_SUITE(UtilityFileOps), CopiesDeletesAndIndexedNames) {
    WriteHostFile(_T("C:\\s\\report.pdf"), TextBytes("new"));
    WriteHostFile(_T("C:\\t\\report.pdf"), TextBytes("old"));
    // The second argument is the target folder. The file keeps its name there and replaces the one
    // already present.
    EXPECT_TRUE(CUtility::FileCopy(_T("C:\\s\\report.pdf"), _T("C:\\t")));
    EXPECT_EQ(ReadHostFile(_T("C:\\t\\report.pdf")), TextBytes("new"));
    // The new name comes without an extension; the source's is added, so "copy" becomes copy.pdf.
    EXPECT_TRUE(CUtility::FileCopyAndRename(_T("C:\\s\\report.pdf"), _T("C:\\t"), _T("copy")));
    EXPECT_EQ(ReadHostFile(_T("C:\\t\\copy.pdf")), TextBytes("new"));
    EXPECT_FALSE(CUtility::FileCopy(_T("C:\\s\\missing.pdf"), _T("C:\\t")));
    // 2 is the Windows code for a file not found.
    EXPECT_TRACED("CUtility::FileCopy() failed : GetLastError()=2");
    EXPECT_FALSE(CUtility::FileCopy(_T("C:\\s\\report.pdf"), _T("C:\\nofolder")));

    // A rename may also move a file to another folder. Unlike FileCopy it doesn't replace an
    // existing target, as the next check shows.
    EXPECT_TRUE(CUtility::RenameFile(_T("C:\\t\\copy.pdf"), _T("C:\\s\\moved.pdf")));
    EXPECT_EQ(ReadHostFile(_T("C:\\s\\moved.pdf")), TextBytes("new"));
    EXPECT_FALSE(CUtility::RenameFile(_T("C:\\s\\moved.pdf"), _T("C:\\s\\report.pdf")));
    EXPECT_FALSE(CUtility::RenameFile(_T("C:\\t\\copy.pdf"), _T("C:\\t\\again.pdf")));
    // Works only because the refused rename left moved.pdf in place. It also brings copy.pdf back
    // for the deletions below.
    EXPECT_TRUE(CUtility::RenameFile(_T("C:\\s\\moved.pdf"), _T("C:\\t\\copy.pdf")));

    EXPECT_TRUE(CUtility::DeleteFileW(_T("C:\\t\\copy.pdf")));
    EXPECT_FALSE(CUtility::DeleteFileW(_T("C:\\t\\copy.pdf")));
    EXPECT_FALSE(CUtility::DeleteFileW(nullptr));

    WriteHostFile(_T("C:\\t\\log0.txt"), TextBytes("0"));
    struct Row {
        LPCTSTR extension;
        LPCTSTR expected;
    };
    // The index is the first one free for that extension: log0.txt is taken, so txt gets 1, while
    // log still gets 0. A leading dot on the extension is accepted and not doubled.
    for (const Row& row :
         {Row{_T("txt"), _T("C:\\t\\log1.txt")}, Row{_T(".txt"), _T("C:\\t\\log1.txt")},
          Row{_T("log"), _T("C:\\t\\log0.log")}}) {
        CString name;
        EXPECT_TRUE(CUtility::BuildFileNameWithIndex(_T("C:\\t\\log"), row.extension, name));
        EXPECT_EQ(name, row.expected) << Show(row.extension);
    }
    // On failure the output keeps its old value, so a caller who ignores the result goes on with a
    // stale name.
    CString untouched(_T("kept"));
    EXPECT_FALSE(CUtility::BuildFileNameWithIndex(_T(""), _T("txt"), untouched));
    EXPECT_EQ(untouched, _T("kept"));
    EXPECT_TRACED(
        "CUtility::BuildFileNameWithIndex() : ERROR (parameter "
        "strFullFileNameWithoutIndexNorExtension is empty)");
}

TEST(WIDTH_SUITE(UtilityFileOps), ViewFileOpensWithTheShell) {
    // Three kinds of result: 0 when the file was opened, -1 when it doesn't exist, and the shell's
    // own error code when the shell refuses it.
    EXPECT_EQ(CUtility::ViewFile(_T("C:\\v\\missing.txt"), false), -1);
    EXPECT_TRACED("CUtility::ViewFile() File C:\\v\\missing.txt does not exist !");
    WriteHostFile(_T("C:\\v\\doc.txt"), TextBytes("doc"));
    WriteHostFile(CUtility::GetModulePath(_T("mod.txt")), TextBytes("mod"));
    // Cleared just before the calls that are counted. The third call finds no doc.txt in the
    // module folder and never reaches the shell, so two records remain.
    plat::ResetShellExecuteRecords();
    EXPECT_EQ(CUtility::ViewFile(_T("C:\\v\\doc.txt"), false), 0);
    // In the module folder only the name and extension of the path count.
    EXPECT_EQ(CUtility::ViewFile(_T("C:\\elsewhere\\mod.txt"), true), 0);
    EXPECT_EQ(CUtility::ViewFile(_T("C:\\v\\doc.txt"), true), -1);
    std::vector<plat::ShellExecuteRecord> records = plat::ShellExecuteRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].verb, u"open");
    EXPECT_EQ(records[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(CString(records[0].file.c_str()), _T("C:\\v\\doc.txt"));
    EXPECT_EQ(CString(records[1].file.c_str()), CUtility::GetModulePath(_T("mod.txt")));

    // A type the machine gives no viewer.
    WriteHostFile(_T("C:\\v\\data.zzq"), TextBytes("?"));
    EXPECT_EQ(CUtility::ViewFile(_T("C:\\v\\data.zzq"), false), SE_ERR_NOASSOC);
    EXPECT_TRACED("CUtility::ViewFile() No viewer installed for file C:\\v\\data.zzq !");
}

// A shell link to target saved at path, as the shell writes it.
void SaveLink(LPCWSTR path, LPCWSTR target) {
    // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is initialised already. A
    // failed ASSERT leaves only this helper; the test goes on and fails at the missing link.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    IShellLinkW* link = nullptr;
    ASSERT_EQ(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    // The second interface belongs to the same object, so Save writes the path and description set
    // through link.
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    EXPECT_EQ(link->SetPath(target), S_OK);
    EXPECT_EQ(link->SetDescription(u"the program"), S_OK);
    EXPECT_EQ(file->Save(path, TRUE), S_OK);
    // Both references are given up before CoUninitialize, after which COM objects must no longer
    // be called.
    file->Release();
    link->Release();
    ::CoUninitialize();
}

TEST(WIDTH_SUITE(UtilityFileOps), ShortcutTargetsAreResolved) {
    WriteHostFile(_T("C:\\Programs\\app.exe"), TextBytes("MZ"));
    ASSERT_TRUE(CUtility::CreateDir(_T("C:\\Links")));
    SaveLink(u"C:\\Links\\app.lnk", u"C:\\Programs\\app.exe");

    TCHAR target[MAX_PATH];
    // The result is the reverse of the other functions here: false means that the target was
    // found.
    EXPECT_FALSE(CUtility::GetShortcutTarget(_T("C:\\Links\\app.lnk"), target));
    EXPECT_EQ(CString(target), _T("C:\\Programs\\app.exe"));

    // Every failing step gives true and an empty target.
    ::DeleteFile(_T("C:\\Programs\\app.exe"));
    WriteHostFile(_T("C:\\Links\\plain.txt"), TextBytes("not a link"));
    // In turn: a link whose program has been deleted, a missing link, a file that is no link, and
    // no path.
    for (LPCTSTR link : {_T("C:\\Links\\app.lnk"), _T("C:\\Links\\missing.lnk"),
                         _T("C:\\Links\\plain.txt"), static_cast<LPCTSTR>(nullptr)}) {
        // Filled first, so the check proves that the call empties the buffer and doesn't merely
        // leave it alone.
        target[0] = _T('x');
        EXPECT_TRUE(CUtility::GetShortcutTarget(link, target)) << Show(link);
        EXPECT_EQ(CString(target), _T("")) << Show(link);
    }
}

// A bitmap file of one 24-bit pixel.
HostBytes OnePixelBitmap() {
    // 14 bytes of file header, 40 of info header and 4 of pixels make the 58 in the size field,
    // and the pixels start at 54. Colours are stored blue, green, red, and each row is padded to a
    // multiple of four bytes: three for the pixel and one more.
    HostBytes b = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40,  0,   0,  0, 1, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0,    0, 0, 4, 0, 0,
        0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0xFF, 0, 0, 0};  // one blue pixel
                                                                                   // and the row's
                                                                                   // padding
    return b;
}

TEST(WIDTH_SUITE(UtilityFileOps), ImagesFromFiles) {
    WriteHostFile(_T("C:\\i\\one.bmp"), OnePixelBitmap());
    // The caller owns the bitmap returned and has to delete it, as the test does after reading its
    // size.
    HBITMAP bitmap = CUtility::LoadBitmapW(_T("C:\\i\\one.bmp"));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(::GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    ::DeleteObject(bitmap);

    for (LPCTSTR path : {static_cast<LPCTSTR>(nullptr), _T(""), _T("C:\\i\\missing.bmp")}) {
        EXPECT_EQ(CUtility::LoadBitmapW(path), nullptr) << Show(path);
        EXPECT_EQ(CUtility::LoadIconW(path), nullptr) << Show(path);
        EXPECT_EQ(CUtility::LoadCursorW(path), nullptr) << Show(path);
    }
    EXPECT_EQ(CUtility::LoadStringW(4711), _T(""));
}

// The extent and the line height a font gives in a device context of its own.
CSize Measured(CFont& font, const CString& text) {
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    // The old font is kept and selected back before dc goes away, because a GDI font must not be
    // deleted while a device context still has it selected.
    CFont* old = dc.SelectObject(&font);
    CSize extent = dc.GetTextExtent(text);
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
    // Width comes from the text, but height from the font: the line height plus the space between
    // lines, not the height of the extent.
    return CSize(extent.cx, metrics.tmHeight + metrics.tmExternalLeading);
}

// A window that keeps the font it is given and answers it to WM_GETFONT, as
// controls do.
class FontWindow : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Answered here without the base class, since a plain window doesn't store a font and
        // would report none.
        if (message == WM_SETFONT) {
            m_font = reinterpret_cast<HFONT>(wParam);
            return 0;
        }
        if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(m_font);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    // Only the handle is kept. The CFont behind it belongs to the test and must outlive its use by
    // the window.
    HFONT m_font = nullptr;
};

TEST(WIDTH_SUITE(UtilityFileOps), TextExtentInTheWindowsFontOrTheOneGiven) {
    FontWindow window;
    ASSERT_TRUE(
        window.CreateEx(0, nullptr, _T("Extent"), WS_POPUP, 0, 0, 200, 50, nullptr, nullptr));
    CFont small, large;
    // Sizes are in tenths of a point, so these fonts are 9 and 20 points.
    ASSERT_TRUE(small.CreatePointFont(90, _T("Arial")));
    ASSERT_TRUE(large.CreatePointFont(200, _T("Arial")));
    const CString text(_T("Printing"));
    // If both fonts measured the same, the checks below couldn't tell which one was used.
    ASSERT_NE(Measured(small, text), Measured(large, text));

    window.SetFont(&large);
    EXPECT_EQ(CUtility::GetTextExtent(&window, text), Measured(large, text));
    // A font passed in takes precedence over the window's own, which is still the large one.
    EXPECT_EQ(CUtility::GetTextExtent(&window, text, &small), Measured(small, text));
    // Each context has its own font back: the next call measures the same.
    EXPECT_EQ(CUtility::GetTextExtent(&window, text), Measured(large, text));

    EXPECT_EQ(CUtility::GetTextExtent(nullptr, text), CSize(0, 0));
    EXPECT_EQ(CUtility::GetTextExtent(&window, _T("")), CSize(0, 0));
    // Destroyed by hand while the fonts still exist: they are declared after the window, so at the
    // end of the scope they would go first.
    window.DestroyWindow();
}

TEST(WIDTH_SUITE(UtilityFileOps), RandomStaysInItsRange) {
    struct Row {
        int low, high;
    };
    // The widest range holds 2^32 values, a count that wraps to 0 in 32 bits, so the span has to
    // be computed in a wider type or handled apart. The row with equal ends must give that one
    // value.
    for (Row row : {Row{0, 0}, Row{-3, 3}, Row{10, 11}, Row{INT_MIN, INT_MAX}}) {
        // Repeated draws check the bounds only; they say nothing about how evenly the values are
        // spread.
        for (int i = 0; i < 200; ++i) {
            int value = CUtility::Random(row.low, row.high);
            EXPECT_GE(value, row.low);
            EXPECT_LE(value, row.high);
        }
    }
    // Upside down: its low end, not a division by zero.
    EXPECT_EQ(CUtility::Random(5, 4), 5);
}

}  // namespace
