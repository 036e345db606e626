/*
 * Writes debug messages into an HTML page that a later run can continue. Open either goes on with
 * an old page by writing over its closing lines or starts a new one with head and banner; Close,
 * which the destructor also calls, adds the closing lines again. A message goes out as time stamp,
 * level tag, escaped text and line break. WriteString puts its text unescaped between the tags its
 * attributes ask for, so the caller escapes message text first. Exceptions thrown while writing
 * are caught in the log's own methods.
 */
#include "DebugHtml.h"

#include "Utility.h"

namespace {

// What the two closing lines take on disk with CR LF line ends.
constexpr LONGLONG kClosingBytes = 18;

CString FaceOf(DWORD attributes) {
    switch (attributes & CLogFileHtml::HTML_FACE_MASK) {
        case CLogFileHtml::HTML_TIMES:
            return _T("Times New Roman, Times, serif");
        case CLogFileHtml::HTML_ARIAL:
            return _T("Arial, Helvetica, sans-serif");
        case CLogFileHtml::HTML_COURIER:
            return _T("Courier New, Courier, mono");
        default:
            return CString();
    }
}

CString ColorOf(DWORD attributes) {
    switch (attributes & CLogFileHtml::HTML_COLOR_MASK) {
        case CLogFileHtml::HTML_RED:
            return _T("#FF0000");
        case CLogFileHtml::HTML_BLUE:
            return _T("#3300FF");
        case CLogFileHtml::HTML_GREEN:
            return _T("#009933");
        default:
            return CString();
    }
}

// A message is text, never markup: it must not open tags or entities of the page.
CString EscapeHtml(const CString& text) {
    // One pass over the source keeps the inserted ampersands from being escaped again: "a<b & c"
    // becomes "a&lt;b &amp; c". Quotes stay, as the text lands between tags, not in an attribute.
    CString escaped;
    for (int i = 0; i < text.GetLength(); ++i) {
        const TCHAR ch = text[i];
        if (ch == _T('&'))
            escaped += _T("&amp;");
        else if (ch == _T('<'))
            escaped += _T("&lt;");
        else if (ch == _T('>'))
            escaped += _T("&gt;");
        else
            escaped += ch;
    }
    return escaped;
}

CString TimeOfDay() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    CString stamp;
    stamp.Format(_T("%2.2d:%2.2d:%2.2d:%3.3dms"), now.wHour, now.wMinute, now.wSecond,
                 now.wMilliseconds);
    return stamp;
}

}  // namespace

// ---- CLogFileHtml

CLogFileHtml::CLogFileHtml(CString path, int append) {
    if (!path.IsEmpty()) Open(path, append);
}

CLogFileHtml::~CLogFileHtml() { Close(); }

bool CLogFileHtml::Open(CString path, int append) {
    if (m_bOpen) {
        m_strLastError = _T(" CLogFileHtml::Open : File is already opened...");
        return false;
    }
    // Appending needs read access to check the old ending and modeNoTruncate to keep the content;
    // otherwise modeCreate empties the file.
    const UINT flags =
        append == 1 ? CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate |
                          CFile::typeText | CFile::shareDenyNone
                    : CFile::modeWrite | CFile::modeCreate | CFile::typeText | CFile::shareDenyNone;
    CFileException error;
    if (!m_file.Open(path, flags, &error)) {
        TCHAR description[256] = {};
        error.GetErrorMessage(description, 256);
        m_strLastError.Format(_T("Could not open file %s, error =%s"), path.GetString(),
                              description);
        return false;
    }
    // Set before any writing, because WriteString and WriteENDL refuse while it is false.
    m_bOpen = true;
    if (append == 1 && ContinueOldPage()) return true;
    StartPage(path);
    return true;
}

bool CLogFileHtml::ContinueOldPage() {
    try {
        // A file just created has length 0 and leaves here, still positioned at its start.
        if (m_file.GetLength() <= static_cast<ULONGLONG>(kClosingBytes)) return false;
        // Each closing line is 7 characters plus CR LF, so 9 + 9 = 18 bytes before the end lies
        // the start of the body line.
        m_file.Seek(-kClosingBytes, CFile::end);
        CString body, html;
        m_file.ReadString(body);
        m_file.ReadString(html);
        // ReadString strips the line ends, so the bare tags are compared. The seek inside the
        // branch also gives the C stream the repositioning it needs between reading and writing.
        if (body == _T("</body>") && html == _T("</html>")) {
            // The closing lines are written over; Close writes them again.
            m_file.Seek(-kClosingBytes, CFile::end);
            WriteString(_T("=================== NEW LOG ======================="),
                        HTML_COURIER | HTML_RED);
            WriteENDL();
            m_file.Flush();
            return true;
        }
        // With another ending, such as that of a page that was never closed, the old content is
        // discarded and StartPage begins at position 0.
        m_file.SeekToBegin();
        m_file.SetLength(0);
    } catch (CException* e) {
        // The file goes on as a new page from where it stands.
        e->Delete();
    }
    return false;
}

