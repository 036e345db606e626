// Flashwick's resources: each dialog template makes its controls with the numbers
// and classes its dialog joins, and both icons load.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "FlashwickResourceIds.h"
#include "FlashwickResources.h"
#include "ctrlvane/CtrlvaneClasses.h"

namespace {

// Returning FALSE leaves each message to the dialog manager's default handling, so the controls
// found below come from the template alone, without the dialog class that normally joins them.
INT_PTR CALLBACK PlainProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The buffer starts zeroed, so a failed GetClassNameW yields an empty string and the comparison in
// the test fails. A name longer than 63 characters would be cut.
std::u16string ClassOf(HWND h) {
    WCHAR name[64] = {};
    GetClassNameW(h, name, 64);
    return name;
}

TEST(FlashwickResourcesTest, TemplatesMakeTheControlsTheirDialogsJoin) {
    RegisterFlashwickResources();
    RegisterFlashwickResources();  // once is enough
    struct Control {
        int id;
        std::u16string cls;
    };
    struct Case {
        int dialog;
        std::vector<Control> controls;
    };
    const std::u16string label = CTRLVANE_LABEL_CLASSW;
    // Each row must list the template's full set of controls, because the number of entries is
    // compared too: the first dialog has to make exactly 7 children.
    const Case cases[] = {
        {IDD_FIRMWAREUPDATE_DIALOG,
         {{1037, u"Static"},
          {1004, u"Static"},
          {1003, u"Edit"},
          {1005, u"Button"},
          {1002, u"Button"},
          {1011, u"Button"},
          {1046, u"Button"}}},
        {IDD_CHECKMATCH_DIALOG,
         {{1019, u"Button"},
          {1022, u"Button"},
          {1038, u"Button"},
          {1018, u"Edit"},
          {1021, label},
          {1030, label},
          {1027, label},
          {1029, label},
          {1048, label},
          {1032, label},
          {1020, label},
          {1023, label},
          {1033, label},
          {1047, u"ListBox"},
          {IDOK, u"Button"}}},
        {IDD_GETREADYFORUPDATE_DIALOG,
         {{IDOK, u"Button"},
          {IDCANCEL, u"Button"},
          {1059, CTRLVANE_PROGRESSX_CLASSW},
          {1051, CTRLVANE_TOVALABEL_CLASSW}}},
        {IDD_LOADINGFIRMWARE_DIALOG, {{1044, PROGRESS_CLASSW}, {1045, u"Static"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // This creates a modeless dialog, which returns at once without a message loop and lives
        // until DestroyWindow. A control class that is not registered normally makes the creation
        // fail and return null.
        HWND dlg = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.dialog),
                                      nullptr, PlainProc, 0);
        ASSERT_NE(dlg, nullptr) << GetLastError();
        int children = 0;
        // Walks the direct children only, starting at the first and following its siblings.
        for (HWND h = GetWindow(dlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) ++children;
        // The count catches a control the table does not know; the lookups by number below catch a
        // missing one or one of another class.
        EXPECT_EQ(children, static_cast<int>(c.controls.size()));
        for (const Control& control : c.controls) {
            SCOPED_TRACE(control.id);
            HWND item = GetDlgItem(dlg, control.id);
            ASSERT_NE(item, nullptr);
            // The match is exact, case included.
            EXPECT_TRUE(ClassOf(item) == control.cls);
        }
        DestroyWindow(dlg);
    }
    for (int icon : {IDR_MAINFRAME, IDI_BROWSE})
        EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon)), nullptr) << icon;
}

}  // namespace
