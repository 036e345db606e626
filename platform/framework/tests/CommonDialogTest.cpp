// The framework's common dialogs answered by the script: the file dialog's filter
// conversion and the parts of the chosen path, the colour dialog, the printer
// dialog's names and settings, and cancelling without a script.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "Width.h"
#include "framework/CommonDialogs.h"
#include "machine/CommonDialogs.h"

namespace {

// The dialog script and its records are kept outside the fixture, so they are cleared before and
// after each test; an answer left unused would otherwise go to the next dialog. The owner is a
// real window, so tests can compare its handle with the recorded one.
class WIDTH_SUITE(CommonDialogTest) : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetCommonDialogs();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, _T("Owner"), WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                   nullptr));
    }
    void TearDown() override {
        // The window is destroyed while its CWnd still exists, so messages sent during destruction
        // reach a live object.
        owner.DestroyWindow();
        plat::ResetCommonDialogs();
        // Frees the temporary CWnd wrappers the framework makes for handles it has no object for.
        // No message loop runs here to do that in idle time.
        CWnd::DeleteTempMap();
    }
    CWnd owner;
};

TEST_F(WIDTH_SUITE(CommonDialogTest), FileDialogAnswersWithThePartsOfThePath) {
    // TRUE asks for an open dialog. The filter text alternates description and pattern between
    // bars, so this one makes two pairs; a pattern may hold several wildcards joined by
    // semicolons.
    CFileDialog dialog(TRUE, _T("jpg"), _T("start.jpg"), OFN_FILEMUSTEXIST,
                       _T("Pictures (*.jpg)|*.jpg;*.jpeg|All files (*.*)|*.*||"), &owner);
    // Fields of m_ofn have to be set before DoModal, which passes them to the dialog.
    dialog.m_ofn.lpstrTitle = _T("Choose a picture");
    // The answer must be queued before DoModal, which takes it instead of waiting for a user.
    plat::PushFileDialogAnswer(u"C:\\Photos\\Beach.Day.jpg");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), CString(_T("C:\\Photos\\Beach.Day.jpg")));
    EXPECT_EQ(dialog.GetFileName(), CString(_T("Beach.Day.jpg")));
    EXPECT_EQ(dialog.GetFileExt(), CString(_T("jpg")));
    // The title loses just the part from the last dot on, so the dot inside Beach.Day stays. The
    // folder comes without a closing backslash.
    EXPECT_EQ(dialog.GetFileTitle(), CString(_T("Beach.Day")));
    EXPECT_EQ(dialog.GetFolderPath(), CString(_T("C:\\Photos")));

    auto records = plat::FileDialogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].save);
    EXPECT_EQ(records[0].owner, owner.m_hWnd);
    EXPECT_EQ(records[0].title, u"Choose a picture");
    EXPECT_EQ(records[0].initialFile, u"start.jpg");
    EXPECT_EQ(records[0].defExt, u"jpg");
    EXPECT_TRUE(records[0].flags & OFN_FILEMUSTEXIST);
    ASSERT_EQ(records[0].filters.size(), 2u);
    EXPECT_EQ(records[0].filters[0],
              std::make_pair(std::u16string(u"Pictures (*.jpg)"), std::u16string(u"*.jpg;*.jpeg")));
    EXPECT_EQ(records[0].filters[1].second, u"*.*");
}

TEST_F(WIDTH_SUITE(CommonDialogTest), FiltersEndWhereverTheirTextEnds) {
    // count is the number of description and pattern pairs. A double bar, a single bar or the
    // plain end of the text all close the last pair, and an empty filter gives none.
    struct Case {
        const TCHAR* filter;
        size_t count;
    };
    const Case cases[] = {
        {_T("Text (*.txt)|*.txt||"), 1},
        {_T("Text (*.txt)|*.txt|"), 1},
        {_T("Text (*.txt)|*.txt"), 1},
        {_T("A|*.a|B|*.b||"), 2},
        {_T(""), 0},
    };
    for (const Case& c : cases) {
        // Clears the records of the previous row, so each pass finds exactly one.
        plat::ResetCommonDialogs();
        CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, c.filter, &owner);
        // Queues a cancel as the answer; the dialog is still recorded, which is all this test
        // needs.
        plat::PushFileDialogCancel();
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        auto records = plat::FileDialogRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_TRUE(records[0].save);
        EXPECT_EQ(records[0].filters.size(), c.count) << CStringA(c.filter).GetString();
    }
}

