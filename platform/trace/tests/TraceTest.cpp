// The trace library: one line per call in the machine root's trace log, module
// first, in both widths; standard error on the environment switch.
#include <Tracelor.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TextPatterns.h"
#include "machine/Trace.h"

namespace {

std::vector<std::string> LogLines() {
    std::ifstream in(plat::TraceLogPath(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What follows the time, process and thread of a line; "<bad line>" when the head
// has another form.
std::string Body(const std::string& line) {
    std::string body;
    if (!plat::testing::RegexSearch(line, R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+:\d+\] )",
                                    nullptr, &body))
        return "<bad line>";
    return body;
}

class Trace : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("PLATFORM_TRACE_STDERR");
        std::remove(plat::TraceLogPath().c_str());
    }
    void TearDown() override { unsetenv("PLATFORM_TRACE_STDERR"); }

    std::vector<std::string> Bodies() {
        std::vector<std::string> bodies;
        for (const std::string& line : LogLines()) bodies.push_back(Body(line));
        return bodies;
    }
};

TEST_F(Trace, EachCallAppendsOneLineNamingLevelAndModule) {
    TracePrintfW("Basewerk", u"%s language detected", u"English");
    ErrorPrintfW("Basewerk", u"TSDevicesConf::SetCurDevID() : ERROR (%hs)",
                 "parameter point is null");
    WarningPrintfW("Utility", u"%d of %d", 3, 7);
    DebugPrintfW("XML", u"%s", u"plain 100% text");
    TracePrintfA("DeviceUpdate", "Emulator %s: %u commands", "COM3", 50000u);
    ErrorPrintfA("DeviceUpdate", "Channel error (%ls)", u"closed");
    // Line ends at the end are dropped; one inside continues the line, indented.
    TracePrintfW("Flashwick", u"first\r\nsecond\n\n");
    // Module names and texts are 8-bit text of the ANSI code page (1252 here).
    TracePrintfA(
        "Gr\xfc\xdf"
        "e",
        "K\xf6ln %s", "\x80");
    TracePrintfW(nullptr, nullptr);
    const std::vector<std::string> expected = {
        "TRACE Basewerk: English language detected",
        "ERROR Basewerk: TSDevicesConf::SetCurDevID() : ERROR (parameter point is null)",
        "WARNING Utility: 3 of 7",
        "DEBUG XML: plain 100% text",
        "TRACE DeviceUpdate: Emulator COM3: 50000 commands",
        "ERROR DeviceUpdate: Channel error (closed)",
        "TRACE Flashwick: first",
        "<bad line>",  // the continuation, which has no head of its own
        "TRACE Gr\xc3\xbc\xc3\x9f"
        "e: K\xc3\xb6ln \xe2\x82\xac",
        "TRACE (null): ",
    };
    EXPECT_EQ(expected, Bodies());
    ASSERT_EQ(expected.size(), LogLines().size());
    EXPECT_EQ("    second", LogLines()[7]);
}

// A text traced as it is, wide or as the first bytes of an 8-bit text, comes out as
// any other: line ends inside continue the line, those at the end go, and no byte past
// the count given is read.
TEST_F(Trace, PlainTextsOfBothWidths) {
    const char bytes[] = {'<', 'r', '>', '\r', '\n', '<', 'v', '/', '>', '\n', 'T', 'A', 'I', 'L'};
    TracePrintfW("XML", u"%.*hs", 10, bytes);
    TracePrintfW("XML", u"%.*hs", 3, "K\xf6ln");  // code page 1252
    TracePrintfW("XML", u"%.*hs", 20, "stops\0at the zero");
    TracePrintfW("XML", u"%s", u"<r>\r\n<v/></r>\r\n");
    TracePrintfW("XML", u"%s", static_cast<const WCHAR*>(nullptr));
    const std::vector<std::string> expected = {
        "TRACE XML: <r>", "<bad line>", "TRACE XML: K\xc3\xb6l", "TRACE XML: stops",
        "TRACE XML: <r>", "<bad line>", "TRACE XML: (null)",
    };
    EXPECT_EQ(expected, Bodies());
    ASSERT_EQ(expected.size(), LogLines().size());
    EXPECT_EQ("    <v/>", LogLines()[1]);
    EXPECT_EQ("    <v/></r>", LogLines()[5]);
}

TEST_F(Trace, StandardErrorOnTheSwitch) {
    testing::internal::CaptureStderr();
    TracePrintfA("Basewerk", "quiet");
    setenv("PLATFORM_TRACE_STDERR", "1", 1);
    TracePrintfA("Basewerk", "loud");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string::npos, err.find("quiet"));
    EXPECT_EQ("TRACE Basewerk: loud\n", Body(err));
    EXPECT_EQ(2u, LogLines().size());
}

TEST_F(Trace, LinesOfSeveralThreadsStayWhole) {
    constexpr int kThreads = 8, kCalls = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kCalls; ++i) TracePrintfW("Basewerk", u"thread %d call %d", t, i);
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(size_t(kThreads * kCalls), bodies.size());
    std::vector<int> next(kThreads, 0);
    for (const std::string& body : bodies) {
        int t = -1, i = -1;
        ASSERT_EQ(2, std::sscanf(body.c_str(), "TRACE Basewerk: thread %d call %d", &t, &i))
            << body;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(next[t]++, i) << "each thread's lines in its order";
    }
}

}  // namespace
