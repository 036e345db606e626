// The text and HTML debug outputs against golden files (time stamps masked), in
// the build's text width: numbering, level tags, escaping, and an HTML page that a
// later run continues in append mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Debug.h"
#include "DebugFile.h"
#include "DebugHtml.h"
#include "Utility.h"
#include "TextPatterns.h"

namespace {

// The file's bytes, read through the layer (Windows path), with every time of day
// replaced by "T".
std::string ReadMasked(const CString& path) {
    CFile file;
    // A missing file comes back as a text that no expectation here matches, so the comparison
    // fails and shows why. shareDenyNone matters where a test reads a page whose output object is
    // still alive, as HtmlPageNamedAfterTheProgram does.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return "<missing>";
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    // Four groups ending in "ms" are one time stamp: "12:34:56:789ms" becomes "T", while message
    // numbers and texts stay as written.
    return plat::testing::RegexReplace(bytes, R"(\d\d:\d\d:\d\d:\d\d\dms)", "T");
}

// Going through CStringA lets wide and 8-bit builds compare against the same narrow literals.
std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

class DebugLog : public testing::Test {
protected:
    // The program's folder of a fresh machine root is made on demand.
    void SetUp() override { ASSERT_TRUE(CUtility::CreateDir(CUtility::GetModulePath())); }
    // The trigger is shared by the whole process and TextLogLines lowers it, so it is put back
    // here even when a test stops early; otherwise later tests would lose messages.
    void TearDown() override { CDebug::SetDebugTrigger(CDebug::DEBUG_VERBOSE); }
};

// The tag is left open, without its ">", so that each use can add a color attribute or close it
// directly.
const char kCourier[] = "<font face=\"Courier New, Courier, mono\"";

std::string TimeCell() { return std::string("<b>") + kCourier + ">T</FONT></b> : "; }

// The path stands in the page twice, in the title and in the heading line, so expectations depend
// on the full path and not just on the file name.
std::string PageStart(const std::string& path) {
    return "<html>\r\n<head>\r\n<TITLE>" + path + "</TITLE>\r\n</head>\r\n<body>\r\n" + kCourier +
           " color=\"#3300FF\">====================== " + path +
           " ======================</FONT><br>\r\n";
}

// Written when the page is closed. It is kept apart from PageStart because a continued page must
// have it once, behind the last run.
const char kPageEnd[] = "</body>\r\n</html>\r\n";

}  // namespace

TEST_F(DebugLog, TextLogLines) {
    const CString path = CUtility::GetModulePath(_T("debug.txt"));
    {
        // The inner scope ends the output's life before the file is read back.
        CDebugFile output;
        EXPECT_FALSE(output.Print(_T("closed"))) << "dropped while no file is open";
        ASSERT_TRUE(output.SetFileName(path));
        EXPECT_TRUE(output.Print(CDebug::DEBUG_ERROR, _T("first %d"), 1));
        EXPECT_TRUE(output.Print(CDebug::DEBUG_WARNING, _T("w")));
        EXPECT_TRUE(output.Print(CDebug::DEBUG_IMPORTANT, _T("i")));
        EXPECT_TRUE(output.Print(_T("two\nlines 100%%")));
        // With the trigger at DEBUG_INFO a verbose message is dropped, yet Print still answers
        // true. It uses up no number either: "v" below gets 4, right after 3.
        CDebug::SetDebugTrigger(CDebug::DEBUG_INFO);
        EXPECT_TRUE(output.Print(CDebug::DEBUG_VERBOSE, _T("above the trigger")));
        CDebug::SetDebugTrigger(CDebug::DEBUG_VERBOSE);
        EXPECT_TRUE(output.Print(CDebug::DEBUG_VERBOSE, _T("v")));
        // A second file name stops the output; the first file stays as it is.
        EXPECT_FALSE(output.SetFileName(CUtility::GetModulePath(_T("other.txt"))));
        // The refused second name has closed the output, so Print now fails as it did before the
        // first SetFileName.
        EXPECT_FALSE(output.Print(_T("after")));
    }
    // Only errors and warnings carry a tag in the text log; an important message looks like a
    // plain one.
    EXPECT_EQ(ReadMasked(path),
              "T  : 0 > >> ERROR << first 1\r\n"
              "T  : 1 > >> WARNING << w\r\n"
              "T  : 2 > i\r\n"
              "T  : 3 > two lines 100%\r\n"
              "T  : 4 > v\r\n");
    // A text log is emptied at each opening.
    {
        // A new output counts from 0 again.
        CDebugFile again;
        ASSERT_TRUE(again.SetFileName(path));
        again.Print(_T("new"));
    }
    EXPECT_EQ(ReadMasked(path), "T  : 0 > new\r\n");
    CDebugFile nowhere;
    EXPECT_FALSE(nowhere.SetFileName(_T("")));
}

