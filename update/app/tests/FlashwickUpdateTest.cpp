// Whole updates through Flashwick's immediate mode ("-s"), with its get-ready and
// progress dialogs, against the in-process emulated devices and the emulated photo
// printer over USB; the dialogs are driven as a user would once they are up.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FlashwickAppProbe.h"
#include "FlashwickShown.h"
#include "FlashwickResourceIds.h"
#include "GetReadyRecorder.h"
#include "PhotoPrinter.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/Dialogs.h"
#include "machine/Prompts.h"
#include "machine/Root.h"
#include "machine/Trace.h"
#include "machine/Unicode.h"

namespace {

using flashwick_test::Boxes;
using flashwick_test::Text;
using flashwick_test::TraceLog;
using flashwick_test::Utf8;

constexpr unsigned kEmulatorType = 0x80506;
constexpr unsigned kPrinterType = 0x80556;
constexpr size_t kImageSize = 20000;
constexpr auto kWait = std::chrono::seconds(20);

std::string Box(LPCTSTR caption, LPCTSTR key) {
    return Utf8(Text(caption)) + ": " + Utf8(Text(key));
}

// The image inside the files the tests make (the end of the signed part).
emu::Bytes ImageOf(const std::vector<unsigned char>& file) {
    return emu::Bytes(file.end() - kImageSize, file.end());
}

// What a dialog that came up was and what happened to it.
struct Shown {
    std::vector<std::string> dialogs;  // "get ready" or "progress", in order
    bool progressStayedUp = false;     // after Escape, Enter and the close box
};

class FlashwickUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(flashwick_test::InstallStringTable());
        theApp.Configure(_T("English"));
        plat::ResetPrompts();
        file_ = flashwick_test::SignedFirmware({kEmulatorType, kPrinterType}, 0xB0000, kImageSize);
        ASSERT_TRUE(flashwick_test::WriteMachineFile(_T("C:\\update.fwf"), file_));
        plat::OnDialogShown([this](HWND dialog) { DialogUp(dialog); });
    }
    void TearDown() override {
        plat::OnDialogShown({});
        theApp.ExitInstance();
        plat::ResetPrompts();
        if (printer_) {
            printer_->Stop();
            plat::ClearDeviceTree();
        }
        plat::SetClockSpeed(1);
    }

    void StartPrinter() {
        plat::SetClockSpeed(20);
        plat::ClearDeviceTree();
        emu::PrinterConfig config;
        config.usbPort = "USB056";
        config.productId = 0x56;
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        ASSERT_EQ(0u, printer_->PlugIntoDeviceTree());
    }
    emu::UpdateDevice& Device() { return *printer_->Update(); }

    void DialogUp(HWND dialog) {
        if (::GetDlgItem(dialog, IDC_BTN_STARTUPLOAD)) {
            shown_.dialogs.push_back("main");
            CWnd* main = theApp.GetMainWnd();
            mainWasTheMainWindow_ = main && main->GetSafeHwnd() == dialog;
            mainDialog_ = dialog;
            TCHAR file[MAX_PATH] = {};
            ::GetDlgItemText(dialog, IDC_EDIT_FILE, file, MAX_PATH);
            mainFile_ = file;
            plat::PressDialogButton(dialog, IDC_BTN_STARTUPLOAD);
            plat::PressDialogButton(dialog, IDC_BTN_QUIT);
        } else if (::GetDlgItem(dialog, IDC_PROGRESS_GETREADY)) {
            shown_.dialogs.push_back("get ready");
            if (cancelGetReady_) plat::PressDialogButton(dialog, IDCANCEL);
        } else if (::GetDlgItem(dialog, IDC_PROGRESS_UPLOAD)) {
            shown_.dialogs.push_back("progress");
            if (tryToCloseProgress_) {
                plat::PressDialogKey(dialog, VK_ESCAPE);
                plat::PressDialogKey(dialog, VK_RETURN);
                ::SendMessage(dialog, WM_CLOSE, 0, 0);
                shown_.progressStayedUp = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
            }
        }
    }

    std::vector<unsigned char> file_;
    std::unique_ptr<emu::PhotoPrinter> printer_;
    Shown shown_;
    bool cancelGetReady_ = false;
    bool tryToCloseProgress_ = false;
    bool mainWasTheMainWindow_ = false;
    HWND mainDialog_ = nullptr;
    CString mainFile_;
};

TEST_F(FlashwickUpdateTest, UpdatesTheEmulatedDevice) {
    plat::SetClockSpeed(50);
    tryToCloseProgress_ = true;
    EXPECT_FALSE(theApp.Start(_T("-s -e -o C:\\update.fwf")));
    EXPECT_EQ((std::vector<std::string>{"get ready", "progress"}), shown_.dialogs);
    EXPECT_TRUE(shown_.progressStayedUp) << "the user cannot close it while the upload runs";
    EXPECT_EQ(std::vector<std::string>{Box(_T("AppTitle"), _T("UploadSuccess"))}, Boxes());
    std::ifstream kept(plat::RootPath() + "/c/image.txt", std::ios::binary);
    EXPECT_EQ(ImageOf(file_), emu::Bytes(std::istreambuf_iterator<char>(kept), {}));
}

