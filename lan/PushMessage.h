// The mail of one push: the stored file's header and body sent to the device's
// recipient, under the file's envelope identifier or a new GUID.
#pragma once

#include <afx.h>

#include <memory>
#include <vector>

#include "EmlMessage.h"

class CEmlParser;

class CPushMessage {
public:
    class CExcept {
    public:
        explicit CExcept(DWORD dwError) : m_dwError(dwError) {}
        DWORD m_dwError;
    };

    CPushMessage();
    CPushMessage(const CPushMessage&) = delete;
    CPushMessage& operator=(const CPushMessage&) = delete;

    BOOL BuildFromEml(CEmlParser& parser);
    CEmlMessage& GetMessage() { return *m_pMessage; }
    // The new GUID as braced text.
    const CString& GetDefaultId() const { return m_strDefaultId; }

private:
    std::unique_ptr<CEmlMessage> m_pMessage;
    std::vector<std::unique_ptr<CSMTPAttachment>> m_Attachments;  // stays empty
    CString m_strDefaultId;
};
