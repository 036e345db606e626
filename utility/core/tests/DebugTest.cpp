// The debug outputs: levels against the process-wide trigger, the cleaned text,
// the forwarding outputs, the trace-library output and the library's own output,
// in the build's text width.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "BasewerkLibrary.h"
#include "Debug.h"
#include "DebugTracelor.h"
#include "Utility.h"
#include "TextPatterns.h"
#include "machine/Trace.h"

namespace {

// The program's application object, for every test file of this program: the log
// files go below its module's folder.
CWinApp theApp(_T("DebugTest"));

using Level = CDebug::DEBUG_LEVEL;

std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

// An output that keeps what reaches it, to see what the base hands on.
class CRecordingDebug : public CDebug {
public:
    std::vector<std::pair<int, std::string>> lines;
    bool answer = true;

protected:
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override {
        lines.emplace_back(level, Narrow(text));
        return answer;
    }
};

// The trace log's lines without their time, process and thread.
std::vector<std::string> TraceBodies() {
    std::ifstream in(plat::TraceLogPath(), std::ios::binary);
    std::vector<std::string> bodies;
    for (std::string line; std::getline(in, line);) {
        std::string body;
        bodies.push_back(
            plat::testing::RegexSearch(
                line, R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+:\d+\] )", nullptr, &body)
                ? body
                : line);
    }
    return bodies;
}

// A caller printing through whatever output it holds. The test programs check
// every member call for a null object; this caller is left unchecked, as callers
// built without those checks are.
__attribute__((no_sanitize("undefined"))) bool PrintThrough(CDebug* output) {
    const bool leveled = output->Print(CDebug::DEBUG_ERROR, _T("%d %s"), 1, _T("x"));
    const bool plain = output->Print(_T("y"));
    return leveled && plain;
}

class Debug : public testing::Test {
protected:
    void SetUp() override { std::remove(plat::TraceLogPath().c_str()); }
    void TearDown() override { CDebug::SetDebugTrigger(CDebug::DEBUG_VERBOSE); }
};

}  // namespace

TEST_F(Debug, TriggerLevelsAndWhatPrints) {
    // The trigger each request leaves, and which message levels print under it.
    struct Row {
        int asked;
        bool taken;
        int trigger;
        std::vector<int> printed;
    };
    const Row rows[] = {
        {4, true, 4, {0, 1, 2, 3, 4}}, {3, true, 3, {0, 1, 2, 3}}, {2, false, 3, {0, 1, 2, 3}},
        {5, false, 3, {0, 1, 2, 3}},   {1, true, 1, {0, 1}},       {0, true, 0, {0}},
        {4, true, 4, {0, 1, 2, 3, 4}},
    };
    ASSERT_EQ(CDebug::GetDebugTrigger(), 4) << "the trigger at load";
    for (const Row& row : rows) {
        EXPECT_EQ(CDebug::SetDebugTrigger(static_cast<Level>(row.asked)), row.taken) << row.asked;
        EXPECT_EQ(CDebug::GetDebugTrigger(), row.trigger) << row.asked;
        CRecordingDebug output;
        output.answer = false;
        std::vector<int> printed;
        for (int level = 0; level <= 4; ++level) {
            // A dropped message answers true; a printed one the output's own answer.
            bool result = output.Print(static_cast<Level>(level), _T("m%d"), level);
            EXPECT_EQ(result, level > row.trigger) << row.asked << " " << level;
        }
        for (const auto& line : output.lines) printed.push_back(line.first);
        EXPECT_EQ(printed, row.printed) << row.asked;
        // Print without a level is DEBUG_INFO.
        CRecordingDebug plain;
        plain.Print(_T("info %s"), _T("x"));
        EXPECT_EQ(plain.lines.size(), row.trigger >= 3 ? 1u : 0u) << row.asked;
        if (!plain.lines.empty()) {
            EXPECT_EQ(plain.lines[0].first, CDebug::DEBUG_INFO);
        }
    }
}

TEST_F(Debug, TextIsFormattedFlattenedAndBounded) {
    CRecordingDebug output;
    output.Print(CDebug::DEBUG_WARNING, _T("a\nb\rc\r\n%d|%s|%%"), 42, _T("t"));
    CString longText(_T('x'), 3000);
    output.Print(CDebug::DEBUG_INFO, _T("%s"), longText.GetString());
    ASSERT_EQ(output.lines.size(), 2u);
    EXPECT_EQ(output.lines[0], (std::pair<int, std::string>(1, "a b c  42|t|%")));
    EXPECT_EQ(output.lines[1].second, std::string(1023, 'x'));
    EXPECT_GE(CDebug::GetInstanceCount(), 2u);
}

TEST_F(Debug, PrintingOnNoOutputDoesNothingAndSucceeds) {
    CDebug* volatile none = nullptr;
    EXPECT_TRUE(PrintThrough(none));
    CRecordingDebug output;
    EXPECT_TRUE(PrintThrough(&output));
    EXPECT_EQ(output.lines.size(), 2u);
}