TEST_F(DebugLog, HtmlPageAndItsContinuation) {
    const CString path = CUtility::GetModulePath(_T("debug.htm"));
    const std::string name = Narrow(path);
    {
        CDebugHtml output;
        EXPECT_FALSE(output.Print(_T("closed")));
        ASSERT_TRUE(output.SetFileName(path, 1)) << "append mode on a missing file";
        // The text is taken literally, so an entity already in it is escaped once more: "&amp;"
        // comes out as "&amp;amp;".
        output.Print(CDebug::DEBUG_ERROR, _T("e <b>&amp;</b>"));
        output.Print(CDebug::DEBUG_WARNING, _T("w"));
        output.Print(CDebug::DEBUG_IMPORTANT, _T("i > 0"));
        // CR and LF each become a space, hence the two spaces before "<br>" in the expected line.
        output.Print(_T("plain\r\n"));
    }
    // The closing tags are left out of this text so that the second run's expectation can be built
    // on it. Error and warning color only their tag, while an important message has its whole text
    // bold and colored.
    const std::string first =
        PageStart(name) + TimeCell() + "<b>" + kCourier +
        " color=\"#FF0000\">>> ERROR << </FONT></b>e &lt;b&gt;&amp;amp;&lt;/b&gt;<br>\r\n" +
        TimeCell() + kCourier + " color=\"#009933\">>> WARNING << </FONT>w<br>\r\n" + TimeCell() +
        "<b><font color=\"#3300FF\">i &gt; 0</FONT></b><br>\r\n" + TimeCell() + "plain  <br>\r\n";
    EXPECT_EQ(ReadMasked(path), first + kPageEnd);

    // Append mode on a page this writer closed: the NEW LOG line takes the place
    // of the closing tags, and the page is closed again at the end.
    {
        CDebugHtml output;
        ASSERT_TRUE(output.SetFileName(path, 1));
        output.Print(_T("second run"));
    }
    const std::string second = first + kCourier +
                               " color=\"#FF0000\">=================== NEW LOG "
                               "=======================</FONT><br>\r\n" +
                               TimeCell() + "second run<br>\r\n";
    EXPECT_EQ(ReadMasked(path), second + kPageEnd);

    // Any other append value starts the page anew.
    {
        // The page ends up with only its start and closing tags: the second SetFileName closes it,
        // and the later Print writes nothing.
        CDebugHtml output;
        ASSERT_TRUE(output.SetFileName(path, 0));
        EXPECT_FALSE(output.SetFileName(path, 1)) << "already open: the output stops";
        EXPECT_FALSE(output.Print(_T("dropped")));
    }
    EXPECT_EQ(ReadMasked(path), PageStart(name) + kPageEnd);
}

TEST_F(DebugLog, HtmlAppendOnAForeignFileStartsAnew) {
    const CString path = CUtility::GetModulePath(_T("foreign.htm"));
    // This file does not end in the page's closing tags, so append value 1 acts like 0: the old
    // text is gone and no NEW LOG line appears.
    ASSERT_TRUE(CUtility::SaveStringToFile(path, _T("not a page of ours, long enough")));
    {
        CDebugHtml output;
        ASSERT_TRUE(output.SetFileName(path, 1));
    }
    EXPECT_EQ(ReadMasked(path), PageStart(Narrow(path)) + kPageEnd);
}

