// The common property-sheet library as a driver meets it: loaded by name, its
// function called with each reason in turn, pages added through the callback,
// the sheet shown modally and closed by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <compstui.h>
#include <prsht.h>
#include <windows.h>

#include "machine/Dialogs.h"

namespace {

template <typename T>
T Entry(HMODULE module, const char* name) {
    // A missing export stays null through both casts; SetUp checks the three pointers before a
    // test uses them.
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loads the library by name for one test's life; the entry points are valid until the destructor
// frees it. If loading fails they stay null and there is nothing to free.
struct Library {
    HMODULE module = LoadLibraryW(u"compstui.dll");
    PFNCOMMONPROPERTYSHEETUIW show = nullptr;
    PFNGETCPSUIUSERDATA getData = nullptr;
    PFNSETCPSUIUSERDATA setData = nullptr;
    Library() {
        if (!module) return;
        show = Entry<PFNCOMMONPROPERTYSHEETUIW>(module, "CommonPropertySheetUIW");
        getData = Entry<PFNGETCPSUIUSERDATA>(module, "GetCPSUIUserData");
        setData = Entry<PFNSETCPSUIUSERDATA>(module, "SetCPSUIUserData");
    }
    ~Library() {
        if (module) FreeLibrary(module);
    }
};

// What the driver function does and what it saw.
struct Driver {
    // The page record points into these bytes with PSP_DLGINDIRECT, so they must outlive the shown
    // sheet; the fixture holds them through its Driver.
    std::vector<BYTE> page = plat::DialogTemplate{
        u"Page",
        WS_CHILD | DS_CONTROL,
        0,
        0,
        150,
        80,
        {8, u"MS Shell Dlg"},
        {{plat::kDlgStatic, u"text", 10, 4, 4, 60,
          10}}}.Bytes();
    int pagesToAdd = 1;
    // What DriverUI returns from INIT: a value above 0 accepts, 0 or less makes the library give
    // up before showing a sheet.
    LONG initAnswer = 1;
    WORD headerFlags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
    const char16_t* title = u"Printer";
    bool child = false;             // also add a child function
    ULONG_PTR resultOnDestroy = 7;  // Result set in DESTROY
    std::vector<std::string> log;
    LONG_PTR lastAnswer = 0;
};
// The callbacks are plain functions, so they find the running test's Driver here. SetUp points it
// at the fixture's and TearDown clears it; calling DriverUI or ChildUI outside that span would
// dereference null.
Driver* gDriver = nullptr;

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the rest leaves
// them to default handling.
INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

PROPSHEETPAGEW PageRecord(Driver& d) {
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.dwFlags = PSP_DLGINDIRECT;
    psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(d.page.data());
    psp.pfnDlgProc = PageProc;
    return psp;
}

// Logs the reason number, so a run reads child:0 for INIT and child:2 for DESTROY. It adds one
// page in INIT and reports CPSUI_OK in DESTROY, naming its own handle, which the library turns
// into a SET_RESULT call on DriverUI.
LONG CALLBACK ChildUI(PPROPSHEETUI_INFO info, LPARAM lParam) {
    Driver& d = *gDriver;
    d.log.push_back("child:" + std::to_string(info->Reason));
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        EXPECT_EQ(info->lParamInit, 42);
        PROPSHEETPAGEW psp = PageRecord(d);
        EXPECT_NE(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                        reinterpret_cast<LPARAM>(&psp), 0),
                  0);
    } else if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
        EXPECT_EQ(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT,
                                        reinterpret_cast<LPARAM>(info->hComPropSheet), CPSUI_OK),
                  1);
    }
    (void)lParam;
    return 1;
}

LONG CALLBACK DriverUI(PPROPSHEETUI_INFO info, LPARAM lParam) {
    Driver& d = *gDriver;
    EXPECT_EQ(info->cbSize, sizeof(PROPSHEETUI_INFO));
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            d.log.push_back("init");
            EXPECT_EQ(info->lParamInit, lParam);
            for (int i = 0; i < d.pagesToAdd; ++i) {
                PROPSHEETPAGEW psp = PageRecord(d);
                HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
                d.lastAnswer =
                    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                          reinterpret_cast<LPARAM>(page), 0);
                EXPECT_GT(d.lastAnswer, 0);
            }
            if (d.child) {
                EXPECT_NE(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                                reinterpret_cast<LPARAM>(ChildUI), 42),
                          0);
            }
            // The child's INIT has already run inside the add call above, so its page counts: one
            // page of the driver's own and the child's one give 2.
            EXPECT_EQ(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0),
                      d.pagesToAdd + (d.child ? 1 : 0));
            // Handles that are not the library's are refused.
            int stack = 0;
            EXPECT_EQ(info->pfnComPropSheet(&stack, CPSFUNC_GET_PAGECOUNT, 0, 0),
                      ERR_CPSUI_INVALID_PDATA);
            EXPECT_EQ(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_DMPUB_HIDEBITS, 0, 0),
                      ERR_CPSUI_FUNCTION_NOT_IMPLEMENTED);
            // Checked again in DESTROY, which shows that the library passes the same record from
            // call to call.
            info->UserData = 99;
            return d.initAnswer;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            d.log.push_back("header");
            auto* h = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
            EXPECT_EQ(h->cbSize, sizeof(PROPSHEETUI_INFO_HEADER));
            h->Flags = d.headerFlags;
            h->pTitle = const_cast<LPWSTR>(d.title);
            h->IconID = IDI_CPSUI_PRINTER;
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT: {
            auto* sr = reinterpret_cast<SETRESULT_INFO*>(lParam);
            d.log.push_back("result:" + std::to_string(sr->Result));
            // Kept just until DESTROY, which overwrites it with resultOnDestroy: in the cancel
            // test the child's 1 gives way to 0.
            info->Result = static_cast<ULONG_PTR>(sr->Result);
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY:
            d.log.push_back("destroy:" + std::to_string(lParam));
            EXPECT_EQ(info->UserData, 99u);
            info->Result = d.resultOnDestroy;
            return 1;
        default:
            d.log.push_back("other");
            return -1;
    }
}

