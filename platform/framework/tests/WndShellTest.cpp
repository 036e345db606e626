// What a dialog-based program asks of the framework around its windows: files
// dropped on a window reach its OnDropFiles, and the wait cursor of a busy
// operation comes and goes with its object.
#include <afxdisp.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "Width.h"
#include "machine/Drop.h"

namespace {

class CDropWnd : public CWnd {
public:
    std::vector<CString> dropped;

protected:
    void OnDropFiles(HDROP hDropInfo) {
        UINT count = ::DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            TCHAR path[MAX_PATH] = {};
            ::DragQueryFile(hDropInfo, i, path, MAX_PATH);
            dropped.push_back(path);
        }
        ::DragFinish(hDropInfo);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDropWnd, CWnd)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

void Pump() {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
}

TEST(WIDTH_SUITE(WndShell), DroppedFilesReachTheHandlerWhichFreesThem) {
    AfxEnableControlContainer();  // nothing to set up; harmless twice
    AfxEnableControlContainer();
    CDropWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, _T("Drop"), WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
    size_t before = plat::LivingDropCount();
    // Not accepted yet: nothing arrives.
    EXPECT_EQ(plat::DropFiles(wnd.m_hWnd, {u"C:\\a.fwf"}), nullptr);
    wnd.DragAcceptFiles(TRUE);
    EXPECT_EQ(plat::DropFiles(wnd.m_hWnd, {u"C:\\fw\\a.fwf", u"D:\\b.fwf"}), wnd.m_hWnd);
    Pump();
    ASSERT_EQ(wnd.dropped.size(), 2u);
    EXPECT_EQ(wnd.dropped[0], CString(_T("C:\\fw\\a.fwf")));
    EXPECT_EQ(wnd.dropped[1], CString(_T("D:\\b.fwf")));
    EXPECT_EQ(plat::LivingDropCount(), before);
    wnd.DestroyWindow();
}

TEST(WIDTH_SUITE(WndShell), WaitCursorShowsWhileItLivesAndNests) {
    HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, wait);
    ::SetCursor(arrow);
    {
        CWaitCursor busy;
        EXPECT_EQ(::GetCursor(), wait);
        {
            CWaitCursor inner;
            EXPECT_EQ(::GetCursor(), wait);
        }
        EXPECT_EQ(::GetCursor(), wait);
        ::SetCursor(arrow);  // as a message box would
        busy.Restore();
        EXPECT_EQ(::GetCursor(), wait);
    }
    EXPECT_EQ(::GetCursor(), arrow);
}

}  // namespace