// Without "-s" the main dialog runs as the main window, with the file of the
// command line; its start button runs the same sequence, whose boxes it owns.
TEST_F(FlashwickUpdateTest, TheMainDialogRunsTheUpdate) {
    plat::SetClockSpeed(50);
    EXPECT_FALSE(theApp.Start(_T("-e -o C:\\update.fwf")));
    EXPECT_EQ((std::vector<std::string>{"main", "get ready", "progress"}), shown_.dialogs);
    EXPECT_TRUE(mainWasTheMainWindow_);
    EXPECT_EQ(CString(_T("C:\\update.fwf")), mainFile_);
    EXPECT_EQ(nullptr, theApp.GetMainWnd()) << "no main window once the dialog is gone";
    const auto boxes = plat::PromptRecords();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Utf8(Text(_T("UploadSuccess"))), plat::Utf16ToUtf8(boxes[0].text));
    EXPECT_EQ(mainDialog_, boxes[0].owner);
}

TEST_F(FlashwickUpdateTest, UpdatesThePrinterOverUsb) {
    StartPrinter();
    const size_t traced = TraceLog().size();
    EXPECT_FALSE(theApp.Start(_T("-s -u -o C:\\update.fwf")));
    EXPECT_EQ((std::vector<std::string>{"get ready", "progress"}), shown_.dialogs);
    EXPECT_EQ(std::vector<std::string>{Box(_T("AppTitle"), _T("UploadSuccess"))}, Boxes());
    EXPECT_EQ(ImageOf(file_), Device().LastImage());
    EXPECT_TRUE(Device().WaitForMode(emu::UpdateMode::Normal, kWait)) << "rebooted";
    // The sequence's own account, in order.
    const std::string lines = TraceLog().substr(traced);
    size_t at = 0;
    for (const char* step :
         {"CFlashwickApp::UploadFirmware", "-->CallWhoAreYou", "-->SetDeviceInfo",
          "-->loadAndEvalFWFile", "-->decideIfFWFcanBeLoaded", "Before GetReadyForUpdate",
          "Start GetReadyForUpdate", "Before Uploading", "Uploading Started", "after Uploading"}) {
        at = lines.find(std::string("Flashwick: ") + step, at);
        EXPECT_NE(std::string::npos, at) << step;
        if (at == std::string::npos) break;
    }
}

TEST_F(FlashwickUpdateTest, StopsWithTheErrorBoxWhenTheUpdateCannotGoOn) {
    struct Case {
        const char* name;
        // The printer's script, and whether the user cancels the wait.
        std::function<void(emu::UpdateDevice&, bool*)> arrange;
        std::vector<std::string> dialogs;
    };
    const Case cases[] = {
        // The printer refuses to get ready: the wait dialog ends by itself.
        {"busy", [](emu::UpdateDevice& device, bool*) { device.SetBusy(true); }, {"get ready"}},
        // The user gives up while the printer keeps the proxy waiting.
        {"cancelled",
         [](emu::UpdateDevice& device, bool* cancel) {
             device.SetUpdateDevices(2);
             *cancel = true;
         },
         {"get ready"}},
        // The printer goes away in the middle of the image.
        {"lost",
         [](emu::UpdateDevice& device, bool*) { device.UnplugAfterImageBytes(1000); },
         {"get ready", "progress"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartPrinter();
        shown_ = {};
        cancelGetReady_ = false;
        plat::ResetPrompts();
        c.arrange(Device(), &cancelGetReady_);
        EXPECT_FALSE(theApp.Start(_T("-s -u -o C:\\update.fwf")));
        EXPECT_EQ(c.dialogs, shown_.dialogs);
        EXPECT_EQ(std::vector<std::string>{Box(_T("TitleError"), _T("UploadError"))}, Boxes());
        EXPECT_NE(ImageOf(file_), Device().LastImage());
        theApp.ExitInstance();
        printer_->Stop();
        printer_.reset();
    }
}

TEST_F(FlashwickUpdateTest, ADeviceInItsBootLoaderNeedsNoGetReady) {
    StartPrinter();
    // An update that stopped after the get-ready left the printer in its boot loader.
    ASSERT_TRUE(GetUsbDeviceReadyForUpdate());
    ASSERT_EQ(emu::UpdateMode::Update, Device().Mode());
    const size_t traced = TraceLog().size();
    EXPECT_FALSE(theApp.Start(_T("-s -u -o C:\\update.fwf")));
    EXPECT_EQ(std::vector<std::string>{"progress"}, shown_.dialogs);
    EXPECT_EQ(std::vector<std::string>{Box(_T("AppTitle"), _T("UploadSuccess"))}, Boxes());
    EXPECT_EQ(ImageOf(file_), Device().LastImage());
    const std::string lines = TraceLog().substr(traced);
    EXPECT_NE(std::string::npos, lines.find("Flashwick: Before GetReadyForUpdate"));
    EXPECT_EQ(std::string::npos, lines.find("Flashwick: Start GetReadyForUpdate"));
}

}  // namespace
