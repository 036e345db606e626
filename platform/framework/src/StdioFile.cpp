// CStdioFile: text lines over a CFile handle, with the run-time library's text
// mode (CR LF on disk, "\n" in memory).
//
// Reads go through a small read-ahead buffer so that lines can be found without
// a system call per byte; anything that moves the position or writes first
// gives the unread part back to the handle.
#include "framework/File.h"

#include <algorithm>
#include <cstring>

#include "plat/CodePages.h"

// Turns the handle's bytes into lines or translated bytes on reading, and expands newlines on
// writing. Open settles two flags, text and UTF-16, and the unit size that lines are stored in
// follows from them. Line reads and block reads both draw single bytes from one buffer,
// m_readAhead, whose unread part starts at m_readPos. The handle therefore stands ahead of the
// caller's position by the unread count, and GetPosition, Seek, SetLength, Flush and the writes
// each allow for that before using the handle.
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr UINT kReadAhead = 4096;
// The units a line is stored in: bytes, except for the wide build's binary files.
#ifdef UNICODE
constexpr bool kWide = true;
#else
constexpr bool kWide = false;
#endif
}  // namespace

CStdioFile::CStdioFile() : m_bText(TRUE), m_bUnicode(FALSE), m_readPos(0) {}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
    : m_bText(TRUE), m_bUnicode(FALSE), m_readPos(0) {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// A handle is released only when the object owns it; with m_bCloseOnDelete off it stays open for
// its other holder.
CStdioFile::~CStdioFile() {
    if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

// The buffer is emptied first so that bytes of a previously opened file cannot show up in this
// one. Text is the default: only typeBinary turns it off. The three type flags are consumed here
// and masked out of what the base receives.
BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    m_readAhead.clear();
    m_readPos = 0;
    m_bText = (nOpenFlags & typeBinary) ? FALSE : TRUE;
    m_bUnicode = (nOpenFlags & typeUnicode) ? TRUE : FALSE;
    return CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary | typeUnicode), pError);
}

// Two bytes for a file opened with typeUnicode in either build, and for a binary file in the wide
// build; one byte otherwise.
size_t CStdioFile::UnitSize() const { return (m_bUnicode || (kWide && !m_bText)) ? 2 : 1; }

// Unlike NextRawByte, this keeps the unread bytes when it refills, so a unit that straddles two
// blocks stays in one piece. With 1 byte left, that byte moves to the front and up to 4096 more
// follow it. False means that even after the refill fewer than n bytes are there.
bool CStdioFile::HaveRawBytes(size_t n) {
    if (m_readAhead.size() - m_readPos >= n) return true;
    m_readAhead.erase(0, m_readPos);
    m_readPos = 0;
    const size_t kept = m_readAhead.size();
    m_readAhead.resize(kept + kReadAhead);
    UINT got = CFile::Read(m_readAhead.data() + kept, kReadAhead);
    m_readAhead.resize(kept + got);
    return m_readAhead.size() >= n;
}

void CStdioFile::DropReadAhead() {
    size_t unread = m_readAhead.size() - m_readPos;
    m_readAhead.clear();
    m_readPos = 0;
    // The handle stands at the end of the buffered block. With 4096 bytes buffered and 10
    // consumed, it goes back by 4086, to the byte the caller would read next.
    if (unread) CFile::Seek(-static_cast<LONGLONG>(unread), current);
}

// Refills only when the buffer is used up. Ctrl+Z is left unconsumed, so later calls stop at the
// same place too.
bool CStdioFile::NextRawByte(BYTE& b) {
    if (m_readPos == m_readAhead.size()) {
        m_readAhead.resize(kReadAhead);
        UINT n = CFile::Read(m_readAhead.data(), kReadAhead);
        m_readAhead.resize(n);
        m_readPos = 0;
        if (n == 0) return false;
    }
    // In 8-bit text mode Ctrl+Z ends the file, as the run-time library reads it.
    if (m_bText && !m_bUnicode && m_readAhead[m_readPos] == '\x1A') return false;
    b = static_cast<BYTE>(m_readAhead[m_readPos++]);
    return true;
}

