// CDialog over the layer's dialog manager: a modal dialog from the resource
// module exchanging text, numbers, check box, radio group, combo and list box
// with its members; validation failures answered by the scripted message box;
// control notifications; commands routed on to the thread's object; a modeless
// dialog.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <functional>
#include <string>
#include <vector>

#include "machine/Controls.h"
#include "machine/Dialogs.h"
#include "machine/Prompts.h"
#include "win32/resource_script.h"

namespace {

constexpr UINT IDD_SETTINGS = 300;
constexpr int IDC_NAME = 1001;
constexpr int IDC_COUNT = 1002;
constexpr int IDC_RATIO = 1003;
constexpr int IDC_FLAG = 1004;
// The three radio ids follow the order of the buttons in the template, and the exchange sees them
// as one group with the indexes 0, 1 and 2.
constexpr int IDC_RADIO1 = 1005;
constexpr int IDC_RADIO2 = 1006;
constexpr int IDC_RADIO3 = 1007;
constexpr int IDC_COMBO = 1008;
constexpr int IDC_LIST = 1009;
// Lies in the range from WM_APP up, which is left to applications, so it cannot collide with a
// system message.
constexpr UINT WM_TEST_STEP = WM_APP + 5;
constexpr UINT ID_TEST_APP_COMMAND = 0x8123;

// Builds the dialog template in memory as the bytes a resource would hold. The order of the
// controls is their tab order, which the modeless test relies on. WS_GROUP on the first radio
// button opens the radio group, and WS_GROUP on the combo box closes it. The boxes have no sort
// style, so their items keep the order of insertion.
std::vector<BYTE> SettingsTemplate() {
    using plat::DialogControl;
    const DWORD tab = WS_TABSTOP;
    return plat::DialogTemplate{
        u"Settings",
        WS_POPUP | WS_CAPTION | DS_MODALFRAME,
        0,
        0,
        200,
        160,
        {8, u"MS Shell Dlg"},
        {DialogControl{plat::kDlgEdit, u"", IDC_NAME, 5, 5, 80, 12, tab | ES_AUTOHSCROLL},
         DialogControl{plat::kDlgEdit, u"", IDC_COUNT, 5, 20, 80, 12, tab},
         DialogControl{plat::kDlgEdit, u"", IDC_RATIO, 5, 35, 80, 12, tab},
         DialogControl{plat::kDlgButton, u"Flag", IDC_FLAG, 5, 50, 80, 10, tab | BS_AUTOCHECKBOX},
         DialogControl{plat::kDlgButton, u"One", IDC_RADIO1, 5, 62, 80, 10,
                       tab | WS_GROUP | BS_AUTORADIOBUTTON},
         DialogControl{plat::kDlgButton, u"Two", IDC_RADIO2, 5, 74, 80, 10, BS_AUTORADIOBUTTON},
         DialogControl{plat::kDlgButton, u"Three", IDC_RADIO3, 5, 86, 80, 10, BS_AUTORADIOBUTTON},
         DialogControl{plat::kDlgComboBox, u"", IDC_COMBO, 5, 100, 80, 60,
                       tab | WS_GROUP | CBS_DROPDOWNLIST},
         DialogControl{plat::kDlgListBox, u"", IDC_LIST, 100, 5, 80, 60, tab},
         DialogControl{plat::kDlgButton, u"OK", IDOK, 40, 140, 50, 14, tab | BS_DEFPUSHBUTTON},
         DialogControl{plat::kDlgButton, u"Cancel", IDCANCEL, 100, 140, 50, 14,
                       tab | BS_PUSHBUTTON}}}
        .Bytes();
}

// Shared by the dialog, the dialog thread and the tests, without a lock. SetUp clears it, and the
// threaded test reads it only after the thread has signalled its end.
std::vector<std::string> g_log;

// Each exchanged member starts with a value the tests expect to find in its control. A test steers
// the dialog from outside, through the hook for shown dialogs and through m_step, because DoModal
// does not return while the dialog is open.
class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(IDD_SETTINGS) {}

