/*
 * Reads one header field from raw mail bytes, answers questions about its value and writes it
 * back. Load finds where the field ends, folded lines included, and then decodes its value. The
 * parameter methods search that decoded text, while GetLength and Store encode it again with the
 * coding chosen by the same name and the charset Load kept. A failed Load leaves all three texts
 * empty, as they are cleared first and filled only once the whole field is found.
 */
#include "MimeHeaderLine.h"

#include <strings.h>

#include <cstring>
#include <memory>

#include "FieldCode.h"
#include "MimeChar.h"
#include "MimeEnvironment.h"

namespace {

// The index of the CR of the next CR LF at or after from, or -1.
int FindLineEnd(const BYTE* data, int from, int length) {
    // Stops one byte short of the end, so the byte after a CR can be read; a CR without its LF is
    // passed over.
    for (int i = from; i + 1 < length; ++i) {
        const void* cr = std::memchr(data + i, '\r', length - 1 - i);
        if (!cr) return -1;
        i = static_cast<int>(static_cast<const BYTE*>(cr) - data);
        if (data[i + 1] == '\n') return i;
    }
    return -1;
}

}  // namespace

int CMimeHeaderLine::Load(const BYTE* data, int length) {
    m_name.Empty();
    m_value.Empty();
    m_charset.Empty();
    if (!data || length <= 0) return 0;

    // Lines that begin with white space belong to no field: skipped.
    int pos = 0;
    while (pos < length && CMimeChar::IsSpace(data[pos])) {
        if (data[pos] == '\r') return 0;
        const int end = FindLineEnd(data, pos, length);
        if (end < 0) return 0;
        pos = end + 2;
    }
    if (pos >= length) return 0;

    // Without a colon the name stays empty and the whole line is the value: "--b" gives the value
    // "--b".
    int valueStart = pos;
    int nameLength = 0;
    for (int i = pos; i < length && data[i] != '\r' && data[i] != '\n'; ++i) {
        if (data[i] == ':') {
            nameLength = i - pos;
            valueStart = i + 1;
            break;
        }
    }
    while (valueStart < length && (data[valueStart] == ' ' || data[valueStart] == '\t'))
        ++valueStart;

    int end = FindLineEnd(data, valueStart, length);
    if (end < 0) return 0;
    // A line that begins with a space or tab continues the field. In "To: a\r\n\tb\r\n" the value
    // starts at 4 and the end moves from 5 to 9: five raw bytes, 11 consumed.
    while (end + 2 < length && (data[end + 2] == ' ' || data[end + 2] == '\t')) {
        const int next = FindLineEnd(data, end + 2, length);
        if (next < 0) return 0;
        end = next;
    }

    AssignText(m_name, reinterpret_cast<const char*>(data + pos), static_cast<size_t>(nameLength));
    // The name picks the coding, so it must be assigned first.
    std::unique_ptr<CFieldCodeBase> coding = CMimeEnvironment::CreateFieldCoding(m_name);
    const int rawLength = end - valueStart;
    coding->SetInput(reinterpret_cast<const char*>(data + valueStart), rawLength, false);
    const int size = coding->GetDecodeLength();
    std::unique_ptr<char[]> decoded(new char[size + 1]);
    const int n = coding->Decode(reinterpret_cast<BYTE*>(decoded.get()), size);
    decoded[n] = 0;
    // Assigned as a C string: a zero byte in the decoded text ends the value.
    m_value = decoded.get();
    m_charset = coding->GetCharset();
    return end + 2;
}

Strovel::CStringA CMimeHeaderLine::GetMainValue() const {
    const char* value = m_value;
    const char* semicolon = value ? std::strchr(value, ';') : nullptr;
    // With no semicolon the value is returned whole, trailing blanks included.
    if (!semicolon) return m_value;
    const char* end = semicolon;
    while (end > value && (end[-1] == ' ' || end[-1] == '\t')) --end;
    Strovel::CStringA main;
    if (end > value) main.Copy(value, static_cast<DWORD>(end - value));
    return main;
}

bool CMimeHeaderLine::GetParameter(const char* name, Strovel::CStringA& result) const {
    result.Empty();
    const char* value = m_value;
    if (!value || !name) return false;
    const size_t nameLength = std::strlen(name);
    const char* p = std::strchr(value, ';');
    while (p) {
        while (*p == ';' || CMimeChar::IsSpace(static_cast<unsigned char>(*p))) ++p;
        const char* equals = std::strchr(p, '=');
        if (!equals) return false;
        const char* start = equals + 1;
        const char* inner = start;
        const char* innerEnd;
        const char* end;
        const char* closing = *start == '"' ? std::strchr(start + 1, '"') : nullptr;
        if (closing) {
            inner = start + 1;
            innerEnd = closing;
            end = closing + 1;
        } else {
            end = start;
            while (*end && static_cast<unsigned char>(*end) >= '!' &&
                   !CMimeChar::IsSpecial(static_cast<unsigned char>(*end)))
                ++end;
            innerEnd = end;
        }
        // The character after the name must be a blank or "=", so that "file" does not match
        // "filename=".
        if (::strncasecmp(p, name, nameLength) == 0 &&
            (CMimeChar::IsSpace(static_cast<unsigned char>(p[nameLength])) ||
             p[nameLength] == '=')) {
            if (innerEnd > inner) result.Copy(inner, static_cast<DWORD>(innerEnd - inner));
            return true;
        }
        // The end lies beyond the "=" just found, so each pass advances and the loop ends.
        p = end;
    }
    return false;
}

int CMimeHeaderLine::GetLength() const {
    std::unique_ptr<CFieldCodeBase> coding = CMimeEnvironment::CreateFieldCoding(m_name);
    coding->SetInput(m_value, static_cast<int>(m_value.StrLen()), true);
    coding->SetCharset(m_charset);
    return static_cast<int>(m_name.StrLen()) + 4 + coding->GetEncodeLength();
}

int CMimeHeaderLine::Store(BYTE* buffer, int size) const {
    const int nameLength = static_cast<int>(m_name.StrLen());
    if (!buffer || size < nameLength + 4) return 0;
    int n = 0;
    // An empty name may have no buffer to copy from.
    if (nameLength) std::memcpy(buffer, static_cast<const char*>(m_name), nameLength);
    n += nameLength;
    buffer[n++] = ':';
    buffer[n++] = ' ';
    std::unique_ptr<CFieldCodeBase> coding = CMimeEnvironment::CreateFieldCoding(m_name);
    coding->SetInput(m_value, static_cast<int>(m_value.StrLen()), true);
    coding->SetCharset(m_charset);
    // Two bytes are held back for the CR LF: with the name "To" and a size of 20, n is 4 and the
    // value may take 14.
    n += coding->Encode(buffer + n, size - n - 2);
    buffer[n++] = '\r';
    buffer[n++] = '\n';
    return n;
}
