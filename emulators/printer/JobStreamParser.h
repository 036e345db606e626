// Reads the print stream as the printer receives it: the job-language blocks
// (job header, requests, end of job) framed by UELs, and between them the
// rendering driver's record stream. The language monitor writes its requests
// between two of the spooler's writes, which cut the record stream anywhere, so a
// block may also open inside a record's header or content: the record picks up
// where it stopped once the block closes. Everything is bounded: lines and request
// blocks have a size limit, record contents are counted rather than kept, at most
// a UEL's length of record bytes waits to be told apart from a UEL, and the raw
// copy of a job stops at a configurable cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace emu {

// The Universal Exit Language sequence that frames every job-language block.
inline constexpr char kUel[] = "\033%-12345X";
inline constexpr size_t kUelSize = 9;

// Record types of the driver's stream (6-byte header: u16 type, u32 length).
constexpr uint16_t kRecordDebDoc = 0x10;
constexpr uint16_t kRecordDebPag = 0x11;
constexpr uint16_t kRecordData = 0x12;
constexpr uint16_t kRecordFinPag = 0x13;
constexpr uint16_t kRecordFinDoc = 0x14;
constexpr size_t kRecordHeaderSize = 6;

// A job-language line longer than this is ignored; a block (UEL to UEL) longer
// than this carries no request (it is dropped whole).
constexpr size_t kMaxLine = 256;
constexpr size_t kMaxRequestBlock = 1024;

// Info is the information record's request, asked for over TCP only. Manufacturer,
// Identity and Config are the identification queries a network set-up sends before
// the printer is installed.
enum class RequestKind { Status, Cancel, Resume, Info, Manufacturer, Identity, Config };

class JobStreamListener {
public:
    virtual ~JobStreamListener() = default;
    virtual void OnJobStart() {}
    virtual void OnPageBegin() {}
    virtual void OnPageEnd() {}
    virtual void OnDataBytes(uint64_t /*count*/) {}
    virtual void OnDocumentRecord(uint16_t /*type*/) {}
    virtual void OnUnknownRecord(uint16_t /*type*/) {}
    // echoLine is the "@PJL ECHO ..." line of the block without its line end (empty
    // when the block had none). Returning false stops the feed at once.
    virtual bool OnRequest(RequestKind /*kind*/, const std::string& /*echoLine*/) { return true; }
    virtual void OnRequestDropped() {}
    // After the UEL that closes the end-of-job block (complete), or when a new job
    // header arrives before it (not complete); raw is the job from the UEL that opened
    // its header to that closing UEL (at most the raw cap).
    virtual void OnJobEnd(std::string&& /*raw*/, bool /*rawTruncated*/, bool /*complete*/) {}
};

class JobStreamParser {
public:
    JobStreamParser(JobStreamListener& listener, size_t rawCap);

    // Feeds the next bytes of the stream. Returns how many were taken: all of them
    // unless the listener asked to stop (then up to the byte that made it stop).
    size_t Feed(const uint8_t* bytes, size_t size);
    // The listener asked to stop; nothing more is taken.
    bool Halted() const { return halted_; }

    bool InJob() const { return inJob_; }
    // Bytes taken as records (headers and contents) so far: what fills the
    // printer's input buffer. Job-language blocks do not count, wherever they come;
    // record bytes held back as a possible UEL count once they prove not to be one.
    uint64_t RecordBytes() const { return recordBytes_; }
    bool InRecords() const { return mode_ == Mode::RecordHeader || mode_ == Mode::RecordContent; }
    // Ends a job whose stream broke off; returns its raw bytes (empty when no job).
    std::string AbandonJob(bool* rawTruncated);

private:
    enum class Mode { Text, RecordHeader, RecordContent, Scan };

    bool StepText(uint8_t b);
    bool StepRecord(uint8_t b);
    void RecordByte(uint8_t b);
    void RecordHeaderByte(uint8_t b);
    void ContentBytes(uint64_t count);
    bool StepScan(uint8_t b);
    bool OnUel();
    void LineByte(uint8_t b);
    void OnLine();
    void StartJob();
    void AppendRaw(const uint8_t* bytes, size_t size);

    JobStreamListener& listener_;
    size_t rawCap_;
    Mode mode_ = Mode::Text;
    bool halted_ = false;

    // Bytes of a UEL matched so far. In record modes they are held back (never more
    // than kUelSize - 1) until the UEL completes or they turn out to be record bytes.
    size_t uelMatched_ = 0;
    std::string line_;
    bool lineOverflow_ = false;
    size_t blockSize_ = 0;  // bytes since the last UEL began, UEL included
    std::string block_;     // those bytes, kept while a job header may need them
    bool pendingRequest_ = false;
    RequestKind pendingKind_ = RequestKind::Status;
    std::string echo_;
    bool eojSeen_ = false;

    bool inJob_ = false;
    bool inLanguage_ = false;
    std::string raw_;
    bool rawTruncated_ = false;

    // The record mode a block interrupted (header or content); header_, headerFill_
    // and contentLeft_ are left alone by the block, so that is all it takes to resume.
    Mode resumeMode_ = Mode::RecordHeader;
    uint8_t header_[kRecordHeaderSize] = {};
    size_t headerFill_ = 0;
    uint64_t contentLeft_ = 0;
    bool contentIsData_ = false;
    uint64_t recordBytes_ = 0;
};

}  // namespace emu
