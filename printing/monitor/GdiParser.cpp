/*
 * Walks a stream of records, each a six-byte header that may be followed by content, and reports
 * page starts and ends through the caller's flag. ParseData alternates between passing over
 * content and gathering a header, which it hands to Act. m_Pending and m_HeaderHeld carry the
 * position from one buffer to the next, so buffers must arrive in stream order.
 */
#include "GdiParser.h"

#include <tchar.h>

#include "MonitorTrace.h"

void CGdiParser::Reset() {
    m_Pending = 0;
    m_HeaderHeld = 0;
}

// Only page starts and data records set m_Pending; after the other types the next header is
// expected at once.
void CGdiParser::Act(WORD type, DWORD length, BOOL& bBetweenPages, bool& bUnknown) {
    switch (type) {
        case CIMP_VESK_DEBDOC:
            MonitorTrace(_T("==>CIMP_VESK_DEBDOC\n"));
            break;
        case CIMP_VESK_DEBPAG:
            MonitorTrace(_T("==>CIMP_VESK_DEBPAG\n"));
            bBetweenPages = FALSE;
            m_Pending = length;
            break;
        case CIMP_VESK_DATA:
            MonitorTrace(_T("==>CIMP_VESK_DATA\n"));
            m_Pending = length;
            break;
        case CIMP_VESK_FINPAG:
            MonitorTrace(_T("==>CIMP_VESK_FINPAG\n"));
            bBetweenPages = TRUE;
            break;
        case CIMP_VESK_FINDOC:
            MonitorTrace(_T("==>CIMP_VESK_FINDOC\n"));
            break;
        default:
            MonitorTrace(_T("==>default\n"));
            bUnknown = true;
            break;
    }
}

void CGdiParser::ParseData(const BYTE* pData, DWORD written, BOOL& bBetweenPages) {
    MonitorTrace(_T("CGdiParser::ParseData\n"));
    if (pData == nullptr) written = 0;
    size_t position = 0;
    while (position < written) {
        if (m_Pending > 0) {
            // With 100 bytes pending and 60 left in the buffer, 60 are passed over and 40 wait for
            // the next call.
            uint64_t skip = m_Pending < written - position ? m_Pending : written - position;
            position += static_cast<size_t>(skip);
            m_Pending -= skip;
            continue;
        }
        // Gather the header, which may have begun in the previous buffer.
        while (m_HeaderHeld < GDI_HEADER_SIZE && position < written) {
            m_Header[m_HeaderHeld++] = pData[position++];
        }
        // The buffer ended within the header; the bytes held so far stay for the next call.
        if (m_HeaderHeld < GDI_HEADER_SIZE) break;
        m_HeaderHeld = 0;
        WORD type = static_cast<WORD>(m_Header[0] | (m_Header[1] << 8));
        DWORD length = static_cast<DWORD>(m_Header[2]) | (static_cast<DWORD>(m_Header[3]) << 8) |
                       (static_cast<DWORD>(m_Header[4]) << 16) |
                       (static_cast<DWORD>(m_Header[5]) << 24);
        bool bUnknown = false;
        Act(type, length, bBetweenPages, bUnknown);
        if (bUnknown) {
            // Nothing in this buffer can be trusted to be a header any more; the next
            // buffer is walked from its start.
            Reset();
            return;
        }
    }
}
