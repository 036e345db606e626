// Flashwick's four dialogs on their own templates, against the emulated photo
// printer over USB: driven by messages, keys and scripted answers, and read back
// from the window rendering.
#include <gtest/gtest.h>

#include <afxdlgs.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppStringTable.h"
#include "CheckMatchDlg.h"
#include "DeviceProxy.h"
#include "FWFileLoader.h"
#include "FirmwareUpdateDlg.h"
#include "FlashwickHost.h"
#include "FlashwickResourceIds.h"
#include "FlashwickResources.h"
#include "FwfSigning.h"
#include "GetReadyForUpdateDlg.h"
#include "LoadingFirmwareDlg.h"
#include "PhotoPrinter.h"
#include "TextPatterns.h"
#include "Utility.h"
#include "machine/Clock.h"
#include "machine/CommonDialogs.h"
#include "machine/Devices.h"
#include "machine/Dialogs.h"
#include "machine/Drop.h"
#include "machine/Prompts.h"
#include "machine/Render.h"

namespace {

// Every key the dialogs show; its text is "T:" and the key.
const char* const kKeys[] = {"AppTitle",
                             "TitleError",
                             "UpdateWindowTitle",
                             "StaticFileToUpload",
                             "BtnStartUpload",
                             "BtnCheckFW",
                             "BtnQuit",
                             "FileFilterName",
                             "NOFWFileSpecified",
                             "CheckMatchDlgTitle",
                             "GroupFirmwareVersion",
                             "GroupDeviceType",
                             "GroupTechnicalData",
                             "LabelDeviceFwVersion",
                             "LabelFileFwVersion",
                             "LabelDeviceType",
                             "LabelCompDeviceType",
                             "LblDeviceBootldrVers",
                             "GetingReadyForUpdate",
                             "IDOK",
                             "IDCANCEL",
                             "LoadingFirmware",
                             "VersionUnknown"};

// Builds the whole XML in memory from kKeys and writes it into the program's data folder, so a
// text a test expects must have its key in kKeys first. The function returns void because the
// ASSERT macro inside it leaves with a plain return.
void WriteTable() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Flashwick Class=\"StringTable\">\n";
    for (const char* key : kKeys)
        xml += std::string("<StringItem Class=\"StringItem\" Id=\"") + key +
               "\"><English>T:" + key + "</English></StringItem>\n";
    xml += "</Flashwick>\n";
    TCHAR program[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, program, MAX_PATH);
    // Folder and file both take their name from the running executable, so the table goes wherever
    // the test program's own name leads. The folder may already exist from an earlier test, which
    // is why the result of creating it is not checked.
    const CString name = CSplitPath(program).GetFilename();
    const CString folder = CUtility::GetDataComPath(name, nullptr);
    ::CreateDirectory(folder, nullptr);
    CFile file;
    ASSERT_TRUE(file.Open(folder + _T("\\") + name + _T(".StringTable"),
                          CFile::modeCreate | CFile::modeWrite));
    // Writes exactly size() bytes, without a terminating null. The file is closed when it goes out
    // of scope at the end of the function.
    file.Write(xml.data(), static_cast<UINT>(xml.size()));
}

// The program's side as the dialogs see it: a real proxy and loader; the update
// sequence and the connection box are the application's, recorded here.
class TestHost final : public CFlashwickHost {
public:
    // Hands out the address of a member: the host keeps ownership, and the pointer is good only as
    // long as the host lives.
    CDeviceProxy* GetDeviceProxy() override { return &proxy; }
    CFWFileLoader* GetFWFileLoader() override { return &loader; }
    // Stores a CString copy of the path, so the record still holds after the caller's buffer has
    // gone.
    void UploadFirmware(LPCTSTR file) override { uploads.emplace_back(file); }
    void ShowConnectError(DeviceError error) override { connectErrors.push_back(error); }

    CDeviceProxy proxy;
    CFWFileLoader loader;
    std::vector<CString> uploads;
    std::vector<DeviceError> connectErrors;
};

// What FlashwickHost() at the end of the file returns. SetUp points it at the fixture's host, and
// TearDown sets it back to null before that host is destroyed.
TestHost* g_host = nullptr;

