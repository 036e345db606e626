// The debug-filter file: a fixture read into a filter array, the outputs each
// filter makes in the program's folder, the common output, and the log names that
// are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "BasewerkLibrary.h"
#include "DebugFilter.h"
#include "Utility.h"
#include "machine/Trace.h"
#include "TextPatterns.h"

namespace {

std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

// The file is closed when it goes out of scope, so its bytes are in place before the caller loads
// it.
bool WriteFile(const CString& path, const std::string& bytes) {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return true;
}

// Denies nothing to others, because a filter may still hold its log open for writing while the
// test reads it. A file that can't be opened gives a marker text, which then shows up in the
// failed comparison.
std::string ReadMasked(const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return "<missing>";
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    // Time stamps differ from run to run, so each is replaced by T: "12:34:56:789ms : 0 > own"
    // becomes "T : 0 > own".
    return plat::testing::RegexReplace(bytes, R"(\d\d:\d\d:\d\d:\d\d\dms)", "T");
}

// One filter of the file. The rows are filled by position, so the order of the flags matters:
// {"Net", true, true, false, false, true, false} is activated, with an HTML log and the common
// output.
struct FilterRow {
    const char* name;
    bool activated, html, text, visual, common, append;
};

// Writes the names into the XML as they are, so a name must not contain characters such as < or &.
std::string FilterFile(const std::vector<FilterRow>& rows) {
    auto flag = [](bool on) { return on ? "TRUE" : "FALSE"; };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<DebugFilterArray Class=\"CDebugFilterArray\">\n";
    for (const FilterRow& row : rows) {
        xml += std::string("  <DebugFilter Class=\"CDebugFilter\">\n") + "    <LogName>" +
               row.name + "</LogName>\n    <IsActivated>" + flag(row.activated) +
               "</IsActivated>\n    <UseHtml>" + flag(row.html) + "</UseHtml>\n    <UseTxt>" +
               flag(row.text) + "</UseTxt>\n    <UseVisual>" + flag(row.visual) +
               "</UseVisual>\n    <UseCommon>" + flag(row.common) + "</UseCommon>\n    <DoAppend>" +
               flag(row.append) + "</DoAppend>\n  </DebugFilter>\n";
    }
    return xml + "</DebugFilterArray>\n";
}

// A log of the program's folder: "<program>_<name>.<extension>".
CString LogFile(const char* name, const char* extension) {
    return CUtility::GetModulePath(CUtility::GetModuleName() + _T("_") + CString(name) + _T(".") +
                                   CString(extension));
}

// Stands at the end of the chain and keeps what arrives. It overrides the step after formatting,
// so its lines hold the finished text without number, time or level.
class RecordingDebug : public CDebug {
public:
    std::vector<std::string> lines;

protected:
    bool PrintFormatted(DEBUG_LEVEL, CString text) override {
        lines.push_back(Narrow(text));
        return true;
    }
};

class DebugFilters : public testing::Test {
protected:
    // The folder must exist before a test writes its filter file there. The trace log is removed
    // so that a search in it finds only what the current test caused.
    void SetUp() override {
        ASSERT_TRUE(CUtility::CreateDir(CUtility::GetModulePath()));
        std::remove(plat::TraceLogPath().c_str());
    }
    const CString path = CUtility::GetModulePath(_T("filters.xml"));
};

}  // namespace

