// The common dialogs answer from the script, record each request, and cancel
// without a script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commdlg.h"
#include "machine/CommonDialogs.h"
#include "machine/DebugSink.h"

namespace {

// The queued answers and the records belong to the whole process and not to a test, so they are
// cleared on both sides. Otherwise an answer left over from one test would be taken by the next
// dialog, and the record counts would be off.
class CommonDialogTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ResetCommonDialogs(); }
    void TearDown() override { plat::ResetCommonDialogs(); }
};

// Fills in what each request here needs and leaves the rest zero. The buffer stays the caller's
// and must outlive the record; size counts characters, not bytes.
OPENFILENAMEW WideOfn(WCHAR* buffer, DWORD size) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = size;
    return ofn;
}

TEST_F(CommonDialogTest, OpenFileAnswersTheScriptedPathAndRecordsTheRequest) {
    // The 2 stands for the filter the user picks, and comes back in nFilterIndex in place of the 1
    // set below.
    plat::PushFileDialogAnswer(u"C:\\Photos\\beach.jpg", 2);
    WCHAR file[MAX_PATH] = u"start.jpg";
    WCHAR title[64] = {};
    OPENFILENAMEW ofn = WideOfn(file, MAX_PATH);
    // Pairs of name and pattern, each ended by a zero. The literal's own final zero makes the
    // second of the two that end the list.
    ofn.lpstrFilter = u"Pictures (*.jpg)\0*.jpg;*.jpeg\0All files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrTitle = u"Pick a picture";
    ofn.lpstrInitialDir = u"C:\\Photos";
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 64;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;

    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file), u"C:\\Photos\\beach.jpg");
    EXPECT_EQ(std::u16string(title), u"beach.jpg");
    // "C:\\Photos\\" is 10 characters long, so the name starts at 10; "beach." takes 6 more, so
    // the extension starts at 16.
    EXPECT_EQ(ofn.nFileOffset, 10);
    EXPECT_EQ(ofn.nFileExtension, 16);
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    auto records = plat::FileDialogRecords();
    ASSERT_EQ(records.size(), 1u);
    const auto& r = records[0];
    EXPECT_FALSE(r.save);
    EXPECT_TRUE(r.scripted && r.ok);
    EXPECT_EQ(r.title, u"Pick a picture");
    EXPECT_EQ(r.initialDir, u"C:\\Photos");
    // The buffer serves both ways. The record must hold what was in it before the answer replaced
    // it.
    EXPECT_EQ(r.initialFile, u"start.jpg");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].first, u"Pictures (*.jpg)");
    EXPECT_EQ(r.filters[0].second, u"*.jpg;*.jpeg");
    EXPECT_EQ(r.filters[1].second, u"*.*");
    EXPECT_EQ(r.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
}

TEST_F(CommonDialogTest, SaveFileAddsTheDefaultExtensionInAnsi) {
    plat::PushFileDialogAnswer(u"C:\\out\\report");
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // older callers' size
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // Three characters of a default extension are used, so "txtx" adds ".txt". It is added because
    // the scripted name has none.
    ofn.lpstrDefExt = "txtx";
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\out\\report.txt");
    // "C:\\out\\" is 7 characters; "report." takes 7 more, which puts the extension at 14.
    EXPECT_EQ(ofn.nFileOffset, 7);
    EXPECT_EQ(ofn.nFileExtension, 14);
    EXPECT_TRUE(plat::FileDialogRecords().at(0).save);
}

TEST_F(CommonDialogTest, FailuresAndCancels) {
    WCHAR small[8] = {};
    OPENFILENAMEW ofn = WideOfn(small, 8);

    // No script: cancelled, no extended error, and a line in the debugger output.
    plat::DebugCapture capture;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_NE(capture.Text().find("GetOpenFileName"), std::string::npos);

    // A scripted cancel looks the same to the caller as having no script. The records below tell
    // the two apart by their scripted flag.
    plat::PushFileDialogCancel();
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // Too small a buffer: the size needed in its first two bytes.
    plat::PushFileDialogAnswer(u"C:\\a\\long-name.txt");
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD need = 0;
    std::memcpy(&need, small, sizeof need);
    // The path has 18 characters and the terminator makes 19, more than the 8 there is room for.
    // The number lies in the buffer as a plain WORD, so it is copied out and not read as text.
    EXPECT_EQ(need, 19);

    ofn.lStructSize = 10;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

    auto records = plat::FileDialogRecords();
    ASSERT_EQ(records.size(), 3u);  // the bad size is refused before the record
    EXPECT_FALSE(records[0].scripted);
    EXPECT_TRUE(records[1].scripted);
    EXPECT_FALSE(records[1].ok);
}

