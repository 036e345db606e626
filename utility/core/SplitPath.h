// CSplitPath: a path split into its drive, directory, file name and extension,
// each kept in a fixed buffer of the C run-time's size.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CSplitPath {
public:
    // Splits the path when it is not null; the parts stay empty otherwise.
    explicit CSplitPath(LPCTSTR path = nullptr);
    CSplitPath(const CSplitPath& other) = default;
    CSplitPath& operator=(const CSplitPath& other) = default;

    // A path the splitter refuses (a part longer than its buffer) leaves every
    // part empty.
    void Split(LPCTSTR path);
    // Joins the parts into output, a buffer of _MAX_PATH characters.
    void Make(LPTSTR output) const;

    // A text longer than its buffer (drive 2 characters, the others 255) is not
    // taken and the part keeps its text.
    void SetDrive(LPCTSTR drive);
    void SetDirectory(LPCTSTR directory);
    void SetFilename(LPCTSTR filename);
    void SetExtension(LPCTSTR extension);

    // Valid while the object lives.
    LPCTSTR GetDrive() const { return m_drive; }
    LPCTSTR GetDirectory() const { return m_directory; }
    LPCTSTR GetFilename() const { return m_filename; }
    LPCTSTR GetExtension() const { return m_extension; }

private:
    TCHAR m_drive[_MAX_DRIVE];
    TCHAR m_directory[_MAX_DIR];
    TCHAR m_filename[_MAX_FNAME];
    TCHAR m_extension[_MAX_EXT];
};
