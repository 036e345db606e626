/*
 * Loads one mail file into memory and routes it by content: a search for an XML declaration comes
 * first, then one for a MIME version header, and a mail with neither is passed on whole. The XML
 * route cuts a range of bytes out of the mail, while the MIME route runs a parser and then a
 * converter over it. The two routes answer TRUE or FALSE, and the file-level method turns that
 * into a Win32 code. No state is kept between calls.
 */
#include "T37Connection.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "MimePmParser.h"
#include "MimeToXml.h"
#include "Trace.h"

namespace {

// A mail file that cannot be a device's report: the server refuses bigger ones.
const DWORD kMaxMailBytes = 32 * 1024 * 1024;

// The offset of the first occurrence of what at or after from, or -1.
long FindBytes(const BYTE* data, long size, long from, const char* what) {
    // A pattern longer than the remaining data ends the loop before any compare: with size 3 and
    // "<?xml", 0 + 5 <= 3 is false and the answer is -1.
    const long n = static_cast<long>(std::strlen(what));
    for (long i = from; i + n <= size; ++i)
        if (std::memcmp(data + i, what, static_cast<size_t>(n)) == 0) return i;
    return -1;
}

// The offset of the last occurrence of what at or after from, or -1.
long ReverseFindBytes(const BYTE* data, long size, long from, const BYTE* what, long n) {
    // The search starts at the last offset where the pattern still fits; when n exceeds size that
    // offset is negative and the loop does not run.
    for (long i = size - n; i >= from; --i)
        if (std::memcmp(data + i, what, static_cast<size_t>(n)) == 0) return i;
    return -1;
}

bool EndsName(BYTE c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '>'; }

// Owns the handle so that each early return closes the file. Copying is deleted because two owners
// would close the same handle twice.
class CFileHandle {
public:
    explicit CFileHandle(HANDLE h) : m_h(h) {}
    ~CFileHandle() {
        if (m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h);
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
};

}  // namespace

DWORD CT37Connection::ExtractMimeFromEml(LPCSTR lpszPath, Strovel::CStringB& xml) {
    CFileHandle file(CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        // The error is read before tracing, since the calls made for the trace may replace the
        // thread's last error.
        const DWORD dwError = GetLastError();
        NettroveTrace(
            "CT37Connection::ExtractMimeFromEml() : Unable to open \"%s\". GetLastError() = %d\n",
            lpszPath, static_cast<int>(dwError));
        // Zero means success to the caller, so a failed open without a code gets a substitute.
        return dwError != 0 ? dwError : ERROR_OPEN_FAILED;
    }
    const DWORD dwSize = GetFileSize(file.Get(), nullptr);
    if (dwSize == 0 || dwSize == INVALID_FILE_SIZE) {
        NettroveTrace("CT37Connection::ExtractMimeFromEml() : file \"%s\" is empty\n", lpszPath);
        return ERROR_HANDLE_EOF;
    }
    // Checked before the allocation. The limit of 33554432 bytes also lets the size fit the signed
    // long offsets used below.
    if (dwSize > kMaxMailBytes) return ERROR_NOT_ENOUGH_MEMORY;
    std::vector<BYTE> bytes;
    try {
        bytes.resize(dwSize);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    DWORD dwRead = 0;
    // A short read counts as a failure, so half a mail is not searched or parsed.
    if (!ReadFile(file.Get(), bytes.data(), dwSize, &dwRead, nullptr) || dwRead != dwSize) {
        NettroveTrace("CT37Connection::ExtractMimeFromEml() : Read %d bytes instread of %d\n",
                      static_cast<int>(dwRead), static_cast<int>(dwSize));
        return ERROR_HANDLE_EOF;
    }
    // The string library throws when it cannot make or grow a string: the mail
    // cannot be held, which is memory running out, and nothing crosses the export.
    try {
        const Strovel::CStringB mail(bytes.data(), dwSize);
        const long size = static_cast<long>(dwSize);
        // The order decides: a MIME mail that also holds an XML declaration takes the XML route.
        if (FindBytes(bytes.data(), size, 0, "<?xml") >= 0) {
            if (!ExtractXmlFromMail(mail, xml)) {
                NettroveTrace("CNtfQueue2::RemoveHead() : ExtractXmlFromMail() failed\n");
                return ERROR_INVALID_DATA;
            }
        } else if (FindBytes(bytes.data(), size, 0, "MIME-Version") >= 0) {
            if (!ExtractMimeFromMail(mail, xml)) {
                NettroveTrace("CNtfQueue2::RemoveHead() : ExtractMimeFromMail() failed\n");
                return ERROR_INVALID_DATA;
            }
        } else {
            NettroveTrace("CNtfQueue2::RemoveHead() : Unmatched Response Type : %d\n", 0);
            xml = mail;
        }
    } catch (const Strovel::CString::CException& e) {
        NettroveTrace("CT37Connection::ExtractMimeFromEml() : String exception %d on \"%s\"\n",
                      static_cast<int>(e.GetCode()), lpszPath);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

BOOL CT37Connection::ExtractXmlFromMail(const Strovel::CStringB& mail, Strovel::CStringB& xml) {
    const BYTE* data = mail;
    const long size = static_cast<long>(mail.StrLen());
    const long start = FindBytes(data, size, 0, "<?xml");
    if (start < 0) return FALSE;
    // Starting one byte later skips the declaration's own "<", so the next one found is taken as
    // the root's.
    const long root = FindBytes(data, size, start + 1, "<");
    if (root < 0) return FALSE;
    long nameEnd = root + 1;
    while (nameEnd < size && !EndsName(data[nameEnd])) ++nameEnd;
    // "</" and the root's name, sought after the root's start tag only.
    std::vector<BYTE> closing{'<', '/'};
    closing.insert(closing.end(), data + root + 1, data + nameEnd);
    const long n = static_cast<long>(closing.size());
    // Searching from the end passes over nested elements that share the root's name.
    const long end = ReverseFindBytes(data, size, nameEnd, closing.data(), n);
    if (end < 0) return FALSE;
    // The closing tag's ">", when the mail goes on that far.
    const long stop = end + n < size ? end + n + 1 : size;
    // For "<?xml?><A>x</A>" start is 0, root 7, nameEnd 9 and end 11; stop is 11 + 3 + 1 = 15, so
    // all 15 bytes are copied.
    xml = Strovel::CStringB(data + start, static_cast<DWORD>(stop - start));
    return TRUE;
}

BOOL CT37Connection::ExtractMimeFromMail(const Strovel::CStringB& mail, Strovel::CStringB& xml) {
    CMimePmParser parser;
    if (!parser.Run(mail)) {
        NettroveTrace(
            "CT37Connection::ExtractMimeFromMail() : CMimePmParser::Run() returns FALSE\n");
        return FALSE;
    }
    // The converter reads what the parser collected, so it must run after a successful parse of
    // the same mail.
    const DWORD dwError = CMimeToXml::Run(parser, mail, xml);
    if (dwError != 0) {
        NettroveTrace(
            "CT37Connection::ExtractMimeFromMail() : CMimeToXml::Run() failed. GetLastError() = "
            "%d\n",
            static_cast<int>(dwError));
        // The BOOL cannot carry the code, so it is left in the thread's last error.
        SetLastError(dwError);
        return FALSE;
    }
    return TRUE;
}
