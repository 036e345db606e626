// A body of a mail: its header, its content decoded once when loaded, and its
// parts when it is a multipart body.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <Strovel/StringB.h>

#include "MimeHeaderBlock.h"
#include "win32/types.h"

class CMimeBody;
using CBodyList = std::vector<CMimeBody*>;

class CMimeBody : public CMimeHeaderBlock {
public:
    // Deeper multipart nesting than this fails to load.
    static constexpr int kMaxDepth = 32;

    CMimeBody() = default;
    ~CMimeBody() override;

    // Deletes the parts, frees the content and removes the lines.
    void Clear() override;
    int GetLength() const override;
    // Answers the bytes written, 0 or less when the buffer is too small, -1 for a
    // body with parts but no boundary.
    int Store(BYTE* buffer, int size) const override;
    // Answers the bytes consumed, or 0 or less when the header or a part fails;
    // parts loaded before a failing part stay.
    int Load(const BYTE* data, int length) override;

    // The decoded content; a zero byte the length does not count follows it.
    const BYTE* GetContentData() const { return m_content.get(); }
    int GetContentLength() const { return m_nContentLength; }
    void GetContent(Strovel::CStringB& content) const;
    // Creates or empties the file and writes the content to it; true for an empty
    // content without touching the file. False when the file cannot be opened or a
    // write fails.
    bool WriteContentToFile(const WCHAR* path) const;

    // A new body for the media type (see CMimeEnvironment::CreateBodyForType),
    // inserted before the given part, or at the end for none.
    CMimeBody* CreatePart(const char* mediaType, CMimeBody* before = nullptr);
    // Removes that part and deletes it.
    void ErasePart(CMimeBody* part);
    int GetPartCount() const { return static_cast<int>(m_parts.size()); }
    CMimeBody* GetPart(int index) const { return m_parts[index].get(); }
    // A multipart body appends the leaves of its parts in order; any other body
    // appends itself. Answers the number appended.
    int GetBodyPartList(CBodyList& list);

private:
    void FreeContent();
    const char* GetFieldValueOrNull(const char* field) const;
    int LoadParts(const BYTE* data, int length, int contentEnd, const std::string& delimiter);

    std::unique_ptr<BYTE[]> m_content;
    int m_nContentLength = 0;
    std::vector<std::unique_ptr<CMimeBody>> m_parts;
    int m_nDepth = 0;  // of multipart nesting above this body
};
