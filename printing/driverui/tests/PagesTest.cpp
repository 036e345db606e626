// The document page and the About box as a user meets them: a modal sheet with
// the page, driven through its controls while it is shown; and the margin texts,
// preview places and centring as tables.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>
#include <windows.h>

#include <functional>
#include <string>

#include "AboutBox.h"
#include "DocumentPage.h"
#include "Language.h"
#include "ResourceIds.h"
#include "machine/CommonControls.h"
#include "machine/Controls.h"
#include "machine/Dialogs.h"
#include "machine/Drawing.h"
#include "machine/Render.h"

namespace {

// Both units fit 300 dots per inch: 24 dots are 0.08 in. Millimetres are rounded here, not cut: 60
// dots are 5.08 mm and read "5.1 mm", whereas cutting would give 5.0.
TEST(MarginText, MillimetresWithOneDecimalInchesWithTwo) {
    struct Case {
        int dots;
        BOOL metric;
        const char16_t* text;
    } cases[] = {
        {12, TRUE, u"1.0 mm"},   {24, TRUE, u"2.0 mm"},   {60, TRUE, u"5.1 mm"},
        {96, TRUE, u"8.1 mm"},   {12, FALSE, u"0.04 in"}, {24, FALSE, u"0.08 in"},
        {36, FALSE, u"0.12 in"}, {96, FALSE, u"0.32 in"},
    };
    for (const Case& c : cases) EXPECT_EQ(MarginText(c.dots, c.metric), c.text) << c.dots;
}

// The area is the right half and the top three quarters of the client: 377 by 333 gives left 377 /
// 2 = 188 and bottom 333 * 3 / 4 = 249. The picture positions fit fixed percentages of the client,
// 64 across and 16 down for portrait, 58 and 23 for landscape, with fractions dropped: 377 * 64 /
// 100 = 241 and 333 * 23 / 100 = 76.
TEST(Preview, AreaPositionAndPictureFollowTheModeAndOrientation) {
    struct Place {
        RECT client;
        RECT area;
        POINT portrait;
        POINT landscape;
    } places[] = {
        {{0, 0, 400, 300}, {200, 0, 400, 225}, {256, 48}, {232, 69}},
        {{0, 0, 377, 333}, {188, 0, 377, 249}, {241, 53}, {218, 76}},
    };
    for (const Place& p : places) {
        RECT area = PreviewArea(p.client);
        EXPECT_EQ(area.left, p.area.left);
        EXPECT_EQ(area.top, p.area.top);
        EXPECT_EQ(area.right, p.area.right);
        EXPECT_EQ(area.bottom, p.area.bottom);
        POINT at = PreviewPosition(p.client, DMORIENT_PORTRAIT);
        EXPECT_EQ(at.x, p.portrait.x);
        EXPECT_EQ(at.y, p.portrait.y);
        at = PreviewPosition(p.client, DMORIENT_LANDSCAPE);
        EXPECT_EQ(at.x, p.landscape.x);
        EXPECT_EQ(at.y, p.landscape.y);
    }
    // Portrait pictures start at 2000 and landscape ones at 2006, each followed by the offset of
    // the paper from 257: paper 260 in landscape is 2006 + 3 = 2009. Unknown papers (9 and 300)
    // use the first picture of their orientation, and orientation 0 counts as landscape.
    struct Picture {
        short paper, orientation;
        UINT bitmap;
    } pictures[] = {
        {257, 1, 2000}, {258, 1, 2001}, {262, 1, 2005}, {260, 2, 2009},
        {262, 2, 2011}, {9, 1, 2000},   {300, 2, 2006}, {259, 0, 2008},
    };
    for (const Picture& p : pictures)
        EXPECT_EQ(PreviewBitmapId(p.paper, p.orientation), p.bitmap)
            << p.paper << "/" << p.orientation;
}

TEST(Centring, MiddleOfTheOwnerTwoFifthsDownAndKeptOnTheScreen) {
    struct Case {
        int ownerX, ownerY, ownerW, ownerH;
        bool keptRight;  // the owner sits at the screen's bottom right corner
    } cases[] = {{100, 100, 600, 400, false}, {900, 700, 600, 400, true}};
    for (const Case& c : cases) {
        HWND owner =
            CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, c.ownerX, c.ownerY,
                            c.ownerW, c.ownerH, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        RECT box{};
        // The rectangle is taken while the box is open, because its window is gone once
        // ShowAboutBox returns.
        plat::OnDialogShown([&](HWND about) {
            GetWindowRect(about, &box);
            plat::PressDialogButton(about, IDC_ABOUT_OK);
        });
        EXPECT_EQ(ShowAboutBox(owner), IDOK);
        plat::OnDialogShown({});
        const int w = box.right - box.left, h = box.bottom - box.top;
        if (c.keptRight) {
            // The centred place would run off the screen here, so the box is pushed back until its
            // right and bottom edges touch the screen's.
            EXPECT_EQ(box.left, GetSystemMetrics(SM_CXSCREEN) - w);
            EXPECT_EQ(box.top, GetSystemMetrics(SM_CYSCREEN) - h);
        } else {
            // With a box of 300 by 200, the owner at (100,100) sized 600 by 400 would give left
            // 100 + 300 / 2 = 250 and top 100 + 200 * 2 / 5 = 180.
            EXPECT_EQ(box.left, c.ownerX + (c.ownerW - w) / 2);
            EXPECT_EQ(box.top, c.ownerY + (c.ownerH - h) * 2 / 5);
        }
        DestroyWindow(owner);
    }
}

// Runs the document page in a real modal sheet. The page works on data_.devMode while it is shown,
// and OK copies the result to out_, so a test can look at the live settings and at the delivered
// ones separately.
class DocumentPageTest : public testing::Test {
protected:
    void SetUp() override {
        std::memset(&data_, 0, sizeof data_);
        FillDefaultDevMode(&data_.devMode, u"Tessaro 200");
        // The output buffer is handed over as a plain DEVMODEW, but its size covers the whole
        // PIVDEVMODE, so the driver's own margin field behind the public part fits as well.
        data_.pdmOut = reinterpret_cast<PDEVMODEW>(&out_);
        data_.cbOut = sizeof out_;
    }
    // Hooks capture locals of the test by reference, so none may outlive it.
    void TearDown() override { plat::OnDialogShown({}); }

