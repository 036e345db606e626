// The status window: its display rules for every kind of status as one table (the
// status published in the port's shared record, as the language monitor does),
// the printing passes over time, the show and hide rules, the keys, and the window
// rendered as text for an emulated USB printer with a cancel that reaches it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Device.h"
#include "DeviceControl.h"
#include "PhotoPrinter.h"
#include "Registry.h"
#include "Resources.h"
#include "StatusRecord.h"
#include "VqAgentApp.h"
#include "VqAgentDlg.h"
#include "machine/Clock.h"
#include "machine/CommonDialogs.h"
#include "machine/Dialogs.h"
#include "machine/Devices.h"
#include "machine/Render.h"

// Drives the agent's real status window and checks what its controls show. One fixture writes
// records into the port's shared mapping, the other takes them from an emulated USB printer. In
// both, a test changes the status, polls the device by hand and pumps the dialog's messages, and
// can look at the window after that. The application object and the registry key outlive a single
// test, so the shared-record fixture sets the two opening options each time and deletes the key
// afterwards.
extern CVqAgentApp theApp;

namespace {

CString ItemText(CWnd* dlg, int id) {
    CString text;
    dlg->GetDlgItemText(id, text);
    return text;
}

// Controls with the agent's own status window.
CDeviceControlParts StatusWindowParts() {
    // With this factory the controls create a real CVqAgentDlg, which the casts in the fixtures
    // rely on.
    CDeviceControlParts parts;
    parts.makeStatusWindow = &CVqAgentDlg::Make;
    return parts;
}

bool ItemVisible(CWnd* dlg, int id) {
    // The control's own visibility, whether or not the window is shown.
    CWnd* item = dlg->GetDlgItem(id);
    // IsWindowVisible would also ask about the parent and say no for each control of a hidden
    // dialog. An id without a control counts as not visible.
    return item && (item->GetStyle() & WS_VISIBLE) != 0;
}

// A USB printer watched through the port's shared record.
class StatusWindow : public testing::Test {
protected:
    void SetUp() override {
        // The setting, the mapping and a valid record are all in place before the controls are
        // made, so the device has something to read from the start.
        CRegistry::SetDWORDKey(CRegistry::s_szAgentKey, "UseVqStatusMonitor", 1);
        // No periodic poll may come between a test's steps, so each poll is the one that Publish
        // asks for.
        CDevice::s_dwStatusPeriod = INFINITE;
        // The name ends in the port name and must match the port given to the controls below. The
        // mapping has no file behind it and lasts as long as something holds it open.
        mapping_ =
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                               sizeof(DeviceStatusRecord), "Global\\VESK_DEVICE_STATUS.USB001");
        ASSERT_NE(mapping_, nullptr);
        view_ = static_cast<DeviceStatusRecord*>(
            MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DeviceStatusRecord)));
        ASSERT_NE(view_, nullptr);
        *view_ = CStatusRecord::MakeDefault(VQ_READY).Get();
        // The last argument is the plain port name here. The USB fixture passes the printer's
        // interface path in its place.
        control_ = std::make_unique<CDeviceControl>(StatusWindowParts(), nullptr, "Alpha", "USB001",
                                                    "USB001");
        // The window belongs to the controls, so this pointer is good just as long as control_ is.
        // A test that makes new controls has to fetch it again.
        dlg_ = dynamic_cast<CVqAgentDlg*>(control_->GetStatusWindow());
        ASSERT_NE(dlg_, nullptr);
        theApp.SetOpenOnError(TRUE);
        theApp.SetOpenWhenPrinting(TRUE);
    }
    // The controls go first, while the view they read is still mapped. The handles are tested
    // because this also runs when an assertion in SetUp ended it early.
    void TearDown() override {
        control_.reset();
        CDevice::s_dwStatusPeriod = 250;
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
        // Comes after the controls are gone, because destroying the window saves its anchor under
        // this key. Deleting it keeps stored colours and positions from reaching the next test.
        RegDeleteKeyA(HKEY_CURRENT_USER, CRegistry::s_szAgentKey);
    }

    // Publishes the record, polls it once and lets the window handle what followed.
    void Publish(BYTE state, BYTE pass, BYTE progress, DWORD status, WORD product = 0x3C) {
        // Each call starts from the default record, so nothing carries over from the one before
        // except what the window itself remembers.
        DeviceStatusRecord record = CStatusRecord::MakeDefault(VQ_READY).Get();
        record.VqState = state;
        record.VqPrintingState = pass;
        record.VqPrintingPassProgress = progress;
        record.VqStatus = status;
        record.VqProductId = product;
        *view_ = record;
        // The poll sees the new record, and the window catches up while its messages are pumped. A
        // check made between the two calls could still see the old display.
        control_->GetDevice()->PollStatus();
        plat::PumpDialogMessages(dlg_->GetSafeHwnd());
    }

    CSize WindowSize() const {
        CRect rect;
        dlg_->GetWindowRect(&rect);
        return CSize(rect.Width(), rect.Height());
    }

    // The view must be unmapped and the handle closed by TearDown; control_ is the one member here
    // that cleans up after itself.
    HANDLE mapping_ = nullptr;
    DeviceStatusRecord* view_ = nullptr;
    std::unique_ptr<CDeviceControl> control_;
    CVqAgentDlg* dlg_ = nullptr;
};

