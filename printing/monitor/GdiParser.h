// Follows the page structure of the job stream that the driver's rendering part
// writes, across the buffers the spooler hands over. The record lengths come from
// the stream and are not trusted: the walk only ever reads the bytes it was given.
#pragma once

#include <windows.h>

#include <cstdint>

enum TGdiRecordType : WORD {
    CIMP_VESK_DEBDOC = 0x10,
    CIMP_VESK_DEBPAG = 0x11,
    CIMP_VESK_DATA = 0x12,
    CIMP_VESK_FINPAG = 0x13,
    CIMP_VESK_FINDOC = 0x14,
};
constexpr size_t GDI_HEADER_SIZE = 6;  // u16 type, u32 length, little-endian

class CGdiParser {
public:
    // A new job: the walk starts at the next buffer's first byte.
    void Reset();
    // Walks the records over the first `written` bytes of a buffer that went to the
    // printer, clearing bBetweenPages at a page start and setting it at a page end.
    void ParseData(const BYTE* pData, DWORD written, BOOL& bBetweenPages);
    // Content still to pass over before the next header (the walk offset).
    uint64_t GetPending() const { return m_Pending; }
    // The bytes walked so far end inside a record: its content, or its header, is
    // not all there.
    bool InsideRecord() const { return m_Pending > 0 || m_HeaderHeld > 0; }

private:
    void Act(WORD type, DWORD length, BOOL& bBetweenPages, bool& bUnknown);

    uint64_t m_Pending = 0;
    // A header cut by the end of a buffer, kept until its rest arrives.
    BYTE m_Header[GDI_HEADER_SIZE] = {};
    size_t m_HeaderHeld = 0;
};