    // Shows the page in a modal sheet; `act` runs once it is up, then the sheet
    // is closed with `button`.
    INT_PTR Show(const std::function<void(HWND sheet, HWND page)>& act, int button = PSBTN_OK) {
        // A fresh page is created for each call because the property sheet destroys its pages when
        // it closes. A test that shows the sheet twice therefore cannot reuse the handle.
        HPROPSHEETPAGE page = CreateDocumentPage(&data_);
        EXPECT_NE(page, nullptr);
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // PSH_PROPTITLE adds the word "Properties" to the caption, which is why the rendering test
        // looks for "Tessaro 200 Properties".
        header.dwFlags = PSH_NOAPPLYNOW | PSH_PROPTITLE;
        header.pszCaption = u"Tessaro 200";
        header.nPages = 1;
        header.phpage = &page;
        // PropertySheetW blocks until the sheet closes, so all the work on the controls has to
        // happen in this hook, registered beforehand.
        plat::OnDialogShown([&](HWND sheet) {
            HWND shown = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            act(sheet, shown);
            // Ends the modal loop. An ASSERT that fails inside act returns from act alone, so this
            // line still runs and the test does not hang.
            SendMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
        });
        return PropertySheetW(&header);
    }

    // IsWindowVisible also takes the parents into account, so the answer means something only
    // while the sheet is up.
    static bool Visible(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)); }
    static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)); }
    static std::u16string Text(HWND page, int id) {
        WCHAR text[64] = {};
        GetDlgItemTextW(page, id, text, 64);
        return text;
    }
    static void Type(HWND page, int id, const char16_t* text) {
        HWND edit = GetDlgItem(page, id);
        // Selects the whole text, so the typed characters replace the old number instead of being
        // added to it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        plat::TypeText(edit, text);
    }

    DOCUMENTPAGEDATA data_;
    // Starts zeroed, and each test gets its own fixture object, so a dmSize of 0 at the end proves
    // that nothing was delivered.
    PIVDEVMODE out_{};
};