TEST_F(DebugFilters, FixtureWiresTheCommonOutput) {
    ASSERT_TRUE(WriteFile(path, FilterFile({
                                    {"Net", true, true, false, false, true, false},
                                    {"COMMON", true, false, true, false, false, false},
                                    {"Off", false, true, true, true, true, false},
                                    {"Count", true, false, false, true, false, false},
                                    {"..\\escape", true, false, true, false, false, false},
                                    {"sub/dir", true, true, false, false, false, false},
                                })));
    CDebugFilterArray filters;
    EXPECT_FALSE(filters.IsInitialized());
    ASSERT_TRUE(filters.Load(path));
    EXPECT_TRUE(filters.IsInitialized());

    // The names that would leave the program's folder are skipped and traced.
    ASSERT_EQ(filters.GetCount(), 4);
    // Six rows were written and four are left, in the order of the file. The refused ones leave no
    // gap, so Count moves from place 3 to 3 only because both bad names come last.
    const char* names[] = {"Net", "COMMON", "Off", "Count"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Narrow(filters.GetDebugFilter(i)->GetName()), names[i]);
    // A position outside the array and an unknown name both give null. Names are compared without
    // regard to case, so "net" finds Net.
    EXPECT_EQ(filters.GetDebugFilter(-1), nullptr);
    EXPECT_EQ(filters.GetDebugFilter(4), nullptr);
    EXPECT_EQ(filters.GetDebugFilter(CString(_T("net"))), filters.GetDebugFilter(0));
    EXPECT_EQ(filters.GetDebugFilter(CString(_T("Nothing"))), nullptr);
    std::ifstream trace(plat::TraceLogPath());
    std::string traced((std::istreambuf_iterator<char>(trace)), {});
    // In the file the name has a single backslash; the doubled ones are C++ escapes.
    EXPECT_NE(traced.find("TRACE Utility: CDebugFilter::LoadFromXML : log name \"..\\escape\" "
                          "refused"),
              std::string::npos)
        << traced;
    EXPECT_NE(traced.find("log name \"sub/dir\" refused"), std::string::npos) << traced;
    EXPECT_FALSE(CUtility::FileExists(CUtility::GetModulePath() + _T("escape.txt")));

    CDebugFilter* net = filters.GetDebugFilter(CString(_T("Net")));
    CDebugFilter* off = filters.GetDebugFilter(CString(_T("off")));
    CDebugFilter* count = filters.GetDebugFilter(CString(_T("Count")));
    // The three pointers are used below without further checks, so the test has to end here if a
    // name was not found.
    ASSERT_TRUE(net && off && count);
    // Goes to the HTML log of Net and also to the common output, where the name of the filter is
    // put in front of the text.
    EXPECT_TRUE(net->Print(CDebug::DEBUG_WARNING, _T("link %s"), _T("up")));
    filters.GetDebugFilter(CString(_T("COMMON")))->Print(_T("own"));
    // Printing to a switched-off filter still answers true, so the result doesn't tell whether
    // anything was written.
    EXPECT_TRUE(off->Print(_T("never")));

    // An activated filter takes outputs of the caller; a switched-off one does not.
    RecordingDebug extra;
    EXPECT_FALSE(count->AddDebug(nullptr));
    EXPECT_TRUE(count->AddDebug(&extra));
    // Also answers true, yet extra gets nothing through this filter. Since the same output hangs
    // on both filters, the single line recorded shows which of them passed its text on.
    EXPECT_TRUE(off->AddDebug(&extra));
    count->Print(_T("counted"));
    off->Print(_T("not counted"));
    EXPECT_EQ(extra.lines, std::vector<std::string>{"counted"});

    // Messages from Net and those printed to COMMON itself share one numbering, 0 and 1, and only
    // the first has a name in front. The line "counted" is missing because Count doesn't use the
    // common output.
    EXPECT_EQ(ReadMasked(LogFile("COMMON", "txt")),
              "T  : 0 > >> WARNING << [Net] link up\r\nT  : 1 > own\r\n");
    EXPECT_NE(ReadMasked(LogFile("Net", "htm")).find("</FONT>link up<br>"), std::string::npos);
    // Both logs are switched on in the row of Off, but a filter that is not activated must not
    // even create its files.
    EXPECT_FALSE(CUtility::FileExists(LogFile("Off", "htm")));
    EXPECT_FALSE(CUtility::FileExists(LogFile("Off", "txt")));
}

