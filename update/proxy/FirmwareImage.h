// The firmware image that an upload request carries: its length, then its
// bytes.
#pragma once

#include <vector>

#include "MessagePayload.h"

class CFirmwareImage : public CMessagePayload {
public:
    // Reading fails (the archive's end-of-file exception) when the length
    // promises more bytes than the message holds; nothing is allocated then.
    void Serialize(CArchive& ar) override;

    // Replaces the image by a copy of the bytes.
    void SetData(const BYTE* bytes, DWORD length);
    const BYTE* GetData() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    DWORD GetLength() const { return static_cast<DWORD>(m_bytes.size()); }

private:
    std::vector<BYTE> m_bytes;
};
