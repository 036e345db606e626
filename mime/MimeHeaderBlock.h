// The header of a mail or of one of its parts: its fields in the order read,
// duplicates kept, and the lookups of the content type and disposition.
#pragma once

#include <memory>
#include <vector>

#include <Strovel/StringA.h>

#include "MimeHeaderLine.h"
#include "win32/types.h"

// The media type of a body, by the beginning of its "Content-Type" value.
enum TMediaType {
    MT_TEXT = 0,
    MT_IMAGE = 1,
    MT_AUDIO = 2,
    MT_VIDEO = 3,  // matched by "vedio": a value beginning with video is MT_OTHER
    MT_APPLICATION = 4,
    MT_MULTIPART = 5,
    MT_MESSAGE = 6,
    MT_OTHER = 7,
};

class CMimeHeaderBlock {
public:
    CMimeHeaderBlock() = default;
    CMimeHeaderBlock(const CMimeHeaderBlock&) = delete;
    CMimeHeaderBlock& operator=(const CMimeHeaderBlock&) = delete;
    virtual ~CMimeHeaderBlock() = default;

    // Removes every line.
    virtual void Clear();
    // The lines' lengths and the blank line that ends the header.
    virtual int GetLength() const;
    // Answers the bytes written, 0 or less when the buffer is too small.
    virtual int Store(BYTE* buffer, int size) const;
    // Appends the lines read; answers the bytes of the header with its blank line
    // (2 for no data), or 0 or less on a line without its CR LF. Blank lines do not
    // end the header until a simple content type has been read.
    virtual int Load(const BYTE* data, int length);

    int GetFieldCount() const { return static_cast<int>(m_lines.size()); }
    const CMimeHeaderLine& GetField(int index) const { return *m_lines[index]; }
    // The first line of that name (ignoring case), or null.
    const CMimeHeaderLine* FindField(const char* name) const;
    // Empty when the field or the parameter is missing.
    Strovel::CStringA GetFieldParameter(const char* field, const char* parameter) const;

    TMediaType GetMediaType() const;
    // The "Content-Type" value up to its "/"; "text" without a "Content-Type" line.
    Strovel::CStringA GetMainType() const;
    Strovel::CStringA GetBoundary() const;
    // The "name" parameter of "Content-Type".
    Strovel::CStringA GetName() const;
    // The "filename" parameter of "Content-Disposition".
    Strovel::CStringA GetFilename() const;

private:
    std::vector<std::unique_ptr<CMimeHeaderLine>> m_lines;
};
