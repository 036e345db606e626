// A normal-mode command: six ASCII characters, nothing else on the wire.
#pragma once

#include <vector>

#include "DeviceMessage.h"

// The command that asks the running firmware for its identification.
inline constexpr char kNoWhoAreYouCommand[] = "l2tstW";
// The command that asks it to restart into its boot loader for an update.
inline constexpr char kNoGetReadyCommand[] = "l2tstU";
inline constexpr DWORD kNoCommandLength = 6;

class CNoCommandMessage : public CDeviceMessage {
public:
    // Stores the bytes as they are; loads exactly six (missing ones read as
    // zero).
    void Serialize(CArchive& ar) override;
    int GetKind() const override { return MK_NO_COMMAND; }

    // Replaces the command by a copy of the bytes.
    void SetBytes(const char* bytes, DWORD length);
    const char* GetBytes() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    DWORD GetLength() const { return static_cast<DWORD>(m_bytes.size()); }
    // Whether the command is exactly this six-character text.
    bool Is(const char* command) const;

private:
    std::vector<char> m_bytes;
};
