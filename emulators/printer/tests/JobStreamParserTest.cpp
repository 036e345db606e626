// The print-stream reader on its own: the same events and raw bytes whatever the
// stream's split into reads, and bounded handling of what it does not understand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobStreamParser.h"
#include "TestClient.h"

namespace emu {
namespace {

using namespace emu::test;

struct Recorder : JobStreamListener {
    std::vector<std::string> events;
    uint64_t data = 0;
    std::string raw;
    bool stopAtRequest = false;

    void OnJobStart() override { events.push_back("job"); }
    void OnPageBegin() override { events.push_back("page"); }
    void OnPageEnd() override { events.push_back("/page"); }
    void OnDataBytes(uint64_t n) override { data += n; }
    void OnDocumentRecord(uint16_t type) override {
        events.push_back("doc" + std::to_string(type));
    }
    void OnUnknownRecord(uint16_t type) override {
        events.push_back("unknown" + std::to_string(type));
    }
    bool OnRequest(RequestKind kind, const std::string& echo) override {
        const char* names[] = {"status", "cancel", "resume"};
        events.push_back(std::string(names[static_cast<int>(kind)]) + "[" + echo + "]");
        return !stopAtRequest;
    }
    void OnRequestDropped() override { events.push_back("dropped"); }
    void OnJobEnd(std::string&& r, bool truncated, bool complete) override {
        events.push_back(std::string("/job") + (complete ? "" : "-incomplete") +
                         (truncated ? "-truncated" : ""));
        raw = std::move(r);
    }
};

const std::string kEcho = "@PJL ECHO Status at 12:34:56.7";

std::string FullJob() {
    return kJobHeader + StatusRequest() + Record(kRecordDebDoc, 99) + PageRecords(1, 40) +
           StatusRequest() + PageRecords(1, 7) + CancelRequest() + ResumeRequest() +
           Record(kRecordFinDoc, 0) + kEndOfJob;
}

const std::vector<std::string> kFullJobEvents = {"job",
                                                 "status[" + kEcho + "]",
                                                 "doc16",
                                                 "page",
                                                 "/page",
                                                 "status[" + kEcho + "]",
                                                 "page",
                                                 "/page",
                                                 "cancel[" + kEcho + "]",
                                                 "resume[" + kEcho + "]",
                                                 "doc20",
                                                 "/job"};

TEST(JobStreamParser, SameEventsAndRawBytesForEverySplit) {
    const std::string job = FullJob();
    auto bytes = reinterpret_cast<const uint8_t*>(job.data());
    for (size_t cut = 0; cut <= job.size(); ++cut) {
        Recorder r;
        JobStreamParser parser(r, 1 << 20);
        ASSERT_EQ(parser.Feed(bytes, cut), cut);
        ASSERT_EQ(parser.Feed(bytes + cut, job.size() - cut), job.size() - cut);
        ASSERT_EQ(r.events, kFullJobEvents) << "cut at " << cut;
        ASSERT_EQ(r.data, 47u);
        ASSERT_EQ(r.raw, job);
    }
    Recorder r;
    JobStreamParser parser(r, 1 << 20);
    for (size_t i = 0; i < job.size(); ++i) parser.Feed(bytes + i, 1);
    EXPECT_EQ(r.events, kFullJobEvents);
    EXPECT_EQ(r.raw, job);
}

TEST(JobStreamParser, UnknownRecordIsSkippedUpToTheNextUel) {
    Recorder r;
    JobStreamParser parser(r, 1 << 20);
    std::string s = kJobHeader + Record(0x77, 3, "abc") + "garbage \033%-1234 more" +
                    StatusRequest() + PageRecords(1, 5) + kEndOfJob;
    parser.Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    std::vector<std::string> expected = {"job",  "unknown119", "status[" + kEcho + "]",
                                         "page", "/page",      "/job"};
    EXPECT_EQ(r.events, expected);
}

TEST(JobStreamParser, OverlongLinesAndRequestsAreDropped) {
    Recorder r;
    JobStreamParser parser(r, 1 << 20);
    std::string longLine = "@PJL ECHO " + std::string(kMaxLine + 10, 'x') + "\r\n";
    std::string bigBlock = kUelText + "@PJL\r\n" + std::string(kMaxRequestBlock, '\n') +
                           "@PJL INFO CURRENT_STATUS\r\n" + kUelText;
    // An over-long line is ignored (no echo), a block over the limit carries no request.
    std::string s = kUelText + longLine + "@PJL INFO CURRENT_STATUS\r\n" + kUelText + bigBlock +
                    StatusRequest();
    parser.Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    std::vector<std::string> expected = {"status[]", "dropped", "status[" + kEcho + "]"};
    EXPECT_EQ(r.events, expected);
}

TEST(JobStreamParser, RawCopyStopsAtItsCapAndBrokenJobsAreReported) {
    Recorder r;
    JobStreamParser parser(r, 64);
    std::string first = kJobHeader + PageRecords(1, 100);
    std::string s = first + kJobHeader + PageRecords(1, 1);
    parser.Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    // A new header inside a record stream is only seen after a UEL; here the second
    // header's UEL ends the first job's records and its JOB line starts a new job.
    std::vector<std::string> expected = {"job", "page", "/page", "/job-incomplete-truncated",
                                         "job", "page", "/page"};
    EXPECT_EQ(r.events, expected);
    EXPECT_EQ(r.raw, first.substr(0, 64));
    bool truncated = false;
    std::string rest = parser.AbandonJob(&truncated);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(rest, (kJobHeader + PageRecords(1, 1)).substr(0, 64));
    EXPECT_TRUE(parser.AbandonJob(nullptr).empty());
}

TEST(JobStreamParser, StopsWhereTheListenerAsks) {
    Recorder r;
    r.stopAtRequest = true;
    JobStreamParser parser(r, 1 << 20);
    std::string s = kJobHeader + StatusRequest() + PageRecords(1, 5);
    size_t taken = parser.Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    EXPECT_EQ(taken, kJobHeader.size() + StatusRequest().size());
    EXPECT_TRUE(parser.Halted());
    EXPECT_EQ(parser.Feed(reinterpret_cast<const uint8_t*>(s.data()), 1), 0u);
}

}  // namespace
}  // namespace emu
