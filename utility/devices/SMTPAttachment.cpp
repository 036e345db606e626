/*
 * Reads a file whole into memory and keeps it as base64 text, ready to be sent. Attach drops the
 * former text, reads the file, sizes the output with Base64BufferSize and fills it with
 * EncodeBase64. The object owns the encoded buffer until the next Attach or its destruction.
 */
#include "SMTPAttachment.h"

#include <algorithm>
#include <memory>
#include <vector>

char CSMTPAttachment::m_base64tab[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

// The largest file attached: its encoded text (a third longer, with line breaks)
// must still have an int length.
constexpr ULONGLONG kMaxFileSize = 1ull << 30;

}  // namespace

CSMTPAttachment::CSMTPAttachment() : m_pszEncoded(nullptr), m_nEncodedSize(0) {}

CSMTPAttachment::~CSMTPAttachment() { delete[] m_pszEncoded; }

Strovel::CStringA CSMTPAttachment::GetFilenameA() const {
    return Strovel::CStringA(static_cast<LPCTSTR>(m_sFilename));
}

// Four characters per started group of three bytes, two for each line break, then three for the
// closing CR LF and the null. For 57 bytes: 76 + 2 + 3 = 81.
int CSMTPAttachment::Base64BufferSize(int nInputSize) {
    int nBase = ((nInputSize + 2) / 3) * 4;
    return nBase + (2 * nBase) / 76 + 3;
}

// Writes without checking the output size, so the buffer must come from Base64BufferSize. The
// length handed back leaves out the closing null.
BOOL CSMTPAttachment::EncodeBase64(const char* pszIn, int nInLen, char* pszOut, int /*nOutSize*/,
                                   int* nOutLen) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(pszIn);
    int nOut = 0;
    int nLine = 0;
    for (int i = 0; i < nInLen; i += 3) {
        unsigned b0 = in[i];
        unsigned b1 = i + 1 < nInLen ? in[i + 1] : 0;
        unsigned b2 = i + 2 < nInLen ? in[i + 2] : 0;
        pszOut[nOut++] = m_base64tab[b0 >> 2];
        pszOut[nOut++] = m_base64tab[((b0 & 0x03) << 4) | (b1 >> 4)];
        // Missing input bytes count as zero and show as '=': the single byte "A" (0x41) gives
        // "QQ==".
        pszOut[nOut++] = i + 1 < nInLen ? m_base64tab[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
        pszOut[nOut++] = i + 2 < nInLen ? m_base64tab[b2 & 0x3F] : '=';
        nLine += 4;
        // The count grows by four, so the break falls at exactly 76 characters.
        if (nLine >= 73) {
            pszOut[nOut++] = '\r';
            pszOut[nOut++] = '\n';
            nLine = 0;
        }
    }
    pszOut[nOut++] = '\r';
    pszOut[nOut++] = '\n';
    pszOut[nOut] = 0;
    *nOutLen = nOut;
    return TRUE;
}

BOOL CSMTPAttachment::Attach(LPCTSTR pszFilename) {
    // Cleared first, so that a failed attach leaves a null buffer and size 0.
    delete[] m_pszEncoded;
    m_pszEncoded = nullptr;
    m_nEncodedSize = 0;

    CFileStatus status;
    if (!CFile::GetStatus(pszFilename, status)) return FALSE;
    CFile file;
    if (!file.Open(pszFilename, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
    ULONGLONG nSize = file.GetLength();
    // The encoded text's length is an int: a larger file cannot be attached.
    if (nSize > kMaxFileSize) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    // The extra byte keeps the vector from being empty when the file is.
    std::vector<char> content(static_cast<size_t>(nSize) + 1);
    UINT nRead = 0;
    while (nRead < nSize) {
        UINT n = file.Read(content.data() + nRead, static_cast<UINT>(nSize - nRead));
        if (n == 0) break;
        nRead += n;
    }
    file.Close();
    int nEncodedSize = Base64BufferSize(static_cast<int>(nRead));
    m_pszEncoded = new char[nEncodedSize];
    EncodeBase64(content.data(), static_cast<int>(nRead), m_pszEncoded, nEncodedSize,
                 &m_nEncodedSize);

    CString sPath(pszFilename);
    // ReverseFind answers -1 when nothing is found, so a path without separators is kept whole
    // from position 0.
    int nSlash = std::max(sPath.ReverseFind(_T('\\')), sPath.ReverseFind(_T('/')));
    m_sFilename = sPath.Mid(nSlash + 1);
    // Replaces any earlier title; call SetTitle after Attach.
    m_sTitle = GetFilenameA();
    return TRUE;
}
