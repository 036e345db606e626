/*
 * Shows one printer's status in a small window that is anchored by its bottom right corner. A
 * refresh message leads to Display, which asks the device afresh, chooses the layout for a missing
 * connection, an error, a job or an idle state, sizes the window and then places the buttons.
 * Besides the device's answers it keeps only what a job's display needs between redraws, such as
 * the last pass and the simulated feed-in progress. Begin and end messages open the window for an
 * error or a job and hide it again only when they had opened it. The position and colours are kept
 * in the registry.
 */
#include "VqAgentDlg.h"

#include <afxdlgs.h>

#include <algorithm>
#include <memory>
#include <new>

#include "Device.h"
#include "DeviceControl.h"
#include "DeviceInformation.h"
#include "HelpDlg.h"
#include "InfoDlg.h"
#include "LoadString.h"
#include "Registry.h"
#include "Resources.h"
#include "StatusRecord.h"
#include "Trace.h"
#include "VqAgentApp.h"

#ifndef HTCLIENT
#define HTCLIENT 1
#endif
#ifndef HTCAPTION
#define HTCAPTION 2
#endif

namespace {

// The senders must use the same numbers. Of these messages only kRefresh redraws the status; the
// status-changed, connected and disconnected ones are merely acknowledged by OnNothing.
constexpr UINT kRefresh = WM_USER + 22;
constexpr UINT kErrorBegins = WM_USER + 23;
constexpr UINT kErrorEnds = WM_USER + 24;
constexpr UINT kStatusChanged = WM_USER + 25;
constexpr UINT kPrintingBegins = WM_USER + 26;
constexpr UINT kPrintingEnds = WM_USER + 27;
constexpr UINT kConnected = WM_USER + 28;
constexpr UINT kDisconnected = WM_USER + 29;

constexpr int kMinWidth = 350;
// The taller height makes room for the two progress bars; the state and error layouts share the
// lower one.
constexpr int kStateHeight = 95;
constexpr int kPrintingHeight = 155;

// One error class: the message of each status bit from bit 0 up, the message
// when no listed bit is set, and the detail line (per bit for printer errors).
struct ErrorRow {
    // Both fields are string resource ids that ShowErrorDisplay passes to LoadString.
    UINT message;
    UINT detail;
};

// A row's position is its bit number, so rows must not be reordered or left out. Status 0x8 is bit
// 3 and gives message 127 with detail 222.
constexpr ErrorRow kPrinterErrors[] = {
    {125, 130}, {126, 131}, {126, 131}, {127, 222}, {140, 131}, {142, 143}, {128, 132},
    {144, 145}, {150, 131}, {157, 158}, {193, 132}, {194, 133}, {220, 221},
};
constexpr ErrorRow kPrinterErrorNone = {111, 129};
constexpr ErrorRow kCardErrors[] = {
    {195, 207}, {196, 207}, {197, 207}, {198, 207}, {199, 207}, {200, 207},
    {201, 207}, {202, 207}, {203, 207}, {204, 207}, {206, 207},
};
constexpr ErrorRow kCardErrorNone = {205, 207};
constexpr ErrorRow kSystemErrors[] = {{208, 132}, {209, 132}, {210, 132}, {211, 132}};
constexpr ErrorRow kSystemErrorNone = {212, 132};
constexpr ErrorRow kFileErrors[] = {{213, 132}, {214, 132}};
constexpr ErrorRow kFileErrorNone = {215, 132};
constexpr ErrorRow kWirelessErrors[] = {{216, 132}, {217, 132}};
constexpr ErrorRow kWirelessErrorNone = {218, 132};

// The lowest set bit wins: status 0x0A has bits 1 and 3 set and gives row 1. Bits beyond the table
// are ignored, so a status with only such bits gets the fallback row, as does 0.
template <size_t N>
ErrorRow FirstBit(const ErrorRow (&rows)[N], ErrorRow none, DWORD status) {
    for (size_t bit = 0; bit < N; ++bit)
        if (status & (1u << bit)) return rows[bit];
    return none;
}

// An unknown class still gets a message, the general printer error, so the error display is never
// left without a text.
ErrorRow ChooseError(DWORD errorClass, DWORD status) {
    switch (errorClass) {
        case VQ_ERROR_PRINTER:
            return FirstBit(kPrinterErrors, kPrinterErrorNone, status);
        case VQ_ERROR_CONSUMABLE_CARD:
            return FirstBit(kCardErrors, kCardErrorNone, status);
        case VQ_ERROR_SYSTEM:
            return FirstBit(kSystemErrors, kSystemErrorNone, status);
        case VQ_ERROR_FILE:
            return FirstBit(kFileErrors, kFileErrorNone, status);
        case VQ_ERROR_WIRELESS:
            return FirstBit(kWirelessErrors, kWirelessErrorNone, status);
        default:
            return kPrinterErrorNone;
    }
}

// The phase is the position in the printing sequence, not the printer's pass code: 1 to 4 are
// yellow, magenta, cyan and coating. Feed in (0) and feed out (5) share the default green.
COLORREF PhaseColor(int phase) {
    switch (phase) {
        case 1:
            return RGB(255, 255, 0);
        case 2:
            return RGB(255, 0, 255);
        case 3:
            return RGB(0, 255, 255);
        case 4:
            return RGB(128, 64, 0);
        default:
            return RGB(0, 128, 0);
    }
}

RECT WorkArea() {
    // These values stand in if the system call fails.
    RECT work{0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

}  // namespace

BEGIN_MESSAGE_MAP(CVqAgentDlg, CDialog)
ON_MESSAGE(kRefresh, &CVqAgentDlg::OnRefresh)
ON_MESSAGE(kErrorBegins, &CVqAgentDlg::OnErrorBegins)
ON_MESSAGE(kErrorEnds, &CVqAgentDlg::OnErrorEnds)
ON_MESSAGE(kStatusChanged, &CVqAgentDlg::OnNothing)
ON_MESSAGE(kPrintingBegins, &CVqAgentDlg::OnPrintingBegins)
ON_MESSAGE(kPrintingEnds, &CVqAgentDlg::OnPrintingEnds)
ON_MESSAGE(kConnected, &CVqAgentDlg::OnNothing)
ON_MESSAGE(kDisconnected, &CVqAgentDlg::OnNothing)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_BUTTON_RESUME, &CVqAgentDlg::OnResume)
ON_BN_CLICKED(IDC_BUTTON_HELP, &CVqAgentDlg::OnHelp)
ON_BN_CLICKED(IDC_BUTTON_PROPERTIES, &CVqAgentDlg::OnProperties)
ON_WM_SYSCOMMAND()
ON_WM_CHAR()
ON_WM_NCHITTEST()
ON_WM_DISPLAYCHANGE()
ON_WM_SHOWWINDOW()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CVqAgentDlg::CVqAgentDlg(CWnd* parent, CDeviceControl* control)
    : CDialog(IDD_VQAGENT_DIALOG, parent), m_pControl(control) {
    m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    m_textColor = CAgentColor(TRUE, ::GetSysColor(COLOR_BTNTEXT));
}

CVqAgentDlg::~CVqAgentDlg() {
    if (m_hIcon) ::DestroyIcon(m_hIcon);
}

// Passes ownership to the caller. Null comes back both when memory runs out and when the window
// cannot be created, so a non-null result has a window.
std::unique_ptr<CWnd> CVqAgentDlg::Make(CWnd* owner, CDeviceControl* control) {
    auto dlg = std::unique_ptr<CVqAgentDlg>(new (std::nothrow) CVqAgentDlg(owner, control));
    if (!dlg) return nullptr;
    if (!dlg->Create(IDD_VQAGENT_DIALOG, owner)) {
        Trace("CVqAgentDlg::Make() : Create() failed. GetLastError() = %d\n", GetLastError());
        return nullptr;
    }
    return dlg;
}

// Without an agent application object the answer is TRUE, the same as the application's own
// default.
BOOL CVqAgentDlg::AppOpenOnError() const {
    CVqAgentApp* app = CVqAgentApp::GetAgent();
    return app ? app->GetOpenOnError() : TRUE;
}

BOOL CVqAgentDlg::AppOpenWhenPrinting() const {
    CVqAgentApp* app = CVqAgentApp::GetAgent();
    return app ? app->GetOpenWhenPrinting() : TRUE;
}

// The anchor is the window's bottom right corner. It is kept 5 pixels inside the work area, with
// 300 by 155 pixels free to its left and above. In a work area of 1024 by 768 from the origin,
// (200, 900) becomes (305, 763). The right and bottom limits are applied last and so win when the
// area is too small for both. TRUE means that the anchor moved.
BOOL CVqAgentDlg::ClampAnchor(POINT& anchor, const RECT& work) {
    POINT old = anchor;
    if (anchor.x - 300 < work.left + 5) anchor.x = work.left + 305;
    if (anchor.y - 155 < work.top + 5) anchor.y = work.top + 160;
    if (anchor.x > work.right - 5) anchor.x = work.right - 5;
    if (anchor.y > work.bottom - 5) anchor.y = work.bottom - 5;
    return old.x != anchor.x || old.y != anchor.y;
}

BOOL CVqAgentDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        // The placeholder of "About %s" takes the program's own description.
        CString description;
        CVqAgentApp::GetVersionInformation("FileDescription", description);
        CString about = LoadString(IDS_ABOUT_FORMAT, static_cast<LPCSTR>(description));
        if (!about.IsEmpty()) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    const RECT work = WorkArea();
    // The default is the corner of the work area, 5 pixels in. The anchor is clamped right after
    // reading because a stored one may come from a larger screen.
    const POINT def = {work.right - 5, work.bottom - 5};
    CRegistry::GetWindowPos(&m_anchor, &def);
    ClampAnchor(m_anchor, work);