TEST_F(DebugLog, HtmlWriterAttributesAndErrors) {
    CLogFileHtml closed;
    EXPECT_EQ(closed.GetLastError(), _T("NO_ERROR"));
    EXPECT_FALSE(closed.WriteString(_T("x"), 0));
    EXPECT_EQ(Narrow(closed.GetLastError()), " CLogFileHtml::WriteString : File is not opened...");
    EXPECT_FALSE(closed.WriteENDL());
    EXPECT_EQ(Narrow(closed.GetLastError()), " CLogFileHtml::WriteENDL : File is not opened...");
    // Closing a writer that was never opened counts as success, unlike writing to it.
    EXPECT_TRUE(closed.Close());
    EXPECT_FALSE(closed.Open(_T("Q:\\no\\such\\folder\\x.htm"), 0));
    // The first 52 characters end right behind "error ="; what follows depends on the system and
    // is not compared.
    EXPECT_EQ(Narrow(closed.GetLastError().Left(52)),
              "Could not open file Q:\\no\\such\\folder\\x.htm, error =");

    const CString path = CUtility::GetModulePath(_T("attributes.htm"));
    {
        CLogFileHtml page(path, 0);
        ASSERT_TRUE(page.IsOpen());
        // The refused second Open leaves the first page open, so the rows below can still be
        // written.
        EXPECT_FALSE(page.Open(path, 0));
        EXPECT_EQ(Narrow(page.GetLastError()), " CLogFileHtml::Open : File is already opened...");
        struct Row {
            DWORD attributes;
            const char* expected;
        };
        // The low bits combine freely: 0x3 is bold and italic, bold outside. The font and color
        // digits are choices, not flags, so 0x300 is not 0x100 plus 0x200 but gives no font at
        // all. The last row shows face and color sharing one font tag inside the italics.
        const Row rows[] = {
            {0x0, "t"},
            {0x1, "<b>t</b>"},
            {0x2, "<i>t</i>"},
            {0x3, "<b><i>t</i></b>"},
            {0x100, "<font face=\"Times New Roman, Times, serif\">t</FONT>"},
            {0x200, "<font face=\"Arial, Helvetica, sans-serif\">t</FONT>"},
            {0x300, "t"},
            {0x40000, "<font color=\"#009933\">t</FONT>"},
            {0x30000, "t"},
            {0x20202,
             "<i><font face=\"Arial, Helvetica, sans-serif\" color=\"#3300FF\">t</FONT></i>"},
        };
        for (const Row& row : rows) {
            EXPECT_TRUE(page.WriteString(_T("t"), row.attributes));
            page.WriteENDL();
        }
        // The writer is still in scope when the file is read, so it must be closed here for the
        // closing tags to be there.
        page.Close();
        std::string expected = PageStart(Narrow(path));
        for (const Row& row : rows) expected += std::string(row.expected) + "<br>\r\n";
        EXPECT_EQ(ReadMasked(path), expected + kPageEnd);
    }
}

TEST_F(DebugLog, HtmlPageNamedAfterTheProgram) {
    CDebugHtml output;
    const CString expected =
        CUtility::GetWindowsDirectoryW() + _T("\\") + CUtility::GetModuleName() + _T(".htm");
    EXPECT_EQ(output.BuildFileNameFromModule(), expected);
    // An empty name makes the HTML output use the name built from the module, where CDebugFile
    // refuses it.
    ASSERT_TRUE(output.SetFileName(_T(""), 0));
    output.Print(_T("x"));
    // The page is still open here, so only the message is looked for, not the whole page.
    EXPECT_NE(ReadMasked(expected).find("x<br>"), std::string::npos);
}

TEST_F(DebugLog, ThreadsPrintingAtOnceKeepWholeNumberedLines) {
    const CString path = CUtility::GetModulePath(_T("threads.txt"));
    constexpr int kThreads = 4, kEach = 50;
    {
        CDebugFile output;
        ASSERT_TRUE(output.SetFileName(path));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&output, t] {
                for (int i = 0; i < kEach; ++i) output.Print(_T("thread %d message %d"), t, i);
            });
        // All threads must end before the output they hold by reference goes out of scope.
        for (std::thread& thread : threads) thread.join();
    }
    // Each message one line; the numbers 0..199 each once; each thread's own in order.
    const std::string text = ReadMasked(path);
    std::vector<bool> numbered(kThreads * kEach, false);
    std::vector<int> next(kThreads, 0);
    size_t lines = 0;
    for (const auto& found :
         plat::testing::RegexFindAll(text, R"(T  : (\d+) > thread (\d) message (\d+)\r\n)")) {
        ++lines;
        const int number = std::stoi(found[1]), thread = std::stoi(found[2]);
        // This has to stop the test, since the number is used as an index just below.
        ASSERT_LT(number, kThreads * kEach);
        EXPECT_FALSE(numbered[number]) << number;
        numbered[number] = true;
        // Matches come in file order, so a thread's messages must count up 0, 1, 2 without a gap,
        // however the threads are interleaved.
        EXPECT_EQ(std::stoi(found[3]), next[thread]++);
    }
    // 200 matched lines together with exactly 200 line ends leave no room for a torn or merged
    // line.
    EXPECT_EQ(lines, static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kThreads * kEach) << "no stray text";
}