TEST_F(DebugFilters, WithoutAnActiveCommonFilterTheCommonOutputIsSilent) {
    // Two set-ups have to behave alike: no COMMON row at all, and one that is switched off.
    for (bool commonPresent : {false, true}) {
        std::vector<FilterRow> rows = {{"Net", true, false, false, false, true, false}};
        if (commonPresent) rows.push_back({"common", false, false, true, false, false, false});
        ASSERT_TRUE(WriteFile(path, FilterFile(rows)));
        CDebugFilterArray filters;
        ASSERT_TRUE(filters.Load(path));
        RecordingDebug extra;
        CDebugFilter* net = filters.GetDebugFilter(0);
        ASSERT_NE(net, nullptr);
        EXPECT_TRUE(net->SetCommon(&extra)) << "the common output takes a parent";
        EXPECT_TRUE(net->Print(_T("shared")));
        // The common output exists even though nothing is attached to it by the file, so an output
        // given through SetCommon gets the text with the name in front.
        EXPECT_EQ(extra.lines, std::vector<std::string>{"[Net] shared"});
    }
    ::DeleteFile(LogFile("COMMON", "txt"));
    // The same two set-ups with nothing attached: Print still answers true and no log may appear.
    // A COMMON log left by an earlier test had to be deleted first, or the check would find that
    // one.
    for (bool commonPresent : {false, true}) {
        std::vector<FilterRow> rows = {{"Net", true, false, false, false, true, false}};
        if (commonPresent) rows.push_back({"COMMON", false, false, true, false, false, false});
        ASSERT_TRUE(WriteFile(path, FilterFile(rows)));
        CDebugFilterArray filters;
        ASSERT_TRUE(filters.Load(path));
        EXPECT_TRUE(filters.GetDebugFilter(0)->Print(_T("nowhere")));
        EXPECT_FALSE(CUtility::FileExists(LogFile("COMMON", "txt")));
    }
    // A filter without a common output refuses one.
    ASSERT_TRUE(WriteFile(path, FilterFile({{"Solo", true, false, false, true, false, false}})));
    CDebugFilterArray filters;
    ASSERT_TRUE(filters.Load(path));
    RecordingDebug extra;
    // Solo has its common flag off, so there is nothing to attach to, and the answer is false for
    // a real output and for null alike.
    EXPECT_FALSE(filters.GetDebugFilter(0)->SetCommon(&extra));
    EXPECT_FALSE(filters.GetDebugFilter(0)->SetCommon(nullptr));
}

TEST_F(DebugFilters, AppendSwitchContinuesTheHtmlLog) {
    ASSERT_TRUE(WriteFile(path, FilterFile({{"Kept", true, true, false, false, false, true},
                                            {"Fresh", true, true, false, false, false, false}})));
    // Each pass loads the file into a new array that is destroyed at the end of the pass, which
    // opens the logs anew as a second start of the program would.
    for (const char* run : {"first run", "second run"}) {
        CDebugFilterArray filters;
        ASSERT_TRUE(filters.Load(path));
        ASSERT_EQ(filters.GetCount(), 2);
        // The text goes through a CString because %s expects the character width of the build. The
        // temporary lives until the end of the statement, so its pointer is valid for the whole
        // call.
        filters.GetDebugFilter(0)->Print(_T("%s"), CString(run).GetString());
        filters.GetDebugFilter(1)->Print(_T("%s"), CString(run).GetString());
    }
    const std::string kept = ReadMasked(LogFile("Kept", "htm"));
    // Only looks for parts of the text, since an appended log may also hold lines of earlier runs
    // of the test program. The mark NEW LOG separates one opening from the next.
    EXPECT_NE(kept.find("first run"), std::string::npos);
    EXPECT_NE(kept.find("NEW LOG"), std::string::npos);
    EXPECT_NE(kept.find("second run"), std::string::npos);
    const std::string fresh = ReadMasked(LogFile("Fresh", "htm"));
    EXPECT_EQ(fresh.find("first run"), std::string::npos) << "emptied at each opening";
    EXPECT_NE(fresh.find("second run"), std::string::npos);
}