TEST_F(Debug, ForwardingOutputsKeepTheTextAsItIs) {
    CRecordingDebug first, second;
    CDebugArray array;
    array.Add(&first);
    array.Add(nullptr);
    array.Add(&second);
    EXPECT_TRUE(array.Print(CDebug::DEBUG_IMPORTANT, _T("100%s done\n%d"), _T("%"), 7));
    const std::pair<int, std::string> expected(2, "100% done 7");
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_EQ(first.lines[0], expected);
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_EQ(second.lines[0], expected);
    second.answer = false;
    EXPECT_FALSE(array.Print(_T("x"))) << "true only when every output was";
    EXPECT_EQ(first.lines.size(), 2u);

    // The module output: its name in brackets in front, at the same level.
    CDebugModule module;
    EXPECT_TRUE(module.Print(CDebug::DEBUG_ERROR, _T("no parent"))) << "goes nowhere";
    EXPECT_EQ(module.GetModuleName(), _T("UNKNOWN"));
    EXPECT_FALSE(module.SetModuleName(_T("")));
    EXPECT_FALSE(module.SetDebugParent(nullptr));
    EXPECT_TRUE(module.SetModuleName(_T("Net")));
    CRecordingDebug parent;
    EXPECT_TRUE(module.SetDebugParent(&parent));
    EXPECT_TRUE(module.Print(CDebug::DEBUG_ERROR, _T("5%s"), _T("%")));
    ASSERT_EQ(parent.lines.size(), 1u);
    EXPECT_EQ(parent.lines[0], (std::pair<int, std::string>(0, "[Net] 5%")));

    // The visual output counts what reaches it, under the trigger.
    CDebugVisual visual;
    EXPECT_EQ(visual.SetPrefix(_T("p")), 1);
    CDebug::SetDebugTrigger(CDebug::DEBUG_ERROR);
    visual.Print(_T("dropped"));
    visual.Print(CDebug::DEBUG_ERROR, _T("kept"));
    EXPECT_EQ(visual.GetCount(), 1);
}

TEST_F(Debug, TraceOutputWritesEachLevelToItsCall) {
    CDebugTracelor unnamed;
    EXPECT_FALSE(unnamed.Print(_T("x")));
    EXPECT_FALSE(unnamed.SetModuleName(""));
    EXPECT_FALSE(unnamed.SetModuleName(nullptr));

    CDebugTracelor output;
    ASSERT_TRUE(output.SetModuleName("Mod"));
    EXPECT_TRUE(output.Print(CDebug::DEBUG_ERROR, _T("e %d"), 1));
    EXPECT_TRUE(output.Print(CDebug::DEBUG_WARNING, _T("w")));
    EXPECT_TRUE(output.Print(CDebug::DEBUG_IMPORTANT, _T("i")));
    EXPECT_TRUE(output.Print(CDebug::DEBUG_INFO, _T("50%s"), _T("%")));
    EXPECT_TRUE(output.Print(CDebug::DEBUG_VERBOSE, _T("v")));
    TRACE_DEBUG(_T("Free"), nullptr, _T("d 1%"), nullptr);
    TRACE_ERROR(_T("Free"), nullptr, _T("e 2%"), nullptr);
    const std::vector<std::string> expected = {
        "ERROR Mod: e 1",   "WARNING Mod: w", "TRACE Mod: >> IMPORTANT << i",
        "TRACE Mod: 50%",   "TRACE Mod: v",   "DEBUG Free: d 1%",
        "ERROR Free: e 2%",
    };
    EXPECT_EQ(TraceBodies(), expected);
}

TEST_F(Debug, LibraryOutputsForCallers) {
    // The library's start-up made the default output and its own output "Utility".
    ASSERT_NE(CDebug::GetDebugItf(), nullptr);
    EXPECT_TRUE(CDebug::GetDebugItf()->Print(_T("to the stub")));
    EXPECT_EQ(CDebug::SetDebugItf(nullptr), 0);
    ASSERT_NE(CDebug::GetDebugItf(), nullptr);
    ASSERT_NE(CBasewerkLibrary::GetUtilityOutput(), nullptr);

    CDebugModule module;
    EXPECT_FALSE(CUtility::RegisterDebugModule(nullptr, _T("Mine")));
    EXPECT_FALSE(CUtility::RegisterDebugModule(&module, _T(""))) << "the name is refused";
    EXPECT_TRUE(CUtility::RegisterDebugModule(&module, _T("Mine")));
    module.Print(CDebug::DEBUG_WARNING, _T("careful"));

    std::unique_ptr<CDebug> own(CUtility::GetDebugOutput(_T("Caller")));
    ASSERT_NE(own, nullptr);
    own->Print(_T("hello"));
    const std::vector<std::string> expected = {"WARNING Utility: [Mine] careful",
                                               "TRACE Caller: hello"};
    EXPECT_EQ(TraceBodies(), expected);

    // Without the library's output a module cannot be registered.
    CBasewerkLibrary::Detach();
    EXPECT_FALSE(CUtility::RegisterDebugModule(&module, _T("Mine")));
    EXPECT_EQ(CDebug::GetDebugItf(), nullptr);
    CBasewerkLibrary::Attach();
    EXPECT_NE(CDebug::GetDebugItf(), nullptr);
}
