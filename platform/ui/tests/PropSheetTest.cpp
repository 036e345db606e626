// Property sheets: a wizard walked forward and back, an OK/Apply sheet, a modeless
// ANSI sheet in a message loop, pages added and removed, and refused records.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <prsht.h>
#include <windows.h>

#include "DialogTestSupport.h"
#include "machine/Dialogs.h"
#include "machine/Render.h"
#include "win32/resource_script.h"
#include "machine/Windows.h"

namespace {

// Drives property sheets through the Win32 calls and checks which notifications the pages receive,
// in what order, and how the sheet renders. Page procedures and callbacks append lines to this
// shared log, and read their replies from gScripts, so a test scripts its pages before the sheet
// asks and then takes the log after each step. A modal sheet blocks its caller, so those tests do
// their work in the OnDialogShown hook and check the return value afterwards. Modeless sheets are
// driven straight from the test body.
dialogtest::Log gLog;

// What a page answers: queued results per notification, and the wizard buttons
// it asks for when it becomes active.
struct PageScript {
    // Keyed by notification code, and also by PSM_QUERYSIBLINGS, whose message number does not
    // collide with the PSN codes.
    std::map<UINT, std::deque<LRESULT>> answers;
    // Zero leaves the sheet's buttons as they are.
    DWORD wizardButtons = 0;
};
// Keyed by the name in a page's lParam. Looking up an unknown name adds an empty script, so a page
// without one answers 0 throughout.
std::map<std::string, PageScript> gScripts;

std::string CodeName(UINT code) {
    switch (code) {
        case PSN_SETACTIVE:
            return "SETACTIVE";
        case PSN_KILLACTIVE:
            return "KILLACTIVE";
        case PSN_APPLY:
            return "APPLY";
        case PSN_RESET:
            return "RESET";
        case PSN_WIZBACK:
            return "WIZBACK";
        case PSN_WIZNEXT:
            return "WIZNEXT";
        case PSN_WIZFINISH:
            return "WIZFINISH";
        case PSN_QUERYCANCEL:
            return "QUERYCANCEL";
        default:
            return std::to_string(code);
    }
}

// Each call uses up one queued answer, and an empty queue gives 0, which accepts the notification.
// With {0, 203} queued for PSN_WIZNEXT, the first Next gets 0, the second 203 and a third 0 again.
LRESULT Answer(const std::string& page, UINT code) {
    auto& queue = gScripts[page].answers[code];
    if (queue.empty()) return 0;
    LRESULT r = queue.front();
    queue.pop_front();
    return r;
}

// Valid only once WM_INITDIALOG has stored the name pointer in DWLP_USER. The pointer is not
// copied, so the string must outlive the page window.
std::string PageName(HWND page) {
    return reinterpret_cast<const char*>(GetWindowLongPtrW(page, DWLP_USER));
}

// Pages are named by their record's lParam; the record's layout is the same in
// both widths up to lParam.
INT_PTR CALLBACK PageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lp);
            // Must come before the log line below, because PageName reads this slot.
            SetWindowLongPtrW(h, DWLP_USER, psp->lParam);
            gLog.Add(PageName(h) + ":INIT");
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const PSHNOTIFY*>(lp);
            std::string name = PageName(h);
            std::string line = name + ":" + CodeName(n->hdr.code);
            // PSN_APPLY has a nonzero lParam when the sheet is closing through OK and zero for
            // Apply, which tells the two apart in the log.
            if (n->hdr.code == PSN_APPLY) line += n->lParam ? "(ok)" : "(apply)";
            gLog.Add(line);
            EXPECT_EQ(n->hdr.hwndFrom, GetParent(h));
            // The buttons are set during activation, so they are already right when the sheet is
            // next rendered or pressed.
            if (n->hdr.code == PSN_SETACTIVE && gScripts[name].wizardButtons)
                SendMessageW(GetParent(h), PSM_SETWIZBUTTONS, 0, gScripts[name].wizardButtons);
            // A dialog procedure's return value only says that the message was handled; the sheet
            // reads the real answer from DWLP_MSGRESULT. It is set last because messages handled
            // in between could overwrite it.
            SetWindowLongPtrW(h, DWLP_MSGRESULT, Answer(name, n->hdr.code));
            return TRUE;
        }
        // A zero answer passes the query to the next page, and a nonzero one ends it and becomes
        // the sender's result.
        case PSM_QUERYSIBLINGS: {
            std::string name = PageName(h);
            gLog.Add(name + ":QUERYSIBLINGS " + std::to_string(wp));
            SetWindowLongPtrW(h, DWLP_MSGRESULT, Answer(name, PSM_QUERYSIBLINGS));
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// Returning 1 matters for PSPCB_CREATE, where 0 would stop the page from being created. A message
// other than create or release is logged as ":?", so an unexpected call breaks the log comparison.
UINT CALLBACK PageCallbackW(HWND, UINT msg, PROPSHEETPAGEW* psp) {
    std::string name = reinterpret_cast<const char*>(psp->lParam);
    gLog.Add(name + (msg == PSPCB_CREATE ? ":CREATE" : msg == PSPCB_RELEASE ? ":RELEASE" : ":?"));
    return 1;
}

int CALLBACK SheetCallback(HWND hwnd, UINT msg, LPARAM) {
    // Other callback messages are ignored, and a missing window handle gets its own line so that
    // the comparison fails visibly.
    if (msg == PSCB_INITIALIZED) gLog.Add(hwnd ? "sheet:INITIALIZED" : "sheet:no window");
    return 0;
}

// Builds a child dialog holding one edit control that can take the focus. The title becomes the
// page's tab or wizard title unless the record overrides it with PSP_USETITLE.
std::vector<BYTE> PageBytes(const char16_t* title) {
    return plat::DialogTemplate{title,
                                WS_CHILD | DS_CONTROL,
                                0,
                                0,
                                200,
                                100,
                                {8, u"MS Shell Dlg"},
                                {{plat::kDlgEdit, u"", 10, 10, 10, 100, 12, WS_TABSTOP}}}
        .Bytes();
}

// Cuts the position and size off the rendered line, leaving the description. For "... at (5,6)
// 100x20 checked" the search for ") " lands on "100x20", and the next space leads to "checked".
// The window title must not contain ") " itself. With nothing after the size, the second find
// gives npos, npos + 1 wraps to 0 and the whole line comes back.
std::string FirstLine(HWND hwnd) {
    std::string all = plat::RenderWindow(hwnd);
    std::string line = all.substr(0, all.find('\n'));
    // What follows "at (x,y) wxh ".
    size_t size = line.find(") ") + 2;
    return line.substr(line.find(' ', size) + 1);
}

using Lines = std::vector<std::string>;

class PropSheetTest : public testing::Test {
protected:
    void SetUp() override {
        dialogtest::EnsureControls();
        // Drops lines left by an earlier test, so each test starts with an empty log.
        gLog.Take();
        gScripts.clear();
        // Counted after EnsureControls, so windows made by that call are not taken for leaks in
        // TearDown.
        windowsBefore_ = plat::WindowCount();
        welcome_ = PageBytes(u"Welcome");
        options_ = PageBytes(u"Options");
        done_ = PageBytes(u"Done");
        // The entries hold raw pointers into the three vectors, so those are filled first and must
        // not be resized while the resources are registered.
        data_ = {{plat::RT_DIALOG_ID, 201, 0, welcome_.data(), static_cast<DWORD>(welcome_.size())},
                 {plat::RT_DIALOG_ID, 202, 0, options_.data(), static_cast<DWORD>(options_.size())},
                 {plat::RT_DIALOG_ID, 203, 0, done_.data(), static_cast<DWORD>(done_.size())}};
        token_ = plat::RegisterModuleResources(kModule, {data_, {}, nullptr});
    }
    void TearDown() override {
        // The hooks capture locals of the test by reference, so the hook is cleared before
        // anything else can show a dialog.
        plat::OnDialogShown({});
        plat::UnregisterModuleResources(token_);
        EXPECT_EQ(plat::WindowCount(), windowsBefore_) << "a sheet outlived its test";
    }
    // Serves as a key: the templates are registered under this handle, and page records carry it
    // in hInstance to find ids 201 to 203.
    const HMODULE kModule = reinterpret_cast<HMODULE>(0x70736874);
    std::vector<BYTE> welcome_, options_, done_;
    std::vector<plat::ResourceData> data_;
    uint64_t token_ = 0;
    size_t windowsBefore_ = 0;
};

// Sends the press, so its effects are complete on return. The PropSheet_PressButton macro posts it
// instead.
LRESULT Press(HWND sheet, int button) {
    return SendMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

TEST_F(PropSheetTest, WizardWalksForwardAndBack) {
    const char* names[] = {"p1", "p2", "p3"};
    PROPSHEETPAGEW pages[3] = {};
    for (int i = 0; i < 3; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        // Without this flag pfnCallback would be ignored and the CREATE and RELEASE lines would be
        // missing.
        pages[i].dwFlags = PSP_USECALLBACK;
        pages[i].hInstance = kModule;
        pages[i].pszTemplate = MAKEINTRESOURCEW(201 + i);
        pages[i].pfnDlgProc = PageProc;
        pages[i].lParam = reinterpret_cast<LPARAM>(names[i]);
        pages[i].pfnCallback = PageCallbackW;
    }
    gScripts["p1"].wizardButtons = PSWIZB_NEXT;
    // The first Next gets 0 and goes to the following page; the second gets 203, a template id and
    // not an index.
    gScripts["p1"].answers[PSN_WIZNEXT] = {0, 203};  // then jump over p2
    gScripts["p2"].wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
    gScripts["p2"].answers[PSN_WIZNEXT] = {-1};  // stay
    gScripts["p3"].wizardButtons = PSWIZB_BACK | PSWIZB_FINISH;

    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    header.hInstance = kModule;
    header.pszCaption = u"Setup";
    header.nPages = 3;
    header.ppsp = pages;
    header.pfnCallback = SheetCallback;

    // The expectations below run only if the hook does, so this flag proves that they ran.
    bool shown = false;
    plat::OnDialogShown([&](HWND sheet) {
        shown = true;
        EXPECT_EQ(gLog.Take(),
                  (Lines{"sheet:INITIALIZED", "p1:CREATE", "p1:INIT", "p1:SETACTIVE"}));
        // Pages are made when first shown.
        EXPECT_EQ(SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0), 0);
        EXPECT_EQ(FirstLine(sheet),
                  "wizard page 1/3 \"Welcome\"; buttons: Back (disabled) | Next* | Cancel");

        // p1 asked for PSWIZB_NEXT alone, so this press must leave no line in the log. The next
        // Take would show it.
        Press(sheet, PSBTN_BACK);  // disabled: nothing
        Press(sheet, PSBTN_NEXT);
        EXPECT_EQ(gLog.Take(),
                  (Lines{"p1:WIZNEXT", "p1:KILLACTIVE", "p2:CREATE", "p2:INIT", "p2:SETACTIVE"}));
        HWND p2 = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        EXPECT_EQ(p2, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0)));
        EXPECT_TRUE(IsWindowVisible(p2));
        // Leaving a page hides its window but keeps it.
        EXPECT_FALSE(
            IsWindowVisible(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 0, 0))));

        Press(sheet, PSBTN_NEXT);  // the page says -1: stays
        EXPECT_EQ(gLog.Take(), (Lines{"p2:WIZNEXT"}));
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), p2);

        Press(sheet, PSBTN_BACK);
        // p1 gets no second CREATE or INIT, because its window still exists.
        EXPECT_EQ(gLog.Take(), (Lines{"p2:WIZBACK", "p2:KILLACTIVE", "p1:SETACTIVE"}));

        Press(sheet, PSBTN_NEXT);  // the page names page 203
        EXPECT_EQ(gLog.Take(),
                  (Lines{"p1:WIZNEXT", "p1:KILLACTIVE", "p3:CREATE", "p3:INIT", "p3:SETACTIVE"}));
        EXPECT_EQ(FirstLine(sheet), "wizard page 3/3 \"Done\"; buttons: Back | Finish* | Cancel");
        // Indexes count from 0 while the rendered line counts from 1, so template 203 is index 2
        // and shows as 3/3.
        EXPECT_EQ(SendMessageW(sheet, PSM_IDTOINDEX, 0, 203), 2);
        EXPECT_EQ(SendMessageW(sheet, PSM_INDEXTOID, 1, 0), 202);
        // Enter presses the default button, Finish; the loop then ends the sheet.
        plat::PressDialogKey(sheet, VK_RETURN);
    });
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_TRUE(shown);
    // Finishing sends no KILLACTIVE here, and the pages are released in page order, whichever was
    // active last.
    EXPECT_EQ(gLog.Take(), (Lines{"p3:WIZFINISH", "p1:RELEASE", "p2:RELEASE", "p3:RELEASE"}));
}

