// The application and dialog bases over a fixture "Applications.xml": the
// application's tables, the keyed lookups of both, dialogs bound to their
// descriptions, the order of the application's end, and the ends of a
// misconfigured program (in a child process).
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "AppConfigEx.h"
#include "AppConfigExManager.h"
#include "AppConfigTestSupport.h"
#include "DialogEx.h"
#include "LocalizeApp.h"
#include "LocalizeDialog.h"
#include "TSDevicesConf.h"
#include "WinAppEx.h"
#include "ChildProcess.h"
#include "machine/ComEnds.h"

namespace {

// Paths below the program's own folder, named by its module: before the
// application object exists, the default module is none.
HMODULE Program() { return ::GetModuleHandle(nullptr); }

CString ConfigPath() {
    return CUtility::GetCfgProductPath(_T("Applications.xml"), Program(), false);
}

// The fixtures' data folder and "Product.id" below the program's folder.
void InstallBase() {
    const CString module = CUtility::GetModulePath(nullptr, Program());
    ASSERT_EQ(module.Left(3), CString(_T("C:\\")));
    std::filesystem::create_directories(HostPath(module + _T("Data")));
    std::filesystem::copy(AppFixture("Data"), HostPath(module + _T("Data")),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    WriteHostFile(module + _T("Cfg\\Product.id"),
                  TextBytes("[PRODUCT]\r\nNAME=" + Show(kProduct) + "\r\n"));
}

class AppBase : public testing::Test {
protected:
    void SetUp() override {
        InstallBase();
        ASSERT_TRUE(CopyFixture("Base/Applications.xml", ConfigPath()));
        // A missing file would end the test program here, as a success.
        ASSERT_TRUE(CUtility::FileExists(ConfigPath()));
        app_ = std::make_unique<CWinAppEx>(_T("flashwick"));
    }
    std::unique_ptr<CWinAppEx> app_;
};

// A dialog whose protected XML reading the test may call.
class CViewDialog : public CDialogEx {
public:
    explicit CViewDialog(LPCTSTR name) : CDialogEx(name) {}
    using CDialogEx::LoadFromXMLFile;
};

// The child program's run: its exit code, and its debugger output.
int RunChild(const std::vector<std::string>& args, std::string* output) {
    std::vector<std::string> all{plat::testing::BuiltProgram("config_app_child")};
    all.insert(all.end(), args.begin(), args.end());
    output->clear();
    setenv("PLATFORM_DEBUG_STDERR", "1", 1);
    const int code = plat::testing::RunProgram(all, output);
    unsetenv("PLATFORM_DEBUG_STDERR");
    return code;
}

// The output from the prompt on: the libraries' start-up lines come before it.
std::string Ending(const std::string& output) {
    const size_t prompt = output.find("MessageBox ");
    return prompt == std::string::npos ? output : output.substr(prompt);
}

}  // namespace

TEST_F(AppBase, FindsItsEntryAndBuildsItsTables) {
    EXPECT_EQ(AfxGetApp(), app_.get());
    EXPECT_FALSE(app_->IsStandalone());
    ASSERT_NE(app_->GetAppConfigEx(), nullptr);
    EXPECT_EQ(app_->GetAppConfigEx()->GetAppName(), CString(_T("Flashwick")));
    EXPECT_EQ(app_->GetAppConfigExManager()->GetApp(_T("Flashwick")), app_->GetAppConfigEx());
    EXPECT_NE(app_->GetResLoader(), nullptr);
    EXPECT_EQ(app_->GetStringTable(), app_->GetAppConfigEx()->GetStringTable());
    EXPECT_EQ(app_->GetDialogs(), app_->GetAppConfigEx()->GetApp()->GetDialogs());
    EXPECT_NE(app_->GetResources(), nullptr);

    // Keys with their table's prefix name an entry; any other key is itself.
    const struct {
        CString (CWinAppEx::*lookup)(LPCTSTR);
        LPCTSTR key;
        LPCTSTR expected;
    } rows[] = {
        {&CWinAppEx::GetString, _T("String.Setup.Title"), _T("Titre principal")},
        {&CWinAppEx::GetString, _T("String.String.Setup.Title"), _T("Titre principal")},
        {&CWinAppEx::GetString, _T("String.Only.Main"), _T("Main only")},
        {&CWinAppEx::GetString, _T("String."), _T("String.")},
        {&CWinAppEx::GetString, _T("string.Setup.Title"), _T("string.Setup.Title")},
        {&CWinAppEx::GetString, _T("String.Missing"), _T("!No String Description!")},
        {&CWinAppEx::GetString, nullptr, _T("!No String Description!")},
        {&CWinAppEx::GetColor, _T("Color.Back"), _T("#00112233")},
        {&CWinAppEx::GetColor, _T("#00FF0000"), _T("#00FF0000")},
        {&CWinAppEx::GetColor, _T("Color."), _T("Color.")},
        {&CWinAppEx::GetColor, nullptr, _T("!No String Description!")},
        {&CWinAppEx::GetResource, _T("Resource.Logo"), _T("logo.bmp")},
        {&CWinAppEx::GetResource, _T("logo.bmp"), _T("logo.bmp")},
        {&CWinAppEx::GetResource, nullptr, _T("!No String Description!")},
    };
    for (const auto& row : rows)
        EXPECT_EQ((app_.get()->*row.lookup)(row.key), CString(row.expected))
            << (row.key ? Show(row.key) : "(null)");

    EXPECT_EQ(CString(app_->GetFontIndirect(_T("Font.Label")).lfFaceName), CString(_T("Tahoma")));
    const LOGFONTW unnamed = app_->GetFontIndirect(_T(""));
    for (LPCTSTR other : {static_cast<LPCTSTR>(nullptr), _T("Label"), _T("Font.")}) {
        const LOGFONTW font = app_->GetFontIndirect(other);
        EXPECT_EQ(std::memcmp(&font, &unnamed, sizeof font), 0) << (other ? Show(other) : "");
    }
    CFont font;
    app_->GetFont(_T("Label"), &font);  // no prefix: nothing done
    EXPECT_EQ(font.GetSafeHandle(), nullptr);
    app_->GetFont(_T("Font.Label"), &font);
    EXPECT_NE(font.GetSafeHandle(), nullptr);

    // Reloading rebuilds the same entry's tables.
    app_->UpdateSkin();
    EXPECT_EQ(app_->GetString(_T("String.Setup.Title")), CString(_T("Titre principal")));
}

TEST_F(AppBase, TheDevicesConfigurationIsLoadedOnFirstUseAndKept) {
    {
        ::DeleteFile(DevicesConf::FilePath());
        CTSDevicesConf saved;
        std::unique_ptr<CTSDeviceInfo> device(saved.AddDevice());
        device->SetName(_T("Desk"));
        saved.Save();
    }
    CTSDevicesConf* devices = app_->GetDevices();
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(devices->GetCount(), 1);
    std::unique_ptr<CTSDeviceInfo> device(devices->GetDevice(0));
    EXPECT_EQ(device->GetName(), CString(_T("Desk")));
    std::unique_ptr<CTSDeviceInfo> added(devices->AddDevice());
    EXPECT_EQ(app_->GetDevices(), devices);
    EXPECT_EQ(app_->GetDevices()->GetCount(), 2);
    ::DeleteFile(DevicesConf::FilePath());
}

// The application lets COM go last: by then its devices configuration is gone
// (nothing holds the configuration's mutex any more) and its objects released.
TEST_F(AppBase, ReleasesComAfterTheDevicesConfigurationAndItsObjects) {
    const CString mutexName = CUtility::AddPrefixToStr(CTSDevicesConf::kMutexName);
    const auto devicesHeld = [&mutexName] {
        HANDLE mutex = ::OpenMutex(SYNCHRONIZE, FALSE, mutexName);
        if (mutex) ::CloseHandle(mutex);
        return mutex != nullptr;
    };
    ASSERT_NE(app_->GetDevices(), nullptr);
    ASSERT_TRUE(devicesHeld());
    struct {
        int ends = 0;
        bool devicesHeld = true;
        bool objectsHeld = true;
    } seen;
    CWinAppEx* app = app_.get();
    plat::WatchComEnds([&] {
        ++seen.ends;
        seen.devicesHeld = devicesHeld();
        seen.objectsHeld = app->GetAppConfigExManager() || app->GetResLoader();
    });
    app_.reset();
    plat::WatchComEnds({});
    ASSERT_EQ(seen.ends, 1) << "the application's COM start is the thread's only one";
    EXPECT_FALSE(seen.devicesHeld);
    EXPECT_FALSE(seen.objectsHeld);
}

TEST_F(AppBase, DialogsBindToTheirDescriptions) {
    CLocalizeDialogs* dialogs = app_->GetDialogs();
    ASSERT_NE(dialogs, nullptr);
    const int before = dialogs->GetCount();

    CDialogEx first(_T("Welcome"));
    ASSERT_EQ(dialogs->GetCount(), before + 1);
    ASSERT_NE(first.GetLocalizeDialog(), nullptr);
    EXPECT_EQ(first.GetLocalizeDialog()->_GetObjectName(), CString(_T("Welcome")));
    EXPECT_EQ(first.GetResBackground(), first.GetLocalizeDialog()->GetBackground());
    EXPECT_EQ(first.GetResControls(), first.GetLocalizeDialog()->GetControls());
    CDialogEx second(_T("Welcome"), 100u, nullptr);
    EXPECT_EQ(second.GetLocalizeDialog(), first.GetLocalizeDialog());
    EXPECT_EQ(dialogs->GetCount(), before + 1);
    CDialogEx other(_T("welcome"), _T("IDD_OTHER"), nullptr);  // names are case-sensitive
    EXPECT_EQ(dialogs->GetCount(), before + 2);

    EXPECT_EQ(first.GetStringTable(), app_->GetStringTable());
    EXPECT_EQ(first.GetColorTable(), app_->GetColorTable());
    EXPECT_EQ(first.GetResourceTableGif(), app_->GetResourceTableGif());
    EXPECT_EQ(first.GetFontTable(), app_->GetFontTable());
    EXPECT_EQ(first.GetLocalizeResources(), app_->GetResources());
    EXPECT_EQ(first.GetAppConfigEx(), app_->GetAppConfigEx());
    EXPECT_EQ(first.GetAppConfigExManager(), app_->GetAppConfigExManager());
    EXPECT_EQ(first.GetResLoader(), app_->GetResLoader());
    EXPECT_FALSE(first.GetMode());
    EXPECT_EQ(first.GetString(_T("String.Setup.Title")), CString(_T("Titre principal")));
    EXPECT_EQ(first.GetColor(_T("Color.Back")), CString(_T("#00112233")));
    EXPECT_EQ(first.GetResource(_T("Resource.Logo")), CString(_T("logo.bmp")));
    EXPECT_EQ(first.GetResourceGif(_T("Resource.Busy")), CString(_T("busy.gif")));
    EXPECT_EQ(first.GetResourceGif(_T("Busy")), CString(_T("Busy")));
    EXPECT_EQ(CString(first.GetFontIndirect(_T("Font.Label")).lfFaceName), CString(_T("Tahoma")));
    EXPECT_EQ(first.GetResourcePath(_T("nothing.bmp")), CString(_T("!Not Found!")));

    // After the application reloads, a dialog's own reload binds it anew.
    app_->UpdateSkin();
    first.UpdateSkin();
    EXPECT_EQ(first.GetStringTable(), app_->GetStringTable());
    EXPECT_EQ(first.GetLocalizeDialog()->_GetObjectName(), CString(_T("Welcome")));

    // A view description is an XML file whose root's class is "View".
    CViewDialog view(_T("View"));
    WriteHostFile(_T("C:\\views\\view.xml"), TextBytes("<Main Class=\"View\"/>"));
    WriteHostFile(_T("C:\\views\\page.xml"), TextBytes("<Main Class=\"Page\"/>"));
    WriteHostFile(_T("C:\\views\\empty.xml"), TextBytes(""));
    EXPECT_TRUE(view.LoadFromXMLFile(_T("C:\\views\\view.xml")));
    EXPECT_FALSE(view.LoadFromXMLFile(_T("C:\\views\\page.xml")));
    EXPECT_FALSE(view.LoadFromXMLFile(_T("C:\\views\\empty.xml")));
    EXPECT_FALSE(view.LoadFromXMLFile(_T("C:\\views\\missing.xml")));
    EXPECT_FALSE(view.LoadFromXMLFile(nullptr));
}

TEST(AppBaseEnds, MisconfiguredProgramsEndAtOnce) {
    // The child runs from the test's folder: it finds the configuration the test
    // puts there.
    InstallBase();
    std::filesystem::remove(HostPath(ConfigPath()));
    std::string output;
    EXPECT_EQ(RunChild({"app", "Flashwick"}, &output), 0);
    EXPECT_EQ(Ending(output), "MessageBox Error: " + Show(ConfigPath()) +
                                  " not found ! -> IDOK (no script)\nFatalExit(0)\n");

    ASSERT_TRUE(CopyFixture("Base/Applications.xml", ConfigPath()));
    EXPECT_EQ(RunChild({"app", "Nobody"}, &output), 0);
    EXPECT_EQ(Ending(output),
              "MessageBox Error: Nobody is not registred in the applications.xml file -> IDOK "
              "(no script)\nFatalExit(0)\n");
    EXPECT_EQ(RunChild({"app", "FLASHWICK"}, &output), 3);

    EXPECT_EQ(RunChild({"dialog"}, &output), 0);
    EXPECT_EQ(Ending(output), "MessageBox Error: no app... -> IDOK (no script)\nFatalExit(0)\n");
}