    // The default flag has to be tested before the colour is used: PickColor stores a default as
    // the flag with the value 0, which taken literally would be black.
    CAgentColor bk(TRUE, RGB(255, 255, 255));
    CRegistry::GetBkColor(&bk);
    m_crBackground = bk.IsDefault() ? RGB(255, 255, 255) : bk.GetColor();
    m_pBkBrush.reset(new (std::nothrow) CBrush(m_crBackground));
    if (m_pBkBrush == nullptr)
        Trace("CVqAgentDlg::OnInitDialog() : Unable to allocate CBrush object\n");

    if (!m_background.LoadBitmap(IDB_BACKGROUND))
        Trace("CVqAgentDlg::OnInitDialog() : LoadBitmap() failed\n");
    else if (!m_patternBrush.CreatePatternBrush(&m_background))
        Trace("CVqAgentDlg::OnInitDialog() : CreatePatternBrush() failed\n");

    CRegistry::GetTextColor(&m_textColor);

    // The size is in tenths of a point, so 90 is 9 point.
    if (!m_font.CreatePointFont(90, "Arial Unicode MS")) {
        Trace("CVqAgentDlg::OnInitDialog() : CreatePointFont() failed\n");
    } else {
        SetFont(&m_font);
        for (int id :
             {IDC_STATIC_LINE1, IDC_STATIC_LINE2, IDC_STATIC_TASK, IDC_STATIC_TASK_PERCENT,
              IDC_STATIC_TOTAL, IDC_STATIC_TOTAL_PERCENT, IDC_BUTTON_RESUME, IDCANCEL, IDOK})
            if (CWnd* item = GetDlgItem(id)) item->SetFont(&m_font);
        // The bold font is a copy of the regular one with only the weight changed, so face and
        // size stay the same.
        LOGFONT bold{};
        m_font.GetLogFont(&bold);
        bold.lfWeight = FW_BOLD;
        if (m_boldFont.CreateFontIndirect(&bold))
            for (int id : {IDC_STATIC_CAPTION, IDC_STATIC_MESSAGE})
                if (CWnd* item = GetDlgItem(id)) item->SetFont(&m_boldFont);
    }

