// The probe's job-language client: one connection to a printer's raw port and the
// three identification queries (manufacturer, model, configuration). Every call
// runs on the probe thread, whose message-pumping wait it uses; replies come from
// the network and are read within their bytes only.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

#include "LanguageSocket.h"

class CLanguageThread;

class BASEWERK_API CPjlClient {
public:
    // Reply buffers of the queries.
    static constexpr DWORD kIdentityReply = 256;
    static constexpr DWORD kConfigReply = 4096;
    // Each query waits this long for its reply.
    static constexpr DWORD kQueryTimeout = 5000;

    explicit CPjlClient(CLanguageThread* owner);
    // Closes a connection still open (the probe closes each client itself first).
    ~CPjlClient() { Close(); }
    CPjlClient(const CPjlClient&) = delete;
    CPjlClient& operator=(const CPjlClient&) = delete;

    // 0, or the Win32 or Winsock error of the attempt (8 when the socket cannot be
    // made). The time-out bounds the wait for a connection still under way.
    DWORD Connect(LPCTSTR address, UINT port, DWORD timeoutMs);
    void Close();
    bool IsConnected() const { return m_pSocket != nullptr; }

    // Sends the command and waits for a reply that ends with LF and form feed; the
    // reply (at most size - 1 bytes) lands zero-terminated in buffer. True when a
    // byte came.
    bool Request(const char* command, char* buffer, DWORD size, DWORD timeoutMs);

    // The quoted text of the reply; the languages of the configuration reply (see
    // PjlReply.h).
    bool GetManufacturer(CString& out);
    bool GetModel(CString& out);
    bool GetLanguages(CStringArray& out);

private:
    bool QuotedReply(const char* command, CString& out);

    CLanguageSocket* m_pSocket = nullptr;
    CLanguageThread* m_pOwner;
};