// Entries follow the paper codes, 257 being entry 0 and 262 entry 5. Paper 9 is not in the list
// and is displayed as entry 0, but its code must survive, because showing the page is not a choice
// by the user.
TEST_F(DocumentPageTest, PrintModeChoosesTheListEntryAndTheMarginControls) {
    struct Case {
        short paper;
        int entry;
        bool margin;
    } cases[] = {{257, 0, false}, {258, 1, true},  {259, 2, true}, {260, 3, true},
                 {261, 4, true},  {262, 5, false}, {9, 0, false}};
    for (const Case& c : cases) {
        // Set before the page is created, since the controls take their initial state from these
        // settings.
        data_.devMode.dm.dmPaperSize = c.paper;
        Show(
            [&](HWND, HWND page) {
                EXPECT_EQ(SendDlgItemMessageW(page, IDC_PRINT_MODE, CB_GETCURSEL, 0, 0), c.entry);
                EXPECT_EQ(SendDlgItemMessageW(page, IDC_PRINT_MODE, CB_GETCOUNT, 0, 0), 6);
                for (int id : {IDC_MARGIN_SLIDER, IDC_MARGIN_LABEL, IDC_MARGIN_VALUE})
                    EXPECT_EQ(Visible(page, id), c.margin) << c.paper << " control " << id;
            },
            PSBTN_CANCEL);
        // Until the user picks an entry, the paper code stays as it came.
        EXPECT_EQ(data_.devMode.dm.dmPaperSize, c.paper);
    }
    // Picking entries: the twenty-picture mode hides the margin, four pictures show it.
    Show([&](HWND, HWND page) {
        HWND list = GetDlgItem(page, IDC_PRINT_MODE);
        ASSERT_TRUE(plat::ChooseListItem(list, 5));
        // The choice reaches the settings at once, not on OK: entry 5 is 257 + 5 = 262.
        EXPECT_EQ(data_.devMode.dm.dmPaperSize, 262);
        EXPECT_FALSE(Visible(page, IDC_MARGIN_SLIDER));
        ASSERT_TRUE(plat::ChooseListItem(list, 3));
        EXPECT_EQ(data_.devMode.dm.dmPaperSize, 260);
        EXPECT_TRUE(Visible(page, IDC_MARGIN_VALUE));
    });
    EXPECT_EQ(out_.dm.dmPaperSize, 260);
}

// Out-of-range input is corrected while typing: 35 becomes 20 and 0 becomes 1. The arrows wrap
// instead, so the steps depend on each other: the typed 0 leaves 1, down from 1 gives 20, and up
// from 20 gives 1 again.
TEST_F(DocumentPageTest, CopiesStayWithinOneToTwentyAndTheArrowsWrap) {
    data_.devMode.dm.dmCopies = 3;
    Show([&](HWND, HWND page) {
        EXPECT_EQ(Text(page, IDC_COPIES), u"3");
        Type(page, IDC_COPIES, u"35");
        EXPECT_EQ(Text(page, IDC_COPIES), u"20");
        Type(page, IDC_COPIES, u"0");
        EXPECT_EQ(Text(page, IDC_COPIES), u"1");
        HWND arrows = GetDlgItem(page, IDC_UPDOWN);
        ASSERT_NE(arrows, nullptr);
        EXPECT_EQ(plat::UpDownUserClick(arrows, false), 20);  // below 1 wraps to 20
        EXPECT_EQ(Text(page, IDC_COPIES), u"20");
        EXPECT_EQ(plat::UpDownUserClick(arrows, true), 1);
        Type(page, IDC_COPIES, u"7");
    });
    EXPECT_TRUE(data_.bApplied);
    EXPECT_EQ(data_.devMode.dm.dmCopies, 7);
    EXPECT_EQ(out_.dm.dmCopies, 7);
}

// Follows one change through each place that has to show it: the control, the live settings, the
// painted preview and, after OK, the output buffer.
TEST_F(DocumentPageTest, OrientationAndMarginReachThePreviewTheTextAndTheOutput) {
    data_.devMode.dm.dmPaperSize = 259;
    data_.devMode.wMargin = 24;
    Show([&](HWND, HWND page) {
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_PORTRAIT), BST_CHECKED);
        EXPECT_EQ(Text(page, IDC_MARGIN_VALUE), u"0.08 in");
        HWND slider = GetDlgItem(page, IDC_MARGIN_SLIDER);
        EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 12);
        EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 96);
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 24);

        // The slider's text follows when the slider paints itself.
        EXPECT_EQ(plat::TrackbarUserDrag(slider, 48), 48);
        // UpdateWindow paints only when part of the window is marked invalid, so the invalidation
        // has to come first. 48 dots at 300 per inch then read 0.16 in.
        InvalidateRect(slider, nullptr, TRUE);
        UpdateWindow(slider);
        EXPECT_EQ(Text(page, IDC_MARGIN_VALUE), u"0.16 in");

        ASSERT_TRUE(plat::PressDialogButton(page, IDC_LANDSCAPE));
        EXPECT_EQ(data_.devMode.dm.dmOrientation, DMORIENT_LANDSCAPE);
        // Forces the pending repaint now, so that the records read below belong to the landscape
        // picture.
        UpdateWindow(page);
        RECT client{};
        GetClientRect(page, &client);
        // The place is computed from the actual client size, because the page's size in pixels
        // depends on the dialog font.
        const POINT at = PreviewPosition(client, DMORIENT_LANDSCAPE);
        std::string painted = plat::DumpRecords(plat::LastPaintRecords(page));
        EXPECT_NE(painted.find("BitBlt (" + std::to_string(at.x) + "," + std::to_string(at.y)),
                  std::string::npos)
            << painted;
        // Paper 259 in landscape is 2006 + 2 = 2008, and a lying picture is 60 wide and 40 high.
        EXPECT_NE(painted.find("bitmap 2008 60x40"), std::string::npos) << painted;
    });
    EXPECT_EQ(out_.dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out_.wMargin, 48);
    EXPECT_EQ(out_.dm.dmPaperSize, 259);
}

