/*
 * Follows the byte stream sent to a printer through PJL text and the binary records of a job, and
 * tells a listener about requests, jobs, pages and data. Feed passes bytes to the step for the
 * current mode, and each step watches for the UEL, the marker between blocks. All state lives in
 * the members, so a line, a header or a UEL may be split across calls. PJL lines only note a
 * request or a job's end; OnUel acts on them when the block closes. Meanwhile the job's raw bytes
 * are collected up to a cap.
 */
#include "JobStreamParser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace emu {

namespace {

constexpr uint8_t kEsc = 0x1B;

// The word must be given in capitals, since only the line is converted. A blank or the line's end
// must follow it, so "@PJL JOBS" does not match "@PJL JOB".
bool StartsWithWord(const std::string& line, const char* word) {
    size_t n = std::char_traits<char>::length(word);
    if (line.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
    }
    return line.size() == n || line[n] == ' ' || line[n] == '\t';
}

}  // namespace

JobStreamParser::JobStreamParser(JobStreamListener& listener, size_t rawCap)
    : listener_(listener), rawCap_(rawCap) {}

// Returns the number of bytes taken. It is less than size when OnRequest returned false before the
// last byte: the UEL that closed the request is then the last thing taken, and further calls take
// nothing while halted_ is set.
size_t JobStreamParser::Feed(const uint8_t* bytes, size_t size) {
    size_t i = 0;
    while (i < size && !halted_) {
        if (mode_ == Mode::RecordContent && uelMatched_ == 0) {
            // Content up to the next ESC cannot hold a UEL: take it in one go.
            size_t take = static_cast<size_t>(std::min<uint64_t>(contentLeft_, size - i));
            // With 100 content bytes left, 40 in the buffer and an ESC after 10, ten are taken at
            // once. The ESC then finds take at 0 and goes through StepRecord below.
            if (const void* esc = std::memchr(bytes + i, kEsc, take)) {
                take = static_cast<size_t>(static_cast<const uint8_t*>(esc) - (bytes + i));
            }
            if (take > 0) {
                AppendRaw(bytes + i, take);
                ContentBytes(take);
                i += take;
                continue;
            }
        }
        uint8_t b = bytes[i++];
        // Kept before the step runs, so the last byte of a closing UEL is already in raw_ when
        // OnUel hands the job over.
        AppendRaw(&b, 1);
        bool keepGoing = true;
        switch (mode_) {
            case Mode::Text:
                keepGoing = StepText(b);
                break;
            case Mode::RecordHeader:
            case Mode::RecordContent:
                keepGoing = StepRecord(b);
                break;
            case Mode::Scan:
                keepGoing = StepScan(b);
                break;
        }
        if (!keepGoing) halted_ = true;
    }
    return i;
}

void JobStreamParser::AppendRaw(const uint8_t* bytes, size_t size) {
    if (!inJob_ || size == 0) return;
    // The comparison keeps the subtraction from wrapping. With a cap of 10 and 8 bytes held, 5
    // more add 2 and set rawTruncated_; parsing goes on regardless.
    size_t room = rawCap_ > raw_.size() ? rawCap_ - raw_.size() : 0;
    size_t take = std::min(room, size);
    raw_.append(reinterpret_cast<const char*>(bytes), take);
    if (take < size) rawTruncated_ = true;
}

bool JobStreamParser::StepText(uint8_t b) {
    // Counts every byte, while block_ stops at kMaxRequestBlock. The difference tells StartJob and
    // OnUel that the block was longer than what is held.
    ++blockSize_;
    if (block_.size() < kMaxRequestBlock) block_.push_back(static_cast<char>(b));
    if (uelMatched_ > 0 || b == kEsc) {
        if (b == static_cast<uint8_t>(kUel[uelMatched_])) {
            if (++uelMatched_ == kUelSize) {
                uelMatched_ = 0;
                return OnUel();
            }
            return true;
        }
        // What looked like the start of a UEL was text after all.
        for (size_t k = 0; k < uelMatched_; ++k) LineByte(static_cast<uint8_t>(kUel[k]));
        uelMatched_ = 0;
        // The byte that broke the match may itself start a UEL: of two ESCs in a row, the first
        // becomes text and the second counts as matched.
        if (b == kEsc) {
            uelMatched_ = 1;
            return true;
        }
    }
    LineByte(b);
    return true;
}

void JobStreamParser::LineByte(uint8_t b) {
    if (b == '\n') {
        // A line that is too long is ignored whole, not matched by its beginning.
        if (!lineOverflow_) OnLine();
        line_.clear();
        lineOverflow_ = false;
        return;
    }
    if (line_.size() < kMaxLine) {
        line_.push_back(static_cast<char>(b));
    } else {
        lineOverflow_ = true;
    }
}