    // Created without WS_VISIBLE, so the bars stay hidden until ShowPrintingDisplay shows them.
    m_taskBar.Create(WS_CHILD, CRect(58, 66, 246, 81), this, 0xFFFF);
    m_totalBar.Create(WS_CHILD, CRect(58, 92, 246, 107), this, 0xFFFF);
    m_taskBar.SetRange(0, 100);
    m_totalBar.SetRange(0, 100);

    // Both buttons start on the same spot; LayoutButtons moves them to their places and decides
    // whether the help button is seen.
    m_helpButton.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 21, 21), this,
                        IDC_BUTTON_HELP);
    m_propertiesButton.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 21, 21), this,
                              IDC_BUTTON_PROPERTIES);

    {
        // The widths are measured from the loaded texts, so that longer translations still fit.
        // The order of the texts must match the BUTTON_ indices that LayoutButtons uses. The old
        // font is selected back before the context goes away, as a font should not be left
        // selected in it.
        CClientDC dc(this);
        CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
        const UINT texts[BUTTON_COUNT] = {IDS_OK, IDS_BUTTON_CLOSE, IDS_CANCEL, IDS_RESUME};
        for (int i = 0; i < BUTTON_COUNT; ++i)
            m_buttonWidth[i] = dc.GetTextExtent(LoadString(texts[i])).cx + 10;
        if (old) dc.SelectObject(old);
    }

    // Comes after the anchor, fonts, bars and button widths are set, because the layout uses all
    // of them.
    Display();
    CDevice* device = m_pControl ? m_pControl->GetDevice() : nullptr;
    // Covers a window made in the middle of a job, which may not get the message that a job has
    // begun.
    m_propertiesButton.EnableWindow(device && device->IsPrinting(nullptr) ? FALSE : TRUE);
    return TRUE;
}

// If the control is missing, the dialog's own context is used, so callers still get a size.
CSize CVqAgentDlg::TextSize(int id, const CString& text) const {
    CWnd* item = GetDlgItem(id);
    // A plain context of the control: the system font, not the one set on it.
    CClientDC dc(item ? item : const_cast<CVqAgentDlg*>(this));
    return dc.GetTextExtent(text);
}

