/*
 * Builds the requests sent to the printer and decodes its status reply. A reply is gathered in
 * CReplyBuffer, framed by FindReplyFrame and then read by DecodeStatusReply, which looks for the
 * key inside the frame and turns the hexadecimal digits after it into the bytes of a record.
 */
#include "JobLanguage.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kStatusStart[] = "\033%-12345X@PJL\r\n";
constexpr char kStatusQuery[] = "@PJL INFO CURRENT_STATUS\r\n";
constexpr char kCancelCommand[] = "@PJL CANCEL_JOB\r\n";
constexpr char kResumeCommand[] = "@PJL RESUME_JOB\r\n";

// Ignores ASCII case. Testing at against held first keeps the subtraction from wrapping below
// zero.
bool MatchesAt(const BYTE* data, size_t held, size_t at, const char* text, size_t size) {
    if (at > held || held - at < size) return false;
    for (size_t i = 0; i < size; ++i) {
        BYTE a = data[at + i];
        BYTE b = static_cast<BYTE>(text[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<BYTE>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<BYTE>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

BYTE DigitValue(BYTE c) {
    // The printer's digits are upper case; anything else decodes to what it decodes to.
    if (c >= '0' && c <= '9') return static_cast<BYTE>(c - '0');
    // 'A' is 65 and gives 10, 'F' is 70 and gives 15.
    return static_cast<BYTE>(c - 55);
}

}  // namespace

std::string BuildJobRequest(TJobRequest request, const SYSTEMTIME& time) {
    char echo[64];
    // The last figure is tenths of a second: 450 ms prints as 4.
    std::snprintf(echo, sizeof echo, "@PJL ECHO Status at %.2d:%.2d:%.2d.%1d\r\n",
                  static_cast<int>(time.wHour), static_cast<int>(time.wMinute),
                  static_cast<int>(time.wSecond), static_cast<int>(time.wMilliseconds / 100));
    switch (request) {
        case JobRequestStatus:
            return std::string(kStatusStart) + echo + kStatusQuery + JOB_UEL;
        case JobRequestCancel:
            return std::string(JOB_UEL) + echo + kCancelCommand + JOB_UEL;
        case JobRequestResume:
            return std::string(JOB_UEL) + echo + kResumeCommand + JOB_UEL;
    }
    return {};
}

void CReplyBuffer::Clear() {
    std::memset(m_Data, 0, sizeof m_Data);
    m_Held = 0;
}

void CReplyBuffer::Commit(DWORD count) {
    if (count > FreeSize()) count = FreeSize();
    m_Held += count;
    // m_Data is one byte longer than CAPACITY, so the terminator fits even when the buffer is
    // full.
    m_Data[m_Held] = 0;
}

ReplyFrame FindReplyFrame(const BYTE* data, size_t held) {
    ReplyFrame frame;
    for (size_t i = 0; i + JOB_UEL_SIZE <= held && frame.found < 2; ++i) {
        if (!MatchesAt(data, held, i, JOB_UEL, JOB_UEL_SIZE)) continue;
        ptrdiff_t noted = static_cast<ptrdiff_t>(i) - 2;
        if (frame.found == 0) {
            frame.first = noted;
        } else {
            frame.second = noted;
        }
        ++frame.found;
    }
    return frame;
}

TStatusDecode DecodeStatusReply(const BYTE* data, size_t held, DeviceStatusRecord& record) {
    ReplyFrame frame = FindReplyFrame(data, held);
    // The second UEL lies after the first, so once first is not negative both casts below keep
    // their values.
    if (frame.found < 2 || frame.first < 0) return StatusNoFrame;
    size_t key = 0;
    bool found = false;
    for (size_t at = static_cast<size_t>(frame.first); at < static_cast<size_t>(frame.second);
         ++at) {
        if (MatchesAt(data, held, at, JOB_STATUS_KEY, JOB_STATUS_KEY_SIZE)) {
            key = at;
            found = true;
            break;
        }
    }
    if (!found) return StatusNoKey;
    size_t digits = key + JOB_STATUS_KEY_SIZE;
    // The key matched wholly within held, so digits cannot exceed held and the subtraction cannot
    // wrap.
    if (held - digits < JOB_STATUS_DIGITS) return StatusTruncated;
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    for (size_t i = 0; i < sizeof(DeviceStatusRecord); ++i) {
        BYTE high = DigitValue(data[digits + 2 * i]);
        BYTE low = DigitValue(data[digits + 2 * i + 1]);
        // The characters '5' and '6' give 5 * 16 + 6 = 0x56, the letter V.
        bytes[i] = static_cast<BYTE>(high * 16 + low);
    }
    return IsValidRecord(record) ? StatusDecoded : StatusBadSignature;
}