void JobStreamParser::OnLine() {
    std::string raw = line_;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Senders differ in the blanks between words (the agent writes two after
    // "@PJL"): commands are matched with every run of blanks as one.
    std::string line;
    for (char c : raw) {
        bool blank = c == ' ' || c == '\t';
        // Leading blanks go too: "  @PJL  INFO\tID" is matched as "@PJL INFO ID".
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line.push_back(blank ? ' ' : c);
    }
    if (StartsWithWord(line, "@PJL ECHO")) {
        // Holds the whole line with the sender's own blanks, less the carriage return, and goes to
        // the listener with the block's request.
        echo_ = raw;
    } else if (StartsWithWord(line, "@PJL INFO INFORMATIONS")) {
        // Nothing is answered yet. A block yields at most one request, so a later request line
        // replaces an earlier one.
        pendingRequest_ = true;
        pendingKind_ = RequestKind::Info;
    } else if (StartsWithWord(line, "@PJL INFO MANUFACTURER")) {
        pendingRequest_ = true;
        pendingKind_ = RequestKind::Manufacturer;
    } else if (StartsWithWord(line, "@PJL INFO ID")) {
        pendingRequest_ = true;
        pendingKind_ = RequestKind::Identity;
    } else if (StartsWithWord(line, "@PJL INFO CONFIG")) {
        pendingRequest_ = true;
        pendingKind_ = RequestKind::Config;
    } else if (StartsWithWord(line, "@PJL INFO CURRENT_STATUS")) {
        pendingRequest_ = true;
        pendingKind_ = RequestKind::Status;
    } else if (StartsWithWord(line, "@PJL CANCEL_JOB")) {
        pendingRequest_ = true;
        pendingKind_ = RequestKind::Cancel;
    } else if (StartsWithWord(line, "@PJL RESUME_JOB")) {
        pendingRequest_ = true;
        pendingKind_ = RequestKind::Resume;
    } else if (StartsWithWord(line, "@PJL JOB")) {
        StartJob();
    } else if (StartsWithWord(line, "@PJL ENTER LANGUAGE=VQGDI")) {
        // A language line opens a job by itself when no "@PJL JOB" came before it.
        if (!inJob_) StartJob();
        inLanguage_ = true;
        eojSeen_ = false;
        // Takes effect right after this line's '\n': the next byte is the first of a record
        // header.
        mode_ = Mode::RecordHeader;
        headerFill_ = 0;
    } else if (StartsWithWord(line, "@PJL EOJ")) {
        // The job stays open until the block's UEL, so the rest of the block still belongs to it.
        // Clearing inLanguage_ makes that UEL lead on to text, not back to records.
        eojSeen_ = true;
        inLanguage_ = false;
    }
}

void JobStreamParser::StartJob() {
    if (inJob_) {
        bool truncated = rawTruncated_;
        // A job still open here never reached its end, which the final false tells the listener.
        listener_.OnJobEnd(std::move(raw_), truncated, false);
    }
    inJob_ = true;
    eojSeen_ = false;
    raw_.clear();
    // The job's raw bytes begin with its whole block, including the UEL and the lines before the
    // one that started it. If block_ could not hold all of that, the job is truncated from the
    // outset.
    rawTruncated_ = block_.size() < blockSize_;
    size_t take = std::min(rawCap_, block_.size());
    raw_.assign(block_, 0, take);
    if (take < block_.size()) rawTruncated_ = true;
    listener_.OnJobStart();
}

bool JobStreamParser::OnUel() {
    bool fromText = mode_ == Mode::Text;
    bool keepGoing = true;
    if (mode_ == Mode::Scan) {
        // After a scan the place within the records is lost, so reading resumes with a fresh
        // header.
        resumeMode_ = Mode::RecordHeader;
        headerFill_ = 0;
    } else if (!fromText) {
        // Text may interrupt a record. If a UEL comes after 40 of 100 content bytes, contentLeft_
        // stays at 60 and the UEL that ends the text goes on from there.
        resumeMode_ = mode_;
    }
    if (fromText) {
        line_.clear();
        lineOverflow_ = false;
        if (pendingRequest_) {
            if (blockSize_ > kMaxRequestBlock) {
                listener_.OnRequestDropped();
            } else {
                keepGoing = listener_.OnRequest(pendingKind_, echo_);
            }
        }
        // Comes after the request, so a block holding both is answered before its job ends. The
        // job is closed before the call, so AbandonJob called from OnJobEnd would find none.
        if (eojSeen_ && inJob_) {
            inJob_ = false;
            bool truncated = rawTruncated_;
            std::string raw = std::move(raw_);
            raw_.clear();
            rawTruncated_ = false;
            listener_.OnJobEnd(std::move(raw), truncated, true);
        }
        eojSeen_ = false;
    }
    pendingRequest_ = false;
    echo_.clear();
    // The UEL that closes one block also opens the next, and so heads the raw bytes of a job
    // started there.
    block_.assign(kUel, kUelSize);
    blockSize_ = kUelSize;
    if (fromText && inLanguage_) {
        mode_ = resumeMode_;
    } else {
        mode_ = Mode::Text;
    }
    return keepGoing;
}

bool JobStreamParser::StepRecord(uint8_t b) {
    if (uelMatched_ > 0) {
        if (b == static_cast<uint8_t>(kUel[uelMatched_])) {
            if (++uelMatched_ == kUelSize) {
                uelMatched_ = 0;
                return OnUel();
            }
            return true;
        }
        // Not a UEL: what was held back is record bytes after all. Only its first
        // byte is an ESC, so no other UEL can start inside it.
        size_t held = uelMatched_;
        uelMatched_ = 0;
        // The held bytes can straddle two records: with one content byte left and two held, the
        // first ends the content and the second begins the next header. RecordByte therefore looks
        // at the mode anew each time.
        for (size_t k = 0; k < held; ++k) RecordByte(static_cast<uint8_t>(kUel[k]));
        if (mode_ == Mode::Scan) return StepScan(b);
    }
    if (b == kEsc) {
        uelMatched_ = 1;
        return true;
    }
    RecordByte(b);
    return true;
}

void JobStreamParser::RecordByte(uint8_t b) {
    if (mode_ == Mode::RecordContent) {
        ContentBytes(1);
    } else if (mode_ == Mode::RecordHeader) {
        RecordHeaderByte(b);
    }
    // In Scan (an unknown record ended inside held-back bytes) they are skipped.
}

// The count must not exceed contentLeft_, which is unsigned and would wrap. Feed limits its runs
// to that, and RecordByte passes 1 only while content is left.
void JobStreamParser::ContentBytes(uint64_t count) {
    recordBytes_ += count;
    if (contentIsData_) listener_.OnDataBytes(count);
    contentLeft_ -= count;
    if (contentLeft_ == 0) mode_ = Mode::RecordHeader;
}

void JobStreamParser::RecordHeaderByte(uint8_t b) {
    header_[headerFill_++] = b;
    ++recordBytes_;
    if (headerFill_ < kRecordHeaderSize) return;
    headerFill_ = 0;
    // Six header bytes, low byte first: two of type, four of length. Length bytes 10 02 00 00 in
    // hex give 0x210, or 528.
    uint16_t type = static_cast<uint16_t>(header_[0] | (header_[1] << 8));
    uint32_t length = static_cast<uint32_t>(header_[2]) | (static_cast<uint32_t>(header_[3]) << 8) |
                      (static_cast<uint32_t>(header_[4]) << 16) |
                      (static_cast<uint32_t>(header_[5]) << 24);
    switch (type) {
        case kRecordDebDoc:
        case kRecordFinDoc:
            // The length is not used for this kind of record: the next byte already starts another
            // header.
            listener_.OnDocumentRecord(type);
            break;
        case kRecordFinPag:
            listener_.OnPageEnd();
            break;
        case kRecordDebPag:
        case kRecordData:
            if (type == kRecordDebPag) listener_.OnPageBegin();
            contentLeft_ = length;
            contentIsData_ = type == kRecordData;
            // An empty record must stay in header mode, or the next byte would be taken as content
            // and wrap contentLeft_ below zero.
            if (contentLeft_ > 0) mode_ = Mode::RecordContent;
            break;
        default:
            // Nothing tells where an unknown record ends: skip to the next UEL.
            listener_.OnUnknownRecord(type);
            mode_ = Mode::Scan;
            uelMatched_ = 0;
            break;
    }
}

bool JobStreamParser::StepScan(uint8_t b) {
    if (b == static_cast<uint8_t>(kUel[uelMatched_])) {
        if (++uelMatched_ == kUelSize) {
            uelMatched_ = 0;
            return OnUel();
        }
        return true;
    }
    // Skipped bytes need no replay, but an ESC that breaks one match may begin the next.
    uelMatched_ = b == kEsc ? 1 : 0;
    return true;
}

// Ends an open job without calling OnJobEnd and gives its raw bytes to the caller instead. With no
// job open it returns an empty string and leaves the parser as it was.
std::string JobStreamParser::AbandonJob(bool* rawTruncated) {
    // Read before the reset below, and set even when there is no job to give up.
    if (rawTruncated) *rawTruncated = rawTruncated_;
    if (!inJob_) return {};
    inJob_ = false;
    inLanguage_ = false;
    eojSeen_ = false;
    mode_ = Mode::Text;
    uelMatched_ = 0;
    std::string raw = std::move(raw_);
    raw_.clear();
    rawTruncated_ = false;
    return raw;
}

}  // namespace emu
