/*
 * Turns a parsed mail file into the message that the push thread sends. The constructor prepares
 * an empty message and a fresh GUID text, and BuildFromEml() then fills the message, using the
 * GUID only when the file has no envelope identifier.
 */
#include "PushMessage.h"

#include <objbase.h>

#include <new>

#include "EmlParser.h"
#include "Trace.h"

CPushMessage::CPushMessage() {
    m_pMessage.reset(new (std::nothrow) CEmlMessage);
    if (!m_pMessage) throw CExcept(ERROR_NOT_ENOUGH_MEMORY);
    GUID guid;
    const HRESULT hr = CoCreateGuid(&guid);
    if (FAILED(hr)) {
        NettroveTrace("CPushMessage::CPushMessage() : CoCreateGuid() failed. GetLastError() = %d\n",
                      static_cast<int>(hr));
        // The HRESULT travels in the same DWORD field as Win32 codes, and CPshConnection::Open()
        // returns it unchanged.
        throw CExcept(static_cast<DWORD>(hr));
    }
    // The text is 38 characters long with its braces. Data3 is written in lowercase and the rest
    // in uppercase: 0x00AB gives 00AB as Data2 but 00ab as Data3.
    m_strDefaultId.Format("{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                          static_cast<unsigned long>(guid.Data1), unsigned(guid.Data2),
                          unsigned(guid.Data3), unsigned(guid.Data4[0]), unsigned(guid.Data4[1]),
                          unsigned(guid.Data4[2]), unsigned(guid.Data4[3]), unsigned(guid.Data4[4]),
                          unsigned(guid.Data4[5]), unsigned(guid.Data4[6]),
                          unsigned(guid.Data4[7]));
}

BOOL CPushMessage::BuildFromEml(CEmlParser& parser) {
    Strovel::CStringA sHeader, sBody;
    // The header is read into a local first, so a failure returns with the message still
    // untouched.
    if (!parser.ReadHeader(sHeader)) {
        NettroveTrace(
            "CPushMessage::BuildFromEml() : Unable to Read \"From\" header from EML file\n");
        return FALSE;
    }
    parser.ReadBody(sBody);
    m_pMessage->SetHeader(sHeader);
    m_pMessage->SetBody(sBody);
    m_pMessage->SetFrom(parser.GetFrom());
    if (parser.GetEnvelopeId().IsEmpty()) {
        NettroveTrace("CPushMessage::BuildFromEml() : no envelope identifier, %s used\n",
                      static_cast<LPCSTR>(m_strDefaultId));
        m_pMessage->SetID(m_strDefaultId);
    } else {
        // The parser's string is of another class than the CString that SetID() is given here, so
        // it is converted by way of a plain character pointer.
        m_pMessage->SetID(CString(static_cast<const char*>(parser.GetEnvelopeId())));
    }
    m_pMessage->AddRecipient(parser.GetTo(), CSMTPMessage::TO);
    return TRUE;
}
