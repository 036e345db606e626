/*
 * Converts lines between the ANSI code page and little-endian UTF-16 on top of a standard MFC
 * file. The file position decides about the byte-order mark: at 0, writing puts it first and
 * reading skips two bytes. Open and Close keep the flag that tells Close and the destructor
 * whether there is anything to close.
 */
#include "UnicodeTextFile.h"

#include <vector>

namespace {
constexpr int kMaxLine = 8192;
constexpr BYTE kByteOrderMark[2] = {0xFF, 0xFE};
}  // namespace

CUnicodeTextFile::~CUnicodeTextFile() {
    // MFC throws exceptions by pointer. One that left a destructor would end the program, so it is
    // deleted here.
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
    }
}

void CUnicodeTextFile::Close() {
    if (!m_bOpen) return;
    // Cleared first, so that a close that throws is not tried again by the destructor.
    m_bOpen = false;
    CStdioFile::Close();
}

bool CUnicodeTextFile::Open(const CString& path, UINT flags, CFileException* error) {
    m_bOpen = CStdioFile::Open(path, flags, error) != FALSE;
    return m_bOpen;
}

bool CUnicodeTextFile::WriteLine(const CString& text) {
    if (GetPosition() == 0) Write(kByteOrderMark, sizeof kByteOrderMark);
    int length = text.GetLength();
    if (length == 0) return true;
    int units = ::MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (units <= 0) return false;
    std::vector<WCHAR> wide(static_cast<size_t>(units));
    if (::MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), units) != units) return false;
    std::vector<BYTE> bytes;
    bytes.reserve(wide.size() * 2);
    // The low byte goes first: 'A' (0x0041) is stored as 41 00.
    for (WCHAR unit : wide) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return true;
}

bool CUnicodeTextFile::ReadLine(CString& line) {
    line.Empty();
    if (GetPosition() == 0) {
        BYTE mark[2];
        if (Read(mark, 2) != 2) return false;
    }
    std::vector<WCHAR> wide;
    BYTE unit[2];
    // A line is at most 8191 units, so a longer one comes back in pieces over several calls.
    while (wide.size() < kMaxLine - 1 && Read(unit, 2) == 2) {
        WCHAR c = static_cast<WCHAR>(unit[0] | (unit[1] << 8));
        wide.push_back(c);
        if (c == u'\n') break;
    }
    if (wide.empty()) return false;
    CHAR buffer[kMaxLine];
    int n = ::WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_SEPCHARS, wide.data(),
                                  static_cast<int>(wide.size()), buffer, kMaxLine - 1, nullptr,
                                  nullptr);
    if (n <= 0) return false;
    buffer[n] = '\0';
    line = buffer;
    return true;
}
