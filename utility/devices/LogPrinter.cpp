#include "LogPrinter.h"

#include <ctime>

namespace {

// The local time as the banner shows it, e.g. "Thursday, December 17, 2026
// (09:05:03 PM)"; the names are the C locale's.
CString BannerTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::tm parts{};
    parts.tm_year = now.wYear - 1900;
    parts.tm_mon = now.wMonth - 1;
    parts.tm_mday = now.wDay;
    parts.tm_hour = now.wHour;
    parts.tm_min = now.wMinute;
    parts.tm_sec = now.wSecond;
    parts.tm_wday = now.wDayOfWeek;
    char text[128] = {};
    std::strftime(text, sizeof text, "%A, %B %d, %Y (%I:%M:%S %p)", &parts);
    return CString(text);
}

}  // namespace

CLogPrinter::CLogPrinter(LPCTSTR fileName) {
    TCHAR windir[260] = {};
    const DWORD length = GetEnvironmentVariable(_T("windir"), windir, 260);
    if (length == 0 || length >= 260) {
        OutputDebugString(
            _T("CLogPrinter::CLogPrinter() : Unable to get 'windir' environment variable\n"));
        windir[0] = 0;
    }
    // Installers run side by side (an addition and a removal): each appends its own
    // banner, so none holds the log for itself.
    m_Path = CString(windir) + _T("\\") + (fileName ? fileName : _T(""));
    CFileException error;
    if (!m_File.Open(m_Path,
                     CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                         CFile::typeText | CFile::shareDenyNone,
                     &error)) {
        CString text;
        text.Format(_T("CLogPrinter::CLogPrinter() : Open(%s) failed. GetLastError() = %d\n"),
                    m_Path.GetString(), static_cast<int>(error.m_lOsError));
        OutputDebugString(text);
        return;
    }
    m_bOpen = TRUE;
    try {
        m_File.SeekToEnd();
        CString banner;
        banner.Format(_T("\nLanvor.exe : %s\n"), BannerTime().GetString());
        m_File.WriteString(banner + CString(_T('='), 78) + _T("\n"));
        m_File.Flush();
    } catch (CFileException* e) {
        // A log that cannot be written is no reason to stop an installation.
        e->Delete();
    }
}

CLogPrinter::~CLogPrinter() {
    if (!m_bOpen) return;
    try {
        m_File.Close();
    } catch (CFileException* e) {
        e->Delete();
    }
}
