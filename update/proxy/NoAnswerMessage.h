// A normal-mode text answer such as "OK" or "GRU_DEVBUSY": a 16-bit count and
// that many bytes, no terminator.
#pragma once

#include <vector>

#include "DeviceMessage.h"

// The answer of a device that cannot get ready for an update now.
inline constexpr char kNoBusyAnswer[] = "GRU_DEVBUSY";

class CNoAnswerMessage : public CDeviceMessage {
public:
    // Loading fails (the archive's end-of-file exception) when the count
    // promises more bytes than the message holds; nothing is allocated then.
    void Serialize(CArchive& ar) override;
    int GetKind() const override { return MK_NO_ANSWER; }

    // Replaces the text by a copy of the bytes (at most 65535 are kept: the
    // count is 16 bits).
    void SetBytes(const char* bytes, DWORD length);
    // The bytes (null when there are none) and their count.
    const char* GetText(DWORD& length) const;

private:
    std::vector<char> m_bytes;
};