// The bottom right corner stays put and the window grows up and to the left: with the anchor at
// (1019, 763), 350 by 95 puts the top left corner at (669, 668). The stored width and height are
// read by the caption and button layouts, so this has to run before them.
void CVqAgentDlg::SizeWindow(int width, int height) {
    m_width = width;
    m_height = height;
    SetWindowPos(nullptr, m_anchor.x - width, m_anchor.y - height, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the first free y below the message. With both texts 16 pixels high, the message goes to
// 23 and the result is 39. The caption stops short of the right edge to leave room for the
// properties button.
int CVqAgentDlg::LayoutCaptionAndMessage(const CString& message) {
    CString name = m_pControl ? m_pControl->GetPrinterName() : "";
    SetWindowText(name);
    int y = 7;
    if (CWnd* caption = GetDlgItem(IDC_STATIC_CAPTION)) {
        caption->SetWindowText(name);
        CSize size = TextSize(IDC_STATIC_CAPTION, name);
        caption->MoveWindow(10, 7, m_width - 56, size.cy);
        y += size.cy;
    } else {
        Trace("CVqAgentDlg::RefreshCaption() : GetDlgItem(IDC_STATIC_CAPTION) rteurns NULL\n");
    }
    if (CWnd* text = GetDlgItem(IDC_STATIC_MESSAGE)) {
        text->SetWindowText(message);
        CSize size = TextSize(IDC_STATIC_MESSAGE, message);
        text->MoveWindow(10, y, size.cx + 1, size.cy);
        y += size.cy;
    } else {
        Trace("CVqAgentDlg::RefreshMessage() : GetDlgItem(IDC_STATIC_MESSAGE) rteurns NULL\n");
    }
    return y;
}

// The extra pixels widen the control beyond the measured text, since that measure is not taken in
// the control's own font.
void CVqAgentDlg::PlaceText(int id, const CString& text, int x, int y, int extra) {
    CWnd* item = GetDlgItem(id);
    if (item == nullptr) return;
    item->SetWindowText(text);
    CSize size = TextSize(id, text);
    item->MoveWindow(x, y, size.cx + extra, size.cy);
    item->ShowWindow(SW_SHOW);
}

void CVqAgentDlg::HideControls(std::initializer_list<int> ids) {
    for (int id : ids)
        if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
}

void CVqAgentDlg::ShowStateDisplay(const CString& message, const CString& line1,
                                   const CString& line2) {
    // Measured before sizing, as the message decides the width: 400 pixels give a window of 436,
    // while 200 would give 236 and so the minimum of 350 applies.
    CSize size = TextSize(IDC_STATIC_MESSAGE, message);
    SizeWindow(std::max(kMinWidth, static_cast<int>(size.cx) + 36), kStateHeight);
    LayoutCaptionAndMessage(message);
    if (line1.IsEmpty() && line2.IsEmpty()) {
        SetDlgItemText(IDC_STATIC_LINE1, "");
        HideControls({IDC_STATIC_LINE1});
    } else {
        // The first line is also placed when only the second has text, which keeps the second at
        // its fixed height.
        PlaceText(IDC_STATIC_LINE1, line1, 10, 48, line2.IsEmpty() ? 7 : 5);
    }
    if (line2.IsEmpty()) {
        SetDlgItemText(IDC_STATIC_LINE2, "");
        HideControls({IDC_STATIC_LINE2});
    } else {
        PlaceText(IDC_STATIC_LINE2, line2, 10, 68, 5);
    }
    HideControls(
        {IDC_STATIC_TASK, IDC_STATIC_TOTAL, IDC_STATIC_TASK_PERCENT, IDC_STATIC_TOTAL_PERCENT});
    m_taskBar.ShowWindow(SW_HIDE);
    m_totalBar.ShowWindow(SW_HIDE);
}

void CVqAgentDlg::ShowErrorDisplay(DWORD errorClass, DWORD status) {
    const ErrorRow row = ChooseError(errorClass, status);
    CString message = LoadString(row.message);
    CString detail = LoadString(row.detail);
    // Both are measured in the message's context: the detail may be the wider.
    LONG widest =
        std::max(TextSize(IDC_STATIC_MESSAGE, message).cx, TextSize(IDC_STATIC_MESSAGE, detail).cx);
    SizeWindow(std::max(kMinWidth, static_cast<int>(widest) + 36), kStateHeight);
    // The detail line hangs 5 pixels below the message instead of at a fixed height, so it follows
    // the height of the caption and message.
    int y = LayoutCaptionAndMessage(message);
    PlaceText(IDC_STATIC_LINE1, detail, 10, y + 5, 5);
    SetDlgItemText(IDC_STATIC_LINE2, "");
    HideControls({IDC_STATIC_LINE2, IDC_STATIC_TASK, IDC_STATIC_TOTAL, IDC_STATIC_TASK_PERCENT,
                  IDC_STATIC_TOTAL_PERCENT});
    m_taskBar.ShowWindow(SW_HIDE);
    m_totalBar.ShowWindow(SW_HIDE);
}

// Phases 0 to 4 each make up a fifth of the total: yellow (1) at 50 percent gives (50 + 100) * 100
// / 500 = 30. Phase 5 at 100 works out as 120, and the clamp keeps the text at 100%.
void CVqAgentDlg::ShowBars(int phase, int task) {
    m_taskBar.SetBarColor(PhaseColor(phase));
    m_taskBar.SetPos(task);
    m_totalBar.SetPos((task + 100 * phase) * 100 / (5 * 100));
    CString text;
    text.Format("%d%%", std::clamp(m_taskBar.GetPos(), 0, 100));
    SetDlgItemText(IDC_STATIC_TASK_PERCENT, text);
    text.Format("%d%%", std::clamp(m_totalBar.GetPos(), 0, 100));
    SetDlgItemText(IDC_STATIC_TOTAL_PERCENT, text);
    m_taskBar.Invalidate();
    m_totalBar.Invalidate();
}

// The device must not be null; Display checks that first. The printer's pass codes are not in
// printing order: the sequence is 1, 4, 3, 2, 5, 6, for feed in, yellow, magenta, cyan, coating
// and feed out.
void CVqAgentDlg::ShowPrintingDisplay() {
    CDevice* device = m_pControl->GetDevice();
    const BYTE pass = device->GetPrintingState();
    const int progress = device->GetPassProgress();
    Trace("Impression en cours ; Status = %d\n", pass);
    // The progress of the feed in is simulated. After pass 1, each redraw moves the bar on by 5
    // until it is full after 20 steps or yellow begins. A redraw that still finds pass 1 starts
    // the count again below.
    if (m_lastPass == 1 && pass != 4 && m_feedIn < 100) {
        m_feedIn += 5;
        ShowBars(0, m_feedIn);
    }
    CString step;
    switch (pass) {
        case 1:
            step = LoadString(IDS_FEED_IN);
            ShowBars(0, 0);
            // Decides how pass 7 is worded: as warming up until yellow begins, and as cooling down
            // from then on.
            m_bWarmUp = TRUE;
            m_lastPass = 1;
            // The timer asks the control for an update every 5 seconds, so that the simulated bar
            // can move while the pass stays the same. The yellow pass stops it.
            SetTimer(TIMER_FEED_IN, 5000, nullptr);
            m_feedIn = 0;
            break;
        case 4:
            step = LoadString(IDS_YELLOW);
            ShowBars(1, progress);
            m_bWarmUp = FALSE;
            KillTimer(TIMER_FEED_IN);
            m_feedIn = 0;
            m_lastPass = 4;
            break;
        case 3:
            step = LoadString(IDS_MAGENTA);
            ShowBars(2, progress);
            m_lastPass = 3;
            break;
        case 2:
            step = LoadString(IDS_CYAN);
            ShowBars(3, progress);
            m_lastPass = 2;
            break;
        case 5:
            step = LoadString(IDS_COATING);
            ShowBars(4, progress);
            m_lastPass = 5;
            break;
        case 6:
            step = LoadString(IDS_FEED_OUT);
            ShowBars(5, 100);
            m_lastPass = 6;
            break;
        case 7:
            // The last pass is left as it was, so the feed-in count goes on while the printer
            // warms up. Outside that count the bars keep their last values.
            step = LoadString(m_bWarmUp ? IDS_WARMING_UP : IDS_COOL_DOWN);
            break;
        default:
            break;
    }
    SizeWindow(kMinWidth, kPrintingHeight);
    LayoutCaptionAndMessage(LoadString(IDS_PRINTING));
    PlaceText(IDC_STATIC_LINE1, step, 10, 40, 5);
    SetDlgItemText(IDC_STATIC_LINE2, "");
    HideControls({IDC_STATIC_LINE2});
    m_taskBar.MoveWindow(58, 66, 231, 15);
    m_totalBar.MoveWindow(58, 92, 231, 15);
    m_taskBar.ShowWindow(SW_SHOW);
    m_totalBar.ShowWindow(SW_SHOW);
    const CString task = LoadString(IDS_TASK), total = LoadString(IDS_TOTAL);
    // The labels are right-aligned to x = 54, 4 pixels before the bars: a label 30 pixels wide
    // starts at 24.
    CSize taskSize = TextSize(IDC_STATIC_TASK, task), totalSize = TextSize(IDC_STATIC_TOTAL, total);
    if (CWnd* item = GetDlgItem(IDC_STATIC_TASK)) {
        item->SetWindowText(task);
        item->MoveWindow(54 - taskSize.cx, 65, taskSize.cx, taskSize.cy);
        item->ShowWindow(SW_SHOW);
    }
    if (CWnd* item = GetDlgItem(IDC_STATIC_TOTAL)) {
        item->SetWindowText(total);
        item->MoveWindow(54 - totalSize.cx, 91, totalSize.cx, totalSize.cy);
        item->ShowWindow(SW_SHOW);
    }
    // Only the place is set here; the percentages were written by ShowBars.
    if (CWnd* item = GetDlgItem(IDC_STATIC_TASK_PERCENT)) {
        item->MoveWindow(294, 65, 40, 14);
        item->ShowWindow(SW_SHOW);
    }
    if (CWnd* item = GetDlgItem(IDC_STATIC_TOTAL_PERCENT)) {
        item->MoveWindow(294, 91, 40, 16);
        item->ShowWindow(SW_SHOW);
    }
}

// The order of the tests is the order of importance: a lost connection hides an error, and an
// error hides the job it interrupts. Without a control or a device the window is left as it is.
void CVqAgentDlg::Display() {
    if (m_pControl == nullptr || m_pControl->GetDevice() == nullptr) return;
    CDevice* device = m_pControl->GetDevice();
    DWORD errorClass = 0;
    if (!device->IsConnected()) {
        ShowStateDisplay(LoadString(IDS_NOT_CONNECTED), "", "");
    } else if (device->GetErrorClass(&errorClass)) {
        ShowErrorDisplay(errorClass, device->GetStatus());
    } else if (device->IsPrinting(nullptr)) {
        ShowPrintingDisplay();
    } else {
        const BYTE state = device->GetState();
        switch (state) {
            case 1:
                ShowStateDisplay(LoadString(IDS_READY), LoadString(IDS_WAITING_FOR_JOB), "");
                // The next job starts with a warm-up, so its first pass 7 has to be worded that
                // way.
                m_bWarmUp = TRUE;
                break;
            case 2:
                ShowStateDisplay(LoadString(IDS_BUSY), LoadString(IDS_PRINTER_IN_USE), "");
                break;
            case 0:
            case 4:
            case 5:
            case 20:
            case 21:
                ShowStateDisplay(LoadString(IDS_INITIALIZING), LoadString(IDS_DEVICE_INIT),
                                 LoadString(IDS_PLEASE_WAIT));
                break;
            default:
                Trace("CDevice::Display() : Unknown device state %d\n", state);
                // An unknown state keeps the previous layout, buttons included.
                return;
        }
    }
    LayoutButtons();
}

// The buttons are placed from right to left, each starting from the one before. In a window of 350
// with widths of 49 for OK and Cancel and 59 for Resume, the left edges are 291, 237 and 173. A
// hidden Cancel still keeps its place, so the others do not jump when a job begins.
void CVqAgentDlg::LayoutButtons() {
    CDevice* device = m_pControl->GetDevice();
    const BOOL connected = device->IsConnected();
    const BOOL inError = device->GetErrorClass(nullptr);
    const BOOL printing = device->IsPrinting(nullptr);
    const BOOL acceptsResume = device->IsTessaroModel();
    const DWORD status = device->GetStatus();
    const int top = m_height - 32;

    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* resume = GetDlgItem(IDC_BUTTON_RESUME);
    // Hiding the window ends neither an error nor a job, so the button then reads as closing
    // instead of agreeing.
    const BOOL close = inError || printing;
    const int okWidth = m_buttonWidth[close ? BUTTON_CLOSE : BUTTON_OK] - 1;
    const int okLeft = m_width - 10 - okWidth;
    if (ok) {
        ok->SetWindowText(LoadString(close ? IDS_BUTTON_CLOSE : IDS_OK));
        ok->MoveWindow(okLeft, top, okWidth, 22);
    }
    const int cancelWidth = m_buttonWidth[BUTTON_CANCEL] - 1;
    const int cancelLeft = okLeft - 5 - cancelWidth;
    if (cancel) {
        cancel->SetWindowText(LoadString(IDS_CANCEL));
        cancel->MoveWindow(cancelLeft, top, cancelWidth, 22);
        cancel->ShowWindow(printing ? SW_SHOW : SW_HIDE);
    }
    const int resumeWidth = m_buttonWidth[BUTTON_RESUME] - 1;
    const int resumeLeft = cancelLeft - 5 - resumeWidth;
    if (resume) {
        resume->SetWindowText(LoadString(IDS_RESUME));
        resume->MoveWindow(resumeLeft, top, resumeWidth, 22);
    }
    // The help button sits left of Resume on models that accept it, here at 153, and otherwise
    // left of Cancel, at 217.
    const int helpLeft = (acceptsResume ? resumeLeft : cancelLeft) - 20;
    if (m_helpButton.GetSafeHwnd()) m_helpButton.MoveWindow(helpLeft, m_height - 29, 15, 15);
    if (m_propertiesButton.GetSafeHwnd()) m_propertiesButton.MoveWindow(m_width - 25, 10, 15, 16);

    // Help (and resume on the models that take it) for the errors the user can mend
    // at the printer while a job waits.
    const BOOL offer = inError && printing && connected && !CStatusRecord::TestStatusBits(status);
    if (m_helpButton.GetSafeHwnd()) m_helpButton.ShowWindow(offer ? SW_SHOW : SW_HIDE);
    if (resume) resume->ShowWindow(offer && acceptsResume ? SW_SHOW : SW_HIDE);
}

LRESULT CVqAgentDlg::OnRefresh(WPARAM, LPARAM) {
    Display();
    return 1;
}

// The flag is set only when the window was hidden, so a window that the user already had open is
// not closed when the error ends. The timer hides a window opened here after 60 seconds even if
// the error lasts.
LRESULT CVqAgentDlg::OnErrorBegins(WPARAM, LPARAM) {
    if (AppOpenOnError() && !IsWindowVisible()) {
        ShowWindow(SW_SHOW);
        m_bOpenedOnError = TRUE;
        SetTimer(TIMER_HIDE, 60000, nullptr);
    }
    return 1;
}

LRESULT CVqAgentDlg::OnErrorEnds(WPARAM, LPARAM) {
    if (m_bOpenedOnError) {
        ShowWindow(SW_HIDE);
        m_bOpenedOnError = FALSE;
    }
    return 1;
}

// The same rule as for errors, but with a flag of its own and no time limit. The properties button
// is disabled for the length of the job whether or not the window was opened here.
LRESULT CVqAgentDlg::OnPrintingBegins(WPARAM, LPARAM) {
    if (AppOpenWhenPrinting() && !IsWindowVisible()) {
        ShowWindow(SW_SHOW);
        m_bOpenedForPrinting = TRUE;
    }
    m_propertiesButton.EnableWindow(FALSE);
    return 1;
}

LRESULT CVqAgentDlg::OnPrintingEnds(WPARAM, LPARAM) {
    if (m_bOpenedForPrinting) {
        ShowWindow(SW_HIDE);
        m_bOpenedForPrinting = FALSE;
    }
    m_propertiesButton.EnableWindow(TRUE);
    return 1;
}

LRESULT CVqAgentDlg::OnNothing(WPARAM, LPARAM) { return 1; }

void CVqAgentDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TIMER_HIDE) {
        ShowWindow(SW_HIDE);
        m_bOpenedOnError = FALSE;
        // A window timer repeats until it is killed, and this one should act only once.
        KillTimer(TIMER_HIDE);
    } else if (nIDEvent == TIMER_FEED_IN) {
        // Goes through the control instead of redrawing directly; the timer keeps running until
        // the yellow pass.
        if (m_pControl) m_pControl->OnStatusChanged();
    }
}