    CString m_name = _T("Anna");
    int m_count = 3;
    double m_ratio = 0.25;
    int m_flag = 1;
    // The zero-based index within the radio group, so 1 stands for the button "Two".
    int m_radio = 1;
    CString m_combo = _T("Green");
    CString m_list = _T("Beta");
    int m_changes = 0;
    // Run when WM_TEST_STEP arrives (posted by the test).
    std::function<void(CSettingsDlg&)> m_step;

protected:
    // Serves both directions: pDX says whether members go to the controls or come back. Each DDV
    // call has to follow the DDX call of its own field directly, because a failed check puts the
    // focus on the control exchanged last. A failure throws, so the fields after it keep their old
    // member values.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 10);
        DDX_Text(pDX, IDC_RATIO, m_ratio);
        DDX_Check(pDX, IDC_FLAG, m_flag);
        DDX_Radio(pDX, IDC_RADIO1, m_radio);
        DDX_CBStringExact(pDX, IDC_COMBO, m_combo);
        DDX_LBString(pDX, IDC_LIST, m_list);
    }
    // The boxes are filled before the base class is called, because CDialog::OnInitDialog loads
    // the members into the controls and can select "Green" and "Beta" only if these items exist.
    BOOL OnInitDialog() override {
        for (LPCTSTR colour : {_T("Red"), _T("Green"), _T("Blue")})
            SendDlgItemMessage(IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
        for (LPCTSTR item : {_T("Alpha"), _T("Beta")})
            SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        g_log.push_back("init");
        return CDialog::OnInitDialog();
    }
    void OnNameChange() { ++m_changes; }
    void OnComboPick() { g_log.push_back("combo picked"); }
    // Runs the test's code from within the dialog's message loop, after the messages posted
    // earlier. Without a step set it does nothing.
    LRESULT OnStep(WPARAM, LPARAM) {
        if (m_step) m_step(*this);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
ON_EN_CHANGE(IDC_NAME, &CSettingsDlg::OnNameChange)
ON_CBN_SELCHANGE(IDC_COMBO, &CSettingsDlg::OnComboPick)
ON_MESSAGE(WM_TEST_STEP, &CSettingsDlg::OnStep)
END_MESSAGE_MAP()

CString ItemText(HWND dialog, int id) {
    CString text;
    CWnd::FromHandle(dialog)->GetDlgItemText(id, text);
    return text;
}

class WIDTH_SUITE(DialogTest) : public ::testing::Test {
protected:
    // The resource entry points into bytes_, so the bytes are built first and remain in the
    // fixture for as long as the registration lasts. The dialog is registered for the module in
    // which the framework looks up its resources.
    void SetUp() override {
        bytes_ = SettingsTemplate();
        data_[0] =
            plat::ResourceData{plat::RT_DIALOG_ID, static_cast<WORD>(IDD_SETTINGS), LANG_NEUTRAL,
                               bytes_.data(), static_cast<DWORD>(bytes_.size())};
        token_ = plat::RegisterModuleResources(AfxGetResourceHandle(), {data_, {}, nullptr});
        plat::ResetPrompts();
        g_log.clear();
    }
    void TearDown() override {
        // The hook is replaced by an empty one first, since those of the tests may refer to locals
        // that no longer exist.
        plat::OnDialogShown({});
        plat::UnregisterModuleResources(token_);
        CWnd::DeleteTempMap();
    }

    std::vector<BYTE> bytes_;
    plat::ResourceData data_[1] = {
        plat::ResourceData{plat::RT_DIALOG_ID, static_cast<WORD>(0), LANG_NEUTRAL, nullptr, 0}};
    uint64_t token_ = 0;
};

TEST_F(WIDTH_SUITE(DialogTest), ModalExchangeFillsAndReadsTheControls) {
    CSettingsDlg dlg;
    std::vector<CString> shown;
    // Called from within DoModal, once the members have been loaded into the controls. The results
    // are copied into shown and compared after the dialog has closed.
    plat::OnDialogShown([&](HWND h) {
        // What UpdateData(FALSE) put into the controls.
        shown = {ItemText(h, IDC_NAME), ItemText(h, IDC_COUNT), ItemText(h, IDC_RATIO),
                 ItemText(h, IDC_COMBO)};
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_FLAG), 1u);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_RADIO2), 1u);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_RADIO1), 0u);
        // "Beta" was added second, so its index is 1.
        EXPECT_EQ(SendDlgItemMessage(h, IDC_LIST, LB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(CWnd::FromHandlePermanent(h), &dlg);
        EXPECT_EQ(dlg.m_changes, 0);  // filling the controls notified nobody

        // The user's changes, then OK.
        HWND name = GetDlgItem(h, IDC_NAME);
        // The field still holds "Anna"; emptying it makes the typed "Bob" the whole text. These
        // changes also raise m_changes, which was 0 after loading.
        SetWindowText(name, _T(""));
        plat::TypeText(name, u"Bob");
        // Blanks around a number are accepted, so " 7 " gives 7, and the exponent form below gives
        // 1.5 times 100 = 150.
        SetDlgItemText(h, IDC_COUNT, _T(" 7 "));
        SetDlgItemText(h, IDC_RATIO, _T("1.5e2"));
        SendDlgItemMessage(h, IDC_FLAG, BM_CLICK, 0, 0);
        SendDlgItemMessage(h, IDC_RADIO3, BM_CLICK, 0, 0);
        // Index 2 is "Blue". Unlike the selection made while loading, a choice by the user
        // notifies the dialog, which logs "combo picked" once.
        plat::ChooseListItem(GetDlgItem(h, IDC_COMBO), 2);
        plat::ChooseListItem(GetDlgItem(h, IDC_LIST), 0);
        // Posted, not sent, so that OK is handled by the dialog's own loop after this hook has
        // returned.
        PostMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(h, IDOK)));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<CString>{_T("Anna"), _T("3"), _T("0.25"), _T("Green")}));
    EXPECT_EQ(dlg.m_name, CString(_T("Bob")));
    EXPECT_EQ(dlg.m_count, 7);
    EXPECT_DOUBLE_EQ(dlg.m_ratio, 150.0);
    EXPECT_EQ(dlg.m_flag, 0);
    EXPECT_EQ(dlg.m_radio, 2);
    EXPECT_EQ(dlg.m_combo, CString(_T("Blue")));
    EXPECT_EQ(dlg.m_list, CString(_T("Alpha")));
    EXPECT_GT(dlg.m_changes, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"init", "combo picked"}));
    EXPECT_EQ(dlg.m_hWnd, nullptr);  // the window is gone, the object stays
    EXPECT_TRUE(plat::PromptRecords().empty());
}

