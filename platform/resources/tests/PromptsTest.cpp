// Message boxes answer from the script or, with no one to answer, with the answer
// that changes nothing; they are recorded, written to the debugger output and
// shown on standard error for a user at a terminal.
#include <windows.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ChildProcess.h"
#include "Environment.h"
#include "machine/DebugSink.h"
#include "machine/Prompts.h"

namespace {

class Prompts : public testing::Test {
protected:
    void SetUp() override { plat::ResetPrompts(); }
    void TearDown() override { plat::ResetPrompts(); }
};

// Whatever the default button, a box no one answers takes the answer that changes
// nothing.
TEST_F(Prompts, NoOneToAnswerTakesTheAnswerThatChangesNothing) {
    struct Case {
        UINT style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDABORT},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCANCEL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::UnansweredPromptAnswer(c.style), c.answer) << c.style;
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.style), c.answer) << c.style;
    }
    const auto records = plat::PromptRecords();
    ASSERT_EQ(records.size(), std::size(cases));
    for (const plat::PromptRecord& record : records) EXPECT_FALSE(record.scripted);
}

TEST_F(Prompts, ScriptedAnswersAndTheRecord) {
    plat::DebugCapture debug;
    HWND owner = reinterpret_cast<HWND>(0x100);
    plat::PushPromptAnswer(IDNO, u"Overwrite");
    plat::PushPromptAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxA(owner, "Printer offline", "Suite", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"Overwrite the file?", u"Save", MB_YESNO), IDNO);
    EXPECT_EQ(plat::PendingPromptAnswers(), 0u);
    EXPECT_EQ(MessageBoxExA(nullptr, "Done", nullptr, MB_OK | MB_ICONINFORMATION, 0), IDOK);

    auto records = plat::PromptRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].owner, owner);
    EXPECT_EQ(records[0].caption, u"Suite");
    EXPECT_EQ(records[0].text, u"Printer offline");
    EXPECT_EQ(records[0].style, static_cast<UINT>(MB_RETRYCANCEL));
    EXPECT_EQ(records[0].answer, IDCANCEL);
    EXPECT_TRUE(records[0].scripted);
    EXPECT_EQ(records[1].answer, IDNO);
    EXPECT_EQ(records[2].caption, u"Error");
    EXPECT_FALSE(records[2].scripted);

    std::string log = debug.Text();
    EXPECT_NE(log.find("MessageBox Suite: Printer offline -> IDCANCEL (scripted)"),
              std::string::npos);
    EXPECT_NE(log.find("MessageBox Error: Done -> IDOK (no script)"), std::string::npos);
}

TEST_F(Prompts, AMatchedAnswerWaitsForItsPrompt) {
    plat::PushPromptAnswer(IDYES, u"Update firmware");
    EXPECT_EQ(MessageBoxW(nullptr, u"Printer offline", u"Suite", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(plat::PendingPromptAnswers(), 1u);
    EXPECT_EQ(MessageBoxW(nullptr, u"Now?", u"Update firmware", MB_YESNO | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(plat::PendingPromptAnswers(), 0u);
}

TEST_F(Prompts, IndirectTakesStringResources) {
    MSGBOXPARAMSW params{};
    params.cbSize = sizeof params;
    params.lpszText = MAKEINTRESOURCEW(2);  // "Only English" in the program's table
    params.lpszCaption = u"Indirect";
    params.dwStyle = MB_OKCANCEL | MB_DEFBUTTON2;
    EXPECT_EQ(MessageBoxIndirectW(&params), IDCANCEL);
    auto records = plat::PromptRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, u"Only English");
    params.cbSize = 4;
    EXPECT_EQ(MessageBoxIndirectW(&params), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Standard error as a test sets it: a pseudo-terminal or a real file in place of
// the process's own for the object's lifetime; what the boxes wrote, read back.
class StandardError {
public:
    explicit StandardError(bool terminal) : terminal_(terminal) {
        saved_ = dup(STDERR_FILENO);
        int target = -1;
        if (terminal) {
            plat::testing::OpenPseudoTerminal(&source_, &target);
        } else {
            char name[] = "/tmp/suite-stderr-XXXXXX";
            target = mkstemp(name);
            file_ = name;
        }
        if (target >= 0) {
            dup2(target, STDERR_FILENO);
            close(target);
        }
    }
    ~StandardError() {
        Restore();
        if (source_ >= 0) close(source_);
        if (!file_.empty()) std::remove(file_.c_str());
    }

    // Everything written so far, once standard error is the process's own again.
    std::string Written() {
        // The marker shows where the writing ended, also when nothing came before.
        static const char kEnd[] = "<end>";
        ssize_t ignored = write(STDERR_FILENO, kEnd, sizeof kEnd - 1);
        (void)ignored;
        Restore();
        std::string text;
        if (!terminal_) {
            std::ifstream in(file_, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        } else {
            char buffer[512];
            pollfd p{source_, POLLIN, 0};
            while (text.find(kEnd) == std::string::npos && poll(&p, 1, 10000) > 0) {
                const ssize_t n = read(source_, buffer, sizeof buffer);
                if (n <= 0) break;
                text.append(buffer, static_cast<size_t>(n));
            }
        }
        const size_t end = text.find(kEnd);
        return end == std::string::npos ? "(no end: " + text + ")" : text.substr(0, end);
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    bool terminal_;
    int saved_ = -1;
    int source_ = -1;
    std::string file_;
};

// A user at a terminal sees each box: its caption, its text and the answer taken;
// a pipe or a file (tests, the demo) gets nothing unless asked, and a terminal
// nothing when refused.
TEST_F(Prompts, ShownOnStandardErrorOfATerminal) {
    const std::string unanswered =
        "Message box \"Update\":\n"
        "    The image is older.\n"
        "\n"
        "    Install it??[2J anyway\n"
        "  answered No (no one to answer)\n";
    struct Case {
        const char* variable;  // PLATFORM_PROMPTS_STDERR; nullptr: unset
        bool terminal;
        int scripted;  // 0: no script
        std::string shown;
    };
    const Case cases[] = {
        {nullptr, true, 0, unanswered},
        {"0", true, 0, ""},
        {nullptr, false, 0, ""},
        {"1", false, 0, unanswered},
        {"1", false, IDYES,
         "Message box \"Update\":\n"
         "    The image is older.\n"
         "\n"
         "    Install it??[2J anyway\n"
         "  answered Yes (scripted)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "unset") +
                     (c.terminal ? ", terminal" : ", file"));
        plat::testing::ScopedEnvironment variable("PLATFORM_PROMPTS_STDERR", c.variable);
        if (c.scripted) plat::PushPromptAnswer(c.scripted);
        StandardError standardError(c.terminal);
        MessageBoxW(nullptr, u"The image is older.\r\n\r\nInstall it?\x1b[2J anyway", u"Update",
                    MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(standardError.Written(), c.shown);
    }
}

}  // namespace