// The base handler would end the dialog. This window is modeless and has to outlive being closed,
// so it is only hidden.
void CVqAgentDlg::OnOK() { ShowWindow(SW_HIDE); }

// Asks the device to cancel the job and leaves the window open; the base handler is not called, as
// it would end the dialog.
void CVqAgentDlg::OnCancel() {
    CDevice* device = m_pControl ? m_pControl->GetDevice() : nullptr;
    if (device == nullptr) return;
    // Escape reaches here as well: only a job in progress is cancelled.
    if (!device->IsPrinting(nullptr)) {
        Trace("CVqAgentDlg::OnCancel() : nothing is printing\n");
        return;
    }
    DWORD rc = device->OnCancel();
    if (rc != ERROR_SUCCESS)
        Trace("CVqAgentDlg::OnCancel() : OnCancel() failed. GetLastError() = %d\n", rc);
}

// No check for an error is made here, because LayoutButtons shows the button only when resuming is
// on offer.
void CVqAgentDlg::OnResume() {
    CDevice* device = m_pControl ? m_pControl->GetDevice() : nullptr;
    if (device == nullptr) return;
    DWORD rc = device->OnResume();
    if (rc != ERROR_SUCCESS)
        Trace("CVqAgentDlg::OnResume() : OnResume() failed. GetLastError() = %d\n", rc);
}