TEST_F(WIDTH_SUITE(DialogTest), ValidationFailureKeepsTheDialogOpen) {
    // Each row gives a field, a text that must be refused, a text that passes, and the message in
    // between. The number with eleven digits does not fit an int and is answered like letters,
    // while 42 is a valid number and fails only the range of 1 to 10. "much too long" has 13
    // characters where 8 are allowed.
    const struct {
        int id;
        LPCTSTR bad;
        LPCTSTR good;
        const char16_t* prompt;
    } cases[] = {
        {IDC_COUNT, _T("abc"), _T("4"), u"Please enter an integer."},
        {IDC_COUNT, _T("42"), _T("4"), u"Please enter an integer between 1 and 10."},
        {IDC_COUNT, _T("99999999999"), _T("4"), u"Please enter an integer."},
        {IDC_NAME, _T("much too long"), _T("Bob"), u"Please enter no more than 8 characters."},
        {IDC_RATIO, _T("1.5x"), _T("2"), u"Please enter a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.id << " with " << CStringA(c.bad));
        plat::ResetPrompts();
        // One answer is queued for the one message box expected, which would otherwise have no
        // scripted reply.
        plat::PushPromptAnswer(IDOK);
        CSettingsDlg dlg;
        int focusAfterFailure = 0;
        // The order of the posts matters: the first OK fails and leaves the dialog open, and only
        // then does the step message arrive to look at the focus and correct the field.
        plat::OnDialogShown([&](HWND h) {
            SetDlgItemText(h, c.id, c.bad);
            PostMessage(h, WM_COMMAND, IDOK, 0);
            PostMessage(h, WM_TEST_STEP, 0, 0);
        });
        dlg.m_step = [&](CSettingsDlg& d) {
            // Still open after the failed OK, with the focus on the bad field.
            focusAfterFailure = GetDlgCtrlID(GetFocus());
            d.SetDlgItemText(c.id, c.good);
            d.PostMessage(WM_COMMAND, IDOK, 0);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(focusAfterFailure, c.id);
        auto records = plat::PromptRecords();
        // A single record shows that the second OK passed without a further message.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, c.prompt);
        EXPECT_TRUE(records[0].scripted);
        EXPECT_EQ(records[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
}

TEST_F(WIDTH_SUITE(DialogTest), CancelLeavesTheMembers) {
    CSettingsDlg dlg;
    plat::OnDialogShown([](HWND h) {
        SetDlgItemText(h, IDC_COUNT, _T("9"));
        // Cancelling ends the dialog without reading the controls back, so the 9 is dropped and
        // m_count stays 3.
        PostMessage(h, WM_CLOSE, 0, 0);  // closing is Cancel
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_count, 3);

    // A template that is not there: no dialog.
    CDialog missing(999);
    EXPECT_EQ(missing.DoModal(), -1);
}

// Commands a dialog has no handler for reach the thread's object.
HANDLE g_dialogThreadDone = nullptr;

// Runs a whole modal dialog inside InitInstance, so the thread's object is the last stop for
// commands from that dialog. ExitInstance then tells the waiting test that the log is complete.
class CDialogThread : public CWinThread {
    DECLARE_DYNCREATE(CDialogThread)
public:
    BOOL InitInstance() override {
        CSettingsDlg dlg;
        plat::OnDialogShown([](HWND h) {
            // The dialog's message map has no entry for this command, so it is routed on to the
            // thread. The cancel is posted second, which fixes the order of the log entries.
            PostMessage(h, WM_COMMAND, ID_TEST_APP_COMMAND, 0);
            PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        });
        g_log.push_back(dlg.DoModal() == IDCANCEL ? "cancelled" : "other result");
        // FALSE means that the thread needs no message loop of its own: it goes straight to
        // ExitInstance.
        return FALSE;
    }
    int ExitInstance() override {
        SetEvent(g_dialogThreadDone);
        return 0;
    }

protected:
    void OnAppCommand() { g_log.push_back("thread command"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDialogThread, CWinThread)

BEGIN_MESSAGE_MAP(CDialogThread, CWinThread)
ON_COMMAND(ID_TEST_APP_COMMAND, &CDialogThread::OnAppCommand)
END_MESSAGE_MAP()

TEST_F(WIDTH_SUITE(DialogTest), UnhandledCommandsRouteToTheThread) {
    // The event has to exist before the thread starts, as ExitInstance signals it. It is a
    // manual-reset event and starts unsignalled.
    g_dialogThreadDone = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(AfxBeginThread(RUNTIME_CLASS(CDialogThread)), nullptr);
    // Besides limiting a hang to ten seconds, the wait puts the thread's writes to g_log before
    // the test's read of it.
    ASSERT_EQ(WaitForSingleObject(g_dialogThreadDone, 10000), WAIT_OBJECT_0);
    CloseHandle(g_dialogThreadDone);
    EXPECT_EQ(g_log, (std::vector<std::string>{"init", "thread command", "cancelled"}));
}

// The exchange functions one by one on a live dialog's controls.
TEST_F(WIDTH_SUITE(DialogTest), ExchangeFunctionsReadAndWriteControls) {
    CSettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
    // Three answers for the three failures at the end. The loading calls before them must not use
    // one up, which the final count of records confirms.
    plat::PushPromptAnswer(IDOK);
    plat::PushPromptAnswer(IDOK);
    plat::PushPromptAnswer(IDOK);

    // Loading selects by index or by the start of an item's text.
    CDataExchange load(&dlg, FALSE);
    int index = 0;
    DDX_CBIndex(&load, IDC_COMBO, index);
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_COMBO), CString(_T("Red")));
    // DDX_CBString accepts the start of an item, so "Bl" finds "Blue" at index 2;
    // DDX_CBStringExact would need the whole text.
    CString text = _T("Bl");
    DDX_CBString(&load, IDC_COMBO, text);
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_COMBO, CB_GETCURSEL), 2);
    index = 1;
    DDX_LBIndex(&load, IDC_LIST, index);
    UINT count = 12;
    DDX_Text(&load, IDC_COUNT, count);
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_COUNT), CString(_T("12")));
    DDV_MinMaxUInt(&load, count, 1, 10);  // initial data out of range: no message

    CDataExchange save(&dlg, TRUE);
    // The variable holds 1 from the list box, so reading 2 proves that it came from the combo box,
    // where "Blue" is still selected.
    DDX_CBIndex(&save, IDC_COMBO, index);
    EXPECT_EQ(index, 2);
    DDX_LBIndex(&save, IDC_LIST, index);
    EXPECT_EQ(index, 1);
    // Emptied first, so that an old value cannot pass for one read from the control.
    text.Empty();
    DDX_CBString(&save, IDC_COMBO, text);
    EXPECT_EQ(text, CString(_T("Blue")));
    text.Empty();
    DDX_LBStringExact(&save, IDC_LIST, text);
    EXPECT_EQ(text, CString(_T("Beta")));

    // Failures: the message, the focus on the control, CUserException.
    const struct {
        LPCTSTR text;
        // Called directly and not through UpdateData, so the exception reaches the test instead of
        // being handled on the way.
        std::function<void(CDataExchange*)> exchange;
        const char16_t* prompt;
    } failures[] = {
        {_T("-1"),
         [](CDataExchange* pDX) {
             UINT value = 0;
             DDX_Text(pDX, IDC_COUNT, value);
         },
         u"Please enter a positive integer."},
        {_T("2.5"),
         [](CDataExchange* pDX) {
             // The conversion of 2.5 succeeds here; it is the range check after it that throws.
             double value = 0;
             DDX_Text(pDX, IDC_COUNT, value);
             DDV_MinMaxDouble(pDX, value, 0, 1);
         },
         u"Please enter a number between 0 and 1."},
        {_T("300"),
         [](CDataExchange* pDX) {
             BYTE value = 0;
             DDX_Text(pDX, IDC_COUNT, value);
         },
         u"Please enter an integer between 0 and 255."},
    };
    for (const auto& f : failures) {
        dlg.SetDlgItemText(IDC_COUNT, f.text);
        // Moves the focus away from the tested field, so that finding it there afterwards shows
        // that the failure put it back.
        dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_NAME));
        bool thrown = false;
        try {
            f.exchange(&save);
        } catch (CUserException* e) {
            thrown = true;
            // Framework exceptions are caught by pointer and released with their own Delete, not
            // with the delete operator.
            e->Delete();
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COUNT);
        EXPECT_EQ(plat::PromptRecords().back().text, f.prompt);
    }
    EXPECT_EQ(plat::PromptRecords().size(), 3u);
    dlg.DestroyWindow();
}

