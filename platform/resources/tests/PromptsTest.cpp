// Message boxes answer from the script or with their default button, and are
// recorded and written to the debugger output.
#include <windows.h>

#include <gtest/gtest.h>

#include "machine/DebugSink.h"
#include "machine/Prompts.h"

namespace {

class Prompts : public testing::Test {
protected:
    void SetUp() override { plat::ResetPrompts(); }
    void TearDown() override { plat::ResetPrompts(); }
};

TEST_F(Prompts, DefaultButtons) {
    struct Case {
        UINT style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON4, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::DefaultPromptAnswer(c.style), c.answer);
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.style), c.answer);
    }
    EXPECT_EQ(plat::PromptRecords().size(), std::size(cases));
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
    EXPECT_NE(log.find("IDOK (default button)"), std::string::npos);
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

}  // namespace
