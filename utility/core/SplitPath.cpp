// CSplitPath: the C run-time's path splitter and maker over fixed buffers.
#include "SplitPath.h"

#include <tchar.h>

namespace {

// N comes from the array itself. With 3 places for the drive, "C:" (length 2) fits and the loop
// copies 3 characters, the closing null included. Null counts as an empty text and so clears the
// part.
template <size_t N>
void Copy(TCHAR (&buffer)[N], LPCTSTR text) {
    if (!text) text = _T("");
    const size_t length = _tcslen(text);
    if (length >= N) return;
    for (size_t i = 0; i <= length; ++i) buffer[i] = text[i];
}

}  // namespace

// The initializers zero all four buffers, so the getters give empty texts even without a path.
CSplitPath::CSplitPath(LPCTSTR path) : m_drive(), m_directory(), m_filename(), m_extension() {
    if (path) Split(path);
}

void CSplitPath::Split(LPCTSTR path) {
    if (!path) return;
    _tsplitpath(path, m_drive, m_directory, m_filename, m_extension);
}

void CSplitPath::Make(LPTSTR output) const {
    if (!output) return;
    // The run-time adds a missing colon after the drive, backslash after the directory and dot
    // before the extension.
    _tmakepath(output, m_drive, m_directory, m_filename, m_extension);
}

void CSplitPath::SetDrive(LPCTSTR drive) { Copy(m_drive, drive); }

void CSplitPath::SetDirectory(LPCTSTR directory) { Copy(m_directory, directory); }

void CSplitPath::SetFilename(LPCTSTR filename) { Copy(m_filename, filename); }

void CSplitPath::SetExtension(LPCTSTR extension) { Copy(m_extension, extension); }
