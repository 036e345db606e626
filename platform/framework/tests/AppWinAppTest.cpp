// The application object: AfxWinMain's start-up and message loop, the command line
// and the profile settings in the registry and in an INI file. A program has one
// application object, so these tests are a program of their own.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the program's one CTestApp through AfxWinMain again and again and compares what it logged
// and returned. A test sets the fields that steer the next run; InitInstance then parses the
// command line and posts messages, PreTranslateMessage logs them or quits, and ExitInstance
// settles the exit code. The parsing tests call ParseCommandLine directly, and the profile tests
// choose the registry or an INI file and put both through the same round trips. The application
// object is shared, so its settings last from one test to the next unless Reset or UseIniFile
// undoes them.
constexpr UINT WM_TEST_NOTE = WM_APP + 1;  // logged with its wParam
constexpr UINT WM_TEST_QUIT = WM_APP + 2;  // PostQuitMessage(wParam)

// Records each call of ParseParam before the framework's own parsing.
class CRecordingInfo : public CCommandLineInfo {
public:
    void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) override {
        // Joins the argument and its two marks into one string that is easy to compare. A final /y
        // is recorded as "y|flag|last": the flag character is already gone when this is called.
        calls.push_back(CString(pszParam) + (bFlag ? _T("|flag") : _T("")) +
                        (bLast ? _T("|last") : _T("")));
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
    std::vector<CString> calls;
};

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(_T("Photo Test")) {}

    // How the next run behaves.
    BOOL initResult = TRUE;
    // A negative value keeps the code that CWinApp::ExitInstance returns.
    int exitOverride = -1;
    BOOL withMainWindow = FALSE;
    std::vector<UINT> notesToPost;
    int quitCode = -1;  // posted after the notes when >= 0

    // What it saw.
    std::vector<std::string> log;
    std::vector<CString> arguments;  // as ParseCommandLine gave them

    BOOL InitInstance() override {
        log.push_back("init");
        CRecordingInfo info;
        // Comes before the initResult check, so a run that is meant to fail still records its
        // arguments; the test of AfxRunApplication relies on this.
        ParseCommandLine(info);
        arguments = info.calls;
        if (!initResult) return FALSE;
        // Stands for a window until windows exist: only its presence matters.
        m_pMainWnd = withMainWindow ? reinterpret_cast<CWnd*>(this) : nullptr;
        // The messages wait in this thread's own queue until the loop starts after InitInstance
        // returns.
        for (UINT note : notesToPost) ::PostThreadMessage(m_nThreadID, WM_TEST_NOTE, note, 0);
        // Posted last, so the loop logs the notes before it meets the quit message.
        if (quitCode >= 0) ::PostThreadMessage(m_nThreadID, WM_TEST_QUIT, quitCode, 0);
        return TRUE;
    }
    BOOL Has3dControls() { return Enable3dControls(); }
    int ExitInstance() override {
        log.push_back("exit");
        // The framework's version is called even when its code is then replaced, so its own work
        // at exit is still done.
        int code = CWinApp::ExitInstance();
        return exitOverride >= 0 ? exitOverride : code;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_TEST_NOTE) {
            log.push_back("note " + std::to_string(pMsg->wParam));
            return TRUE;
        }
        if (pMsg->message == WM_TEST_QUIT) {
            // Turns the posted number into the WM_QUIT code: a quitCode of 5 makes the loop end
            // with 5.
            PostQuitMessage(static_cast<int>(pMsg->wParam));
            return TRUE;
        }
        return FALSE;
    }

    // Restores the defaults for the next run. The recorded arguments and the profile names are
    // left alone. m_pMainWnd is cleared here because an InitInstance that fails returns before it
    // would set the pointer anew.
    void Reset() {
        initResult = TRUE;
        exitOverride = -1;
        withMainWindow = FALSE;
        notesToPost.clear();
        quitCode = -1;
        log.clear();
        m_pMainWnd = nullptr;
    }

    // Back to an INI file named after the program, as the framework documents for
    // replacing these members.
    void UseIniFile() {
        // Both names are freed with free, so whatever is stored in these members has to come from
        // the malloc family. A null pointer does no harm, so the function can be called twice.
        std::free(const_cast<LPTSTR>(m_pszRegistryKey));
        m_pszRegistryKey = nullptr;
        std::free(const_cast<LPTSTR>(m_pszProfileName));
        m_pszProfileName = nullptr;
        // Fills in the members just set to null: the profile name becomes the program's name with
        // .INI, while the registry key stays null and so selects the file.
        SetCurrentHandles();
    }
};