void CVqAgentDlg::OnHelp() {
    CHelpDlg help(m_pControl ? m_pControl->GetIdentity() : CAgentIdentity(), this);
    help.SetText(LoadString(IDS_HELP_TEXT));
    help.DoModal();
}

// Everything is read before the dialog opens, and the cursor is put back first so that the wait
// cursor covers just the reading. The dialog uses the local object by address, which holds because
// DoModal returns before the object goes.
void CVqAgentDlg::ShowInformation(BOOL waitCursor) {
    if (m_pControl == nullptr) return;
    CDeviceInformation information;
    HCURSOR old = waitCursor ? ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)) : nullptr;
    m_pControl->ReadDeviceInformation(&information);
    if (waitCursor) ::SetCursor(old);
    CInfoDlg dialog(m_pControl, &information, this);
    dialog.DoModal();
}

void CVqAgentDlg::OnProperties() { ShowInformation(TRUE); }

void CVqAgentDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // Windows uses the low four bits of the command id itself, so they are masked off before
    // comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        ShowInformation(FALSE);
        return;
    }
    // Passes on the message being handled with its original parameters, so none need to be given.
    Default();
    (void)lParam;
}

// Leaving the colour dialog without OK changes neither the registry nor the window. A default is
// stored as a flag and not as a colour, so the text colour goes on following the system's button
// text colour when it is next read.
void CVqAgentDlg::PickColor(BOOL background, BOOL useDefault) {
    CAgentColor current = background ? CAgentColor(TRUE, RGB(255, 255, 255))
                                     : CAgentColor(TRUE, ::GetSysColor(COLOR_BTNTEXT));
    if (background)
        CRegistry::GetBkColor(&current);
    else
        CRegistry::GetTextColor(&current);
    CAgentColor chosen;
    if (useDefault) {
        chosen = CAgentColor(TRUE, 0);
    } else {
        CColorDialog dialog(current.GetColor(), CC_FULLOPEN | CC_ANYCOLOR, this);
        if (dialog.DoModal() != IDOK) return;
        chosen = CAgentColor(FALSE, dialog.GetColor());
    }
    if (background) {
        CRegistry::SetBkColor(chosen);
        m_crBackground = chosen.IsDefault() ? RGB(255, 255, 255) : chosen.GetColor();
        m_pBkBrush.reset(new (std::nothrow) CBrush(m_crBackground));
        if (m_pBkBrush == nullptr)
            Trace("CVqAgentDlg::SetBkColor() : Unable to allocate CBrush object\n");
    } else {
        CRegistry::SetTextColor(chosen);
        m_textColor = chosen.IsDefault() ? CAgentColor(TRUE, ::GetSysColor(COLOR_BTNTEXT)) : chosen;
    }
    Invalidate();
}