// The rules behind the rows: an error text replaces the pass display, bars included, even while
// the printer is in state 3. Cancel stays available in that state. Resume and Help come with paper
// out during printing, and Resume also depends on the model: product 0x3C has it, 42 does not.
// With two low bits set, as in 0x80000009, paper out is the one shown, and with two classes the
// higher one decides.
TEST_F(StatusWindow, DisplayRulesByStatus) {
    struct Case {
        const char* what;
        BYTE state, pass, progress;
        DWORD status;
        WORD product;
        const char* message;
        const char* line1;
        const char* line2;
        const char* button1;
        // Expected visibility of the three buttons and of the progress bars. The height goes with
        // the bars: 155 with them and 95 without.
        bool cancel, resume, help, bars;
        int height;
    };
    const Case cases[] = {
        {"ready", 1, 0, 0, 0, 0x3C, "Ready", "Waiting for a job", "", "OK", false, false, false,
         false, 95},
        {"busy", 2, 0, 0, 0, 0x3C, "Busy", "Printer in use", "", "OK", false, false, false, false,
         95},
        {"initialising", 0, 0, 0, 0, 0x3C, "Initializing", "Device initialization",
         "Please wait...", "OK", false, false, false, false, 95},
        {"state 21", 21, 0, 0, 0, 0x3C, "Initializing", "Device initialization", "Please wait...",
         "OK", false, false, false, false, 95},
        {"paper out and jam while printing", 3, 4, 10, 0x80000009, 0x3C, "Out of paper",
         "Please insert paper sheet", "", "Close", true, true, true, false, 95},
        {"paper out on a model without resume", 3, 4, 10, 0x80000001, 42, "Out of paper",
         "Please insert paper sheet", "", "Close", true, false, true, false, 95},
        {"heads too hot while printing", 3, 4, 10, 0x80000020, 0x3C, "Print heads are too hot",
         "Please wait for the printer to cool down", "", "Close", true, false, false, false, 95},
        {"paper out while idle", 1, 0, 0, 0x80000001, 0x3C, "Out of paper",
         "Please insert paper sheet", "", "Close", false, false, false, false, 95},
        {"ribbon over", 1, 0, 0, 0x80000200, 0x3C, "The ribbon is over",
         "Change ribbon and insert ribbon parameter card", "", "Close", false, false, false, false,
         95},
        {"unreachable", 1, 0, 0, VQ_STATUS_CONNECTION_LOST, 0x3C, "Connection lost",
         "Check connection with the printer", "", "Close", false, false, false, false, 95},
        {"printer class without a listed bit", 1, 0, 0, 0x80008000, 0x3C, "Error", "Unknown error",
         "", "Close", false, false, false, false, 95},
        {"card without a low bit", 1, 0, 0, 0x40000000, 0x3C, "Unknown consumable card error",
         "Check Consumable Card", "", "Close", false, false, false, false, 95},
        {"card already used", 1, 0, 0, 0x40000080, 0x3C, "Already used consumable card",
         "Check Consumable Card", "", "Close", false, false, false, false, 95},
        {"system memory card", 1, 0, 0, 0x20000008, 0x3C, "System error (memory card)",
         "Need manual intervention", "", "Close", false, false, false, false, 95},
        {"file format", 1, 0, 0, 0x10000002, 0x3C, "File format not supported",
         "Need manual intervention", "", "Close", false, false, false, false, 95},
        {"wireless", 1, 0, 0, 0x08000004, 0x3C, "Unknown wireless error",
         "Need manual intervention", "", "Close", false, false, false, false, 95},
        {"two classes: the highest wins", 1, 0, 0, 0xC0000001, 0x3C, "Out of paper",
         "Please insert paper sheet", "", "Close", false, false, false, false, 95},
        {"yellow pass", 3, 4, 50, 0, 0x3C, "Printing", "Yellow printing...", "", "Close", true,
         false, false, true, 155},
        {"coating pass", 3, 5, 20, 0, 0x3C, "Printing", "Coating...", "", "Close", true, false,
         false, true, 155},
    };
    // All rows go through the same window, so each one also checks that the texts and buttons of
    // the row before are cleared. The window remembers earlier passes, so take care when moving or
    // adding printing rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Publish(c.state, c.pass, c.progress, c.status, c.product);
        EXPECT_EQ(ItemText(dlg_, IDC_STATIC_CAPTION), "Alpha");
        EXPECT_EQ(ItemText(dlg_, IDC_STATIC_MESSAGE), c.message);
        EXPECT_EQ(ItemText(dlg_, IDC_STATIC_LINE1), c.line1);
        EXPECT_EQ(ItemText(dlg_, IDC_STATIC_LINE2), c.line2);
        // An empty second line must be hidden, not just blank.
        EXPECT_EQ(ItemVisible(dlg_, IDC_STATIC_LINE2), *c.line2 != '\0');
        EXPECT_EQ(ItemText(dlg_, IDOK), c.button1);
        EXPECT_EQ(ItemVisible(dlg_, IDCANCEL), c.cancel);
        EXPECT_EQ(ItemVisible(dlg_, IDC_BUTTON_RESUME), c.resume);
        EXPECT_EQ(ItemVisible(dlg_, IDC_BUTTON_HELP), c.help);
        EXPECT_EQ(dlg_->GetTaskBar().GetStyle() & WS_VISIBLE ? true : false, c.bars);
        EXPECT_EQ(ItemVisible(dlg_, IDC_STATIC_TASK_PERCENT), c.bars);
        EXPECT_EQ(WindowSize().cy, c.height);
        // The width is checked as a minimum, unlike the height, so a row with a long text may
        // widen the window without failing.
        EXPECT_GE(WindowSize().cx, 350);
    }
}

