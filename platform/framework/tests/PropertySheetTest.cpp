// CPropertySheet and CPropertyPage over the layer's property sheets: a wizard
// walked forward and back (a page refusing Next stays), and a normal sheet's Apply
// and OK with the pages' data exchange.
#include <afxdlgs.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <deque>
#include <string>
#include <vector>

#include "machine/Dialogs.h"
#include "win32/resource_script.h"

namespace {

// Runs property sheets with scripted button presses and compares the logged notifications with the
// expected order. The fixture registers three dialog templates, built in memory, under the ids
// that the pages ask for. In the wizard test a page takes the next press from g_presses when it
// becomes active or refuses Next. The other two tests press from a callback that runs once the
// sheet is shown. Pages and sheet write to the shared g_log, which the fixture empties before a
// test together with the presses.
constexpr UINT IDD_PAGE1 = 401;
constexpr UINT IDD_PAGE2 = 402;
constexpr UINT IDD_PAGE3 = 403;
constexpr int IDC_VALUE = 1100;

// The one edit control must have the id IDC_VALUE, since the page's data exchange looks it up. The
// style is WS_CHILD because the page lives inside the sheet's window.
std::vector<BYTE> PageTemplate(const char16_t* title) {
    return plat::DialogTemplate{
        title,
        WS_CHILD | WS_CAPTION,
        0,
        0,
        150,
        80,
        {8, u"MS Shell Dlg"},
        {plat::DialogControl{plat::kDlgEdit, u"", IDC_VALUE, 5, 5, 80, 12, WS_TABSTOP}}}
        .Bytes();
}

std::vector<std::string> g_log;
// The buttons the test presses, one each time the wizard settles.
std::deque<int> g_presses;

// The overrides note the call before they pass it to the base class, so the log keeps the order in
// which the sheet makes its calls.
class CStepPage : public CPropertyPage {
public:
    CStepPage(UINT id, int number) : CPropertyPage(id), m_number(number) {}

    int m_number;
    int m_refuseNext = 0;  // how many Next presses to refuse
    CString m_value;

protected:
    void Note(const std::string& what) { g_log.push_back(what + " " + std::to_string(m_number)); }
    // The sheet settled: the next press, posted after the page's own messages.
    void PressNext() {
        // On a normal sheet the queue stays empty, and the pages then press nothing by themselves.
        if (g_presses.empty()) return;
        GetParentSheet()->PressButton(g_presses.front());
        g_presses.pop_front();
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_VALUE, m_value); }
    BOOL OnSetActive() override {
        Note("set");
        CPropertySheet* sheet = GetParentSheet();
        bool last = sheet->GetPageIndex(this) == sheet->GetPageCount() - 1;
        // Back, Next and Finish exist only on a wizard, so a normal sheet skips this. The last
        // page offers Finish in place of Next.
        if (sheet->m_psh.dwFlags & PSH_WIZARD)
            sheet->SetWizardButtons(last ? PSWIZB_BACK | PSWIZB_FINISH : PSWIZB_BACK | PSWIZB_NEXT);
        BOOL ok = CPropertyPage::OnSetActive();
        PressNext();
        return ok;
    }
    BOOL OnKillActive() override {
        Note("kill");
        // The base class moves the edit's text into m_value here, which is why OnApply, called
        // later, can log the new text.
        return CPropertyPage::OnKillActive();
    }
    LRESULT OnWizardNext() override {
        if (m_refuseNext > 0) {
            --m_refuseNext;
            Note("next refused");
            // A refused Next activates no page, so OnSetActive will not run to press again.
            // Without this call the wizard would wait forever.
            PressNext();
            return -1;
        }
        Note("next");
        return CPropertyPage::OnWizardNext();
    }
    LRESULT OnWizardBack() override {
        Note("back");
        return CPropertyPage::OnWizardBack();
    }
    BOOL OnWizardFinish() override {
        Note("finish");
        return CPropertyPage::OnWizardFinish();
    }
    BOOL OnApply() override {
        // Conversion to narrow text makes the log the same in both widths.
        Note("apply " + std::string(CStringA(m_value)));
        return CPropertyPage::OnApply();
    }
    void OnReset() override { Note("reset"); }
};

class CTestSheet : public CPropertySheet {
public:
    explicit CTestSheet(LPCTSTR caption) : CPropertySheet(caption) {}
    BOOL OnInitDialog() override {
        g_log.push_back("sheet init " + std::to_string(GetPageCount()));
        return CPropertySheet::OnInitDialog();
    }
};