TEST_F(CommonDialogTest, ChooseColorTakesTheScriptedColour) {
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(1, 2, 3);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;

    plat::PushColorAnswer(RGB(200, 10, 20));
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(200, 10, 20));
    // A dialog that fails must leave the colour as it was, so the earlier answer is still there.
    EXPECT_FALSE(ChooseColorW(&cc));  // nothing queued
    EXPECT_EQ(cc.rgbResult, RGB(200, 10, 20));

    auto records = plat::ColorDialogRecords();
    ASSERT_EQ(records.size(), 2u);
    // Recorded before the answer was written to rgbResult, which serves for both.
    EXPECT_EQ(records[0].initial, RGB(1, 2, 3));
    EXPECT_EQ(records[0].flags, static_cast<DWORD>(CC_RGBINIT));
    EXPECT_FALSE(records[1].scripted);
}

// One check for both widths. The caller passes the matching request type, device mode type and
// character type, and the expected name in that width.
template <class PD, class DM, class C>
void CheckPrintDialog(BOOL(WINAPI* printDlg)(PD*), const C* expectedName) {
    // The check runs twice within one test, and without this the second run would find six records
    // and not three.
    plat::ResetCommonDialogs();
    plat::PrintAnswer answer;
    answer.printer = u"Photo Printer 1";
    answer.port = u"USB003";
    answer.copies = 3;
    answer.flags = PD_PAGENUMS;
    answer.fromPage = 2;
    answer.toPage = 4;
    answer.orientation = DMORIENT_LANDSCAPE;
    plat::PushPrintAnswer(answer);

    PD pd{};
    pd.lStructSize = sizeof pd;
    pd.nCopies = 1;
    pd.hDevMode = GlobalAlloc(GMEM_MOVEABLE, 16);  // replaced by the answer's
    ASSERT_TRUE(printDlg(&pd));
    EXPECT_EQ(pd.nCopies, 3);
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 4);

    auto* names = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames));
    ASSERT_NE(names, nullptr);
    // The offsets in DEVNAMES count characters and not bytes, so the base pointer needs the
    // character type of this width.
    const C* base = reinterpret_cast<const C*>(names);
    EXPECT_EQ(std::basic_string<C>(base + names->wDeviceOffset), expectedName);
    // The length of "USB003", the scripted port.
    EXPECT_EQ(std::basic_string<C>(base + names->wOutputOffset).size(), 6u);
    GlobalUnlock(pd.hDevNames);

    auto* dm = static_cast<DM*>(GlobalLock(pd.hDevMode));
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmSize, sizeof(DM));
    EXPECT_EQ(dm->dmCopies, 3);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    // The narrow record declares its name as bytes and not as char, hence the cast.
    EXPECT_EQ(std::basic_string<C>(reinterpret_cast<const C*>(dm->dmDeviceName)), expectedName);
    GlobalUnlock(pd.hDevMode);
    // Both blocks belong to the caller once the dialog succeeds, so they are unlocked and freed
    // here.
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);

    // Cancelled by the script, then with nothing queued.
    plat::PushPrintCancel();
    PD again{};
    again.lStructSize = sizeof again;
    // The first call takes the scripted cancel, the second finds the queue empty. Both return
    // FALSE, and no names block is made.
    EXPECT_FALSE(printDlg(&again));
    EXPECT_FALSE(printDlg(&again));
    EXPECT_EQ(again.hDevNames, nullptr);
    auto records = plat::PrintDialogRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].printer, u"Photo Printer 1");
    EXPECT_TRUE(records[1].scripted);
    EXPECT_FALSE(records[2].scripted);
}

TEST_F(CommonDialogTest, PrintDialogMakesDevModeAndDevNamesInBothWidths) {
    CheckPrintDialog<PRINTDLGW, DEVMODEW, WCHAR>(&PrintDlgW, u"Photo Printer 1");
    CheckPrintDialog<PRINTDLGA, DEVMODEA, char>(&PrintDlgA, "Photo Printer 1");
}

TEST_F(CommonDialogTest, PrintDialogWithDevModeCopiesLeavesOneCopyToTheCaller) {
    plat::PrintAnswer answer;
    answer.printer = u"P";
    answer.copies = 5;
    plat::PushPrintAnswer(answer);
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_USEDEVMODECOPIESANDCOLLATE;
    ASSERT_TRUE(PrintDlgW(&pd));
    // With this flag the number of copies is left to the device mode: nCopies says 1 and dmCopies
    // 5. If both said 5, a program that repeats its pages nCopies times would get 25.
    EXPECT_EQ(pd.nCopies, 1);
    auto* dm = static_cast<DEVMODEW*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(dm->dmCopies, 5);
    GlobalUnlock(pd.hDevMode);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);

    pd.lStructSize = 12;
    EXPECT_FALSE(PrintDlgW(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

}  // namespace