// Has to be a global object, since AfxWinMain expects the application to exist before it is
// called.
CTestApp theApp;

// An array and not a literal, because AfxWinMain takes a pointer to writable text.
TCHAR g_emptyLine[] = _T("");

int RunApp(LPTSTR cmdLine = g_emptyLine) {
    // Runs the application once on the calling thread and returns its exit code. The final 1 is
    // the show command, which a test finds again in m_nCmdShow.
    return AfxWinMain(GetModuleHandle(nullptr), nullptr, cmdLine, 1);
}

}  // namespace

// The library this program links, with an application object of its own.
extern "C" CWinApp* FwAppObject();
extern "C" int FwAppStarts();
extern "C" CWinApp* FwAppSeenInOwnState();
extern "C" CWinApp* FwAppSeenInCallersState();

TEST(WIDTH_SUITE(WinApp), LinkedLibrarysApplicationKeepsToItsLibrarysState) {
    // Made before the program's own (the library loads first), yet not the program's.
    CWinApp* library = FwAppObject();
    ASSERT_NE(nullptr, library);
    EXPECT_NE(static_cast<CWinApp*>(&theApp), library);
    // Although the library's object was made first, it must not have taken the program's place as
    // the current application.
    EXPECT_EQ(&theApp, AfxGetApp());
    // The same library sees two applications: the program's while the caller's state is in force,
    // and its own once its own state is.
    EXPECT_EQ(&theApp, FwAppSeenInCallersState());
    EXPECT_EQ(library, FwAppSeenInOwnState());
    // Started as the program loaded it, with the library as its module.
#ifdef UNICODE
    EXPECT_EQ(GetModuleHandleA("fwtest_appU.dll"), library->m_hInstance);
#else
    EXPECT_EQ(GetModuleHandleA("fwtest_app.dll"), library->m_hInstance);
#endif
    EXPECT_EQ(1, FwAppStarts());
    // Runs with whatever fields are set. With the defaults there is no main window, so the loop
    // ends by itself.
    RunApp();
    EXPECT_EQ(1, FwAppStarts()) << "the program's start leaves the library's alone";
}

TEST(WIDTH_SUITE(WinApp), IsTheProgramsApplicationAndMainThread) {
    theApp.Reset();
    EXPECT_EQ(&theApp, AfxGetApp());
    EXPECT_EQ(&theApp, AfxGetThread());
    // With no main window and no quit message posted, the result is 0.
    EXPECT_EQ(0, RunApp());
    EXPECT_EQ(CString(_T("Photo Test")), CString(AfxGetAppName()));
    EXPECT_EQ(CString(APPTEST_EXE), CString(theApp.m_pszExeName));
    EXPECT_EQ(GetModuleHandle(nullptr), theApp.m_hInstance);
    EXPECT_EQ(1, theApp.m_nCmdShow);
    EXPECT_EQ(GetCurrentThreadId(), theApp.m_nThreadID);
    // The main thread's current message is kept in the application object, since that is also its
    // thread object.
    EXPECT_EQ(&theApp.m_msgCur, AfxGetCurrentMessage());
}

