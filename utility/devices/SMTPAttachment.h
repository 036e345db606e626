// A file attached to a mail: read whole and kept base64-encoded, in lines of 76.
#pragma once

#include <afx.h>

#include <Strovel/StringA.h>

#include "SMTPApi.h"

class SMTP_API CSMTPAttachment {
public:
    CSMTPAttachment();
    virtual ~CSMTPAttachment();
    CSMTPAttachment(const CSMTPAttachment&) = delete;
    CSMTPAttachment& operator=(const CSMTPAttachment&) = delete;

    BOOL Attach(LPCTSTR pszFilename);
    CString GetFilename() const { return m_sFilename; }
    Strovel::CStringA GetFilenameA() const;
    Strovel::CStringA GetTitle() const { return m_sTitle; }
    void SetTitle(const Strovel::CStringA& sTitle) { m_sTitle = sTitle; }
    const char* GetEncodedBuffer() const { return m_pszEncoded; }
    int GetEncodedSize() const { return m_nEncodedSize; }

protected:
    int Base64BufferSize(int nInputSize);
    BOOL EncodeBase64(const char* pszIn, int nInLen, char* pszOut, int nOutSize, int* nOutLen);

    // Each library that builds the client in keeps its own table (as a library of
    // its own would), so that two of them loaded in one process never share one.
    __attribute__((visibility("hidden"))) static char m_base64tab[];

private:
    CString m_sFilename;
    Strovel::CStringA m_sTitle;
    char* m_pszEncoded;
    int m_nEncodedSize;
};