void CLogFileHtml::StartPage(const CString& path) {
    CString title;
    title.Format(_T("<TITLE>%s</TITLE>\n</head>\n"), path.GetString());
    WriteString(_T("<html>\n<head>\n"), 0);
    WriteString(title, 0);
    WriteString(_T("<body>\n"), 0);
    CString banner;
    banner.Format(_T("====================== %s ======================"), path.GetString());
    WriteString(banner, HTML_COURIER | HTML_BLUE);
    WriteENDL();
    try {
        m_file.Flush();
    } catch (CException* e) {
        e->Delete();
    }
}

bool CLogFileHtml::WriteString(CString text, DWORD attributes) {
    if (!m_bOpen) {
        m_strLastError = _T(" CLogFileHtml::WriteString : File is not opened...");
        return false;
    }
    try {
        // Markup and plain text go out unchanged and without a flush; in PrintFormatted the next
        // message's time stamp flushes them.
        if (attributes == 0) {
            m_file.WriteString(text);
            return true;
        }
        CString line;
        // Tags close in the reverse of their opening order: bold, italic, font, the text, then
        // font, italic, bold.
        if (attributes & HTML_BOLD) line += _T("<b>");
        if (attributes & HTML_ITALIC) line += _T("<i>");
        const CString face = FaceOf(attributes);
        const CString color = ColorOf(attributes);
        const bool font = !face.IsEmpty() || !color.IsEmpty();
        if (font) {
            CString faceAttribute, colorAttribute;
            if (!face.IsEmpty()) faceAttribute.Format(_T(" face=\"%s\""), face.GetString());
            if (!color.IsEmpty()) colorAttribute.Format(_T(" color=\"%s\""), color.GetString());
            line.AppendFormat(_T("<font%s%s>"), faceAttribute.GetString(),
                              colorAttribute.GetString());
        }
        line += text;
        if (font) line += _T("</FONT>");
        if (attributes & HTML_ITALIC) line += _T("</i>");
        if (attributes & HTML_BOLD) line += _T("</b>");
        m_file.WriteString(line);
        m_file.Flush();
    } catch (CException* e) {
        e->Delete();
    }
    return true;
}

bool CLogFileHtml::WriteENDL() {
    if (!m_bOpen) {
        m_strLastError = _T(" CLogFileHtml::WriteENDL : File is not opened...");
        return false;
    }
    try {
        m_file.WriteString(_T("<br>\n"));
    } catch (CException* e) {
        e->Delete();
    }
    return true;
}

bool CLogFileHtml::WriteTime(DWORD attributes) { return WriteString(TimeOfDay(), attributes); }

bool CLogFileHtml::Close() {
    // A second call, such as the destructor's after an explicit Close, must not write the closing
    // lines again.
    if (!m_bOpen) return true;
    try {
        m_file.WriteString(_T("</body>\n"));
        m_file.WriteString(_T("</html>\n"));
        m_file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, so that no exception leaves the destructor and
        // Open can be used again.
        m_file.Abort();
    }
    m_bOpen = false;
    return true;
}

// ---- CDebugHtml

bool CDebugHtml::SetFileName(CString path, int append) {
    if (path.IsEmpty()) path = BuildFileNameFromModule();
    m_bOpen = m_log.Open(path, append);
    return m_bOpen;
}

CString CDebugHtml::BuildFileNameFromModule() {
    CString windows = CUtility::GetWindowsDirectoryW();
    // The formats below add their own backslash: "C:\" is cut to "C:", while "C:\Windows" stays as
    // it is.
    if (windows.Right(1) == _T("\\")) windows = windows.Left(windows.GetLength() - 1);
    TCHAR program[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileName(nullptr, program, MAX_PATH);
    CString path;
    // A path that does not fit returns the size passed, MAX_PATH, and a failure returns 0; both
    // lead to the default name.
    if (length == 0 || length >= MAX_PATH)
        path.Format(_T("%s\\DefaultLog.htm"), windows.GetString());
    else
        path.Format(_T("%s\\%s.htm"), windows.GetString(), CUtility::FileName(program).GetString());
    return path;
}

bool CDebugHtml::PrintFormatted(DEBUG_LEVEL level, CString text) {
    if (!m_bOpen) return false;
    m_log.WriteTime(CLogFileHtml::HTML_BOLD | CLogFileHtml::HTML_COURIER);
    m_log.WriteString(_T(" : "), 0);
    if (level == DEBUG_ERROR)
        m_log.WriteString(_T(">> ERROR << "), CLogFileHtml::HTML_BOLD | CLogFileHtml::HTML_COURIER |
                                                  CLogFileHtml::HTML_RED);
    else if (level == DEBUG_WARNING)
        m_log.WriteString(_T(">> WARNING << "),
                          CLogFileHtml::HTML_COURIER | CLogFileHtml::HTML_GREEN);
    // Only DEBUG_IMPORTANT styles the message itself; errors and warnings style just the tag in
    // front.
    m_log.WriteString(EscapeHtml(text), level == DEBUG_IMPORTANT
                                            ? CLogFileHtml::HTML_BOLD | CLogFileHtml::HTML_BLUE
                                            : 0);
    m_log.WriteENDL();
    return true;
}
