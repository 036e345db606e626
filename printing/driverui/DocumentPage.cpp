/*
 * Lets the user edit a working device mode held in a DOCUMENTPAGEDATA that the caller owns.
 * CreateDocumentPage passes that pointer through the page's lParam to WM_INITDIALOG, where
 * InitPage keeps it in the window's user data for later messages and fills the controls.
 * Orientation and print mode go into the device mode as soon as they are chosen and repaint the
 * preview, while copies and margin are read from their controls at PSN_APPLY. Applying also sets
 * bApplied and copies the device mode to the caller's output. The data must therefore outlive the
 * page.
 */
#include "DocumentPage.h"

#include <commctrl.h>

#include <cstdio>

#include "AboutBox.h"
#include "Language.h"
#include "ResourceIds.h"

#ifndef NM_RELEASEDCAPTURE
#define NM_RELEASEDCAPTURE (NM_FIRST - 16)
#endif

namespace {

constexpr short kFirstPaper = 257;  // borderless
constexpr short kLastPaper = 262;   // twenty pictures
constexpr int kModeCount = kLastPaper - kFirstPaper + 1;
// In slider dots: 12 of them at 300 dpi are 0.04 inch, or about 1 mm.
constexpr int kMarginTick = 12;
constexpr int kMaxCopiesShown = 20;

// Null until InitPage has stored the pointer, and afterwards too if the page was created without
// data, so callers test the result before using it.
DOCUMENTPAGEDATA* PageData(HWND hDlg) {
    return reinterpret_cast<DOCUMENTPAGEDATA*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
}

void ShowMarginControls(HWND hDlg, short paperCode) {
    const int show = ModeHasMargin(paperCode) ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_MARGIN_SLIDER, IDC_MARGIN_LABEL, IDC_MARGIN_VALUE})
        if (HWND item = GetDlgItem(hDlg, id)) ShowWindow(item, show);
}

void UpdateMarginText(HWND hDlg) {
    const int dots =
        static_cast<int>(SendDlgItemMessageW(hDlg, IDC_MARGIN_SLIDER, TBM_GETPOS, 0, 0));
    SetDlgItemTextW(hDlg, IDC_MARGIN_VALUE, MarginText(dots, IsMetricUi()).c_str());
}

void InvalidatePreview(HWND hDlg) {
    RECT client{};
    GetClientRect(hDlg, &client);
    RECT area = PreviewArea(client);
    InvalidateRect(hDlg, &area, TRUE);
}

