/*
 * Reads, measures and writes a mail header as a list of line objects, and answers questions about
 * its content type and disposition. Load appends to the list without clearing it, so a block that
 * is to be reused needs Clear first. The lookups go through FindField, which takes the first line
 * of a name; later duplicates are stored and written back but do not affect the answers.
 */
#include "MimeHeaderBlock.h"

#include <strings.h>

#include <cstring>

namespace {

// Content types after which a blank line ends the header: the devices' mails put
// blank lines inside the header of a multipart mail before the first part's type.
bool EndsHeader(const Strovel::CStringA& mainValue) {
    // The search runs on a lower-case copy and matches anywhere in the value, so "Image/PNG" ends
    // the header through "image".
    Strovel::CStringA lower(mainValue);
    lower.Lower();
    const char* text = lower;
    if (!text) return false;
    for (const char* simple :
         {"image", "text/plain", "application/octet-stream", "application/pdf"})
        if (std::strstr(text, simple)) return true;
    return false;
}

}  // namespace

void CMimeHeaderBlock::Clear() { m_lines.clear(); }

int CMimeHeaderBlock::GetLength() const {
    int length = 2;
    for (const auto& line : m_lines) length += line->GetLength();
    return length;
}

int CMimeHeaderBlock::Store(BYTE* buffer, int size) const {
    int n = 0;
    for (const auto& line : m_lines) {
        // Each line gets only the space left. On failure the lines already written stay in the
        // buffer, so its content is usable only when the answer is positive.
        const int written = line->Store(buffer + n, size - n);
        if (written <= 0) return written;
        n += written;
    }
    if (size - n < 2) return 0;
    buffer[n++] = '\r';
    buffer[n++] = '\n';
    return n;
}

int CMimeHeaderBlock::Load(const BYTE* data, int length) {
    // Answers the length of a blank line though nothing was read, so that missing data does not
    // look like a failure, which is 0 or less.
    if (!data || length <= 0 || data[0] == 0) return 2;
    bool blankLinesInside = true;
    int pos = 0;
    while (pos < length && data[pos] != '\r') {
        auto line = std::make_unique<CMimeHeaderLine>();
        const int consumed = line->Load(data + pos, length - pos);
        // The failing line is not kept, but the lines before it stay in the block.
        if (consumed < 1) return consumed;
        pos += consumed;
        if (::strcasecmp(line->GetName().IsEmpty() ? "" : static_cast<const char*>(line->GetName()),
                         "content-type") == 0 &&
            EndsHeader(line->GetMainValue())) {
            blankLinesInside = false;
        } else if (blankLinesInside && pos + 1 < length && data[pos] == '\r' &&
                   data[pos + 1] == '\n') {
            // Skips a single blank line after a field; a second one in a row leaves a CR at the
            // start of the next line, which ends the loop.
            pos += 2;
        }
        m_lines.push_back(std::move(line));
        if (pos >= length || data[pos] == 0) break;
    }
    // Counts the closing blank line even when the data ended without one, so the answer can exceed
    // length and must be checked before it is used as an offset.
    return pos + 2;
}

const CMimeHeaderLine* CMimeHeaderBlock::FindField(const char* name) const {
    if (!name) return nullptr;
    for (const auto& line : m_lines) {
        const char* own = line->GetName();
        if (::strcasecmp(own ? own : "", name) == 0) return line.get();
    }
    return nullptr;
}

Strovel::CStringA CMimeHeaderBlock::GetFieldParameter(const char* field,
                                                      const char* parameter) const {
    Strovel::CStringA value;
    if (const CMimeHeaderLine* line = FindField(field)) line->GetParameter(parameter, value);
    return value;
}

TMediaType CMimeHeaderBlock::GetMediaType() const {
    const CMimeHeaderLine* line = FindField("Content-Type");
    // Mail without a content type is plain text by the MIME standard, while a line with an empty
    // value is MT_OTHER.
    if (!line) return MT_TEXT;
    const char* value = line->GetValue();
    if (!value) return MT_OTHER;
    // The index becomes the enum value, so the order must follow TMediaType: "multipart/mixed"
    // matches entry 5, MT_MULTIPART.
    static const char* const kTypes[] = {"text",        "image",     "audio",  "vedio",
                                         "application", "multipart", "message"};
    for (int type = MT_TEXT; type < MT_OTHER; ++type)
        if (::strncasecmp(value, kTypes[type], std::strlen(kTypes[type])) == 0)
            return static_cast<TMediaType>(type);
    return MT_OTHER;
}

Strovel::CStringA CMimeHeaderBlock::GetMainType() const {
    const CMimeHeaderLine* line = FindField("Content-Type");
    if (!line) return "text";
    const Strovel::CStringA& value = line->GetValue();
    // The empty test keeps strchr from getting a null pointer. A value without a slash is answered
    // whole; for "text/html" the slash is at 4, so four characters are copied.
    const char* slash = value.IsEmpty() ? nullptr : std::strchr(value, '/');
    if (!slash) return value;
    Strovel::CStringA main;
    if (slash > static_cast<const char*>(value))
        main.Copy(value, static_cast<DWORD>(slash - static_cast<const char*>(value)));
    return main;
}

Strovel::CStringA CMimeHeaderBlock::GetBoundary() const {
    return GetFieldParameter("Content-Type", "boundary");
}

Strovel::CStringA CMimeHeaderBlock::GetName() const {
    return GetFieldParameter("Content-Type", "name");
}

Strovel::CStringA CMimeHeaderBlock::GetFilename() const {
    return GetFieldParameter("Content-Disposition", "filename");
}