// The letter case matters: the small letter opens the colour dialog, the capital restores the
// default.
void CVqAgentDlg::OnChar(UINT nChar, UINT, UINT) {
    switch (nChar) {
        case 'b':
            PickColor(TRUE, FALSE);
            break;
        case 't':
            PickColor(FALSE, FALSE);
            break;
        case 'B':
            PickColor(TRUE, TRUE);
            break;
        case 'T':
            PickColor(FALSE, TRUE);
            break;
        default:
            Default();
            break;
    }
}

// Reporting the client area as the caption lets the user drag the window by any bare part of it.
// The corner is noted on each such hit, so that the next change of layout resizes the window from
// where the user has put it.
LRESULT CVqAgentDlg::OnNcHitTest(CPoint point) {
    LRESULT hit = Default();
    if (hit == HTCLIENT) {
        CRect rect;
        GetWindowRect(&rect);
        m_anchor = {rect.right, rect.bottom};
        return HTCAPTION;
    }
    (void)point;
    return hit;
}

void CVqAgentDlg::OnDisplayChange(UINT, int cx, int cy) {
    Trace("CVqAgentDlg::OnDisplayChange() : %dx%d\n", cx, cy);
    // The window moves only if its anchor no longer fits the new work area. The size is kept, so
    // the zero width and height are ignored.
    if (ClampAnchor(m_anchor, WorkArea())) {
        CRect rect;
        GetWindowRect(&rect);
        SetWindowPos(nullptr, m_anchor.x - rect.Width(), m_anchor.y - rect.Height(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CVqAgentDlg::OnShowWindow(BOOL bShow, UINT) {
    Default();
    const BOOL barsVisible = m_taskBar.GetSafeHwnd() && m_taskBar.IsWindowVisible();
    if (m_taskBar.GetSafeHwnd()) m_taskBar.ShowWindow(SW_HIDE);
    if (m_totalBar.GetSafeHwnd()) m_totalBar.ShowWindow(SW_HIDE);
    if (bShow) {
        // Making the window topmost and at once not topmost lifts it above the others without
        // taking the focus or leaving it permanently in front.
        SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (m_taskBar.GetSafeHwnd()) m_taskBar.ShowWindow(barsVisible ? SW_SHOW : SW_HIDE);
    if (m_totalBar.GetSafeHwnd()) m_totalBar.ShowWindow(barsVisible ? SW_SHOW : SW_HIDE);
}

HBRUSH CVqAgentDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT) {
    if (pDC) {
        pDC->SetTextColor(m_textColor.GetColor());
        // Without a filled text background the picture shows through behind the letters.
        pDC->SetBkMode(TRANSPARENT);
    }
    // If the bitmap or its brush could not be made in OnInitDialog, the standard colours are used.
    if (m_patternBrush.GetSafeHandle() == nullptr) return reinterpret_cast<HBRUSH>(Default());
    // Each control shows the part of the picture that lies behind it.
    if (pDC && pWnd && pWnd->GetSafeHwnd() != GetSafeHwnd()) {
        CRect rect;
        pWnd->GetWindowRect(&rect);
        // Turns the control's place into dialog coordinates. A control at (10, 48) gets the brush
        // origin (-10, -48), which lines its pattern up with the dialog's.
        ScreenToClient(&rect);
        ::SetBrushOrgEx(pDC->m_hDC, -rect.left, -rect.top, nullptr);
    } else if (pDC) {
        ::SetBrushOrgEx(pDC->m_hDC, 0, 0, nullptr);
    }
    return static_cast<HBRUSH>(m_patternBrush);
}

void CVqAgentDlg::OnDestroy() {
    // Only the corner is stored, as the size follows from the layout shown.
    CRegistry::SetWindowPos(m_anchor);
    Default();
}

BOOL CVqAgentDlg::OnHelpInfo(tagHELPINFO*) { return FALSE; }
