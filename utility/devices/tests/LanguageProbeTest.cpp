// The printer-language probe against emulated printers on loopback, each on its own
// 127.0.x.y address with the fixed raw (9100) and line-printer (9700) ports,
// scripted as a test needs: the thread as its creator runs it, and the
// identification queries one by one with their results.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "LanguageThread.h"
#include "PhotoPrinter.h"
#include "PjlClient.h"
#include "PrinterScript.h"
#include "ScriptedPrinter.h"
#include "Utility.h"
#include "machine/Clock.h"
#include "machine/DebugSink.h"

// The application whose main window hears of a failed probe.
CWinApp theApp(_T("LanguageProbeTest"));

namespace {

// The hardware ID expected for a printer that answers with manufacturer "Corvane" and model
// "Tessaro Gamma". The two texts stand joined with the space as an underscore, and four more
// characters follow, so a change to kGamma needs a new ID here and in kProductLine.
const char kId[] = "CorvaneTessaro_GammaAFE5";  // Corvane + Tessaro Gamma

// One description as the tests state it. ids may hold several hardware IDs separated by commas, or
// be empty. None of the three pointers may be null, because WriteDescriptions appends them to a
// std::string.
struct Desc {
    const char* language;
    const char* protocol;
    const char* ids;
};

// The product's "Lanvor.xml" with these descriptions, where the probe looks for it
// (the folder may be relative to the current one).
void WriteDescriptions(const std::vector<Desc>& descs) {
    // The texts go into the XML unescaped, so a description must not contain markup characters
    // such as & or <.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Params>\n";
    int n = 0;
    for (const Desc& d : descs) {
        // The model name carries the position in descs, "Model 0" for the first, which is the
        // index ChosenIndex reports later.
        xml += "  <Param>\n    <PrinterModelName>Model " + std::to_string(n++) +
               "</PrinterModelName>\n    <PrinterLanguage>" + d.language +
               "</PrinterLanguage>\n    <PrinterProtocol>" + d.protocol +
               "</PrinterProtocol>\n    <HardwareID>" + d.ids + "</HardwareID>\n  </Param>\n";
    }
    xml += "</Params>\n";
    const CString path = CUtility::GetCfgProductPath(_T("Lanvor.xml"));
    // Creates the parent folders from the outermost inwards, since CreateDirectory makes one level
    // at a time. For "a\b\Lanvor.xml" it creates "a", then "a\b". The results are ignored because
    // a folder left by an earlier test makes the call fail harmlessly; a real failure shows when
    // the file is opened below.
    for (int at = path.Find(_T('\\')); at > 0; at = path.Find(_T('\\'), at + 1)) {
        CreateDirectory(path.Left(at), nullptr);
    }
    // CREATE_ALWAYS replaces the descriptions of the previous test or case. The share mode of 0
    // locks others out until CloseHandle, so the file has to be closed before a probe can read it.
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT returns from this helper alone: the calling test is marked failed but still
    // runs on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Shown(path);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, xml.data(), DWORD(xml.size()), &written, nullptr));
    CloseHandle(file);
}

// The order matters, since expected results refer to these entries by index. Entry 1 gives the
// Gamma printer a second PJL language, and entry 2 describes POSTSCRIPT for LPR, so a PJL answer
// of POSTSCRIPT matches nothing. Entry 3 shares the Delta name but not the last four characters of
// the ID that printer yields, so it does not match either. Entries 4 and 5 differ in their ids
// alone; a printer reached just by the line-printer port is expected to get 4.
const std::vector<Desc> kProductLine = {
    {"PCL", "PJL", "LPTENUM\\CorvaneTessaro_GammaAFE5,USBPRINT\\CorvaneTessaro_GammaAFE5"},
    {"PCLXL", "PJL", "LPTENUM\\CorvaneTessaro_GammaAFE5"},
    {"POSTSCRIPT", "LPR", "LPTENUM\\CorvaneTessaro_GammaAFE5"},
    {"PCL", "PJL", "LPTENUM\\CorvaneTessaro_Delta0000"},
    {"GDI_RL", "LPR", ""},
    {"GDI_RL", "LPR", "second"},
};

// Script lines for a printer whose identity yields kId. Cases add their language list or a
// disturbance through With.
const std::vector<std::string> kGamma = {"pjl-manufacturer Corvane", "pjl-model Tessaro Gamma"};

// Takes lines by value, so appending leaves a shared list such as kGamma unchanged.
std::vector<std::string> With(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// count names of `length` bytes, comma-separated, for the script.
std::string ManyNames(int count, size_t length) {
    std::string names;
    // The comma goes before each name but the first, so the result is count * length + count - 1
    // bytes: 30 names of 200 bytes make 6029.
    for (int i = 0; i < count; ++i) names += (i ? "," : "") + std::string(length, 'N');
    return names;
}

// The layer's clock sped up for the 5-second waits, for one scope. The tests whose
// printers answer keep a real reply well inside a sped-up wait (5 s at speed 40
// is 125 ms), also on a loaded machine.
class FastClock {
public:
    // saved_ is initialised before the body changes the speed, so the destructor restores what was
    // in force before, also when an ASSERT leaves the test early.
    explicit FastClock(double speed) : saved_(plat::ClockSpeed()) { plat::SetClockSpeed(speed); }
    ~FastClock() { plat::SetClockSpeed(saved_); }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;

private:
    double saved_;
};

std::vector<std::string> Texts(const CStringArray& array) {
    std::vector<std::string> texts;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) texts.push_back(Shown(array[i]));
    return texts;
}

// The index of the chosen description, -1 for none.
int ChosenIndex(const CLanguageThread& thread) {
    for (int i = 0; i < thread.GetDescriptions().GetPrinterDescCount(); ++i) {
        // Compares pointers, not contents, so the chosen description must be an element of the
        // thread's own list. Comparing by language and protocol could not tell entries 4 and 5 of
        // kProductLine apart.
        if (thread.GetDescriptions().GetPrinterDesc(i) == thread.GetChosen()) return i;
    }
    return -1;
}

// Runs the probe as the set-up does: suspended, addressed, resumed, waited for.
std::unique_ptr<CLanguageThread> RunProbe(const std::string& address) {
    auto thread = std::make_unique<CLanguageThread>();
    // An MFC thread object deletes itself when its thread ends unless this is cleared. Here the
    // unique_ptr owns it, and both the wait on m_hThread and the checks on its results need it
    // alive after the end.
    thread->m_bAutoDelete = FALSE;
    EXPECT_TRUE(thread->CreateThread(CREATE_SUSPENDED));
    // These fields are set while the thread is still suspended, so it cannot start with an empty
    // address or race with the assignments.
    thread->m_Address = CString(address.c_str());
    thread->m_ExtraText1 = _T("Front desk");
    thread->m_ExtraText2 = _T("Floor 2");
    thread->ResumeThread();
    // This wait pumps no messages. A failure report must therefore be posted to the main window:
    // one sent to a window of this thread would block the probe while this thread waits for the
    // probe.
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
    return thread;
}

TEST(WIDTH_SUITE(LanguageProbe), ThreadKeepsTheLanguagesDescribedForTheProbedPrinter) {
    WriteDescriptions(kProductLine);
    // languages lists what should remain after filtering by the descriptions, in the order the
    // printer gave: PCLXL before PCL in the second case, though kProductLine has them the other
    // way round. chosen is an index into kProductLine and is -1 when two languages remain, because
    // the choice is then left open. An empty hardwareId means that no identity was read.
    struct Case {
        const char* what;
        int host;
        bool raw, lpr;
        std::vector<std::string> script;
        std::vector<std::string> languages;
        int chosen;
        const char* hardwareId;
    } cases[] = {
        {"one language", 11, true, true, With(kGamma, {"pjl-languages PCL"}), {"PCL"}, 0, kId},
        {"two languages",
         12,
         true,
         false,
         With(kGamma, {"pjl-languages PCLXL,PCL"}),
         {"PCLXL", "PCL"},
         -1,
         kId},
        {"a language described only for another protocol",
         13,
         true,
         false,
         With(kGamma, {"pjl-languages POSTSCRIPT"}),
         {},
         -1,
         kId},
        {"another model",
         14,
         true,
         false,
         {"pjl-manufacturer Corvane", "pjl-model Tessaro Delta", "pjl-languages PCL"},
         {},
         -1,
         "CorvaneTessaro_DeltaCFFA"},
        {"replies split in pieces",
         15,
         true,
         false,
         With(kGamma, {"pjl-languages PCL", "split 7:20"}),
         {"PCL"},
         0,
         kId},
        {"raw port refused, line-printer port accepted", 16, false, true, kGamma, {}, 4, ""},
        {"neither port", 17, false, false, kGamma, {}, -1, ""},
    };
    for (const Case& c : cases) {
        // The printer is declared before the thread, so it listens before the probe starts and is
        // still there when the thread object is destroyed.
        ScriptedPrinter printer(c.host, c.raw, c.lpr, c.script);
        std::unique_ptr<CLanguageThread> thread = RunProbe(Address(c.host));
        EXPECT_EQ(thread->GetLanguageCount(), c.languages.size()) << c.what;
        EXPECT_EQ(Texts(thread->m_Info.Languages), c.languages) << c.what;
        EXPECT_EQ(ChosenIndex(*thread), c.chosen) << c.what;
        EXPECT_TEXT(thread->m_Info.HardwareId, CString(c.hardwareId)) << c.what;
        // A chosen description carries the address and extra texts given to the thread, also when
        // it was picked through the line-printer port without an identification.
        if (c.chosen >= 0) {
            const CPrinterDesc* chosen = thread->GetChosen();
            EXPECT_TEXT(chosen->GetAddress(), CString(Address(c.host).c_str())) << c.what;
            EXPECT_TEXT(chosen->GetExtraText1(), _T("Front desk"));
            EXPECT_TEXT(chosen->GetExtraText2(), _T("Floor 2"));
        }
        if (*c.hardwareId) {
            EXPECT_TEXT(thread->m_Info.Manufacturer, _T("Corvane")) << c.what;
            EXPECT_TEXT(thread->m_Info.Address, CString(Address(c.host).c_str())) << c.what;
            EXPECT_TEXT(thread->m_Info.ExtraText1, _T("Front desk"));
        }
        // Nothing is asked on the line-printer port.
        if (!c.raw) {
            EXPECT_EQ(printer->Counters().identityRequests, 0u) << c.what;
        }
    }
}

// With one description there is nothing to decide, so the probe ends before it connects. Both
// ports are open and the printer would answer, which makes the zero connections a real result. The
// lone description is not reported as chosen either.
TEST(WIDTH_SUITE(LanguageProbe), ASingleDescriptionNeedsNoProbe) {
    WriteDescriptions({kProductLine[0]});
    ScriptedPrinter printer(21, true, true, With(kGamma, {"pjl-languages PCL"}));
    std::unique_ptr<CLanguageThread> thread = RunProbe(Address(21));
    EXPECT_EQ(thread->GetLanguageCount(), 0u);
    EXPECT_EQ(thread->GetChosen(), nullptr);
    EXPECT_EQ(printer->Counters().connectionsAccepted, 0u);
}

// The identification on the caller's own thread, with the result the creator
// would be told of.
TEST(WIDTH_SUITE(LanguageProbe), IdentificationResultsForEachReply) {
    WriteDescriptions(kProductLine);
    // Several cases below never get a complete reply and run into the client's wait; at speed 40
    // each such wait costs 125 ms instead of 5 s.
    FastClock fast(40);
    // The debug texts are compared byte for byte, including their uneven spaces and the trailing
    // newline. Which one appears depends on how many languages remain: none, one or more.
    const std::string none =
        "***************  poPrinterDesc->GetLanguageCount() : 000 *************** \n";
    const std::string one =
        "*************** poPrinterDesc->GetLanguageCount() :  1111 *************** \n";
    const std::string several =
        "***************  poPrinterDesc->GetLanguageCount() :  Default *************** \n";
    // The result separates two failures. ERROR_NO_MORE_ITEMS means the printer answered but no
    // language fits a description; ERROR_NO_DATA means a query got no usable reply, and then no
    // debug text is written. The oversized reply holds 64 names of 200 bytes, 12863 bytes with
    // their commas, well above 8192.
    struct Case {
        const char* what;
        int host;
        std::vector<std::string> script;
        DWORD result;
        std::vector<std::string> languages;
        std::string debugOutput;
    } cases[] = {
        {"described language", 31, With(kGamma, {"pjl-languages PCL"}), 0, {"PCL"}, one},
        {"two described languages",
         39,
         With(kGamma, {"pjl-languages PCL,PCLXL"}),
         0,
         {"PCL", "PCLXL"},
         several},
        {"no described language",
         32,
         With(kGamma, {"pjl-languages POSTSCRIPT"}),
         ERROR_NO_MORE_ITEMS,
         {},
         none},
        {"no languages at all",
         33,
         With(kGamma, {"pjl-languages none"}),
         ERROR_NO_MORE_ITEMS,
         {},
         none},
        {"no answer", 34, With(kGamma, {"silent 1"}), ERROR_NO_DATA, {}, ""},
        {"no form feed",
         35,
         With(kGamma, {"pjl-languages PCL", "garble no-form-feed"}),
         ERROR_NO_DATA,
         {},
         ""},
        {"unquoted texts",
         36,
         With(kGamma, {"pjl-languages PCL", "garble unquoted"}),
         ERROR_NO_DATA,
         {},
         ""},
        // Beyond the socket's 8192 bytes the reply's end is dropped: it never completes.
        {"a reply beyond the socket's buffer",
         38,
         With(kGamma, {"pjl-languages " + ManyNames(64, 200)}),
         ERROR_NO_DATA,
         {},
         ""},
        {"connection dropped at the query",
         37,
         With(kGamma, {"close-at-request 1"}),
         ERROR_NO_DATA,
         {},
         ""},
    };
    for (const Case& c : cases) {
        ScriptedPrinter printer(c.host, true, false, c.script);
        // The thread object is not started here. The query runs on the test's thread, so its
        // return value can be checked directly.
        CLanguageThread owner;
        CPjlClient client(&owner);
        ASSERT_EQ(client.Connect(CString(Address(c.host).c_str()), 9100, 10000), 0u) << c.what;
        // Capturing starts after Connect and is read before Close, so output from opening or
        // closing the connection cannot disturb the exact comparison.
        plat::DebugCapture debug;
        EXPECT_EQ(owner.QueryPrinterLanguages(client, owner.m_Descriptions), c.result) << c.what;
        EXPECT_EQ(debug.Text(), c.debugOutput) << c.what;
        client.Close();
        EXPECT_EQ(Texts(owner.m_Info.Languages), c.languages) << c.what;
        EXPECT_EQ(owner.GetLanguageCount(), c.languages.size()) << c.what;
    }
}

// The printer's own list, before the descriptions filter it: counts larger than
// the entries, long names, and lists that cannot be read are bounded by the reply.
TEST(WIDTH_SUITE(LanguageProbe), ReadsTheLanguageListWithinTheReply) {
    const std::string longName(300, 'L');
    // The announced count is an upper limit, not a promise: 1 cuts a list of two, while 3 or
    // 4294967295 stops where the entries end. In the last case twenty names and the 86-byte head
    // already take 4086 of the 4095 bytes. The 9 left cannot hold the separators of twenty
    // entries, so the twentieth stays open and is dropped.
    struct Case {
        const char* what;
        int host;
        std::vector<std::string> script;
        std::vector<std::string> languages;
    } cases[] = {
        {"two entries", 41, {"pjl-languages PCL,POSTSCRIPT"}, {"PCL", "POSTSCRIPT"}},
        {"three announced, two given",
         42,
         {"pjl-languages PCL,POSTSCRIPT", "pjl-languages-count 3"},
         {"PCL", "POSTSCRIPT"}},
        {"a huge count", 43, {"pjl-languages PCL", "pjl-languages-count 4294967295"}, {"PCL"}},
        {"one of two announced",
         44,
         {"pjl-languages PCL,POSTSCRIPT", "pjl-languages-count 1"},
         {"PCL"}},
        {"count zero", 45, {"pjl-languages PCL", "pjl-languages-count 0"}, {}},
        {"no bracket", 46, {"pjl-languages PCL", "garble unquoted"}, {}},
        {"a long name is cut", 47, {"pjl-languages " + longName}, {std::string(255, 'L')}},
        // 30 names of 200 bytes after an 86-byte head: the client keeps the first
        // 4095 bytes of the reply, which close 19 entries.
        {"a reply beyond the client's buffer",
         48,
         {"pjl-languages " + ManyNames(30, 200)},
         std::vector<std::string>(19, std::string(200, 'N'))},
    };
    for (const Case& c : cases) {
        ScriptedPrinter printer(c.host, true, false, c.script);
        CLanguageThread owner;
        CPjlClient client(&owner);
        ASSERT_EQ(client.Connect(CString(Address(c.host).c_str()), 9100, 10000), 0u) << c.what;
        CStringArray languages;
        // A stale entry that must be gone afterwards, also when the reply yields no languages, as
        // with count zero or a missing bracket.
        languages.Add(_T("left over"));
        // An empty or unreadable list still counts as success here, unlike GetManufacturer, which
        // fails on an unquoted text.
        EXPECT_TRUE(client.GetLanguages(languages)) << c.what;
        EXPECT_EQ(Texts(languages), c.languages) << c.what;
        client.Close();
    }
}

TEST(WIDTH_SUITE(LanguageProbe), QuotedTextsOfTheIdentification) {
    // The empty and the unquoted case both leave an empty text; the return value alone tells a
    // printer with a blank manufacturer from a reply that could not be read.
    struct Case {
        const char* what;
        int host;
        std::vector<std::string> script;
        bool ok;
        const char* manufacturer;
    } cases[] = {
        {"quoted", 51, {"pjl-manufacturer Corvane Imaging"}, true, "Corvane Imaging"},
        {"empty", 52, {"pjl-manufacturer "}, true, ""},
        // Without quotes there is nothing to take.
        {"unquoted", 53, {"pjl-manufacturer Corvane", "garble unquoted"}, false, ""},
    };
    for (const Case& c : cases) {
        ScriptedPrinter printer(c.host, true, false, c.script);
        CLanguageThread owner;
        CPjlClient client(&owner);
        ASSERT_EQ(client.Connect(CString(Address(c.host).c_str()), 9100, 10000), 0u) << c.what;
        CString manufacturer;
        EXPECT_EQ(client.GetManufacturer(manufacturer), c.ok) << c.what;
        EXPECT_TEXT(manufacturer, CString(c.manufacturer)) << c.what;
        client.Close();
    }
    // A client that goes while connected takes its connection with it.
    {
        ScriptedPrinter printer(55, true, false, {});
        {
            // The owner is declared before the client, so the client is destroyed first and its
            // pointer to the owner stays valid throughout.
            CLanguageThread owner;
            CPjlClient client(&owner);
            ASSERT_EQ(client.Connect(CString(Address(55).c_str()), 9100, 10000), 0u);
            EXPECT_TRUE(client.IsConnected());
        }
        // The printer outlives the inner scope to observe the closing from its side. It needs up
        // to 10 seconds of grace because the close arrives over the network asynchronously.
        EXPECT_TRUE(printer->WaitForConnectionsClosed(1, std::chrono::seconds(10)));
    }
    // A port nobody listens on.
    CLanguageThread owner;
    CPjlClient client(&owner);
    // No ScriptedPrinter is made for host 54. Connect hands back the socket error itself, where 0
    // stands for success.
    EXPECT_EQ(client.Connect(CString(Address(54).c_str()), 9100, 10000), DWORD(WSAECONNREFUSED));
    EXPECT_FALSE(client.IsConnected());
}

// The main window for one scope, on the calling thread.
class MainWindow {
public:
    // Window messages are queued for the thread that created the window, so this object and
    // TakeFailureReports must be used on the same thread. The window is not made visible.
    MainWindow() {
        window_.Attach(::CreateWindowEx(0, _T("Static"), _T("main"), WS_OVERLAPPED, 0, 0, 10, 10,
                                        nullptr, nullptr, nullptr, nullptr));
        theApp.m_pMainWnd = &window_;
    }
    ~MainWindow() {
        // The pointer is cleared first so that the application does not keep a window that is
        // going away. Detach then takes the handle from window_, whose own destructor would
        // otherwise try to destroy the window again.
        theApp.m_pMainWnd = nullptr;
        ::DestroyWindow(window_.Detach());
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    // The failure reports waiting for it, taken off the queue.
    int TakeFailureReports() {
        int count = 0;
        MSG msg;
        // The filter lets just the failure message through and leaves other messages queued.
        // PM_REMOVE makes the count start from zero for the next case.
        while (::PeekMessage(&msg, window_.GetSafeHwnd(), CLanguageThread::kFailureMessage,
                             CLanguageThread::kFailureMessage, PM_REMOVE)) {
            EXPECT_EQ(msg.wParam, 0u);
            EXPECT_EQ(msg.lParam, 0);
            ++count;
        }
        return count;
    }

private:
    CWnd window_;
};

TEST(WIDTH_SUITE(LanguageProbe), ReportsAFailureToTheApplicationsMainWindow) {
    FastClock fast(40);
    MainWindow main;
    // descriptions says how many entries of kProductLine are written, 6 being the whole list, and
    // it must not exceed that. With 1 the probe is skipped, so no failure is reported although
    // neither port is open.
    struct Case {
        const char* what;
        int host;
        bool raw, lpr;
        std::vector<std::string> script;
        size_t descriptions;
        int reports;
    } cases[] = {
        {"one language", 61, true, false, With(kGamma, {"pjl-languages PCL"}), 6, 0},
        {"two languages", 62, true, false, With(kGamma, {"pjl-languages PCL,PCLXL"}), 6, 0},
        {"line-printer port only", 63, false, true, kGamma, 6, 0},
        {"a single description", 64, false, false, kGamma, 1, 0},
        {"no described language", 65, true, false, With(kGamma, {"pjl-languages POSTSCRIPT"}), 6,
         1},
        {"no answer", 66, true, false, With(kGamma, {"silent 1"}), 6, 1},
        {"neither port", 67, false, false, kGamma, 6, 1},
    };
    for (const Case& c : cases) {
        WriteDescriptions(
            std::vector<Desc>(kProductLine.begin(), kProductLine.begin() + long(c.descriptions)));
        ScriptedPrinter printer(c.host, c.raw, c.lpr, c.script);
        // RunProbe returns after the thread has ended, so a report it posted is already in the
        // queue when it is counted.
        RunProbe(Address(c.host));
        EXPECT_EQ(main.TakeFailureReports(), c.reports) << c.what;
    }
}

// The wait the client uses, on the caller's thread.
TEST(WIDTH_SUITE(LanguageProbe), WaitsForTheHandleUntilItsTimeOut) {
    // At speed 200 a 5000 ms time-out passes in 25 ms.
    FastClock fast(200);
    CLanguageThread owner;
    // A manual-reset event stays signalled after a successful wait, which lets two cases share it.
    HANDLE set = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    HANDLE unset = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Closed at once to give a handle value that is no longer valid. It comes after the other
    // events because Windows may give a freed value to the next handle created.
    HANDLE closed = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(closed);
    struct Case {
        const char* what;
        HANDLE handle;
        DWORD timeout;
        DWORD result;
    } cases[] = {
        {"signalled", set, 5000, 0},
        {"signalled, no time-out", set, INFINITE, 0},
        {"never signalled", unset, 5000, ERROR_TIMEOUT},
        {"nothing left to wait", unset, 0, ERROR_TIMEOUT},
        {"not a handle", closed, 5000, WAIT_FAILED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(owner.WaitWithSocketMessages(c.handle, c.timeout), c.result) << c.what;
    }
    // A quit message met while socket notices are pumped ends the wait and is
    // posted again for the thread's own loop.
    const DWORD self = GetCurrentThreadId();
    // Both messages are queued before the wait begins, since the wait runs on this same thread and
    // nobody else could post them meanwhile.
    ASSERT_TRUE(PostThreadMessage(self, WM_QUIT, 7, 0));
    ASSERT_TRUE(PostThreadMessage(self, 0x0374, 0, 0));
    // The handle stays unsignalled, so the quit message must have ended the wait. WAIT_TIMEOUT and
    // ERROR_TIMEOUT are different values, which lets a caller tell this from a time-out that ran
    // its full length.
    EXPECT_EQ(owner.WaitWithSocketMessages(unset, 5000), DWORD(WAIT_TIMEOUT));
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // Empties the queue so that no leftover message reaches a later test on this thread.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CloseHandle(set);
    CloseHandle(unset);
}

}  // namespace
