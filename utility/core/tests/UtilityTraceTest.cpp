// CUtility's debug trace file, the scanner data source's folder, error texts and
// message boxes, on files of the test's machine root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Utility.h"
#include "machine/Clock.h"
#include "machine/Paths.h"
#include "machine/Prompts.h"
#include "machine/Unicode.h"
#include "TextPatterns.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string Host(const std::u16string& windowsPath) { return plat::WindowsToHostPath(windowsPath); }

Bytes ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteHost(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The UTF-16LE bytes of an ASCII text.
Bytes Utf16(const std::string& text) {
    Bytes bytes;
    for (char ch : text) {
        bytes.push_back(static_cast<unsigned char>(ch));
        bytes.push_back(0);
    }
    return bytes;
}

// The trace file's text after its mark (ASCII lines only).
std::string TraceText(const std::string& path) {
    Bytes bytes = ReadHost(path);
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += static_cast<char>(bytes[i]);
    return text;
}

// Each test starts with the trace switched off, without a trace file, and no
// message box shown, and leaves the trace switched off.
class UtilityTrace : public testing::Test {
protected:
    void SetUp() override {
        SwitchOff();
        plat::ResetPrompts();
    }
    void TearDown() override { SwitchOff(); }
    static void SwitchOff() {
        std::error_code error;
        for (const char16_t* file : {u"C:\\Debug.1", u"c:\\Debug.txt"})
            std::filesystem::remove(Host(file), error);
    }
};

}  // namespace

TEST_F(UtilityTrace, DebugTraceBytes) {
    const std::string trace = Host(u"c:\\Debug.txt");
    // Switched off: nothing is written.
    CUtility::DebugTrace(_T("x"), nullptr, false, false);
    EXPECT_FALSE(std::filesystem::exists(trace));

    WriteHost(Host(u"C:\\Debug.1"), "");
    CUtility::DebugTrace(_T("x"), nullptr, false, false);
    CUtility::DebugTrace(_T("yz"), nullptr, false, false);
    Bytes expected{0xFF, 0xFE};
    for (const char* line : {"x\r\n", "yz\r\n"}) {
        Bytes part = Utf16(line);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(ReadHost(trace), expected);

    // A file of the caller's, and the stamped form of the line.
    plat::PushPromptAnswer(IDOK, u"DebugTrace");
    CUtility::DebugTrace(_T("stamped"), _T("C:\\Logs\\Mine.txt"));
    const std::string mine = Host(u"C:\\Logs\\Mine.txt");
    EXPECT_FALSE(std::filesystem::exists(mine));  // its folder does not exist
    ASSERT_EQ(plat::PromptRecords().size(), 1u);
    EXPECT_EQ(plat::PromptRecords()[0].caption, u"Error");
    EXPECT_EQ(plat::PromptRecords()[0].text, u"DebugTrace");
    EXPECT_TRUE(plat::PromptRecords()[0].scripted);
    EXPECT_EQ(plat::PendingPromptAnswers(), 0u);
    std::filesystem::create_directories(std::filesystem::path(mine).parent_path());
    CUtility::DebugTrace(_T("stamped"), _T("C:\\Logs\\Mine.txt"));
    Bytes bytes = ReadHost(mine);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_TRUE(plat::testing::RegexMatch(
        TraceText(mine), R"([ 123]\d/[ 1]\d/\d{4} - \d\d:\d\d:\d\d:- {0,2}\d{1,3} : stamped\r\n)"))
        << TraceText(mine);
}

TEST_F(UtilityTrace, AWriterThatKeepsItsTurnDoesNotHoldTheOthers) {
    WriteHost(Host(u"C:\\Debug.1"), "");
    // Someone took the turn and never gives it back.
    HANDLE taken = CreateSemaphore(nullptr, 1, 1, _T("BasewerkDebugTrace"));
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(WaitForSingleObject(taken, 0), WAIT_OBJECT_0);
    plat::SetClockSpeed(1000);
    CUtility::DebugTrace(_T("dropped"), nullptr, false, false);
    plat::SetClockSpeed(1);
    EXPECT_FALSE(std::filesystem::exists(Host(u"c:\\Debug.txt")));
    // Given back: the next line is written.
    ReleaseSemaphore(taken, 1, nullptr);
    CUtility::DebugTrace(_T("written"), nullptr, false, false);
    EXPECT_EQ(TraceText(Host(u"c:\\Debug.txt")), "written\r\n");
    CloseHandle(taken);
}

TEST_F(UtilityTrace, ScannerDataSourceOfTheProduct) {
    const CString windows = CUtility::GetWindowsDirectoryW();
    const std::u16string root = plat::Utf8ToUtf16(CStringA(windows).GetString()) + u"\\twain_32";
    // Without the folder: empty.
    EXPECT_TRUE(CUtility::GetTwainPath().IsEmpty());

    // Two data sources; the product ("Com" without a product file of its own)
    // is named by the second one's file.
    WriteHost(Host(root + u"\\Other\\Cfg\\product.id"), "[PRODUCT]\r\nNAME=Else\r\n");
    WriteHost(Host(root + u"\\Ours\\Cfg\\Product.id"), "[PRODUCT]\r\nNAME=Com\r\n");
    WriteHost(Host(u"C:\\Debug.1"), "");
    EXPECT_EQ(CUtility::GetTwainPath(), windows + _T("\\twain_32\\Ours\\"));

    const std::string trace = TraceText(Host(u"c:\\Debug.txt"));
    for (const std::string& part :
         {std::string("TracestrTwainRoot") + CStringA(windows).GetString() + "\\twain_32\r\n",
          std::string("TracestrFilePath=") + CStringA(windows).GetString() +
              "\\twain_32\\Other\\Cfg\\\r\n",
          std::string("impossible de trouver Com dans [PRODUCT]NAME=Else\r\n"),
          std::string("l_strZeZadovSettingsFullName=") + CStringA(windows).GetString() +
              "\\twain_32\\Ours\\\r\n"})
        EXPECT_NE(trace.find(part), std::string::npos) << part << "\n" << trace;
    // The first line: "entr\xE9e GetTwainPath" (the accent as one UTF-16 unit).
    Bytes bytes = ReadHost(Host(u"c:\\Debug.txt"));
    Bytes entry = Utf16(" : entr");
    entry.push_back(0xE9);
    entry.push_back(0);
    auto found = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
    EXPECT_NE(found, bytes.end());
}

TEST(UtilitySystem, ErrorTextsAndMessageBoxes) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CUtility::GetLastErrorString().IsEmpty());
    SetLastError(0);
    EXPECT_TRUE(CUtility::GetLastErrorString().IsEmpty());

    plat::ResetPrompts();
    CUtility::Debug(_T("text"));
    CUtility::Debug(_T("text"), _T("Caption"));
    CUtility::Debug(nullptr, _T("Caption"));
    CUtility::Debug(_T("text"), static_cast<LPCTSTR>(nullptr));
    CUtility::Debug(-12);
    CUtility::Debug(_T("count "), 3);
    struct Shown {
        const char16_t* caption;
        const char16_t* text;
    };
    const Shown shown[] = {
        {u"Debug", u"text"}, {u"Caption", u"text"}, {u"Debug", u"-12"}, {u"Debug", u"count 3"}};
    auto prompts = plat::PromptRecords();
    ASSERT_EQ(prompts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(prompts[i].caption, shown[i].caption);
        EXPECT_EQ(prompts[i].text, shown[i].text);
        EXPECT_EQ(prompts[i].style & 0xF, static_cast<UINT>(MB_OK));
    }
}