TEST_F(PropSheetTest, OkAndApplyReachEveryCreatedPage) {
    const char* names[] = {"general", "advanced", "extra"};
    const char16_t* titles[] = {u"General", u"Advanced", u"Extra"};
    HPROPSHEETPAGE pages[3] = {};
    for (int i = 0; i < 3; ++i) {
        PROPSHEETPAGEW psp = {};
        // The shorter first-version size must be accepted too; the fields behind it are not part
        // of the record.
        psp.dwSize = PROPSHEETPAGEW_V1_SIZE;
        // The template comes from memory, so no hInstance is needed, and all three pages can share
        // one template because each brings its own title.
        psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(welcome_.data());
        psp.pszTitle = titles[i];
        psp.pfnDlgProc = PageProc;
        psp.lParam = reinterpret_cast<LPARAM>(names[i]);
        pages[i] = CreatePropertySheetPageW(&psp);
        ASSERT_NE(pages[i], nullptr);
    }
    // Three KILLACTIVE notifications use this queue: Apply takes the 0, the first OK takes the 1
    // and stays, and the second OK finds it empty and gets 0.
    gScripts["advanced"].answers[PSN_KILLACTIVE] = {0, 1};  // refuses the first OK

    HWND owner = CreateWindowExW(0, u"Static", u"Owner", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400,
                                 nullptr, nullptr, nullptr, nullptr);
    PROPSHEETHEADERW header = {};
    header.dwSize = PROPSHEETHEADERW_V1_SIZE;
    header.dwFlags = PSH_PROPTITLE;
    header.hwndParent = owner;
    header.pszCaption = u"Printer";
    header.nPages = 3;
    // Without PSH_PROPSHEETPAGE the header takes an array of page handles instead of records.
    header.phpage = pages;

    plat::OnDialogShown([&](HWND sheet) {
        // A modal sheet disables its owner while it is up.
        EXPECT_FALSE(IsWindowEnabled(owner));
        WCHAR caption[64] = {};
        GetWindowTextW(sheet, caption, 64);
        EXPECT_EQ(std::u16string(caption), u"Printer Properties");
        EXPECT_EQ(gLog.Take(), (Lines{"general:INIT", "general:SETACTIVE"}));
        EXPECT_EQ(FirstLine(sheet),
                  "sheet page 1/3 \"General\"; tabs: General* | Advanced | Extra; buttons: OK* | "
                  "Cancel | Apply (disabled)");
        EXPECT_EQ(SendMessageW(sheet, PSM_APPLY, 0, 0), FALSE);  // nothing changed yet
        HWND general = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        // Marking and unmarking the same page must bring Apply back to disabled, so the sheet
        // tracks changes in both directions.
        PropSheet_Changed(sheet, general);
        PropSheet_UnChanged(sheet, general);
        EXPECT_NE(FirstLine(sheet).find("Apply (disabled)"), std::string::npos);
        PropSheet_Changed(sheet, general);
        EXPECT_NE(FirstLine(sheet).find("Apply"), std::string::npos);
        // Finding "Apply" alone would also match "Apply (disabled)", so the absence of the suffix
        // is checked as well.
        EXPECT_EQ(FirstLine(sheet).find("(disabled)"), std::string::npos);

        EXPECT_EQ(SendMessageW(sheet, PSM_SETCURSEL, 1, 0), TRUE);
        EXPECT_EQ(gLog.Take(),
                  (Lines{"general:KILLACTIVE", "advanced:INIT", "advanced:SETACTIVE"}));
        // Only created pages hear of Apply; the sibling query stops at an answer.
        gScripts["general"].answers[PSM_QUERYSIBLINGS] = {0};
        gScripts["advanced"].answers[PSM_QUERYSIBLINGS] = {99};
        // general answers 0, so the query goes on to advanced, whose 99 is returned. The wParam 5
        // reaches both pages, and extra has no window to ask.
        EXPECT_EQ(SendMessageW(sheet, PSM_QUERYSIBLINGS, 5, 0), 99);
        Press(sheet, PSBTN_APPLYNOW);
        // The active page must agree to be left before any page applies. The created pages then
        // apply in page order, and the active one is activated again because the sheet stays open.
        EXPECT_EQ(gLog.Take(), (Lines{"general:QUERYSIBLINGS 5", "advanced:QUERYSIBLINGS 5",
                                      "advanced:KILLACTIVE", "general:APPLY(apply)",
                                      "advanced:APPLY(apply)", "advanced:SETACTIVE"}));
        EXPECT_NE(FirstLine(sheet).find("Apply (disabled)"), std::string::npos);

        Press(sheet, PSBTN_OK);  // the page refuses to be left
        // A refusal at KILLACTIVE stops the whole operation, so no page sees PSN_APPLY.
        EXPECT_EQ(gLog.Take(), (Lines{"advanced:KILLACTIVE"}));
        EXPECT_NE(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
        PropSheet_PressButton(sheet, PSBTN_OK);  // posted: the sheet's loop runs it
    });
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(gLog.Take(),
              (Lines{"advanced:KILLACTIVE", "general:APPLY(ok)", "advanced:APPLY(ok)"}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The test made the owner, so it must destroy it, or the window count in TearDown would not
    // match.
    DestroyWindow(owner);
}

// An ANSI page with the program's own data after the record.
struct NotePage {
    PROPSHEETPAGEA psp;
    char note[16];
};

std::string gNote;
// Reads the note through the record pointer that WM_INITDIALOG passes, then leaves the rest to
// PageProc. gNote holds the note of the page initialized last.
INT_PTR CALLBACK NotePageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) gNote = reinterpret_cast<const NotePage*>(lp)->note;
    return PageProc(h, msg, wp, lp);
}

TEST_F(PropSheetTest, ModelessAnsiSheetInAMessageLoop) {
    NotePage pages[2] = {};
    const char* names[] = {"one", "two"};
    for (int i = 0; i < 2; ++i) {
        pages[i].psp.dwSize = sizeof(NotePage);
        pages[i].psp.dwFlags = PSP_USETITLE;
        pages[i].psp.hInstance = kModule;
        pages[i].psp.pszTemplate = MAKEINTRESOURCEA(202);
        pages[i].psp.pszTitle = i ? "Zwei" : "Eins";
        pages[i].psp.pfnDlgProc = NotePageProc;
        pages[i].psp.lParam = reinterpret_cast<LPARAM>(names[i]);
        std::strcpy(pages[i].note, i ? "second" : "first");
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    // PSH_USEPSTARTPAGE picks the first page by its title in pStartPage, and PSH_NOAPPLYNOW leaves
    // the Apply button out of the rendered line.
    header.dwFlags = PSH_MODELESS | PSH_PROPSHEETPAGE | PSH_USEPSTARTPAGE | PSH_NOAPPLYNOW;
    header.hInstance = kModule;
    header.pszCaption = "Modeless";
    header.nPages = 2;
    header.pStartPage = "Zwei";
    header.ppsp = &pages[0].psp;
    // For a modeless sheet the return value is the window handle, not a button result.
    auto sheet = reinterpret_cast<HWND>(PropertySheetA(&header));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(IsWindow(sheet));
    EXPECT_EQ(gNote, "second");  // records are walked by their own size
    EXPECT_EQ(FirstLine(sheet),
              "sheet page 2/2 \"Zwei\"; tabs: Eins | Zwei*; buttons: OK* | Cancel");
    gLog.Take();

    // Pages come and go while the sheet is up.
    NotePage added = pages[0];
    added.psp.lParam = reinterpret_cast<LPARAM>("three");
    added.psp.pszTitle = "Drei";
    HPROPSHEETPAGE third = CreatePropertySheetPageA(&added.psp);
    EXPECT_EQ(PropSheet_AddPage(sheet, third), TRUE);
    EXPECT_EQ(PropSheet_AddPage(sheet, third), FALSE);  // already there
    EXPECT_EQ(PropSheet_SetCurSel(sheet, third, 0), TRUE);
    // With a null page handle the index decides, so this removes "Eins". "Drei" moves from third
    // of three to second of two and stays current.
    PropSheet_RemovePage(sheet, 0, nullptr);
    EXPECT_EQ(FirstLine(sheet),
              "sheet page 2/2 \"Drei\"; tabs: Zwei | Drei*; buttons: OK* | Cancel");
    // Page "one" was never shown, so its removal adds no line.
    EXPECT_EQ(gLog.Take(), (Lines{"two:KILLACTIVE", "three:INIT", "three:SETACTIVE"}));

    // Escape reaches Cancel through the program's loop; the first is refused.
    gScripts["three"].answers[PSN_QUERYCANCEL] = {TRUE};
    HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0);
    MSG msg;
    // The current page becomes null once the sheet has ended, and that is the program's signal to
    // stop. It is tested before GetMessageA, which would otherwise wait for a message that may
    // never come.
    while (PropSheet_GetCurrentPageHwnd(sheet) && GetMessageA(&msg, nullptr, 0, 0) > 0)
        if (!PropSheet_IsDialogMessage(sheet, &msg)) DispatchMessageA(&msg);
    EXPECT_EQ(gLog.Take(),
              (Lines{"three:QUERYCANCEL", "three:QUERYCANCEL", "two:RESET", "three:RESET"}));
    // The window outlives the cancel, so the result can still be read before the program destroys
    // it.
    EXPECT_EQ(PropSheet_GetResult(sheet), 0);
    DestroyWindow(sheet);
}

TEST_F(PropSheetTest, SheetMessagesChangeWhatIsShown) {
    const char* names[] = {"w1", "w2", "w3"};
    PROPSHEETPAGEW pages[3] = {};
    for (int i = 0; i < 3; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].hInstance = kModule;
        pages[i].pszTemplate = MAKEINTRESOURCEW(201 + i);
        pages[i].pfnDlgProc = PageProc;
        pages[i].lParam = reinterpret_cast<LPARAM>(names[i]);
    }
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE | PSH_MODELESS;
    header.hInstance = kModule;
    header.nPages = 3;
    header.ppsp = pages;
    auto sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    ASSERT_NE(sheet, nullptr);
    // A page that passes on its activation: -1 moves on in the direction of travel.
    gScripts["w2"].answers[PSN_SETACTIVE] = {-1};
    EXPECT_EQ(SendMessageW(sheet, PSM_SETCURSELID, 0, 202), TRUE);
    EXPECT_EQ(
        SendMessageW(sheet, PSM_HWNDTOINDEX,
                     static_cast<WPARAM>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), 0),
        2);
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        const char* line;
    };
    // A page's posted request waits for the loop.
    PropSheet_SetWizButtons(sheet, PSWIZB_BACK);
    EXPECT_EQ(FirstLine(sheet), "wizard page 3/3 \"Done\"; buttons: Back | Next* | Cancel");
    EXPECT_GE(plat::PumpDialogMessages(sheet), 1u);
    EXPECT_EQ(FirstLine(sheet),
              "wizard page 3/3 \"Done\"; buttons: Back | Next (disabled) | Cancel");
    // The cases build on each other and their order matters: the custom finish text removes Back
    // and Next, and the last case expects them still gone.
    const Case cases[] = {
        {PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_DISABLEDFINISH,
         "wizard page 3/3 \"Done\"; buttons: Back | Finish (disabled) | Cancel"},
        {PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT,
         "wizard page 3/3 \"Done\"; buttons: Back (disabled) | "
         "Next* | Cancel"},
        {PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(u"Close"),
         "wizard page 3/3 \"Done\"; buttons: Finish* | Cancel"},
        {PSM_CANCELTOCLOSE, 0, 0, "wizard page 3/3 \"Done\"; buttons: Finish* | Cancel (disabled)"},
    };
    for (const Case& c : cases) {
        SendMessageW(sheet, c.msg, c.wp, c.lp);
        EXPECT_EQ(FirstLine(sheet), c.line);
    }
    // PSH_PROPTITLE in wParam adds " Properties" to the text; the ANSI call below passes 0 and
    // gets the bare title.
    SendMessageW(sheet, PSM_SETTITLEW, PSH_PROPTITLE, reinterpret_cast<LPARAM>(u"Printer"));
    WCHAR title[64] = {};
    GetWindowTextW(sheet, title, 64);
    EXPECT_EQ(std::u16string(title), u"Printer Properties");
    // The byte 0xE9 must arrive as U+00E9, which shows that the ANSI title is converted to wide
    // characters.
    SendMessageA(sheet, PSM_SETTITLEA, 0, reinterpret_cast<LPARAM>("Caf\xe9"));
    GetWindowTextW(sheet, title, 64);
    EXPECT_EQ(std::u16string(title), u"Caf\u00e9");
    // A restart request travels in the result.
    SendMessageW(sheet, PSM_RESTARTWINDOWS, 0, 0);
    Press(sheet, PSBTN_FINISH);
    // A null current page means the sheet has ended, though its window remains, hidden, until
    // DestroyWindow.
    EXPECT_EQ(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
    EXPECT_EQ(SendMessageW(sheet, PSM_GETRESULT, 0, 0), 1 | ID_PSRESTARTWINDOWS);
    EXPECT_EQ(FirstLine(sheet).substr(0, 6), "hidden");
    DestroyWindow(sheet);
}