// Collects up to maxUnits units, newline included, and counts a translated CR LF as one. Returns
// false only if not a single byte could be read, which is how callers tell the end of the file
// from a blank line.
bool CStdioFile::ReadLineBytes(std::string& line, size_t maxUnits, size_t unitSize) {
    line.clear();
    size_t units = 0;
    bool any = false;
    while (units < maxUnits) {
        char unit[2] = {};
        bool complete = true;
        for (size_t i = 0; i < unitSize; ++i) {
            BYTE b;
            if (!NextRawByte(b)) {
                complete = false;
                break;
            }
            unit[i] = static_cast<char>(b);
            any = true;
        }
        if (!complete) break;  // a torn last unit is dropped
        // For one-byte units unit[1] keeps its initial zero, so the same test serves both sizes.
        bool newline = unit[0] == '\n' && unit[1] == 0;
        if (m_bText && unitSize == 1 && unit[0] == '\r') {
            // CR LF is one "\n"; a lone CR stays.
            BYTE next;
            if (NextRawByte(next)) {
                if (next == '\n') {
                    unit[0] = '\n';
                    newline = true;
                } else {
                    // Stepping back is valid even just after a refill, because the byte just taken
                    // is in the current buffer and m_readPos is at least 1.
                    --m_readPos;
                }
            }
        }
        if (m_bText && unitSize == 2 && unit[0] == '\r' && unit[1] == 0 && HaveRawBytes(2) &&
            m_readAhead[m_readPos] == '\n' && m_readAhead[m_readPos + 1] == 0) {
            // The units CR LF are one "\n" in a UTF-16 text file.
            m_readPos += 2;
            unit[0] = '\n';
            newline = true;
        }
        line.append(unit, unitSize);
        ++units;
        if (newline) break;
    }
    return any;
}

// The whole line without its newline; a blank line gives TRUE and an empty string.
BOOL CStdioFile::ReadString(CString& rString) {
    rString.Empty();
    std::string line;
    const size_t unitSize = UnitSize();
    // The limit is in units and is in effect no limit.
    if (!ReadLineBytes(line, static_cast<size_t>(-1) / 4, unitSize)) return FALSE;
    if (unitSize == 2) {
        std::u16string text(line.size() / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<BYTE>(line[2 * i]) |
                                            (static_cast<BYTE>(line[2 * i + 1]) << 8));
        if (!text.empty() && text.back() == u'\n') text.pop_back();
#ifdef UNICODE
        rString =
            CString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<int>(text.size()));
#else
        std::string bytes = plat::WideToMultiByte(text, CP_ACP);
        rString = CString(bytes.c_str(), static_cast<int>(bytes.size()));
#endif
        return TRUE;
    }
    if (!line.empty() && line.back() == '\n') line.pop_back();
#ifdef UNICODE
    std::u16string text = plat::MultiByteToWide(line, CP_ACP);
    rString = CString(text.c_str(), static_cast<int>(text.size()));
#else
    rString = CString(line.c_str(), static_cast<int>(line.size()));
#endif
    return TRUE;
}