TEST_F(StatusWindow, NotConnectedShowsOnlyItsMessage) {
    // Calls the handler directly instead of publishing a record, since a lost connection is not a
    // status of the printer.
    control_->OnDisconnected();
    plat::PumpDialogMessages(dlg_->GetSafeHwnd());
    EXPECT_EQ(ItemText(dlg_, IDC_STATIC_MESSAGE), "Not connected");
    EXPECT_FALSE(ItemVisible(dlg_, IDC_STATIC_LINE1));
    EXPECT_EQ(ItemText(dlg_, IDOK), "OK");
    for (int id : {IDCANCEL, IDC_BUTTON_RESUME, IDC_BUTTON_HELP})
        EXPECT_FALSE(ItemVisible(dlg_, id)) << id;
    EXPECT_EQ(WindowSize(), CSize(350, 95));
}

// The total bar gives 20 points to each of five passes: feed in, yellow, magenta, cyan and
// coating. Its position is 20 for each finished pass plus a fifth of the task bar. Yellow at 50 is
// 20 + 10 = 30, cyan at 50 is 60 + 10 = 70, and coating at 0 is 80.
TEST_F(StatusWindow, PrintingPassesMoveTheBars) {
    struct Step {
        BYTE pass, progress;
        const char* step;
        int task, total;
        COLORREF color;
    };
    // The pass numbers do not rise with the job: yellow is 4, magenta 3 and cyan 2, followed by
    // coating at 5 and feed out at 6.
    const Step steps[] = {
        {4, 50, "Yellow printing...", 50, 30, RGB(255, 255, 0)},
        {3, 50, "Magenta printing...", 50, 50, RGB(255, 0, 255)},
        {2, 50, "Cyan printing...", 50, 70, RGB(0, 255, 255)},
        {5, 0, "Coating...", 0, 80, RGB(128, 64, 0)},
        {6, 0, "Paper feed out", 100, 100, RGB(0, 128, 0)},
        // Pass 7 after the yellow pass: the printer cools down; the bars stay.
        {7, 0, "Wait for the printer to cool down...", 100, 100, RGB(0, 128, 0)},
    };
    // The order of the steps matters, because the last one shows what the feed-out step left in
    // the bars.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.step);
        Publish(VQ_PRINTING, s.pass, s.progress, 0);
        EXPECT_EQ(ItemText(dlg_, IDC_STATIC_LINE1), s.step);
        EXPECT_EQ(dlg_->GetTaskBar().GetPos(), s.task);
        EXPECT_EQ(dlg_->GetTotalBar().GetPos(), s.total);
        EXPECT_EQ(dlg_->GetTaskBar().GetBarColor(), s.color);
        CString percent;
        percent.Format("%d%%", s.total);
        EXPECT_EQ(ItemText(dlg_, IDC_STATIC_TOTAL_PERCENT), percent);
        EXPECT_EQ(ItemText(dlg_, IDC_STATIC_MESSAGE), "Printing");
        EXPECT_EQ(WindowSize(), CSize(350, 155));
    }
}