using Lines = std::vector<std::string>;

class CommonPropertySheetTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib_.module, nullptr);
        ASSERT_TRUE(lib_.show && lib_.getData && lib_.setData);
        gDriver = &driver_;
    }
    void TearDown() override {
        // The tests' lambdas capture their locals by reference, so the hook is emptied before
        // another dialog could call it with those locals gone.
        plat::OnDialogShown({});
        gDriver = nullptr;
    }
    Library lib_;
    Driver driver_;
};

TEST_F(CommonPropertySheetTest, OkRunsEveryReasonAndGivesTheDriversResult) {
    std::u16string caption;
    int pages = 0;
    // show() blocks in the modal sheet, so the look at the open window and the button press happen
    // in this hook; without the press the call would not return.
    plat::OnDialogShown([&](HWND sheet) {
        WCHAR text[64] = {};
        GetWindowTextW(sheet, text, 64);
        caption = text;
        // 1 when the first page has a window, 0 when it has none; it is no count of pages.
        pages = static_cast<int>(SendMessageW(sheet, PSM_INDEXTOHWND, 0, 0) != 0);
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    DWORD result = 0;
    EXPECT_EQ(lib_.show(nullptr, DriverUI, 1234, &result), CPSUI_OK);
    EXPECT_EQ(result, 7u);
    EXPECT_EQ(driver_.log, (Lines{"init", "header", "destroy:1"}));
    // The driver's title is just "Printer"; the rest comes from PSUIHDRF_PROPTITLE, which the
    // library passes on as PSH_PROPTITLE.
    EXPECT_EQ(caption, u"Printer Properties");
    EXPECT_EQ(pages, 1);
}

TEST_F(CommonPropertySheetTest, CancelTellsDestroyAndAChildReportsToItsParent) {
    driver_.child = true;
    driver_.resultOnDestroy = 0;
    int pageCount = 0;
    // PSM_INDEXTOPAGE answers 0 past the last page, so the loop ends at the number of pages.
    plat::OnDialogShown([&](HWND sheet) {
        while (SendMessageW(sheet, PSM_INDEXTOPAGE, static_cast<WPARAM>(pageCount), 0)) ++pageCount;
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    DWORD result = 5;
    EXPECT_EQ(lib_.show(nullptr, DriverUI, 1, &result), CPSUI_CANCEL);
    EXPECT_EQ(pageCount, 2);
    // The child ends first and its report reaches the parent before the parent ends.
    EXPECT_EQ(driver_.log,
              (Lines{"init", "child:0", "header", "child:2", "result:1", "destroy:0"}));
    EXPECT_EQ(result, 0u);
}

TEST_F(CommonPropertySheetTest, RefusedInitAndEmptySheetsAreNotShown) {
    bool shown = false;
    plat::OnDialogShown([&](HWND) { shown = true; });
    // A refused INIT ends with no header request and no DESTROY for the refusing function. With no
    // pages the header is still asked for, since the library looks at the page list after that,
    // and DESTROY comes with 0.
    struct Case {
        LONG initAnswer;
        int pages;
        LONG expected;
        Lines log;
    } cases[] = {
        {-1, 1, ERR_CPSUI_GETLASTERROR, {"init"}},
        {1, 0, ERR_CPSUI_NO_PROPSHEETPAGE, {"init", "header", "destroy:0"}},
    };
    for (const Case& c : cases) {
        driver_.log.clear();
        driver_.initAnswer = c.initAnswer;
        driver_.pagesToAdd = c.pages;
        DWORD result = 3;
        EXPECT_EQ(lib_.show(nullptr, DriverUI, 0, &result), c.expected);
        EXPECT_EQ(driver_.log, c.log);
        // resultOnDestroy is still 7 here, but on these two paths the library keeps the
        // CPSUI_CANCEL it wrote at the start.
        EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));  // a sheet never shown
    }
    EXPECT_FALSE(shown);
    EXPECT_EQ(lib_.show(nullptr, nullptr, 0, nullptr), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CommonPropertySheetTest, UserDataBelongsToAWindow) {
    HWND a = CreateWindowExW(0, u"Static", u"a", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    HWND b = CreateWindowExW(0, u"Static", u"b", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(lib_.getData(a), 0u);
    EXPECT_TRUE(lib_.setData(a, 0x1234));
    EXPECT_TRUE(lib_.setData(b, 0x5678));
    EXPECT_EQ(lib_.getData(a), 0x1234u);
    EXPECT_EQ(lib_.getData(b), 0x5678u);
    DestroyWindow(a);
    DestroyWindow(b);
    // Cleared so that the error read below must come from the setData call.
    SetLastError(0);
    EXPECT_FALSE(lib_.setData(a, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(lib_.getData(a), 0u);
}

}  // namespace
