// The printer's job language as the monitor speaks it inside the print stream: the
// job frame, the status, cancel and resume requests, and the reading of the
// printer's status reply. Everything the printer sends back is untrusted: the
// reading never looks past the bytes actually held.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "DeviceStatusRecord.h"

// Universal Exit Language: ends whatever language the printer was in.
constexpr char JOB_UEL[] = "\033%-12345X";
constexpr size_t JOB_UEL_SIZE = sizeof(JOB_UEL) - 1;
constexpr char JOB_HEADER[] = "\033%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=VQGDI\r\n";
constexpr char JOB_END[] = "\033%-12345X\r\n@PJL EOJ\r\n\033%-12345X";
constexpr char JOB_STATUS_KEY[] = "VQSTATUS=";
constexpr size_t JOB_STATUS_KEY_SIZE = sizeof(JOB_STATUS_KEY) - 1;
constexpr size_t JOB_STATUS_DIGITS = 2 * sizeof(DeviceStatusRecord);

enum TJobRequest { JobRequestStatus, JobRequestCancel, JobRequestResume };

// The request with its echo line stamped with the given local time.
std::string BuildJobRequest(TJobRequest request, const SYSTEMTIME& time);

// The printer's reply as it is assembled from successive reads. It holds at most
// CAPACITY bytes, and always keeps a terminator behind them so that it can be traced
// as text.
class CReplyBuffer {
public:
    static constexpr size_t CAPACITY = 1024;

    void Clear();
    // Where the next read goes and how much it may bring.
    BYTE* FreeSpace() { return m_Data + m_Held; }
    DWORD FreeSize() const { return static_cast<DWORD>(CAPACITY - m_Held); }
    // Takes count bytes read into FreeSpace(); more than FreeSize() is cut.
    void Commit(DWORD count);
    const BYTE* Data() const { return m_Data; }
    size_t Held() const { return m_Held; }
    LPCSTR Text() const { return reinterpret_cast<LPCSTR>(m_Data); }

private:
    BYTE m_Data[CAPACITY + 1] = {};
    size_t m_Held = 0;
};

// The reply's frame: the first two UELs (matched without regard to case). A reply is
// complete when both were found. Each is noted two bytes before the UEL begins, so a
// UEL at byte 0 or 1 gives a position before the buffer.
struct ReplyFrame {
    int found = 0;
    ptrdiff_t first = 0;
    ptrdiff_t second = 0;
};
ReplyFrame FindReplyFrame(const BYTE* data, size_t held);

enum TStatusDecode {
    StatusDecoded,       // a record that begins with "VESK"
    StatusNoFrame,       // fewer than two UELs, or one before the buffer
    StatusNoKey,         // no "VQSTATUS=" between the two UELs
    StatusTruncated,     // fewer than 88 digits held after the key
    StatusBadSignature,  // decoded, but not a record
};
// Decodes the record after "VQSTATUS=" inside the frame. Digits '0' to '9' are 0 to
// 9 and any other character its code minus 55 (upper-case hexadecimal, as the
// printer sends it). The record is written as it is decoded.
TStatusDecode DecodeStatusReply(const BYTE* data, size_t held, DeviceStatusRecord& record);