void DrawPreview(HWND hDlg, HDC hdc, const PIVDEVMODE& dm) {
    HBITMAP bitmap =
        LoadBitmapW(PivrelResourceModule(),
                    MAKEINTRESOURCEW(PreviewBitmapId(dm.dm.dmPaperSize, dm.dm.dmOrientation)));
    if (!bitmap) return;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    RECT client{};
    GetClientRect(hDlg, &client);
    const POINT at = PreviewPosition(client, dm.dm.dmOrientation);
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(hdc, at.x, at.y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC first, since GDI will not delete one that is still
    // selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

void InitPage(HWND hDlg, DOCUMENTPAGEDATA* data) {
    CenterDialog(hDlg);
    // Stored before any control is filled, because writing the copies box sends WM_COMMAND back
    // into OnCommand, which looks the pointer up.
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    if (!data) return;
    PIVDEVMODE& dm = data->devMode;

    if (HWND about = GetDlgItem(hDlg, IDC_ABOUT)) EnableWindow(about, TRUE);

    SendDlgItemMessageW(hDlg, IDC_MARGIN_SLIDER, TBM_SETRANGE, TRUE,
                        MAKELPARAM(kMinMargin, kMaxMargin));
    SendDlgItemMessageW(hDlg, IDC_MARGIN_SLIDER, TBM_SETTICFREQ, kMarginTick, 0);
    SendDlgItemMessageW(hDlg, IDC_MARGIN_SLIDER, TBM_SETPOS, TRUE, dm.wMargin);
    UpdateMarginText(hDlg);

    // Rows are added in paper code order, so that an entry's index is its code minus 257;
    // OnCommand relies on this to turn a selection back into a code.
    for (int row = ROW_MODE_BORDERLESS; row <= ROW_MODE_20_PICTURES; ++row) {
        WCHAR name[64] = {};
        LoadRowString(row, name, 64);
        SendDlgItemMessageW(hDlg, IDC_PRINT_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    const short paper = dm.dm.dmPaperSize;
    // A paper code outside 257 to 262 shows entry 0 without changing the device mode; code 260
    // selects entry 3.
    const int entry = paper >= kFirstPaper && paper <= kLastPaper ? paper - kFirstPaper : 0;
    SendDlgItemMessageW(hDlg, IDC_PRINT_MODE, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ShowMarginControls(hDlg, paper);

    CheckRadioButton(hDlg, IDC_PORTRAIT, IDC_LANDSCAPE,
                     dm.dm.dmOrientation == DMORIENT_LANDSCAPE ? IDC_LANDSCAPE : IDC_PORTRAIT);

    // The copies' arrows sit at the right of the edit box and write its number.
    HWND updown =
        CreateWindowExW(0, UPDOWN_CLASSW, nullptr,
                        WS_CHILD | WS_VISIBLE | WS_BORDER | UDS_ARROWKEYS | UDS_ALIGNRIGHT |
                            UDS_SETBUDDYINT | UDS_WRAP,
                        0, 0, 0, 0, hDlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_UPDOWN)),
                        PivrelResourceModule(), nullptr);
    if (updown) {
        SendMessageW(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDC_COPIES)),
                     0);
        // UDM_SETRANGE takes the upper limit in the low word and the lower one in the high word,
        // so this is 1 to 20.
        SendMessageW(updown, UDM_SETRANGE, 0, MAKELPARAM(kMaxCopiesShown, 1));
        SendMessageW(updown, UDM_SETPOS, 0, MAKELPARAM(dm.dm.dmCopies, 0));
    }
    SetDlgItemInt(hDlg, IDC_COPIES, static_cast<UINT>(dm.dm.dmCopies), FALSE);

    // Comes last so that the up-down control created above exists and can be disabled with the
    // rest.
    if (data->bNoPermission) {
        for (int id : {IDC_COPIES, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_PRINT_MODE, IDC_ABOUT,
                       IDC_MARGIN_SLIDER, IDC_MARGIN_LABEL, IDC_MARGIN_VALUE, IDC_UPDOWN})
            if (HWND item = GetDlgItem(hDlg, id)) EnableWindow(item, FALSE);
    }
}

// Only the control id arrives here, not the notification code, so each case must tolerate every
// notification its control sends.
void OnCommand(HWND hDlg, int id) {
    DOCUMENTPAGEDATA* data = PageData(hDlg);
    switch (id) {
        case IDC_ABOUT:
            ShowAboutBox(hDlg);
            break;
        case IDC_COPIES: {
            BOOL number = FALSE;
            UINT copies = GetDlgItemInt(hDlg, IDC_COPIES, &number, FALSE);
            if (!number) break;
            // Replacing the number makes the box notify again: 25 becomes 20, and the nested call
            // finds 20 in range and stops.
            if (copies > kMaxCopiesShown)
                SetDlgItemInt(hDlg, IDC_COPIES, kMaxCopiesShown, FALSE);
            else if (copies == 0)
                SetDlgItemInt(hDlg, IDC_COPIES, 1, FALSE);
            break;
        }
        case IDC_PORTRAIT:
        case IDC_LANDSCAPE:
            if (!data) break;
            data->devMode.dm.dmOrientation =
                id == IDC_PORTRAIT ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
            InvalidatePreview(hDlg);
            break;
        case IDC_PRINT_MODE: {
            LRESULT entry = SendDlgItemMessageW(hDlg, IDC_PRINT_MODE, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 when nothing is selected, which the range test turns away
            // along with any entry past the sixth.
            if (!data || entry < 0 || entry >= kModeCount) break;
            data->devMode.dm.dmPaperSize = static_cast<short>(kFirstPaper + entry);
            ShowMarginControls(hDlg, data->devMode.dm.dmPaperSize);
            InvalidatePreview(hDlg);
            break;
        }
        default:
            break;
    }
}

BOOL OnNotify(HWND hDlg, const NMHDR* header) {
    DOCUMENTPAGEDATA* data = PageData(hDlg);
    // Custom draw notifications come whenever the slider repaints, so the text follows the thumb
    // during a drag as well as on release.
    if (header->idFrom == IDC_MARGIN_SLIDER &&
        (header->code == NM_RELEASEDCAPTURE || header->code == NM_CUSTOMDRAW)) {
        UpdateMarginText(hDlg);
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);  // default drawing
        return TRUE;
    }
    switch (header->code) {
        case PSN_APPLY: {
            SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, PSNRET_NOERROR);
            if (!data) return TRUE;
            BOOL number = FALSE;
            UINT copies = GetDlgItemInt(hDlg, IDC_COPIES, &number, FALSE);
            // The box keeps itself within 1 to 20 while typed into; an empty box
            // leaves the copies as they were.
            if (number)
                data->devMode.dm.dmCopies =
                    static_cast<short>(copies < 1                 ? 1
                                       : copies > kMaxCopiesShown ? kMaxCopiesShown
                                                                  : copies);
            LRESULT margin = SendDlgItemMessageW(hDlg, IDC_MARGIN_SLIDER, TBM_GETPOS, 0, 0);
            if (margin >= kMinMargin && margin <= kMaxMargin)
                data->devMode.wMargin = static_cast<WORD>(margin);
            data->bApplied = TRUE;
            CopyPageDevModeOut(*data);
            return TRUE;
        }
        case PSN_KILLACTIVE:
            SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, PSNRET_NOERROR);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// One dot is 25.4 / 300 mm or 1 / 300 inch, so 36 dots give "3.0 mm" or "0.12 in". The characters
// are widened one by one, which is enough for ASCII text.
std::u16string MarginText(int dots, BOOL metric) {
    char text[32] = {};
    if (metric)
        std::snprintf(text, sizeof text, "%.1f %s", dots * 0.08466666666666667, "mm");
    else
        std::snprintf(text, sizeof text, "%.2f %s", dots * 0.0033333333333333335, "in");
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool ModeHasMargin(int paperCode) { return paperCode >= 258 && paperCode <= 261; }

// The right half and upper three quarters: a 400 by 300 client at the origin gives left 200, top
// 0, right 400, bottom 225.
RECT PreviewArea(const RECT& client) {
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    return RECT{client.left + width / 2, client.top, client.right, client.top + height * 75 / 100};
}

// Multiplying before dividing keeps the integer percentages from collapsing to 0. In a 400 by 300
// client at the origin, portrait starts at (256, 48) and any other orientation at (232, 69).
POINT PreviewPosition(const RECT& client, short orientation) {
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    if (orientation == DMORIENT_PORTRAIT)
        return POINT{client.left + width * 64 / 100, client.top + height * 16 / 100};
    return POINT{client.left + width * 58 / 100, client.top + height * 23 / 100};
}

// Bitmap ids run through six portrait modes and then six landscape ones: code 260 in landscape is
// IDB_PREVIEW_FIRST + 6 + 3. An unknown code uses the first mode's picture.
UINT PreviewBitmapId(short paperCode, short orientation) {
    const int mode =
        paperCode >= kFirstPaper && paperCode <= kLastPaper ? paperCode - kFirstPaper : 0;
    return IDB_PREVIEW_FIRST + (orientation == DMORIENT_PORTRAIT ? 0 : 6) + mode;
}

INT_PTR CALLBACK ProcDocProp(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_INITDIALOG: {
            const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
            InitPage(hDlg, page ? reinterpret_cast<DOCUMENTPAGEDATA*>(page->lParam) : nullptr);
            return TRUE;
        }
        case WM_COMMAND:
            OnCommand(hDlg, LOWORD(wParam));
            return FALSE;
        case WM_NOTIFY:
            return lParam ? OnNotify(hDlg, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
        case WM_PAINT: {
            DOCUMENTPAGEDATA* data = PageData(hDlg);
            // Returning FALSE leaves painting to the dialog's default handling. Past this point
            // BeginPaint validates the update region, without which WM_PAINT would keep coming.
            if (!data || !GetUpdateRect(hDlg, nullptr, FALSE)) return FALSE;
            PAINTSTRUCT ps{};
            HDC hdc = BeginPaint(hDlg, &ps);
            DrawPreview(hDlg, hdc, data->devMode);
            EndPaint(hDlg, &ps);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

HPROPSHEETPAGE CreateDocumentPage(DOCUMENTPAGEDATA* pData) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DEFAULT;
    page.hInstance = PivrelResourceModule();
    page.pszTemplate = MAKEINTRESOURCEW(GetRowResource(ROW_DOCUMENT_PAGE));
    page.pfnDlgProc = ProcDocProp;
    page.lParam = reinterpret_cast<LPARAM>(pData);
    return CreatePropertySheetPageW(&page);
}
