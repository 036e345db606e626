/*
 * Holds a MIME entity as a tree: a header, its decoded content and the child parts it owns. Load
 * parses the header, decodes the content up to the first boundary delimiter and leaves the rest to
 * LoadParts, which creates the children and loads them through the same Load. Store goes the other
 * way, encoding the content and writing the children between delimiters, and GetLength adds up the
 * room for that. A child's Load that gives zero or less, or a child's Store that gives a negative
 * number, ends the parent's call with that value.
 */
#include "MimeBody.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "MimeCode.h"
#include "MimeEnvironment.h"
#include "win32/files.h"
#include "win32/errors.h"

namespace {

const BYTE* Search(const BYTE* from, const BYTE* end, const std::string& pattern) {
    // Callers may pass a start at or past the end, as after a delimiter that closes the data; that
    // counts as not found.
    if (from >= end) return nullptr;
    return static_cast<const BYTE*>(::memmem(from, end - from, pattern.data(), pattern.size()));
}

// The index of the CR of the next CR LF at or after from, or -1.
int FindLineEnd(const BYTE* data, int from, int length) {
    const BYTE* end = Search(data + from, data + length, "\r\n");
    return end ? static_cast<int>(end - data) : -1;
}

// The piece size of content writes to a file.
constexpr DWORD kWritePiece = 512;

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueFile = std::unique_ptr<void, HandleCloser>;

}  // namespace

CMimeBody::~CMimeBody() = default;

void CMimeBody::FreeContent() {
    m_content.reset();
    m_nContentLength = 0;
}

void CMimeBody::Clear() {
    m_parts.clear();
    FreeContent();
    CMimeHeaderBlock::Clear();
}

// The holder is emptied first, so a body without content does not leave old bytes in it.
void CMimeBody::GetContent(Strovel::CStringB& content) const {
    content.Empty();
    if (m_nContentLength > 0) content.Copy(m_content.get(), static_cast<DWORD>(m_nContentLength));
}

int CMimeBody::GetLength() const {
    int length = CMimeHeaderBlock::GetLength();
    std::unique_ptr<CMimeCodeBase> coding =
        CMimeEnvironment::CreateTransferCoding(GetFieldValueOrNull("Content-Transfer-Encoding"));
    coding->SetInput(m_content.get(), m_nContentLength, true);
    length += coding->GetEncodeLength();
    if (m_parts.empty()) return length;
    const int boundary = static_cast<int>(GetBoundary().StrLen());
    // The 6 is CR LF and "--" before the boundary and CR LF after it; the closing delimiter has
    // "--" more, hence 8. A boundary of 10 characters costs 16 per part and 18 at the end. Store
    // may take back a CR LF before the first part, so its result can be two bytes shorter.
    for (const auto& part : m_parts) length += boundary + 6 + part->GetLength();
    return length + boundary + 8;
}