// Pass 7 has two meanings, told apart by what came before. Right after the feed-in pass the
// printer is warming up and the window makes up its progress; once the yellow pass has been seen,
// the printer is cooling down and the bars stand still.
TEST_F(StatusWindow, FeedInGrowsWhileThePrinterWarmsUp) {
    Publish(VQ_PRINTING, 1, 0, 0);
    EXPECT_EQ(ItemText(dlg_, IDC_STATIC_LINE1), "Paper feed in");
    EXPECT_EQ(dlg_->GetTaskBar().GetPos(), 0);
    // After the feed-in pass every refresh (the pass changing, then each tick of the
    // feed-in timer) adds 5 points.
    Publish(VQ_PRINTING, 7, 0, 0);
    // The change of pass has already added 5 points and the two ticks add 10, which makes the 15
    // below. The total is a fifth of that, 3, because feed in is the first of the five passes.
    for (int i = 0; i < 2; ++i) {
        // The timer message is sent by hand, so the test does not have to wait for the real timer.
        dlg_->SendMessage(WM_TIMER, CVqAgentDlg::TIMER_FEED_IN);
        plat::PumpDialogMessages(dlg_->GetSafeHwnd());
    }
    EXPECT_EQ(ItemText(dlg_, IDC_STATIC_LINE1), "Initializing");
    EXPECT_EQ(dlg_->GetTaskBar().GetPos(), 15);
    EXPECT_EQ(dlg_->GetTotalBar().GetPos(), 3);
    EXPECT_EQ(ItemText(dlg_, IDC_STATIC_TASK_PERCENT), "15%");
    Publish(VQ_PRINTING, 4, 10, 0);  // the yellow pass ends the simulated progress
    EXPECT_EQ(dlg_->GetTaskBar().GetPos(), 10);
    // The same record as before the yellow pass, now with the other text, and the task bar stays
    // at the 10 that the yellow pass reached.
    Publish(VQ_PRINTING, 7, 0, 0);
    EXPECT_EQ(ItemText(dlg_, IDC_STATIC_LINE1), "Wait for the printer to cool down...");
    EXPECT_EQ(dlg_->GetTaskBar().GetPos(), 10);
}