// The line of the control with this id in a rendering.
std::string LineOf(const std::string& rendering, int id) {
    // The blanks around the number keep a short id from matching a longer one: id 1 looks for " #1
    // " and passes over "#10". The pattern cannot cross a newline, so the match stays within one
    // control's line.
    std::string match;
    plat::testing::RegexSearch(rendering, "[^\\n]* #" + std::to_string(id) + " [^\\n]*", &match);
    return match;
}

// A window's text as the rendering quotes it, its escapes undone.
std::string Quoted(const std::string& line) {
    std::vector<std::string> groups;
    // The id part is a non-capturing group, so groups[1] is the quoted text. A line that does not
    // fit gives a marker rather than an empty string; otherwise a missing control would pass a
    // check that expects "".
    if (!plat::testing::RegexMatch(line, R"re( *\S+(?: #-?\d+)? "((?:[^"\\]|\\.)*)".*)re", &groups))
        return "<no text in: " + line + ">";
    // Drops the backslash and keeps the character after it: C:\\Firmware in the rendering becomes
    // C:\Firmware, and \" becomes a plain quote.
    return plat::testing::RegexReplace(groups[1], R"re(\\(.))re", "$1");
}

// The text of the control with this id.
std::string TextOf(const std::string& rendering, int id) { return Quoted(LineOf(rendering, id)); }

std::string Title(const std::string& rendering) {
    // The window itself is on the rendering's first line, its controls below. With no newline,
    // find gives npos and substr takes the whole string.
    return Quoted(rendering.substr(0, rendering.find('\n')));
}

std::string Utf8(const CString& text) { return std::string(CStringA(text).GetString()); }

// Each test gets its own printer and host, with the printer running but not plugged in. A test
// that wants a device calls PlugIn itself, so the same fixture serves the cases without one.
class FlashwickDialogsTest : public ::testing::Test {
protected:
    // Puts process-wide state back to a known start first, because it outlives a single test:
    // string table, recorded prompts and file dialogs, device tree, sweep position. The host is
    // published through g_host last, once its proxy is set to the USB channel.
    void SetUp() override {
        // The proxy retries every 500 ms; the dialogs wait 500 ms and 1 s.
        plat::SetClockSpeed(20);
        RegisterFlashwickResources();
        CAppStringTable::Release();
        WriteTable();
        plat::ResetPrompts();
        plat::ResetCommonDialogs();
        plat::ClearDeviceTree();
        // The bar's position carries over from one wait dialog to the next, so without this the
        // expected bands would depend on which tests ran before.
        CGetReadyForUpdateDlg::ResetSweep();
        emu::PrinterConfig config;
        config.usbPort = "USB057";
        config.productId = 0x57;
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        ASSERT_NE(nullptr, printer_->Update());
        host_ = std::make_unique<TestHost>();
        host_->proxy.SetNOChannelType(CDeviceProxy::CT_USB);
        g_host = host_.get();
    }
    // The order matters. The dialog callback goes first, as it may hold references to locals of
    // the finished test. The proxy's wait is then cancelled and its connection dropped while the
    // host still exists, and only after that are the host destroyed and the printer stopped.
    void TearDown() override {
        plat::OnDialogShown({});
        host_->proxy.CancelGetReadyForUpdate();
        host_->proxy.DisconnectFromDevice();
        g_host = nullptr;
        host_.reset();
        printer_->Stop();
        plat::ClearDeviceTree();
        CAppStringTable::Release();
        plat::SetClockSpeed(1);
    }
    void PlugIn() { ASSERT_EQ(0u, printer_->PlugIntoDeviceTree()); }
    // Dereferences without a check because SetUp has already asserted that the printer offers an
    // update device.
    emu::UpdateDevice& Device() { return *printer_->Update(); }
    // The system's announcement of a device change, well after the last one.
    static void FreshTicks() {
        // The counter is static, so it keeps rising through the whole run: the first call sets
        // 20001000, the second 20002000. No later call can hand out an earlier tick count than one
        // before it.
        static DWORD ticks = 20000000;
        ticks += 1000;
        plat::SetTickCountStart(ticks);
    }

    std::unique_ptr<emu::PhotoPrinter> printer_;
    std::unique_ptr<TestHost> host_;
};

// ---- the get-ready wait dialog ----------------------------------------------------

TEST_F(FlashwickDialogsTest, GetReadyEndsWithTheDevicesAnswer) {
    PlugIn();
    // The proxy has to have identified the device before the wait dialog opens, since the dialog
    // works on that connection.
    ASSERT_EQ(DE_OK, host_->proxy.CallWhoAreYou());
    std::string shown;
    // Overwrites shown for each dialog, so the bar check after the loop looks at the rendering
    // from the last case, the ready device.
    plat::OnDialogShown([&](HWND dialog) { shown = plat::RenderWindow(dialog); });
    struct Case {
        const char* name;
        bool busy;
        INT_PTR result;
        emu::UpdateMode mode;
    };
    // The refusal has to come first: it leaves the device in Normal mode, while the accepted
    // request moves it to Update mode, where a later check for Normal would fail.
    const Case cases[] = {{"busy device refuses", true, IDCANCEL, emu::UpdateMode::Normal},
                          {"ready device", false, IDOK, emu::UpdateMode::Update}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device().SetBusy(c.busy);
        CGetReadyForUpdateDlg dialog;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(Device().Mode(), c.mode);
        EXPECT_EQ(Title(shown), "T:AppTitle");
        EXPECT_EQ(TextOf(shown, IDC_LABEL_GETREADY), "T:GetingReadyForUpdate");
        EXPECT_EQ(TextOf(shown, IDOK), "T:IDOK");
        EXPECT_EQ(TextOf(shown, IDCANCEL), "T:IDCANCEL");
    }
    // Before the first tick: half the bar, a band of 30, the gradient from the
    // scroll-bar colour to blue.
    char colours[64];
    // The scroll-bar colour is a system setting, so it is read at run time rather than written
    // into the expectation. A COLORREF holds blue in its high byte, which makes 0xFF0000 blue and
    // not red.
    std::snprintf(colours, sizeof colours, "colours 0x%06X 0xFF0000",
                  static_cast<unsigned>(::GetSysColor(COLOR_SCROLLBAR)));
    // The band ends at the position and reaches back by its width: at 50 with width 30 it covers
    // 20..50. Searching for a substring leaves the rest of the control's line open.
    EXPECT_NE(LineOf(shown, IDC_PROGRESS_GETREADY)
                  .find("band 20..50 of 0..100 (at 50, width 30) " + std::string(colours)),
              std::string::npos)
        << shown;
}

// A get-ready observer that is never told anything here.
class Unanswered : public FWGRFUObserver {
public:
    void Notify_GetReadyForUpdate_OK() override {}
    void Notify_GetReadyForUpdate_NOK() override {}
};

// Ends the wait from the user's side in four ways, then shows through a second request that no
// earlier one is still running in the proxy.
TEST_F(FlashwickDialogsTest, EndingTheWaitStopsTheProxysThread) {
    PlugIn();
    ASSERT_EQ(DE_OK, host_->proxy.CallWhoAreYou());
    // Two update devices keep the proxy waiting until it is cancelled.
    Device().SetUpdateDevices(2);
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR result;
    };
    const Case cases[] = {
        {"the Cancel button", [](HWND dialog) { plat::PressDialogButton(dialog, IDCANCEL); },
         IDCANCEL},
        {"Escape", [](HWND dialog) { plat::PressDialogKey(dialog, VK_ESCAPE); }, IDCANCEL},
        {"the close box", [](HWND dialog) { ::SendMessage(dialog, WM_CLOSE, 0, 0); }, IDCANCEL},
        // The user's OK before the device's answer: the thread must not call a
        // dialog that is gone.
        {"the OK button", [](HWND dialog) { plat::PressDialogButton(dialog, IDOK); }, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The action runs once the dialog is up, while the proxy is still waiting, so the dialog
        // ends by the user's act and not by the device's answer.
        plat::OnDialogShown(c.act);
        CGetReadyForUpdateDlg dialog;
        EXPECT_EQ(dialog.DoModal(), c.result);
        // The thread has ended: a new request is taken.
        Unanswered observer;
        // The proxy takes a new request only when the dialog's own has ended. This one is
        // cancelled straight away, so that the next case starts with an idle proxy and nothing
        // refers to the observer after it leaves scope.
        EXPECT_TRUE(host_->proxy.CallGetReadyForUpdate(&observer));
        EXPECT_TRUE(host_->proxy.CancelGetReadyForUpdate());
    }
}

TEST_F(FlashwickDialogsTest, TheBarSweepsBetweenZeroAndOneHundredThirty) {
    // No device: the wait runs until the dialog is cancelled.
    const std::string scroll = [] {
        char text[16];
        std::snprintf(text, sizeof text, "0x%06X",
                      static_cast<unsigned>(::GetSysColor(COLOR_SCROLLBAR)));
        return std::string(text);
    }();
    // The two colour orders differ only in which end of the gradient comes first; the steps below
    // use them to tell the two halves of the sweep apart.
    const std::string blueFirst = "colours 0xFF0000 " + scroll;
    const std::string scrollFirst = "colours " + scroll + " 0xFF0000";
    struct Step {
        int ticks;  // since the sweep's start (the program's first wait dialog)
        std::string bar;
    };
    // The position climbs by one a tick from 0 to 130 and then falls back to 0. Up to tick 131 it
    // is ticks - 1, after that 261 - ticks: tick 100 gives 99 and the band 69..99, tick 132 gives
    // 129. The band is cut to 0..100, so 99..129 shows as 99..100, and at 130 nothing is left of
    // it.
    const Step steps[] = {
        {1, "band empty of 0..100 (at 0, width 30) " + scrollFirst},
        {2, "band 0..1 of 0..100 (at 1, width 30) " + scrollFirst},
        {100, "band 69..99 of 0..100 (at 99, width 30) " + scrollFirst},
        // The band runs off the end; there the colours turn.
        {130, "band 99..100 of 0..100 (at 129, width 30) " + blueFirst},
        {131, "band empty of 0..100 (at 130, width 30) " + blueFirst},
        {132, "band 99..100 of 0..100 (at 129, width 30) " + blueFirst},
        {260, "band 0..1 of 0..100 (at 1, width 30) " + scrollFirst},
        {261, "band empty of 0..100 (at 0, width 30) " + scrollFirst},
        {262, "band 0..1 of 0..100 (at 1, width 30) " + scrollFirst},
    };
    // Counts over both dialogs of this test, as the sweep itself does, and so has to live outside
    // either callback.
    int ticks = 0;
    // Sends only the ticks still missing up to the wanted total, so the steps must be listed in
    // rising order. SendMessage returns after the dialog has handled the tick, and the rendering
    // therefore shows exactly that many.
    auto tick = [&](HWND dialog, int until) {
        for (; ticks < until; ++ticks)
            ::SendMessage(dialog, WM_TIMER, CGetReadyForUpdateDlg::kSweepTimer, 0);
        return LineOf(plat::RenderWindow(dialog), IDC_PROGRESS_GETREADY);
    };
    plat::OnDialogShown([&](HWND dialog) {
        for (const Step& step : steps) {
            const std::string line = tick(dialog, step.ticks);
            EXPECT_NE(line.find(step.bar), std::string::npos) << step.ticks << " ticks: " << line;
        }
        // Nothing else ends this dialog: with no device there is no answer, and DoModal would not
        // return.
        plat::PressDialogButton(dialog, IDCANCEL);
    });
    {
        CGetReadyForUpdateDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // The next wait dialog starts with its own colours, and its bar goes on from
    // where the last one left it.
    plat::OnDialogShown([&](HWND dialog) {
        // The first dialog stopped after tick 262 at position 1, moving up. This is tick 263, so
        // the position is 2 and the band 0..2.
        const std::string line = tick(dialog, ticks + 1);
        EXPECT_NE(line.find("band 0..2 of 0..100 (at 2, width 30) " + scrollFirst),
                  std::string::npos)
            << line;
        plat::PressDialogButton(dialog, IDCANCEL);
    });
    CGetReadyForUpdateDlg next;
    EXPECT_EQ(next.DoModal(), IDCANCEL);
}

// ---- the upload's progress dialog -------------------------------------------------

// Renders the dialog each time it is asked to close.
class WatchedLoadingDlg : public CLoadingFirmwareDlg {
public:
    using CLoadingFirmwareDlg::CLoadingFirmwareDlg;
    // One rendering for each call of OnCancel, refused or not, in order; the last is the close
    // that ended the dialog.
    std::vector<std::string> closings;

protected:
    // Renders before the base class acts, because the window may be gone afterwards. The base
    // handler is called every time, so whether the dialog closes remains its decision.
    void OnCancel() override {
        closings.push_back(plat::RenderWindow(m_hWnd));
        CLoadingFirmwareDlg::OnCancel();
    }
};

TEST_F(FlashwickDialogsTest, TheUploadCannotBeClosedUntilItFinished) {
    PlugIn();
    ASSERT_EQ(DE_OK, host_->proxy.CallWhoAreYou());
    // Clears the callback so that the wait dialog below runs untouched and ends by the device's
    // own answer.
    plat::OnDialogShown({});
    {
        // The upload needs a device that has accepted the get-ready request. Once is enough for
        // both cases, as the one that loses the device comes last.
        CGetReadyForUpdateDlg ready;
        ASSERT_EQ(ready.DoModal(), IDOK);
    }
    std::vector<BYTE> image(30000);
    // The cast keeps the low byte: index 36 gives 252, index 37 gives 259 - 256 = 3. Since 7 is
    // odd, the pattern repeats only after 256 bytes, so data shifted by anything but a multiple of
    // 256 shows up in the comparison.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 7);
    struct Case {
        const char* name;
        std::optional<uint64_t> unplugAfter;
        bool succeeded;
        std::string bar;  // when it was closed
    };
    const Case cases[] = {
        {"the whole image", std::nullopt, true, "100% (10 of 0..10)"},
        // Still closed once the upload ends, the bar full.
        {"the device lost midway", 1000, false, "100% ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a value the device stays plugged in. With 1000 it goes away after that many of
        // the 30000 image bytes, well inside the upload.
        if (c.unplugAfter) Device().UnplugAfterImageBytes(*c.unplugAfter);
        std::string shown;
        bool stayed = false;
        plat::OnDialogShown([&](HWND dialog) {
            shown = plat::RenderWindow(dialog);
            plat::PressDialogKey(dialog, VK_ESCAPE);
            // Enter takes the dialog's OK route and not OnCancel, so it adds no entry to closings.
            plat::PressDialogKey(dialog, VK_RETURN);
            ::SendMessage(dialog, WM_CLOSE, 0, 0);
            // Taken inside the callback, right after the attempts to close, because after DoModal
            // the window is gone in either case.
            stayed = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
        });
        WatchedLoadingDlg dialog(nullptr, image.data(), static_cast<long>(image.size()));
        // IDOK comes back even when the device was lost: it tells that the upload ran to an end,
        // not that it worked. Success has to be read from the proxy.
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(dialog.HasUploadStarted());
        EXPECT_TRUE(stayed) << "Escape, Enter and the close box are ignored while busy";
        EXPECT_EQ(Title(shown), "T:AppTitle");
        EXPECT_EQ(TextOf(shown, IDC_STATIC_LOADING), "T:LoadingFirmware");
        EXPECT_EQ(host_->proxy.UploadSucceded(), c.succeeded);
        if (c.succeeded) {
            EXPECT_EQ(Device().LastImage(), emu::Bytes(image.begin(), image.end()));
        }
        // Escape and the close box ignored, then the close that ended it.
        ASSERT_EQ(dialog.closings.size(), 3u);
        EXPECT_NE(LineOf(dialog.closings.back(), IDC_PROGRESS_UPLOAD).find(c.bar),
                  std::string::npos)
            << dialog.closings.back();
    }
}

TEST_F(FlashwickDialogsTest, AnUploadThatCannotStartEndsTheDialogAtOnce) {
    // Never connected: the proxy has no update channel.
    const BYTE image[16] = {1, 2, 3};
    // Only the first three of the 16 bytes are given and the rest are zero; the content does not
    // matter, since nothing is sent.
    CLoadingFirmwareDlg dialog(nullptr, image, sizeof image);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(dialog.HasUploadStarted());
}

// ---- the check dialog -------------------------------------------------------------

TEST_F(FlashwickDialogsTest, CheckShowsTheFileAndFillsTheDeviceInWhenItArrives) {
    fwf::CompatibilityFields fields;
    fields.deviceTypes = {0x00080556, 0x0009FFFF};
    fields.versionText = "V2.3.0";
    fields.names = {"Tessaro Alpha", "Glimora 90"};
    fields.image.assign(100, 0x11);
    ::CreateDirectory(_T("C:\\Firmware"), nullptr);
    const CString path = _T("C:\\Firmware\\check.fwf");
    {
        // The algorithm number, the key's file name and the first argument of PublicKeyOf all say
        // 1 and have to change together. The public half is computed from the private one, so the
        // two cannot drift apart.
        fwf::KeyPair keys;
        keys.algorithm = 1;
        std::ifstream in(FWF_BUILD_KEYS "/1.private", std::ios::binary);
        keys.privateKey.assign(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        keys.publicKey = fwf::PublicKeyOf(1, keys.privateKey);
        const fwf::Bytes bytes = fwf::SignedFile(fields, keys);
        // Closed at the end of this block, before the loader opens the same path.
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    // As the main dialog's check does: no device answers, the file is evaluated.
    EXPECT_EQ(DE_NO_DEVICE, host_->proxy.CallWhoAreYou());
    ASSERT_TRUE(host_->loader.loadAndEvalFWFile(path));

    // Three states in order: as opened, after the two messages that must change nothing, and after
    // the printer was plugged in and announced.
    std::vector<std::string> renderings;
    plat::OnDialogShown([&](HWND dialog) {
        renderings.push_back(plat::RenderWindow(dialog));
        // Another kind of change, and a device change before the device is there.
        FreshTicks();
        ::SendMessage(dialog, WM_DEVICECHANGE, 0x8000, 0);
        ::SendMessage(dialog, WM_DEVICECHANGE, 7, 0);
        renderings.push_back(plat::RenderWindow(dialog));
        PlugIn();
        FreshTicks();
        // The message is handled before SendMessage returns, so the next rendering already holds
        // the device's data.
        EXPECT_EQ(::SendMessage(dialog, WM_DEVICECHANGE, 7, 0), TRUE);
        renderings.push_back(plat::RenderWindow(dialog));
        plat::PressDialogButton(dialog, IDOK);
    });
    CCheckMatchDlg dialog;
    dialog.DoModal();
    ASSERT_EQ(renderings.size(), 3u);
    const std::string& before = renderings[0];
    EXPECT_EQ(Title(before), "T:CheckMatchDlgTitle");

    struct Field {
        int id;
        std::string text;
    };
    // Compared with each of the three renderings, so a device change that disturbed a caption or
    // the file's side would be caught as well.
    const Field fixed[] = {
        {IDC_GROUP_FW_VERSION, "T:GroupFirmwareVersion"},
        {IDC_GROUP_DEVICE_TYPE, "T:GroupDeviceType"},
        {IDC_GROUP_TECHNICAL, "T:GroupTechnicalData"},
        {IDC_LABEL_DEVICE_FW_CAPTION, "T:LabelDeviceFwVersion"},
        {IDC_LABEL_FILE_FW_CAPTION, "T:LabelFileFwVersion"},
        {IDC_LABEL_DEVICE_TYPE_CAPTION, "T:LabelDeviceType"},
        {IDC_LABEL_COMP_DEVICE_CAPTION, "T:LabelCompDeviceType"},
        {IDC_LABEL_BOOTLOADER_CAPTION, "T:LblDeviceBootldrVers"},
        {IDC_LABEL_FILE, "T:StaticFileToUpload C:\\Firmware\\check.fwf"},
        {IDC_LABEL_FILE_VERSION, "V2.3.0"},
    };
    for (const std::string& rendering : renderings)
        for (const Field& f : fixed) EXPECT_EQ(TextOf(rendering, f.id), f.text) << f.id;
    EXPECT_NE(LineOf(before, IDC_LIST_FILE_DEVICES).find("Tessaro Alpha | Glimora 90"),
              std::string::npos)
        << before;
    for (int id : {IDC_EDIT_DEVICE_FW, IDC_LABEL_DEVICE_TYPE, IDC_LABEL_BOOTLOADER}) {
        EXPECT_EQ(TextOf(renderings[0], id), "") << id;
        EXPECT_EQ(TextOf(renderings[1], id), "") << id;
    }
    // Plugged in: the device's side from its identification.
    CDeviceProxy& proxy = host_->proxy;
    // Without this guard the comparisons below could pass with both sides empty, as they are when
    // no device has been identified.
    ASSERT_FALSE(proxy.GetFirmwareVersion().IsEmpty());
    EXPECT_EQ(TextOf(renderings[2], IDC_EDIT_DEVICE_FW), Utf8(proxy.GetFirmwareVersion()));
    EXPECT_EQ(TextOf(renderings[2], IDC_LABEL_DEVICE_TYPE), Utf8(proxy.GetDeviceType()));
    EXPECT_EQ(TextOf(renderings[2], IDC_LABEL_BOOTLOADER), Utf8(proxy.GetBootloaderVersion()));
}

// ---- the main dialog --------------------------------------------------------------

TEST_F(FlashwickDialogsTest, MainDialogShowsItsTextsAndTakesAFileEachWay) {
    std::vector<std::string> renderings;
    auto render = [&](HWND dialog) { renderings.push_back(plat::RenderWindow(dialog)); };
    // Queued before the dialog opens, because the browse button's file dialog takes its answer
    // during the button press itself.
    plat::PushFileDialogAnswer(u"C:\\Chosen\\new.fwf");
    HICON dragIcon = nullptr, browseIcon = nullptr;
    plat::OnDialogShown([&](HWND dialog) {
        render(dialog);
        // Both icons are asked for while the window exists and compared after it has closed.
        // LoadIcon returns a shared handle, the same one for the same resource, so comparing
        // handles is enough.
        dragIcon = reinterpret_cast<HICON>(::SendMessage(dialog, WM_QUERYDRAGICON, 0, 0));
        browseIcon = reinterpret_cast<HICON>(
            ::SendDlgItemMessage(dialog, IDC_BTN_BROWSE, BM_GETIMAGE, IMAGE_ICON, 0));
        plat::PressDialogButton(dialog, IDC_BTN_BROWSE);
        render(dialog);
        // Two files are dropped in one go, and only the first may end up in the edit field.
        ASSERT_NE(plat::DropFiles(dialog, {u"C:\\Dropped\\one.fwf", u"C:\\Dropped\\two.fwf"}),
                  nullptr);
        // Lets the dialog work through its queue, so that the drop has been handled before the
        // rendering is taken.
        plat::PumpDialogMessages(dialog);
        render(dialog);
        // Help does nothing; a device change is handled.
        ::SendMessage(dialog, WM_HELP, 0, 0);
        EXPECT_EQ(::SendMessage(dialog, WM_DEVICECHANGE, 7, 0), TRUE);
        // The first press has the dropped path in the edit field and must reach the host. The
        // field is then emptied, so the second press must give the error box and no further
        // upload.
        plat::PressDialogButton(dialog, IDC_BTN_STARTUPLOAD);
        ::SetDlgItemText(dialog, IDC_EDIT_FILE, _T(""));
        plat::PressDialogButton(dialog, IDC_BTN_STARTUPLOAD);
        plat::PressDialogButton(dialog, IDC_BTN_QUIT);
    });
    CFirmwareUpdateDlg dialog(nullptr, _T("C:\\Given\\start.fwf"));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    ASSERT_EQ(renderings.size(), 3u);
    const std::string& first = renderings[0];
    EXPECT_EQ(Title(first), "T:UpdateWindowTitle");
    const std::pair<int, std::string> texts[] = {{IDC_STATIC_TITLE, "T:AppTitle"},
                                                 {IDC_STATIC_FILE, "T:StaticFileToUpload"},
                                                 {IDC_BTN_STARTUPLOAD, "T:BtnStartUpload"},
                                                 {IDC_BTN_CHECK, "T:BtnCheckFW"},
                                                 {IDC_BTN_QUIT, "T:BtnQuit"},
                                                 {IDC_BTN_BROWSE, ""},
                                                 {IDC_EDIT_FILE, "C:\\Given\\start.fwf"}};
    for (const auto& [id, text] : texts) EXPECT_EQ(TextOf(first, id), text) << id;
    // The program's icon while dragged; the browse button's own.
    EXPECT_EQ(dragIcon, ::LoadIcon(::GetModuleHandle(nullptr), MAKEINTRESOURCE(IDR_MAINFRAME)));
    EXPECT_NE(dragIcon, nullptr);
    EXPECT_EQ(browseIcon, ::LoadIcon(::GetModuleHandle(nullptr), MAKEINTRESOURCE(IDI_BROWSE)));
    EXPECT_NE(browseIcon, nullptr);
    EXPECT_EQ(TextOf(renderings[1], IDC_EDIT_FILE), "C:\\Chosen\\new.fwf");
    EXPECT_EQ(TextOf(renderings[2], IDC_EDIT_FILE), "C:\\Dropped\\one.fwf");
    // The dialog has to release the drop handle once it has read the names; one left over would be
    // counted here.
    EXPECT_EQ(plat::LivingDropCount(), 0u);

    const auto files = plat::FileDialogRecords();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(files[0].save);
    EXPECT_EQ(files[0].defExt, u"fwf");
    // The edit field held start.fwf at that moment, yet the file dialog is opened without a
    // suggested name.
    EXPECT_EQ(files[0].initialFile, u"");
    ASSERT_EQ(files[0].filters.size(), 1u);
    EXPECT_EQ(files[0].filters[0].first, u"T:FileFilterName (*.fwf)");
    EXPECT_EQ(files[0].filters[0].second, u"*.fwf");
    // Masks out the three flags that matter, so other flags in the record do not affect the
    // result.
    EXPECT_EQ(files[0].flags & (OFN_EXPLORER | OFN_LONGNAMES | OFN_HIDEREADONLY),
              DWORD(OFN_EXPLORER | OFN_LONGNAMES | OFN_HIDEREADONLY));

    // The dropped file went to the update; the empty edit got the box instead.
    EXPECT_EQ(host_->uploads, std::vector<CString>{_T("C:\\Dropped\\one.fwf")});
    const auto prompts = plat::PromptRecords();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, u"T:NOFWFileSpecified");
    EXPECT_EQ(prompts[0].caption, u"T:TitleError");
    EXPECT_EQ(prompts[0].style, UINT(MB_OK | MB_ICONERROR));
    EXPECT_NE(prompts[0].owner, nullptr);
}

TEST_F(FlashwickDialogsTest, CheckFromTheMainDialogWithAndWithoutADevice) {
    const CString path = _T("C:\\Firmware\\none.fwf");
    ::CreateDirectory(_T("C:\\Firmware"), nullptr);
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        // 19 is the length of the text without its terminating null. The file exists and can be
        // read, so the loader's error comes from the content alone.
        file.Write("not a firmware file", 19);
    }
    struct Case {
        const char* name;
        bool plugged;
        std::vector<DeviceError> told;
    };
    // Without a device the connection box comes first, and the check dialog all
    // the same.
    const Case cases[] = {{"no device", false, {DE_NO_DEVICE}}, {"device", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plugged) PlugIn();
        // Both cases share one host, so errors recorded in the first would otherwise count in the
        // second.
        host_->connectErrors.clear();
        std::vector<std::string> renderings;
        // Called for both dialogs, the second time from within the first: pressing the check
        // button opens the check dialog before the press returns. The rendering is stored before
        // any button is pressed, so the main dialog is entry 0 and the check dialog entry 1.
        plat::OnDialogShown([&](HWND dialog) {
            renderings.push_back(plat::RenderWindow(dialog));
            // Only the main dialog has this button, which is how the callback tells the two apart.
            if (::GetDlgItem(dialog, IDC_BTN_CHECK)) {
                plat::PressDialogButton(dialog, IDC_BTN_CHECK);  // the check dialog runs here
                plat::PressDialogButton(dialog, IDC_BTN_QUIT);
            } else {
                plat::PressDialogButton(dialog, IDOK);
            }
        });
        CFirmwareUpdateDlg dialog(nullptr, path);
        dialog.DoModal();
        EXPECT_EQ(host_->connectErrors, c.told);
        ASSERT_EQ(renderings.size(), 2u);
        const std::string& check = renderings[1];
        EXPECT_EQ(Title(check), "T:CheckMatchDlgTitle");
        EXPECT_EQ(TextOf(check, IDC_LABEL_FILE), "T:StaticFileToUpload C:\\Firmware\\none.fwf");
        EXPECT_EQ(TextOf(check, IDC_LABEL_FILE_VERSION), "T:VersionUnknown");
        EXPECT_EQ(host_->loader.GetResultCode(), FWF_ErrNotAValidFirmwareFile);
        EXPECT_EQ(TextOf(check, IDC_EDIT_DEVICE_FW), Utf8(host_->proxy.GetFirmwareVersion()));
        // Makes the comparison above meaningful: the version has to be empty without a device and
        // filled with one, not merely equal on both sides.
        EXPECT_EQ(host_->proxy.GetFirmwareVersion().IsEmpty(), !c.plugged);
    }
}

}  // namespace

// Stands outside the unnamed namespace because the dialogs' code has to link to it. Outside a
// running test it returns null.
CFlashwickHost* FlashwickHost() { return g_host; }