TEST(WIDTH_SUITE(WinApp), WinMainRunsInitInstanceThenTheLoopOrExitInstance) {
    struct Case {
        const char* name;
        BOOL initResult;
        BOOL withMainWindow;
        int quitCode;
        int exitOverride;
        int result;
        std::vector<std::string> log;
    };
    // In the third case the loop ends with WM_QUIT code 5, CWinApp::ExitInstance passes 5 on, and
    // the override turns it into 8. The second case has an override of -1, so 5 is the result.
    const Case cases[] = {
        // A failed start ends with ExitInstance's code, without a loop.
        {"init fails", FALSE, FALSE, -1, 17, 17, {"init", "exit"}},
        // The loop handles what was posted and ends with the WM_QUIT's code.
        {"main window", TRUE, TRUE, 5, -1, 5, {"init", "note 1", "note 2", "exit"}},
        {"exit code replaced", TRUE, TRUE, 5, 8, 8, {"init", "note 1", "note 2", "exit"}},
        // Without a main window nothing could end the loop: it quits with 0 once the
        // messages already there are handled.
        {"no main window", TRUE, FALSE, -1, -1, 0, {"init", "note 1", "note 2", "exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset has to come before the fields are set, since it clears them along with the log of
        // the previous case.
        theApp.Reset();
        theApp.initResult = c.initResult;
        theApp.withMainWindow = c.withMainWindow;
        theApp.quitCode = c.quitCode;
        theApp.exitOverride = c.exitOverride;
        // Set for the failing case too, where InitInstance returns before posting; its log
        // therefore shows no notes.
        theApp.notesToPost = {1, 2};
        EXPECT_EQ(c.result, RunApp());
        EXPECT_EQ(c.log, theApp.log);
    }
}

TEST(WIDTH_SUITE(WinApp), ThreeDimensionalControlsAreAlwaysThere) {
    EXPECT_TRUE(theApp.Has3dControls());
}

TEST(WIDTH_SUITE(WinApp), ParseCommandLineHandsOverEachArgument) {
    struct Case {
        const TCHAR* line;
        std::vector<CString> calls;
    };
    // In the third line the quotes make "b c" one argument, both - and / mark a flag, and the last
    // mark goes to the final argument alone. An empty line gives no calls at all, not one call
    // with empty text.
    const Case cases[] = {
        {_T(""), {}},
        {_T("  photo.jpg  "), {_T("photo.jpg|last")}},
        {_T("a \"b c\" -X /y"), {_T("a"), _T("b c"), _T("X|flag"), _T("y|flag|last")}},
        // Quotes group and join; "" inside quotes is a quote.
        {_T("\"C:\\My Pictures\\a b.jpg\" x\"y z\"w \"say \"\"hi\"\"\""),
         {_T("C:\\My Pictures\\a b.jpg"), _T("xy zw"), _T("say \"hi\"|last")}},
        // Backslashes are literal except before a quote.
        {_T("back\\\\slash q\\\"uote two\\\\\"x y\""),
         {_T("back\\\\slash"), _T("q\"uote"), _T("two\\x y|last")}},
        // A lone flag character is an empty flag.
        {_T("- /"), {_T("|flag"), _T("|flag|last")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.line).GetString());
        CString line(c.line);
        // Borrows the buffer of line, which must therefore live until ParseCommandLine is done.
        theApp.m_lpCmdLine = line.GetBuffer();
        CRecordingInfo info;
        theApp.ParseCommandLine(info);
        line.ReleaseBuffer();
        EXPECT_EQ(c.calls, info.calls);
    }
}

TEST(WIDTH_SUITE(WinApp), CommandLineInfoUnderstandsTheShellCommands) {
    using Info = CCommandLineInfo;
    struct Case {
        const TCHAR* line;
        int command;
        const TCHAR* file;
        const TCHAR* printer;
        const TCHAR* driver;
        const TCHAR* port;
        BOOL splash;
        BOOL embedded;
        BOOL automated;
    };
    // Flags are matched without regard to case. After -PT the plain arguments fill file, printer,
    // driver and port in turn. Without such a flag the first plain argument is the file and later
    // ones are ignored, so the last case opens second.jpg. /Embedding and /Automation also switch
    // the splash screen off but leave the command to the file name.
    const Case cases[] = {
        {_T(""), Info::FileNew, _T(""), _T(""), _T(""), _T(""), TRUE, FALSE, FALSE},
        {_T("photo.jpg"), Info::FileOpen, _T("photo.jpg"), _T(""), _T(""), _T(""), TRUE, FALSE,
         FALSE},
        {_T("/p \"my photo.jpg\""), Info::FilePrint, _T("my photo.jpg"), _T(""), _T(""), _T(""),
         TRUE, FALSE, FALSE},
        {_T("-PT a.jpg \"Photo Printer\" drv USB001"), Info::FilePrintTo, _T("a.jpg"),
         _T("Photo Printer"), _T("drv"), _T("USB001"), TRUE, FALSE, FALSE},
        {_T("/dde"), Info::FileDDE, _T(""), _T(""), _T(""), _T(""), TRUE, FALSE, FALSE},
        {_T("/Register"), Info::AppRegister, _T(""), _T(""), _T(""), _T(""), TRUE, FALSE, FALSE},
        {_T("-regserver"), Info::AppRegister, _T(""), _T(""), _T(""), _T(""), TRUE, FALSE, FALSE},
        {_T("/Unregister"), Info::AppUnregister, _T(""), _T(""), _T(""), _T(""), TRUE, FALSE,
         FALSE},
        {_T("/Embedding"), Info::FileNew, _T(""), _T(""), _T(""), _T(""), FALSE, TRUE, FALSE},
        {_T("/Automation x.jpg"), Info::FileOpen, _T("x.jpg"), _T(""), _T(""), _T(""), FALSE, FALSE,
         TRUE},
        // Unknown flags are left to the program's own ParseParam.
        {_T("/tray second.jpg first.jpg"), Info::FileOpen, _T("second.jpg"), _T(""), _T(""), _T(""),
         TRUE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.line).GetString());
        CString line(c.line);
        theApp.m_lpCmdLine = line.GetBuffer();
        CCommandLineInfo info;
        theApp.ParseCommandLine(info);
        line.ReleaseBuffer();
        EXPECT_EQ(c.command, static_cast<int>(info.m_nShellCommand));
        EXPECT_EQ(CString(c.file), info.m_strFileName);
        EXPECT_EQ(CString(c.printer), info.m_strPrinterName);
        EXPECT_EQ(CString(c.driver), info.m_strDriverName);
        EXPECT_EQ(CString(c.port), info.m_strPortName);
        EXPECT_EQ(c.splash, info.m_bShowSplash);
        EXPECT_EQ(c.embedded, info.m_bRunEmbedded);
        EXPECT_EQ(c.automated, info.m_bRunAutomated);
    }
}

namespace {

// Text with a character beyond ASCII that the ANSI code page holds.
const TCHAR kAccented[] =
    _T("Gr\xfc\xdf"
       "e aus K\xf6ln");

// The common round trips of both stores.
void ExpectProfileRoundTrips(CWinApp& app) {
    // Ends with Copies=3, Offset=-5 and Greeting in Settings, and with Other gone. Both callers
    // then check exactly this remainder in their store, so a change to the writes here changes
    // what they must expect.
    EXPECT_EQ(7u, app.GetProfileInt(_T("Settings"), _T("Missing"), 7));
    EXPECT_EQ(CString(_T("none")), app.GetProfileString(_T("Settings"), _T("Missing"), _T("none")));
    EXPECT_EQ(CString(), app.GetProfileString(_T("Nowhere"), _T("Missing")));

    EXPECT_TRUE(app.WriteProfileInt(_T("Settings"), _T("Copies"), 42));
    // Not read back here because the stores differ: the registry returns the bits of -5 as an
    // unsigned number, the INI file returns 0.
    EXPECT_TRUE(app.WriteProfileInt(_T("Settings"), _T("Offset"), -5));
    EXPECT_TRUE(app.WriteProfileString(_T("Settings"), _T("Printer"), _T("Photo Printer 1")));
    EXPECT_TRUE(app.WriteProfileString(_T("Settings"), _T("Greeting"), kAccented));
    // Uses the entry name Printer in a second section, to show that sections are kept apart.
    EXPECT_TRUE(app.WriteProfileString(_T("Other"), _T("Printer"), _T("second")));
    EXPECT_EQ(42u, app.GetProfileInt(_T("Settings"), _T("Copies"), 0));
    EXPECT_EQ(CString(_T("Photo Printer 1")), app.GetProfileString(_T("Settings"), _T("Printer")));
    EXPECT_EQ(CString(kAccented), app.GetProfileString(_T("Settings"), _T("Greeting")));
    EXPECT_EQ(CString(_T("second")), app.GetProfileString(_T("Other"), _T("Printer")));
    // Sections and entries are found without regard to case.
    EXPECT_EQ(42u, app.GetProfileInt(_T("SETTINGS"), _T("copies"), 0));

    // Overwrite, then remove an entry and a whole section.
    EXPECT_TRUE(app.WriteProfileInt(_T("Settings"), _T("Copies"), 3));
    EXPECT_EQ(3u, app.GetProfileInt(_T("Settings"), _T("Copies"), 0));
    // A null text removes the entry, so the next read falls back to its default; Copies beside it
    // must survive.
    EXPECT_TRUE(app.WriteProfileString(_T("Settings"), _T("Printer"), nullptr));
    EXPECT_EQ(CString(_T("gone")), app.GetProfileString(_T("Settings"), _T("Printer"), _T("gone")));
    EXPECT_EQ(3u, app.GetProfileInt(_T("Settings"), _T("Copies"), 0));
    // A null entry name removes the whole section, and Settings must not be touched by it.
    EXPECT_TRUE(app.WriteProfileString(_T("Other"), nullptr, nullptr));
    EXPECT_EQ(CString(_T("gone")), app.GetProfileString(_T("Other"), _T("Printer"), _T("gone")));
    EXPECT_EQ(3u, app.GetProfileInt(_T("Settings"), _T("Copies"), 0));
}

}  // namespace

TEST(WIDTH_SUITE(WinApp), ProfileSettingsInTheRegistry) {
    RunApp();
    // Switches the settings to the registry and also sets the profile name to the application's
    // name. The two together give the path Software\Test Maker\Photo Test, with one key below it
    // per section.
    theApp.SetRegistryKey(_T("Test Maker"));
    EXPECT_EQ(CString(_T("Test Maker")), CString(theApp.m_pszRegistryKey));
    EXPECT_EQ(CString(_T("Photo Test")), CString(theApp.m_pszProfileName));
    ExpectProfileRoundTrips(theApp);
    // The value is kept as 32 bits, so -5 comes back as 4294967291.
    EXPECT_EQ(static_cast<UINT>(-5), theApp.GetProfileInt(_T("Settings"), _T("Offset"), 0));

    // Where and how they are kept.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyEx(HKEY_CURRENT_USER, _T("Software\\Test Maker\\Photo Test\\Settings"), 0,
                           KEY_READ, &key));
    DWORD type = 0, value = 0, size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, _T("Copies"), nullptr, &type,
                                             reinterpret_cast<LPBYTE>(&value), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(3u, value);
    TCHAR text[64] = {};
    // The query for Copies left the size of a DWORD in size, so it has to be set again. It counts
    // bytes, not characters: 128 for these 64 elements in the Unicode build.
    size = sizeof(text);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, _T("Greeting"), nullptr, &type,
                                             reinterpret_cast<LPBYTE>(text), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(CString(kAccented), CString(text));
    RegCloseKey(key);
    // Removing a section deletes its key, not just the values in it.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyEx(HKEY_CURRENT_USER, _T("Software\\Test Maker\\Photo Test\\Other"), 0,
                           KEY_READ, &key));

    // A value of another type is not an integer.
    EXPECT_EQ(9u, theApp.GetProfileInt(_T("Settings"), _T("Greeting"), 9));

    HKEY app = theApp.GetAppRegistryKey();
    ASSERT_NE(nullptr, app);
    // The caller owns the returned key and has to close it.
    RegCloseKey(app);
    // Also frees the registry key name, so tests that run later do not write to the registry.
    // Without that name there is no application key to open.
    theApp.UseIniFile();
    EXPECT_EQ(nullptr, theApp.GetAppRegistryKey());
}