// A device page whose button shows an About box modally over the sheet.
std::vector<BYTE> gAbout;
INT_PTR CALLBACK AboutProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    // The dialog's result is the id of the pressed button, so OK gives IDOK and the page logs
    // "about:1".
    if (msg == WM_COMMAND) EndDialog(h, LOWORD(wp));
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
}
INT_PTR CALLBACK DevicePageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && LOWORD(wp) == 1 && HIWORD(wp) == BN_CLICKED) {
        // Blocks until the About box closes, so the log line follows its end. The page is the
        // owner, and the sheet around it is what gets disabled.
        INT_PTR r = DialogBoxIndirectParamW(
            nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(gAbout.data()), h, AboutProc, 0);
        gLog.Add("about:" + std::to_string(r));
        return FALSE;
    }
    return PageProc(h, msg, wp, lp);
}

TEST_F(PropSheetTest, ModalDialogOverAModalSheet) {
    gAbout =
        plat::DialogTemplate{
            u"About",
            WS_POPUP | WS_CAPTION | DS_MODALFRAME,
            0,
            0,
            120,
            60,
            {8, u"MS Shell Dlg"},
            {{plat::kDlgButton, u"&OK", IDOK, 35, 40, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON}}}
            .Bytes();
    std::vector<BYTE> device = plat::DialogTemplate{
        u"Device",
        WS_CHILD | DS_CONTROL,
        0,
        0,
        200,
        100,
        {8, u"MS Shell Dlg"},
        {{plat::kDlgButton, u"About ...", 1, 10, 10, 60, 14,
          WS_TABSTOP}}}.Bytes();
    PROPSHEETPAGEW psp = {};
    psp.dwSize = sizeof psp;
    psp.dwFlags = PSP_DLGINDIRECT;
    psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(device.data());
    psp.pfnDlgProc = DevicePageProc;
    psp.lParam = reinterpret_cast<LPARAM>("device");
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.pszCaption = u"Printer";
    header.nPages = 1;
    header.ppsp = &psp;

    // Set by the hook's first call, for the sheet, and read in the nested call for the About box.
    HWND sheet = nullptr;
    plat::OnDialogShown([&](HWND dlg) {
        WCHAR title[32] = {};
        GetWindowTextW(dlg, title, 32);
        // The hook runs for both dialogs, and the caption tells them apart. The About branch
        // returns early, or it would be treated as another sheet.
        if (std::u16string(title) == u"About") {
            EXPECT_FALSE(IsWindowEnabled(sheet));
            plat::PressDialogKey(dlg, VK_RETURN);
            return;
        }
        sheet = dlg;
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        // Returns only after the nested About box has come and gone, so the sheet must be enabled
        // again on the next line.
        EXPECT_TRUE(plat::PressDialogButton(page, 1));
        EXPECT_TRUE(IsWindowEnabled(sheet));
        plat::PressDialogKey(sheet, VK_ESCAPE);
    });
    EXPECT_EQ(PropertySheetW(&header), 0);
    EXPECT_EQ(gLog.Take(), (Lines{"device:INIT", "device:SETACTIVE", "about:1",
                                  "device:QUERYCANCEL", "device:RESET"}));
}

