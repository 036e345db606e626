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
    std::vector<uint64_t> dataAtRequests;  // data bytes seen when each request came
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
        dataAtRequests.push_back(data);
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

// Feeds the whole stream at once or byte by byte.
void FeedAll(JobStreamParser& parser, const std::string& s, bool byteByByte) {
    auto bytes = reinterpret_cast<const uint8_t*>(s.data());
    if (!byteByByte) {
        ASSERT_EQ(parser.Feed(bytes, s.size()), s.size());
        return;
    }
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(parser.Feed(bytes + i, 1), 1u);
}

// A two-page record stream, and for each of its offsets what has been seen once the
// bytes before it are in: the events of the headers complete by then and the data
// bytes read.
struct RecordStream {
    std::string bytes;
    std::vector<std::string> eventAt;  // "" where no header completes
    std::vector<uint64_t> dataBefore;  // data bytes in bytes[0, offset)
    uint64_t data = 0;                 // data bytes in all of them

    void Add(uint16_t type, const std::string& content, const char* event) {
        std::string header = Record(type, static_cast<uint32_t>(content.size()));
        for (size_t i = 0; i < header.size(); ++i) {
            eventAt.push_back(i + 1 == header.size() ? event : "");
            dataBefore.push_back(data);
        }
        for (size_t i = 0; i < content.size(); ++i) {
            eventAt.push_back("");
            dataBefore.push_back(data + (type == kRecordData ? i : 0));
        }
        if (type == kRecordData) data += content.size();
        bytes += header + content;
    }
};

RecordStream TwoPages(const std::string& data1, const std::string& data2) {
    RecordStream r;
    r.Add(kRecordDebDoc, "", "doc16");
    r.Add(kRecordDebPag, "PAGE", "page");
    r.Add(kRecordData, data1, "");
    r.Add(kRecordFinPag, "", "/page");
    r.Add(kRecordDebPag, "\033", "page");
    r.Add(kRecordData, data2, "");
    r.Add(kRecordFinPag, "", "/page");
    r.Add(kRecordFinDoc, "", "doc20");
    return r;
}

// Data that starts like a UEL without being one: a lone ESC, every prefix of the
// UEL up to its longest, two ESCs in a row, and prefixes at a record's very end.
const struct {
    const char* name;
    std::string data1;
    std::string data2;
} kUelLikeData[] = {
    {"plain", "abcdef", "xyz"},
    {"lone ESC", "a\033b", "\033"},
    {"prefixes", "\033%\033%-1\033%-12345\033%-1234", "\033%-12"},
    {"longest prefix", "\033%-12345Y", "\033%-12345"},
    {"ESC runs", "\033\033\033%-1\033", "\033\033%"},
};

TEST(JobStreamParser, UelLikeDataStaysDataWhateverTheFeed) {
    for (const auto& c : kUelLikeData) {
        RecordStream records = TwoPages(c.data1, c.data2);
        const std::string job = kJobHeader + records.bytes + kEndOfJob;
        for (bool byteByByte : {false, true}) {
            Recorder r;
            JobStreamParser parser(r, 1 << 20);
            FeedAll(parser, job, byteByByte);
            std::vector<std::string> expected = {"job",  "doc16", "page",  "/page",
                                                 "page", "/page", "doc20", "/job"};
            EXPECT_EQ(r.events, expected) << c.name << (byteByByte ? " byte by byte" : "");
            EXPECT_EQ(r.data, c.data1.size() + c.data2.size()) << c.name;
            EXPECT_EQ(parser.RecordBytes(), records.bytes.size()) << c.name;
            EXPECT_EQ(r.raw, job) << c.name;
        }
    }
}

// The monitor's request lands wherever the spooler's writes cut the records:
// inside a header, inside content (right after a UEL-like prefix too), or between
// records. It is answered there, and the records go on as if it had not come.
TEST(JobStreamParser, RequestAtEveryOffsetOfTheRecordsIsAnsweredAndSkipped) {
    const std::string request = StatusRequest();
    for (const auto& c : kUelLikeData) {
        RecordStream records = TwoPages(c.data1, c.data2);
        const std::string& rs = records.bytes;
        for (size_t at = 0; at <= rs.size(); ++at) {
            std::vector<std::string> expected = {"job"};
            for (size_t i = 0; i < at; ++i)
                if (!records.eventAt[i].empty()) expected.push_back(records.eventAt[i]);
            expected.push_back("status[" + kEcho + "]");
            for (size_t i = at; i < rs.size(); ++i)
                if (!records.eventAt[i].empty()) expected.push_back(records.eventAt[i]);
            expected.push_back("/job");
            uint64_t dataBefore = at < rs.size() ? records.dataBefore[at] : records.data;

            const std::string job =
                kJobHeader + rs.substr(0, at) + request + rs.substr(at) + kEndOfJob;
            for (bool byteByByte : {false, true}) {
                Recorder r;
                JobStreamParser parser(r, 1 << 20);
                FeedAll(parser, job, byteByByte);
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at) +
                             (byteByByte ? " byte by byte" : ""));
                ASSERT_EQ(r.events, expected);
                ASSERT_EQ(r.dataAtRequests, std::vector<uint64_t>{dataBefore});
                ASSERT_EQ(r.data, records.data);
                ASSERT_EQ(parser.RecordBytes(), rs.size());  // the request is no record
                ASSERT_EQ(r.raw, job);
            }
        }
    }
}

TEST(JobStreamParser, EndOfJobOrNewJobInsideARecordDropsIt) {
    const std::string open =
        kJobHeader + Record(kRecordDebPag, 0) + Record(kRecordData, 100) + "\033%-12" + "part";
    const struct {
        const char* name;
        std::string rest;
        std::vector<std::string> events;
    } cases[] = {
        {"end of job", kEndOfJob, {"job", "page", "/job"}},
        {"new job",
         kJobHeader + PageRecords(1, 3) + kEndOfJob,
         {"job", "page", "/job-incomplete", "job", "page", "/page", "/job"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        JobStreamParser parser(r, 1 << 20);
        FeedAll(parser, open + c.rest, false);
        EXPECT_EQ(r.events, c.events) << c.name;
        EXPECT_FALSE(parser.InJob()) << c.name;
    }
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