namespace {

// A profile name without a folder is looked for in the Windows directory, so this has to name the
// same file as m_pszProfileName after UseIniFile.
CString IniPath() {
    TCHAR folder[MAX_PATH];
    GetWindowsDirectory(folder, MAX_PATH);
    return CString(folder) + _T("\\") + CString(APPTEST_EXE) + _T(".INI");
}

std::string ReadWholeFile(const CString& path) {
    HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Gives a text that no expected content matches, so a missing file shows up plainly in the
    // failed comparison.
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text(GetFileSize(h, nullptr), '\0');
    DWORD got = 0;
    ReadFile(h, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(h);
    // Drops the zero bytes left at the end if fewer bytes were read than the file's size promised.
    text.resize(got);
    return text;
}

// Returns void because ASSERT_NE leaves the function with a plain return. An existing file is
// emptied first.
void WriteWholeFile(const CString& path, const std::string& text) {
    HANDLE h = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
}

}  // namespace

TEST(WIDTH_SUITE(WinApp), ProfileSettingsInTheIniFile) {
    RunApp();
    theApp.UseIniFile();
    EXPECT_EQ(CString(APPTEST_EXE) + _T(".INI"), CString(theApp.m_pszProfileName));
    // Removes what an earlier run left, since the whole content is compared at the end. The call
    // may fail when there is no file, so its result is not checked.
    DeleteFile(IniPath());
    ExpectProfileRoundTrips(theApp);
    EXPECT_EQ(0u, theApp.GetProfileInt(_T("Settings"), _T("Offset"), 9));  // negative reads as 0
    // The file as a text editor would show it, in the ANSI code page.
    EXPECT_EQ(
        "[Settings]\r\nCopies=3\r\nOffset=-5\r\nGreeting=Gr\xfc\xdf"
        "e aus K\xf6ln\r\n",
        ReadWholeFile(IniPath()));
}

TEST(WIDTH_SUITE(WinApp), IniFileWrittenByHand) {
    RunApp();
    theApp.UseIniFile();
    WriteWholeFile(IniPath(),
                   "; settings of the photo suite\r\n"
                   "[General]\n"
                   "  Name  =  Studio One  \n"
                   "Quoted=\"  padded  \"\n"
                   "Single='x'\n"
                   "Hex=0x1F\n"
                   "Junk=abc\n"
                   "Lead=12abc\n"
                   ";Commented=1\n"
                   "\n"
                   "[ Later ]\r\n"
                   "Name=second\r\n");
    struct Case {
        const TCHAR* section;
        const TCHAR* entry;
        const TCHAR* text;  // null: missing
        UINT number;        // with default 99
    };
    // Spaces around names and values are dropped, and one pair of quotes is taken off while the
    // spaces inside it stay. Numbers are read as far as they go: 0x1F gives 31, 12abc gives 12 and
    // abc gives 0. The default of 99 appears only where the entry is missing, not where its text
    // is no number.
    const Case cases[] = {
        {_T("General"), _T("Name"), _T("Studio One"), 0},
        {_T("general"), _T("NAME"), _T("Studio One"), 0},
        {_T("General"), _T("Quoted"), _T("  padded  "), 0},
        {_T("General"), _T("Single"), _T("x"), 0},
        {_T("General"), _T("Hex"), _T("0x1F"), 31},
        {_T("General"), _T("Junk"), _T("abc"), 0},
        {_T("General"), _T("Lead"), _T("12abc"), 12},
        {_T("General"), _T("Commented"), nullptr, 99},
        {_T("Later"), _T("Name"), _T("second"), 0},
        {_T("Missing"), _T("Name"), nullptr, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.entry).GetString());
        EXPECT_EQ(CString(c.text ? c.text : _T("<none>")),
                  theApp.GetProfileString(c.section, c.entry, _T("<none>")));
        EXPECT_EQ(c.number, theApp.GetProfileInt(c.section, c.entry, 99));
    }