// The arrows and the About button are locked along with the settings, so even the press on About
// has to be refused.
TEST_F(DocumentPageTest, WithoutPermissionEveryControlIsDisabled) {
    data_.bNoPermission = TRUE;
    Show(
        [&](HWND, HWND page) {
            for (int id : {IDC_COPIES, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_PRINT_MODE, IDC_ABOUT,
                           IDC_MARGIN_SLIDER, IDC_MARGIN_LABEL, IDC_MARGIN_VALUE, IDC_UPDOWN})
                EXPECT_FALSE(Enabled(page, id)) << id;
            EXPECT_FALSE(plat::PressDialogButton(page, IDC_ABOUT));
        },
        PSBTN_CANCEL);
    EXPECT_FALSE(data_.bApplied);
    EXPECT_EQ(out_.dm.dmSize, 0);  // nothing written on cancel
}

// Paper 258 is used because it shows the margin controls; their text "0.08 in" comes from the
// default margin of 24 dots.
TEST_F(DocumentPageTest, RendersInTheUsersLanguage) {
    data_.devMode.dm.dmPaperSize = 258;
    std::string shown, about;
    Show(
        [&](HWND sheet, HWND page) {
            shown = plat::RenderWindow(sheet);
            // The About box opens on top of the running sheet and needs a hook of its own. It is
            // set after the sheet has been rendered and before About is pressed, since that press
            // returns only when the box has closed again.
            plat::OnDialogShown([&](HWND box) {
                about = plat::RenderWindow(box);
                plat::PressDialogButton(box, IDC_ABOUT_OK);
            });
            EXPECT_TRUE(plat::PressDialogButton(page, IDC_ABOUT));
        },
        PSBTN_CANCEL);
    for (const char* text :
         {"\"Tessaro 200 Properties\"", "\"Copies\"", "\"&Portrait\" ", "\"&Landscape\"",
          "6 x 4 in, white border", "\"Printing margin setting\"", "\"0.08 in\"", "\"About ...\""})
        EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    EXPECT_NE(about.find("\"Version 2.6\""), std::string::npos) << about;
    EXPECT_NE(about.find("\"Tessaro Printer Driver\""), std::string::npos) << about;
}

// The whole document road: the driver's entry asks for a prompt, the common
// property-sheet library (loaded by name) shows the page, the user picks four
// pictures and a landscape page, and OK hands the settings back.
TEST_F(DocumentPageTest, DocumentPropertiesPromptThroughTheLibrary) {
    plat::OnDialogShown([&](HWND sheet) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_NE(page, nullptr);
        // Entry 3 stands for paper 260, the value expected in the output below.
        EXPECT_TRUE(plat::ChooseListItem(GetDlgItem(page, IDC_PRINT_MODE), 3));
        EXPECT_TRUE(plat::PressDialogButton(page, IDC_LANDSCAPE));
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    PIVDEVMODE out{};
    // No input settings are passed, so what comes back is the driver's starting point plus the two
    // choices made in the hook.
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, const_cast<LPWSTR>(u"Tessaro 200"),
                                    reinterpret_cast<PDEVMODEW>(&out), nullptr,
                                    DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(out.dm.dmPaperSize, 260);
    EXPECT_EQ(out.dm.dmOrientation, DMORIENT_LANDSCAPE);
    // The driver's own data behind the public DEVMODEW takes four bytes.
    EXPECT_EQ(out.dm.dmDriverExtra, 4);
}

}  // namespace