TEST_F(StatusWindow, ShowsAndHidesByTheUsersSettings) {
    // An error with "Open on error" clear leaves the window hidden.
    theApp.SetOpenOnError(FALSE);
    Publish(1, 0, 0, 0x80000001);
    EXPECT_FALSE(dlg_->IsWindowVisible());
    // Ends the error before the option changes, so that the next record is a new error and not the
    // continuation of this one.
    Publish(1, 0, 0, 0);
    // Set: the error shows it and its end hides it.
    theApp.SetOpenOnError(TRUE);
    Publish(1, 0, 0, 0x80000001);
    EXPECT_TRUE(dlg_->IsWindowVisible());
    // The window notes that an error opened it, apart from being visible.
    EXPECT_TRUE(dlg_->IsOpenedOnError());
    Publish(1, 0, 0, 0);
    EXPECT_FALSE(dlg_->IsWindowVisible());
    // The 60-second timer hides it when the error lasts.
    Publish(1, 0, 0, 0x80000001);
    EXPECT_TRUE(dlg_->IsWindowVisible());
    // Stands in for the 60 seconds: the message arrives at once, while the error is still in the
    // record.
    dlg_->SendMessage(WM_TIMER, CVqAgentDlg::TIMER_HIDE);
    EXPECT_FALSE(dlg_->IsWindowVisible());
    // Clears the error so that the printing part below starts from an idle printer.
    Publish(1, 0, 0, 0);

    // Printing shows it and disables the information button until the job ends.
    Publish(VQ_PRINTING, 4, 0, 0);
    EXPECT_TRUE(dlg_->IsWindowVisible());
    // The button is disabled, not hidden, and the end of the job must enable it again.
    EXPECT_FALSE(dlg_->GetDlgItem(IDC_BUTTON_PROPERTIES)->IsWindowEnabled());
    Publish(1, 0, 0, 0);
    EXPECT_FALSE(dlg_->IsWindowVisible());
    EXPECT_TRUE(dlg_->GetDlgItem(IDC_BUTTON_PROPERTIES)->IsWindowEnabled());

    // A window the user opened before the job stays when the job ends.
    dlg_->ShowWindow(SW_SHOW);
    // The window is already open when the job starts, so the job did not open it and its end must
    // not close it.
    Publish(VQ_PRINTING, 4, 0, 0);
    Publish(1, 0, 0, 0);
    EXPECT_TRUE(dlg_->IsWindowVisible());
    // Enter hides it like OK.
    plat::PressDialogKey(dlg_->GetSafeHwnd(), VK_RETURN);
    EXPECT_FALSE(dlg_->IsWindowVisible());
}