// Like fgets, this keeps the newline and stops after nMax - 1 units. With nMax 5, the line
// "abcdef\n" comes as "abcd" and then "ef\n". An nMax of 1 has room for the terminator alone, so
// nothing is read and the empty string is returned.
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax) {
    if (!lpsz || nMax == 0) return nullptr;
    std::string line;
    const size_t unitSize = UnitSize();
    if (nMax == 1 || !ReadLineBytes(line, nMax - 1, unitSize)) {
        lpsz[0] = 0;
        return nMax == 1 ? lpsz : nullptr;
    }
    size_t n = 0;
    if (unitSize == 2) {
        std::u16string units(line.size() / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<BYTE>(line[2 * i]) |
                                             (static_cast<BYTE>(line[2 * i + 1]) << 8));
#ifdef UNICODE
        n = units.size();
        std::copy_n(units.data(), n, lpsz);
#else
        std::string bytes = plat::WideToMultiByte(units, CP_ACP);
        // One UTF-16 unit can become several bytes, so the converted text may be longer than the
        // units read and is cut to fit the buffer.
        n = std::min<size_t>(bytes.size(), nMax - 1);
        std::memcpy(lpsz, bytes.data(), n);
#endif
    } else {
#ifdef UNICODE
        std::u16string text = plat::MultiByteToWide(line, CP_ACP);
        n = std::min<size_t>(text.size(), nMax - 1);
        std::copy_n(text.data(), n, lpsz);
#else
        n = line.size();
        std::memcpy(lpsz, line.data(), n);
#endif
    }
    lpsz[n] = 0;
    return lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz) {
    if (!lpsz) AfxThrowInvalidArgException();
    std::basic_string_view<TCHAR> text(lpsz);
    if (UnitSize() == 2) {
#ifdef UNICODE
        std::u16string_view units(text.data(), text.size());
#else
        std::u16string converted = plat::MultiByteToWide(text, CP_ACP);
        std::u16string_view units(converted);
#endif
        std::string raw;
        raw.reserve(units.size() * 2 + 2);
        // Low byte first. In text mode "a\n" is stored as 61 00 0D 00 0A 00.
        auto put = [&raw](char16_t c) {
            raw.push_back(static_cast<char>(c & 0xFF));
            raw.push_back(static_cast<char>((c >> 8) & 0xFF));
        };
        for (char16_t c : units) {
            if (m_bText && c == u'\n') put(u'\r');
            put(c);
        }
        WriteRaw(raw.data(), static_cast<UINT>(raw.size()));
        return;
    }
#ifdef UNICODE
    std::string bytes =
        plat::WideToMultiByte(std::u16string_view(text.data(), text.size()), CP_ACP);
#else
    std::string bytes(text);
#endif
    // Write, not WriteRaw: the newlines of 8-bit text are still to be expanded there.
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

void CStdioFile::WriteRaw(const void* p, UINT n) {
    // Without this the data would land after the read-ahead block instead of at the caller's
    // position.
    DropReadAhead();
    CFile::Write(p, n);
}

// nCount limits the bytes after translation, so a CR LF pair takes one place in lpBuf but two in
// the file. UTF-16 and binary files come through unchanged.
UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT n = 0;
    while (n < nCount) {
        BYTE b;
        if (!NextRawByte(b)) break;
        if (m_bText && !m_bUnicode && b == '\r') {
            BYTE next;
            if (NextRawByte(next)) {
                if (next == '\n')
                    b = '\n';
                else
                    --m_readPos;
            }
        }
        out[n++] = b;
    }
    return n;
}

// In 8-bit text mode each "\n" gains a CR, even one that already follows a CR: "a\r\n" is written
// as "a\r\r\n".
void CStdioFile::Write(const void* lpBuf, UINT nCount) {
    if (!m_bText || m_bUnicode) {
        WriteRaw(lpBuf, nCount);
        return;
    }
    const char* in = static_cast<const char*>(lpBuf);
    std::string out;
    out.reserve(nCount + nCount / 8 + 2);
    for (UINT i = 0; i < nCount; ++i) {
        if (in[i] == '\n') out.push_back('\r');
        out.push_back(in[i]);
    }
    WriteRaw(out.data(), static_cast<UINT>(out.size()));
}

ULONGLONG CStdioFile::GetPosition() const {
    // Subtracting the unread bytes leaves the buffer intact: with the handle at 4096 and 4086
    // bytes unread, the position is 10.
    return CFile::GetPosition() - (m_readAhead.size() - m_readPos);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
    // Must come first, or an offset from the current position would count from the end of the
    // read-ahead.
    DropReadAhead();
    return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetLength() const { return CFile::GetLength(); }

void CStdioFile::SetLength(ULONGLONG dwNewLen) {
    DropReadAhead();
    CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush() {
    if (m_hFile == hFileNull) return;
    DropReadAhead();
    CFile::Flush();
}

void CStdioFile::Close() {
    // The unread bytes are simply forgotten; there is no need to move a handle that is about to be
    // closed.
    m_readAhead.clear();
    m_readPos = 0;
    CFile::Close();
}

void CStdioFile::Abort() {
    m_readAhead.clear();
    m_readPos = 0;
    CFile::Abort();
}

CFile* CStdioFile::Duplicate() const { AfxThrowNotSupportedException(); }
