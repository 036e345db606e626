// The about, information and help dialogs driven as a user would: what they show,
// which buttons they offer, and what their exports and log requests do.
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "AboutDlg.h"
#include "DeviceControl.h"
#include "DeviceInformation.h"
#include "HelpDlg.h"
#include "InfoDlg.h"
#include "InfoResourceIds.h"
#include "InfoResources.h"
#include "Printers.h"
#include "machine/CommonDialogs.h"
#include "machine/Dialogs.h"
#include "machine/Paths.h"
#include "machine/Prompts.h"

namespace {

// Reads up to 511 characters. The buffer starts zeroed, so a control that is missing or has no
// text gives an empty string and the comparison simply fails.
std::string Text(HWND dialog, int id) {
    CHAR text[512] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Tests the control's own WS_VISIBLE bit, which does not depend on whether the parent is shown, as
// IsWindowVisible would. A control that does not exist counts as hidden.
bool Visible(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    return control != nullptr && (::GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Runs the dialog with `user` acting once it is up; the user closes it.
template <typename Dialog>
INT_PTR RunWith(Dialog& dialog, std::function<void(HWND)> user) {
    // Set before DoModal, which does not return until the dialog ends. The IDOK press after `user`
    // is what ends it, so `user` must not close the dialog itself.
    plat::OnDialogShown([&](HWND hDlg) {
        user(hDlg);
        plat::PressDialogButton(hDlg, IDOK);
    });
    INT_PTR result = dialog.DoModal();
    // The callback captures `user` by reference. Left in place, it would refer to an object that
    // is gone by the time another dialog is shown.
    plat::OnDialogShown({});
    return result;
}

class InfoDialogs : public testing::Test {
protected:
    void SetUp() override {
        RegisterInformationResources();
        plat::ResetPrompts();
        plat::ResetCommonDialogs();
        identity_.versionString = [](LPCSTR key, CString& value) {
            if (std::string(key) == "CompanyName") return FALSE;
            value = std::string(key) == "FileDescription" ? "VqAgent" : "(c) 2026";
            return TRUE;
        };
        identity_.productVersion = [](WORD v[4]) {
            v[0] = 2, v[1] = 1, v[2] = 0, v[3] = 3;
            return TRUE;
        };
        // Assigned once both callbacks are in place, so that controls made from parts_ name the
        // same agent as dialogs made from identity_.
        parts_.identity = identity_;
    }
    // Prompt records outlive a test, so they are dropped here as well as in SetUp and cannot be
    // counted by a later test.
    void TearDown() override { plat::ResetPrompts(); }

    // The agent as the dialogs name it, and its controls without status windows.
    CAgentIdentity identity_;
    // The tests pass this to each control they make, so identity changes meant for a control must
    // be made here before it is constructed.
    CDeviceControlParts parts_;
};

TEST_F(InfoDialogs, AboutShowsTheAgentAndEveryPrinter) {
    CPrinters printers(parts_);
    printers.Add("One", std::make_unique<CDeviceControl>(parts_, nullptr, "One", "FILE:", "FILE:"));
    printers.Add("Two", std::make_unique<CDeviceControl>(parts_, nullptr, "Two", "LPT1:", "LPT1:"));
    CAboutDlg dialog(identity_, &printers);
    // Counted inside the callback, while the tree's window exists, and checked after the dialog
    // has closed.
    int roots = 0;
    RunWith(dialog, [&](HWND hDlg) {
        CHAR title[128] = {};
        ::GetWindowTextA(hDlg, title, sizeof title);
        EXPECT_STREQ(title, "About VqAgent");
        EXPECT_EQ(Text(hDlg, IDC_INFO_TEXT1), "VqAgent version 2.1");
        EXPECT_EQ(Text(hDlg, IDC_INFO_TEXT2), "(c) 2026 ???");
        EXPECT_EQ(Text(hDlg, IDC_INFO_BUTTON1), "Export...");
        EXPECT_EQ(Text(hDlg, IDOK), "Close");
        CTreeCtrl& tree = dialog.GetTree();
        // Walks the top level only; each printer adds one root item, whatever lies below it.
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) ++roots;
    });
    EXPECT_EQ(roots, 2);
}

TEST_F(InfoDialogs, LogsOnlyForUsbAndOnlyWhenConnected) {
    struct {
        const char* port;
        const char* link;
        // The null link stands for a USB printer that is not plugged in. Its Logs button is still
        // offered; pressing it is what brings the message.
        bool logs;
    } cases[] = {{"FILE:", "FILE:", false}, {"USB007", nullptr, true}};
    for (const auto& c : cases) {
        CDeviceControl control(parts_, nullptr, "Desk", c.port, c.link);
        CDeviceInformation information;
        CInfoDlg dialog(&control, &information);
        RunWith(dialog, [&](HWND hDlg) {
            EXPECT_EQ(Visible(hDlg, IDC_INFO_BUTTON2), c.logs) << c.port;
            // The caption is checked in both cases: a hidden button still has its text.
            EXPECT_EQ(Text(hDlg, IDC_INFO_BUTTON2), "Logs...");
            EXPECT_TRUE(dialog.GetTree().GetRootItem() != nullptr);
            // The buttons stand 10 pixels from the right edge, at least 70 x 23.
            RECT client, button;
            ::GetClientRect(hDlg, &client);
            ::GetWindowRect(::GetDlgItem(hDlg, IDC_INFO_BUTTON1), &button);
            ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&button), 2);
            // Client coordinates are needed here. The rectangle was mapped from screen coordinates
            // as two points, so both its corners moved to the dialog's client area.
            EXPECT_EQ(button.right, client.right - 10);
            EXPECT_EQ(button.top, 10);
            EXPECT_GE(button.right - button.left, 70);
            EXPECT_GE(button.bottom - button.top, 23);
            // Pressed in the USB case alone, which is why exactly one prompt is expected after
            // both cases have run.
            if (c.logs) {
                EXPECT_TRUE(plat::PressDialogButton(hDlg, IDC_INFO_BUTTON2));
            }
        });
    }
    // The unplugged USB printer: the message and no file dialog.
    auto prompts = plat::PromptRecords();
    // An assertion rather than an expectation, since the next line indexes the first record.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, u"Device is not connected");
    EXPECT_TRUE(plat::FileDialogRecords().empty());
}

TEST_F(InfoDialogs, ExportWritesTheFileOrTellsWhyNot) {
    CDeviceControl control(parts_, nullptr, "Desk", "FILE:", "FILE:");
    CDeviceInformation information;
    CInfoDlg dialog(&control, &information);
    // The answers are used in the order pushed: the first press of Export gets the path that can
    // be written, the second the one whose folder does not exist.
    plat::PushFileDialogAnswer(u"C:\\Desk.Info");
    plat::PushFileDialogAnswer(u"C:\\Nowhere\\Desk.Info");
    RunWith(dialog, [&](HWND hDlg) {
        EXPECT_TRUE(plat::PressDialogButton(hDlg, IDC_INFO_BUTTON1));
        // The press itself succeeds although the export fails; the failure shows only in the
        // prompt.
        EXPECT_TRUE(plat::PressDialogButton(hDlg, IDC_INFO_BUTTON1));
    });
    auto files = plat::FileDialogRecords();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0].save);
    EXPECT_EQ(files[0].defExt, u"Info");
    EXPECT_EQ(files[0].initialFile, u"*.Info");
    ASSERT_EQ(files[0].filters.size(), 2u);
    EXPECT_EQ(files[0].filters[0].first, u"Info Files (*.Info)");
    EXPECT_EQ(files[0].filters[1].first, u"All Files (*.*)");
    std::ifstream written(plat::WindowsToHostPath(u"C:\\Desk.Info"), std::ios::binary);
    EXPECT_TRUE(written.good());
    // The first byte of the UTF-16LE mark FF FE. get() returns an int, so 0xFF stays distinct from
    // end of file, which is negative.
    EXPECT_EQ(written.get(), 0xFF);
    auto prompts = plat::PromptRecords();
    // One prompt for two exports: the successful one says nothing.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].text.find(u"C:\\Nowhere\\Desk.Info"), std::u16string::npos);
    // Error 3 is ERROR_PATH_NOT_FOUND, the system's reason for a missing folder.
    EXPECT_NE(prompts[0].text.find(u"(error 3)"), std::u16string::npos);
}