TEST_F(StatusWindow, ColourKeysStoreTheSetting) {
    // The answer has to be queued before the key is sent, because the key asks for a colour while
    // it is being handled.
    plat::PushColorAnswer(RGB(10, 20, 30));
    dlg_->SendMessage(WM_CHAR, 't', 0);
    DWORD stored = 0;
    ASSERT_EQ(
        CRegistry::GetDWORDKey(HKEY_CURRENT_USER, CRegistry::s_szAgentKey, "TextColor", &stored),
        0u);
    // The high byte 0x01 marks a colour the user chose, and the low three bytes hold it: RGB(10,
    // 20, 30) is 0x1E140A, so 0x011E140A is stored.
    EXPECT_EQ(stored, 0x01000000u | RGB(10, 20, 30));
    EXPECT_EQ(dlg_->GetTextColor().GetColor(), RGB(10, 20, 30));
    // The capital letter goes back to the default without asking, so no answer is queued. The high
    // byte becomes zero and the text takes the system's button text colour.
    dlg_->SendMessage(WM_CHAR, 'T', 0);
    CRegistry::GetDWORDKey(HKEY_CURRENT_USER, CRegistry::s_szAgentKey, "TextColor", &stored);
    EXPECT_EQ(stored >> 24, 0u);
    EXPECT_EQ(dlg_->GetTextColor().GetColor(), ::GetSysColor(COLOR_BTNTEXT));
    plat::PushColorAnswer(RGB(200, 100, 0));
    dlg_->SendMessage(WM_CHAR, 'b', 0);
    EXPECT_EQ(dlg_->GetBackgroundColor(), RGB(200, 100, 0));
    dlg_->SendMessage(WM_CHAR, 'B', 0);
    // The default background is plain white, not a system colour as for the text.
    EXPECT_EQ(dlg_->GetBackgroundColor(), RGB(255, 255, 255));
}

TEST_F(StatusWindow, AnchorIsReadClampedAndSavedWithTheWindow) {
    // The first window has to go before the position is written, because its end saves its own
    // anchor and would overwrite the {0, 0}.
    control_.reset();
    CRegistry::SetWindowPos(POINT{0, 0});
    control_ =
        std::make_unique<CDeviceControl>(StatusWindowParts(), nullptr, "Alpha", "USB001", "USB001");
    dlg_ = dynamic_cast<CVqAgentDlg*>(control_->GetStatusWindow());
    ASSERT_NE(dlg_, nullptr);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The stored {0, 0} lies too far to the top left, so the window moves its anchor to the least
    // allowed one, 305 to the right of the work area's left edge and 160 below its top.
    EXPECT_EQ(dlg_->GetAnchor().x, work.left + 305);
    EXPECT_EQ(dlg_->GetAnchor().y, work.top + 160);
    CRect rect;
    dlg_->GetWindowRect(&rect);
    EXPECT_EQ(rect.right, work.left + 305);  // the anchor is the bottom-right corner
    EXPECT_EQ(rect.bottom, work.top + 160);
    // Destroying the window writes the anchor back. What is saved is the clamped position, not the
    // one read at the start. From here on dlg_ must not be used.
    control_.reset();
    // The default is a position the window could not have saved, so a missing value cannot pass
    // for the expected one.
    const POINT none = {-1, -1};
    POINT saved = none;
    CRegistry::GetWindowPos(&saved, &none);
    EXPECT_EQ(saved.x, work.left + 305);
    EXPECT_EQ(saved.y, work.top + 160);
}

// On this work area x may run from 305 to 1019 and y from 160 to 735, limits included; the upper
// ones are 5 short of the right and bottom edges. {304, 500} moves by one in x and keeps its y.
TEST(StatusWindowAnchor, ClampKeepsTheWindowOnTheWorkArea) {
    const RECT work = {0, 0, 1024, 740};
    struct {
        POINT in, out;
        bool moved;
    } cases[] = {
        {{0, 0}, {305, 160}, true},
        {{1019, 735}, {1019, 735}, false},
        {{2000, 900}, {1019, 735}, true},
        {{304, 500}, {305, 500}, true},
    };
    for (const auto& c : cases) {
        // ClampAnchor changes the point in place and returns whether it had to, so it works on a
        // copy of the input.
        POINT p = c.in;
        EXPECT_EQ(CVqAgentDlg::ClampAnchor(p, work) != FALSE, c.moved);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
    }
}

