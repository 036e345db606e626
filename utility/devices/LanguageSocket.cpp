/*
 * Gathers a printer's reply from successive receive notices into one heap buffer and tells waiting
 * code through events. ResetReply belongs before each request: it zeroes the count that OnReceive
 * appends at and Read copies up to, and names the event for the new reply.
 */
#include "LanguageSocket.h"

#include <algorithm>
#include <cstring>
#include <new>

CLanguageSocket::CLanguageSocket(HANDLE connectEvent) : m_hConnectEvent(connectEvent) {
    m_pBuffer = new (std::nothrow) BYTE[kBufferSize];
    if (!m_pBuffer) throw CExcept(ERROR_NOT_ENOUGH_MEMORY);
    memset(m_pBuffer, 0, kBufferSize);
}

CLanguageSocket::~CLanguageSocket() { delete[] m_pBuffer; }

void CLanguageSocket::OnConnect(int nErrorCode) {
    // Set for a failed attempt too, so the event means ended, not connected.
    if (m_hConnectEvent) SetEvent(m_hConnectEvent);
    CSocket::OnConnect(nErrorCode);
}

void CLanguageSocket::OnReceive(int nErrorCode) {
    BYTE chunk[kReceiveChunk];
    // The non-blocking receive: a notice left over from before must not hold the
    // probe in a blocking one.
    const int got = CAsyncSocket::Receive(chunk, sizeof chunk);
    if (got > 0) {
        const DWORD room = m_BufferSize - m_Received;
        // With 8000 bytes held, a chunk of 400 keeps its first 192.
        const DWORD take = std::min<DWORD>(room, static_cast<DWORD>(got));
        memcpy(m_pBuffer + m_Received, chunk, take);
        m_Received += take;
    }
    CSocket::OnReceive(nErrorCode);
    // Tested on the buffer, not the chunk, so an ending split over two notices is still found.
    if (m_Received >= 2 && m_pBuffer[m_Received - 2] == 0x0A && m_pBuffer[m_Received - 1] == 0x0C &&
        m_hReplyEvent)
        SetEvent(m_hReplyEvent);
}

void CLanguageSocket::ResetReply(HANDLE replyEvent) {
    m_hReplyEvent = replyEvent;
    memset(m_pBuffer, 0, m_BufferSize);
    m_Received = 0;
}

DWORD CLanguageSocket::Read(void* buffer, DWORD size) const {
    const DWORD count = std::min(size, m_Received);
    if (count > 0) memcpy(buffer, m_pBuffer, count);
    return count;
}

int CLanguageSocket::Send(const void* bytes, int length, int nFlags) {
    return CSocket::Send(bytes, length, nFlags);
}