int CMimeBody::Store(BYTE* buffer, int size) const {
    int n = CMimeHeaderBlock::Store(buffer, size);
    if (n <= 0) return n;
    std::unique_ptr<CMimeCodeBase> coding =
        CMimeEnvironment::CreateTransferCoding(GetFieldValueOrNull("Content-Transfer-Encoding"));
    coding->SetInput(m_content.get(), m_nContentLength, true);
    n += coding->Encode(buffer + n, size - n);
    if (m_parts.empty()) return n;
    const Strovel::CStringA boundary = GetBoundary();
    if (boundary.IsEmpty()) return -1;
    const int boundaryLength = static_cast<int>(boundary.StrLen());
    bool first = true;
    for (const auto& part : m_parts) {
        // Parts that no longer fit are left out and the count so far is still returned, so the
        // buffer should be sized with GetLength.
        if (size - n < boundaryLength + 6) break;
        // The CR LF that ends the text before the first part is the delimiter's own.
        if (first && n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') n -= 2;
        first = false;
        const std::string delimiter =
            std::string("\r\n--") + static_cast<const char*>(boundary) + "\r\n";
        std::memcpy(buffer + n, delimiter.data(), delimiter.size());
        n += static_cast<int>(delimiter.size());
        const int written = part->Store(buffer + n, size - n);
        if (written < 0) return written;
        n += written;
    }
    if (size - n >= boundaryLength + 8) {
        const std::string closing =
            std::string("\r\n--") + static_cast<const char*>(boundary) + "--\r\n";
        std::memcpy(buffer + n, closing.data(), closing.size());
        n += static_cast<int>(closing.size());
    }
    return n;
}

const char* CMimeBody::GetFieldValueOrNull(const char* field) const {
    const CMimeHeaderLine* line = FindField(field);
    return line ? static_cast<const char*>(line->GetValue()) : nullptr;
}

int CMimeBody::Load(const BYTE* data, int length) {
    if (!data || length < 0) length = 0;
    const int header = CMimeHeaderBlock::Load(data, length);
    if (header <= 0) return header;
    FreeContent();

    // A header that ends without its blank line, or no data at all, still leaves
    // the content inside the bytes held.
    const int contentStart = std::min(header, length);
    int contentEnd = length;
    const bool multipart = GetMediaType() == MT_MULTIPART;
    const Strovel::CStringA boundary = multipart ? GetBoundary() : Strovel::CStringA();
    std::string delimiter;
    if (!boundary.IsEmpty()) {
        // A multipart nested too deeply gives 0, which the callers above pass on, so the whole
        // load ends with 0. The limit bounds the recursion between Load and LoadParts.
        if (m_nDepth >= kMaxDepth) return 0;
        delimiter = std::string("\r\n--") + static_cast<const char*>(boundary);
        // Starts two bytes early because the delimiter's CR LF may be the one that ends the
        // header. With content starting at 100 and a match at 98, contentEnd is 100 and the
        // content is empty; a match at 150 gives 152, so the text before the first part keeps its
        // CR LF, which Store takes off again.
        const BYTE* first = Search(data + std::max(contentStart - 2, 0), data + length, delimiter);
        if (first) contentEnd = static_cast<int>(first - data) + 2;
    }

    if (contentEnd > contentStart) {
        std::unique_ptr<CMimeCodeBase> coding = CMimeEnvironment::CreateTransferCoding(
            GetFieldValueOrNull("Content-Transfer-Encoding"));
        coding->SetInput(data + contentStart, contentEnd - contentStart, false);
        const int size = coding->GetDecodeLength();
        // The extra byte holds a closing zero that m_nContentLength does not count.
        std::unique_ptr<BYTE[]> content(new BYTE[static_cast<size_t>(size) + 1]);
        const int decoded = coding->Decode(content.get(), size);
        if (decoded < 0) return decoded;
        content[decoded] = 0;
        m_content = std::move(content);
        m_nContentLength = decoded;
    }

    if (contentEnd >= length) return contentEnd;
    if (delimiter.empty()) return length;
    return LoadParts(data, length, contentEnd, delimiter);
}

int CMimeBody::LoadParts(const BYTE* data, int length, int contentEnd,
                         const std::string& delimiter) {
    const BYTE* end = data + length;
    // Steps back over the CR LF that Load counted as content, to find the same first delimiter
    // again.
    const BYTE* found = Search(data + std::max(contentEnd - 2, 0), end, delimiter);
    while (found) {
        const int after = static_cast<int>(found - data) + static_cast<int>(delimiter.size());
        const int lineEnd = FindLineEnd(data, after, length);
        if (lineEnd < 0) return length;
        // The closing delimiter ends the parts; text after its line is not read, and the result is
        // the offset just past that line.
        if (after + 2 <= length && data[after] == '-' && data[after + 1] == '-') return lineEnd + 2;
        const int partStart = lineEnd + 2;
        // The next delimiter may begin with the CR LF that ends this one: an empty part.
        const BYTE* next = Search(data + lineEnd, end, delimiter);
        // When the next delimiter shares this line's CR LF, next lies two bytes before partStart,
        // and max keeps the length at 0 instead of -2. Without a next delimiter the part takes the
        // rest of the data.
        const int partEnd = next ? std::max(static_cast<int>(next - data), partStart) : length;
        const BYTE* partData = data + partStart;
        const int partLength = partEnd - partStart;

        // Parsed once just to learn the main type, which decides the class of the part; the part's
        // own Load then parses the header again.
        CMimeHeaderBlock header;
        header.Load(partData, partLength);
        CMimeBody* part = CreatePart(header.GetMainType());
        const int loaded = part->Load(partData, partLength);
        if (loaded <= 0) {
            // CreatePart has already put the part into the list, so a failed one is taken out; the
            // parts loaded before it stay.
            ErasePart(part);
            return loaded;
        }
        found = next;
    }
    return length;
}

bool CMimeBody::WriteContentToFile(const WCHAR* path) const {
    // Empty content counts as success, and no file is created or truncated.
    if (m_nContentLength <= 0) return true;
    UniqueFile file(::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // INVALID_HANDLE_VALUE is not null, so without the release the closer would be called on
        // it.
        file.release();
        return false;
    }
    // 1300 bytes go out as 512, 512 and 276. A short write counts as failure, and what was written
    // until then stays in the file.
    for (int offset = 0; offset < m_nContentLength;) {
        const DWORD piece =
            std::min<DWORD>(kWritePiece, static_cast<DWORD>(m_nContentLength - offset));
        DWORD written = 0;
        if (!::WriteFile(file.get(), m_content.get() + offset, piece, &written, nullptr) ||
            written != piece)
            return false;
        offset += static_cast<int>(piece);
    }
    return true;
}

CMimeBody* CMimeBody::CreatePart(const char* mediaType, CMimeBody* before) {
    std::unique_ptr<CMimeBody> part = CMimeEnvironment::CreateBodyForType(mediaType);
    // Set before the part is loaded, because its Load checks the depth.
    part->m_nDepth = m_nDepth + 1;
    CMimeBody* made = part.get();
    // A null before, or one that is not a part of this body, matches nothing and the new part goes
    // to the end. The list owns it; the returned pointer is valid until the part is erased or the
    // body cleared.
    auto at = std::find_if(m_parts.begin(), m_parts.end(),
                           [before](const auto& p) { return before && p.get() == before; });
    m_parts.insert(at, std::move(part));
    return made;
}

void CMimeBody::ErasePart(CMimeBody* part) {
    std::erase_if(m_parts, [part](const auto& p) { return p.get() == part; });
}

// Appends the leaves in document order without emptying the list first. A multipart does not list
// itself, so one without parts adds nothing and gives 0. The pointers stay owned by the tree.
int CMimeBody::GetBodyPartList(CBodyList& list) {
    if (GetMediaType() != MT_MULTIPART) {
        list.push_back(this);
        return 1;
    }
    int appended = 0;
    for (const auto& part : m_parts) appended += part->GetBodyPartList(list);
    return appended;
}