TEST_F(PropSheetTest, RecordsAreChecked) {
    PROPSHEETPAGEW psp = {};
    psp.dwSize = PROPSHEETPAGEW_V1_SIZE - 1;
    // Cleared first so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(CreatePropertySheetPageW(&psp), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A page never shown in a sheet is released by its owner, with its callback
    // and the parent's reference count.
    UINT refs = 0;
    psp.dwSize = sizeof psp;
    psp.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK | PSP_USEREFPARENT;
    psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(welcome_.data());
    psp.lParam = reinterpret_cast<LPARAM>("lone");
    psp.pfnCallback = PageCallbackW;
    psp.pcRefParent = &refs;
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(refs, 1u);
    EXPECT_TRUE(DestroyPropertySheetPage(page));
    EXPECT_EQ(refs, 0u);
    // No CREATE line appears, because the page never got a window.
    EXPECT_EQ(gLog.Take(), (Lines{"lone:RELEASE"}));

    PROPSHEETHEADERW header = {};
    // One byte short of the smallest accepted header, the same boundary as for the page record
    // above.
    header.dwSize = PROPSHEETHEADERW_V1_SIZE - 1;
    SetLastError(0);
    EXPECT_EQ(PropertySheetW(&header), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    header.dwSize = sizeof header;
    // One more than the limit. The header has no page array either, so the call has to fail
    // without reading pages.
    header.nPages = MAXPROPPAGES + 1;
    EXPECT_EQ(PropertySheetW(&header), -1);
}

}  // namespace