    // Changes keep the rest of the file as it was.
    EXPECT_TRUE(theApp.WriteProfileString(_T("general"), _T("name"), _T("Studio Two")));
    // A new entry goes after the last line of its section that is not blank, here behind the
    // commented line and before the empty one.
    EXPECT_TRUE(theApp.WriteProfileString(_T("General"), _T("Added"), _T("1")));
    // Takes the heading and its entries out, while the empty line above them stays because it
    // belongs to General.
    EXPECT_TRUE(theApp.WriteProfileString(_T("Later"), nullptr, nullptr));
    // The changed entry keeps its place but takes the caller's spelling and loses its padding, so
    // it reads name=Studio Two. Comments and quotes are kept, and lines that ended in \n alone now
    // end in \r\n.
    EXPECT_EQ(
        "; settings of the photo suite\r\n"
        "[General]\r\n"
        "name=Studio Two\r\n"
        "Quoted=\"  padded  \"\r\n"
        "Single='x'\r\n"
        "Hex=0x1F\r\n"
        "Junk=abc\r\n"
        "Lead=12abc\r\n"
        ";Commented=1\r\n"
        "Added=1\r\n"
        "\r\n",
        ReadWholeFile(IniPath()));
}

TEST(WIDTH_SUITE(WinApp), RunApplicationPassesTheHostArgumentsThrough) {
    struct Case {
        const char* host;     // UTF-8, as a host program gets it
        const TCHAR* text;    // the same argument in the build's width
        const TCHAR* quoted;  // as it stands in the command line
    };
    const Case cases[] = {
        {"plain", _T("plain"), _T("plain")},
        {"two words", _T("two words"), _T("\"two words\"")},
        {"", _T(""), _T("\"\"")},
        {"say \"hi\"", _T("say \"hi\""), _T("\"say \\\"hi\\\"\"")},
        {"C:\\dir with space\\", _T("C:\\dir with space\\"), _T("\"C:\\dir with space\\\\\"")},
        {"back\\\\slash", _T("back\\\\slash"), _T("back\\\\slash")},
        {"K\xc3\xb6ln", _T("K\xf6ln"), _T("K\xf6ln")},
        {"tab\there", _T("tab\there"), _T("\"tab\there\"")},
    };
    // The first element is the program's name, which must not turn up among the arguments.
    std::vector<std::string> store = {"program"};
    std::vector<CString> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(CString(c.quoted), AfxQuoteCommandLineArgument(c.text));
        store.push_back(c.host);
        // Carries no mark, as none of these is a flag or the final argument.
        expected.push_back(CString(c.text));
    }
    // A flag stays a flag.
    store.push_back("-flag");
    expected.push_back(_T("flag|flag|last"));
    std::vector<char*> argv;
    // The pointers are taken only once store is complete. A later push_back could move the strings
    // and leave the pointers dangling.
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);

    theApp.Reset();
    // The arguments are recorded before InitInstance fails, so no message loop is needed, and the
    // override of 4 becomes the result.
    theApp.initResult = FALSE;
    theApp.exitOverride = 4;
    EXPECT_EQ(4, AfxRunApplication(static_cast<int>(store.size()), argv.data()));
    // Equal lists show that quoting and parsing undo each other: each argument arrives as the host
    // gave it, in the build's width.
    EXPECT_EQ(expected, theApp.arguments);
}