class WIDTH_SUITE(PropertySheetTest) : public ::testing::Test {
protected:
    void SetUp() override {
        const UINT ids[] = {IDD_PAGE1, IDD_PAGE2, IDD_PAGE3};
        const char16_t* titles[] = {u"First", u"Second", u"Third"};
        for (int i = 0; i < 3; ++i) {
            // The resource records point into these vectors, so they must stay unchanged until the
            // resources are unregistered.
            bytes_[i] = PageTemplate(titles[i]);
            data_.push_back(plat::ResourceData{plat::RT_DIALOG_ID, static_cast<WORD>(ids[i]),
                                               LANG_NEUTRAL, bytes_[i].data(),
                                               static_cast<DWORD>(bytes_[i].size())});
        }
        // The templates go under the module handle where the framework looks for resources, and
        // the token is needed to take them out again.
        token_ = plat::RegisterModuleResources(AfxGetResourceHandle(), {data_, {}, nullptr});
        g_log.clear();
        g_presses.clear();
    }
    void TearDown() override {
        // The callbacks capture locals of the test body by reference, so the callback is cleared
        // before another dialog could run it.
        plat::OnDialogShown({});
        plat::UnregisterModuleResources(token_);
        CWnd::DeleteTempMap();
    }

    std::vector<BYTE> bytes_[3];
    std::vector<plat::ResourceData> data_;
    uint64_t token_ = 0;
};

TEST_F(WIDTH_SUITE(PropertySheetTest), WizardWalksForwardAndBack) {
    CTestSheet sheet(_T("Set-up"));
    CStepPage first(IDD_PAGE1, 1), second(IDD_PAGE2, 2), third(IDD_PAGE3, 3);
    second.m_refuseNext = 1;
    for (CStepPage* page : {&first, &second, &third}) sheet.AddPage(page);
    sheet.SetWizardMode();
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(1), &second);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    // The second Next is the one that page 2 refuses, and the third repeats it with success. Back
    // then returns from page 3 to page 2, and the last Next and Finish end the wizard: six presses
    // in all.
    g_presses = {PSBTN_NEXT, PSBTN_NEXT, PSBTN_NEXT, PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH};
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(g_log, (std::vector<std::string>{"sheet init 3", "set 1",      // start
                                               "next 1", "kill 1", "set 2",  // Next
                                               "next refused 2",             // -1 stays
                                               "next 2", "kill 2", "set 3",  // Next
                                               "back 3", "kill 3", "set 2",  // Back
                                               "next 2", "kill 2", "set 3",  // Next
                                               "finish 3"}));
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(first.m_hWnd, nullptr);
}

TEST_F(WIDTH_SUITE(PropertySheetTest), ApplyAndOkOnANormalSheet) {
    CTestSheet sheet(_T("Options"));
    CStepPage first(IDD_PAGE1, 1), second(IDD_PAGE2, 2);
    first.m_value = _T("one");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.SetActivePage(0);

    int activeIndex = -1;
    CPropertyPage* activePage = nullptr;
    // DoModal does not return until the sheet closes, so the callback has to do the user's part
    // from inside it. The locals above carry what it saw to the checks afterwards.
    plat::OnDialogShown([&](HWND h) {
        activeIndex = sheet.GetActiveIndex();
        activePage = sheet.GetActivePage();
        EXPECT_EQ(CWnd::FromHandlePermanent(h), &sheet);
        // The user edits the first page; the page tells the sheet, Apply, then OK.
        first.SetDlgItemText(IDC_VALUE, _T("edited"));
        first.SetModified();
        // Apply takes the page through kill and apply and then makes it active again, hence the
        // second "set 1". OK repeats kill and apply, but closes the sheet without a further set.
        sheet.PressButton(PSBTN_APPLYNOW);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(activeIndex, 0);
    EXPECT_EQ(activePage, &first);
    // The text outlives the window because the data exchange copied it into the page object.
    EXPECT_EQ(first.m_value, CString(_T("edited")));
    // Only pages that were made hear Apply; the second one never was.
    EXPECT_EQ(g_log, (std::vector<std::string>{"sheet init 2", "set 1", "kill 1", "apply edited 1",
                                               "set 1", "kill 1", "apply edited 1"}));
}

TEST_F(WIDTH_SUITE(PropertySheetTest), CancelResetsThePages) {
    CTestSheet sheet(_T("Options"));
    CStepPage first(IDD_PAGE1, 1), second(IDD_PAGE2, 2);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    // Starting on the second page means the first one is not created, so the log shows a reset for
    // page 2 alone. There is no kill either, since Cancel takes over no input.
    sheet.SetActivePage(1);
    plat::OnDialogShown([&](HWND) { sheet.PressButton(PSBTN_CANCEL); });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(g_log, (std::vector<std::string>{"sheet init 2", "set 2", "reset 2"}));
}

}  // namespace