TEST_F(WIDTH_SUITE(DialogTest), ModelessDialogFromTheResource) {
    CSettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
    ASSERT_NE(dlg.m_hWnd, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"init"}));
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_NAME), CString(_T("Anna")));

    dlg.SetDefID(IDCANCEL);
    // The id is in the low word only; the high word carries a flag that a default button exists.
    EXPECT_EQ(LOWORD(dlg.GetDefID()), IDCANCEL);
    // Four by eight dialog units span one average character of the dialog's font. The size in
    // pixels depends on that font, so only a positive width is expected.
    CRect units(0, 0, 4, 8);
    dlg.MapDialogRect(&units);
    EXPECT_GT(units.Width(), 0);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_COUNT));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COUNT);
    // Follows the template's order: from the count field to the ratio field and back.
    dlg.NextDlgCtrl();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_RATIO);
    dlg.PrevDlgCtrl();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COUNT);

    // A control subclassed into an object by data exchange.
    CWnd flag;
    CDataExchange dx(&dlg, FALSE);
    DDX_Control(&dx, IDC_FLAG, flag);
    EXPECT_EQ(CWnd::FromHandlePermanent(flag.m_hWnd), &flag);
    CWnd missing;
    try {
        // No control of the template has this id, so the call has to throw; reaching the line
        // after it counts as a failure.
        DDX_Control(&dx, 4242, missing);
        ADD_FAILURE() << "a missing control was exchanged";
    } catch (CNotSupportedException* e) {
        e->Delete();
    }

    // Destroying the dialog takes its controls along, and the object attached to the check box
    // loses its handle too, so flag is not left with a dead window.
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(flag.m_hWnd, nullptr);
}

}  // namespace