TEST_F(DebugFilters, MissingFileAndTheSavedForm) {
    CDebugFilterArray missing;
    EXPECT_FALSE(missing.Load(CUtility::GetModulePath(_T("none.xml"))));
    EXPECT_FALSE(missing.IsInitialized());
    EXPECT_EQ(missing.GetCount(), 0);

    // The flags alternate between false and true, so two neighbouring elements that were swapped
    // on loading or saving would show up below.
    ASSERT_TRUE(WriteFile(path, FilterFile({{"Net", false, true, false, true, false, true}})));
    CDebugFilterArray filters;
    ASSERT_TRUE(filters.Load(path));
    const std::string saved = Narrow(filters.ToXMLString());
    const char* order[] = {"<DebugFilterArray Class=\"CDebugFilterArray\"",
                           "<DebugFilter Class=\"CDebugFilter\"",
                           "<LogName>Net</LogName>",
                           "<IsActivated>FALSE</IsActivated>",
                           "<UseHtml>TRUE</UseHtml>",
                           "<UseTxt>FALSE</UseTxt>",
                           "<UseVisual>TRUE</UseVisual>",
                           "<UseCommon>FALSE</UseCommon>",
                           "<DoAppend>TRUE</DoAppend>"};
    // Each search starts where the last part was found, so the parts must appear in this order.
    // Finding them somewhere in the text would not be enough.
    size_t at = 0;
    for (const char* part : order) {
        size_t found = saved.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " in " << saved;
        at = found;
    }
}

TEST_F(DebugFilters, LibraryStartUpLoadsTheProgramsFilterFile) {
    const CString programFile =
        CUtility::GetModulePath(CUtility::GetModuleName() + _T("_Logs.xml"));
    ASSERT_TRUE(WriteFile(programFile, FilterFile({
                                           {"COMMON", true, false, true, false, false, false},
                                           {"Net", true, false, false, false, true, false},
                                       })));
    // Set to something other than the start value, so that the check after Reset shows that Reset
    // itself put it back to verbose.
    CDebug::SetDebugTrigger(CDebug::DEBUG_ERROR);
    // Reads the filter file, so the file has to be written before this call.
    CBasewerkLibrary::Reset();
    EXPECT_EQ(CDebug::GetDebugTrigger(), CDebug::DEBUG_VERBOSE);
    ASSERT_NE(CDebug::GetDebugItf(), nullptr);
    ASSERT_NE(CBasewerkLibrary::GetUtilityOutput(), nullptr);
    EXPECT_EQ(CUtility::GetLocalizeName(llFrench), _T("French"));
    CDebugFilterArray* filters = CBasewerkLibrary::GetDebugFilters();
    ASSERT_NE(filters, nullptr);
    EXPECT_TRUE(filters->IsInitialized());
    ASSERT_EQ(filters->GetCount(), 2);
    filters->GetDebugFilter(CString(_T("NET")))->Print(CDebug::DEBUG_ERROR, _T("at start"));
    // The exact match also shows that the log was emptied and its numbering begun at 0, even if
    // another test wrote to the same file before.
    EXPECT_EQ(ReadMasked(LogFile("COMMON", "txt")), "T  : 0 > >> ERROR << [Net] at start\r\n");

    // Without the file the library starts with an empty, uninitialised array.
    ASSERT_TRUE(::DeleteFile(programFile));
    CBasewerkLibrary::Reset();
    // The array is asked for again because the pointer taken above belongs to the time before the
    // second Reset.
    ASSERT_NE(CBasewerkLibrary::GetDebugFilters(), nullptr);
    EXPECT_FALSE(CBasewerkLibrary::GetDebugFilters()->IsInitialized());
    EXPECT_EQ(CBasewerkLibrary::GetDebugFilters()->GetCount(), 0);
}