TEST_F(InfoDialogs, HelpShowsItsTextOnTheBackgroundSet) {
    const struct {
        const char* what;
        std::function<BOOL(LPCSTR, COLORREF*)> setting;
        COLORREF background;
    } cases[] = {
        {"no colour set", {}, ::GetSysColor(COLOR_BTNFACE)},
        {"a background set",
         [](LPCSTR name, COLORREF* color) {
             // Answers for this one name only, so a dialog that asked for another setting would
             // get no colour.
             if (std::string(name) != "BkColor") return FALSE;
             *color = RGB(1, 2, 3);
             return TRUE;
         },
         RGB(1, 2, 3)},
    };
    for (const auto& c : cases) {
        // Set before the dialog is constructed from identity_. The empty function of the first
        // case means that there is no source of settings, and the system's button face colour is
        // used.
        identity_.colorSetting = c.setting;
        CHelpDlg dialog(identity_);
        dialog.SetText("- To cancel printing, click \"Cancel\".");
        RunWith(dialog, [&](HWND hDlg) {
            EXPECT_EQ(Text(hDlg, IDC_INFO_TEXT1), "- To cancel printing, click \"Cancel\".");
            EXPECT_EQ(dialog.GetDialogBkColor(), c.background) << c.what;
            EXPECT_FALSE(::SendMessageA(hDlg, WM_HELP, 0, 0));
        });
    }
}

}  // namespace