// No answer is queued here, so each dialog must return at once as cancelled, keep its starting
// values and be recorded as unscripted.
TEST_F(WIDTH_SUITE(CommonDialogTest), CancelledWithoutAScript) {
    CFileDialog file(TRUE);
    EXPECT_EQ(file.DoModal(), IDCANCEL);
    EXPECT_TRUE(file.GetPathName().IsEmpty());
    CColorDialog color(RGB(1, 2, 3));
    EXPECT_EQ(color.DoModal(), IDCANCEL);
    EXPECT_EQ(color.GetColor(), RGB(1, 2, 3));
    CPrintDialog print(FALSE);
    EXPECT_EQ(print.DoModal(), IDCANCEL);
    EXPECT_TRUE(print.GetDeviceName().IsEmpty());
    EXPECT_EQ(print.GetDevMode(), nullptr);
    // Zero means that the user cancelled; a dialog that failed would leave an error code here
    // while also returning IDCANCEL.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(plat::FileDialogRecords().at(0).scripted);
    EXPECT_FALSE(plat::ColorDialogRecords().at(0).scripted);
    EXPECT_FALSE(plat::PrintDialogRecords().at(0).scripted);
}

TEST_F(WIDTH_SUITE(CommonDialogTest), ColorDialogTakesTheScriptedColour) {
    CColorDialog dialog(RGB(10, 20, 30), CC_FULLOPEN, &owner);
    // The custom colours live in one array shared by all colour dialogs, so the dialog must point
    // at it and not at a copy.
    EXPECT_EQ(dialog.m_cc.lpCustColors, CColorDialog::GetSavedCustomColors());
    plat::PushColorAnswer(RGB(200, 0, 0));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetColor(), RGB(200, 0, 0));
    auto records = plat::ColorDialogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].initial, RGB(10, 20, 30));
    // The caller passed CC_FULLOPEN alone. The dialog adds CC_RGBINIT itself, without which the
    // starting colour would be ignored.
    EXPECT_EQ(records[0].flags, static_cast<DWORD>(CC_FULLOPEN | CC_RGBINIT));
    EXPECT_EQ(records[0].owner, owner.m_hWnd);
}

TEST_F(WIDTH_SUITE(CommonDialogTest), PrintDialogGivesThePrinterAndItsSettings) {
    // Describes what the user would have picked. The dialog turns it into the two memory blocks
    // that the getters below read.
    plat::PrintAnswer answer;
    answer.printer = u"Photo Printer";
    answer.port = u"USB002";
    answer.copies = 4;
    answer.orientation = DMORIENT_LANDSCAPE;
    answer.flags = PD_COLLATE;
    plat::PushPrintAnswer(answer);

    // PD_USEDEVMODECOPIES moves the number of copies into the DEVMODE, so GetCopies must look
    // there and give 4 while nCopies stays at 1.
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS, &owner);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetDeviceName(), CString(_T("Photo Printer")));
    EXPECT_EQ(dialog.GetDriverName(), CString(_T("winspool")));
    EXPECT_EQ(dialog.GetPortName(), CString(_T("USB002")));
    EXPECT_EQ(dialog.GetCopies(), 4);
    EXPECT_EQ(dialog.m_pd.nCopies, 1);  // the copies are the DEVMODE's
    EXPECT_TRUE(dialog.PrintCollate());
    EXPECT_TRUE(dialog.PrintAll());
    // The choice was all pages and not a range, so there is no first page and the getter gives -1.
    EXPECT_EQ(dialog.GetFromPage(), -1);
    // GetDevMode locks the memory block and returns a pointer into it. The pointer is good until
    // the unlock below, so the fields are read in between.
    LPDEVMODE mode = dialog.GetDevMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(CString(reinterpret_cast<LPCTSTR>(mode->dmDeviceName)), CString(_T("Photo Printer")));
    GlobalUnlock(dialog.m_pd.hDevMode);

    auto records = plat::PrintDialogRecords();
    ASSERT_EQ(records.size(), 1u);
    // PD_RETURNDC was not among the flags passed in; the dialog adds it because it was opened for
    // printing and not for setup alone.
    EXPECT_TRUE(records[0].flags & PD_RETURNDC);
    EXPECT_EQ(records[0].owner, owner.m_hWnd);
    // The blocks are the program's, as on Windows.
    GlobalFree(dialog.m_pd.hDevMode);
    // The names block is separate from the DEVMODE, so each handle needs its own GlobalFree. The
    // name getters read from it and must not be called after this.
    GlobalFree(dialog.m_pd.hDevNames);
}

}  // namespace