// The window over the USB channel, against the emulated printer.
class StatusWindowUsb : public testing::Test {
protected:
    // The printer has to be started and plugged in before the controls are made, since plugging it
    // in yields the interface path they are given.
    void SetUp() override {
        plat::SetClockSpeed(20.0);
        // As in the other fixture, a poll happens when a test asks for one.
        CDevice::s_dwStatusPeriod = INFINITE;
        // Removes devices that an earlier test may have left, so that this printer is the one
        // found.
        plat::ClearDeviceTree();
        emu::PrinterConfig config;
        config.usbPort = "USB001";
        config.productId = 0x3C;
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        plat::PluggedUsbPrinter plugged;
        ASSERT_EQ(printer_->PlugIntoDeviceTree(&plugged), static_cast<DWORD>(ERROR_SUCCESS));
        control_ = std::make_unique<CDeviceControl>(StatusWindowParts(), nullptr, "Alpha", "USB001",
                                                    plugged.interfacePath.c_str());
        dlg_ = dynamic_cast<CVqAgentDlg*>(control_->GetStatusWindow());
        ASSERT_NE(dlg_, nullptr);
    }
    void TearDown() override {
        // The controls go while the printer still runs, so the device does not lose its partner in
        // the middle of a transfer.
        control_.reset();
        printer_->Stop();
        plat::ClearDeviceTree();
        CDevice::s_dwStatusPeriod = 250;
        plat::SetClockSpeed(1.0);
    }
    // Returns the window as text after one poll. The tests search it for texts in their quotes, so
    // that "Ready" does not match a part of a longer text.
    std::string Poll() {
        control_->GetDevice()->PollStatus();
        plat::PumpDialogMessages(dlg_->GetSafeHwnd());
        return plat::RenderWindow(dlg_->GetSafeHwnd());
    }

    std::unique_ptr<emu::PhotoPrinter> printer_;
    std::unique_ptr<CDeviceControl> control_;
    CVqAgentDlg* dlg_ = nullptr;
};

TEST_F(StatusWindowUsb, RendersEachStateAndCancelsThePrinter) {
    std::string idle = Poll();
    EXPECT_NE(idle.find("\"Ready\""), std::string::npos) << idle;
    EXPECT_NE(idle.find("\"Waiting for a job\""), std::string::npos) << idle;

    // Sets the state alone and leaves the status without an error, so the window shows the
    // printing view.
    printer_->SetStateOverride(VQ_PRINTING);
    std::string printing = Poll();
    EXPECT_NE(printing.find("\"Printing\""), std::string::npos) << printing;
    EXPECT_NE(printing.find("\"Task\""), std::string::npos) << printing;
    EXPECT_TRUE(dlg_->IsWindowVisible());  // opened for printing

    // The state override still holds, so this is paper out during a job, and with product 0x3C the
    // window offers Resume.
    printer_->SetStatus(0x80000001);
    std::string paperOut = Poll();
    EXPECT_NE(paperOut.find("\"Out of paper\""), std::string::npos) << paperOut;
    EXPECT_NE(paperOut.find("\"Resume\""), std::string::npos) << paperOut;

    // Cancel, by its button, reaches the printer as its vendor request.
    EXPECT_TRUE(plat::PressDialogButton(dlg_->GetSafeHwnd(), IDCANCEL));
    // The count comes from the printer's side, which proves that the request crossed the USB
    // channel and was sent once.
    EXPECT_EQ(printer_->Counters().vendorCancels, 1u);
    EXPECT_TRUE(dlg_->IsWindowVisible());

    printer_->SetStatus(0);
    // An empty value removes the override, and the printer reports its own state again.
    printer_->SetStateOverride(std::nullopt);
    std::string cleared = Poll();
    EXPECT_NE(cleared.find("\"Ready\""), std::string::npos) << cleared;
    EXPECT_EQ(cleared.find("\"Out of paper\""), std::string::npos) << cleared;
    // Escape while nothing prints sends nothing.
    plat::PressDialogKey(dlg_->GetSafeHwnd(), VK_ESCAPE);
    // Still the one cancel from the button above.
    EXPECT_EQ(printer_->Counters().vendorCancels, 1u);
}

}  // namespace
