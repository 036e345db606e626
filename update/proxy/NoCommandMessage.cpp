// The normal-mode command's wire form.
#include "NoCommandMessage.h"

#include <cstring>

void CNoCommandMessage::SetBytes(const char* bytes, DWORD length) {
    if (bytes == nullptr) length = 0;
    m_bytes.assign(bytes, bytes + length);
}

bool CNoCommandMessage::Is(const char* command) const {
    // Both lengths are tested before memcmp, which therefore reads six bytes only where six exist.
    return m_bytes.size() == kNoCommandLength && std::strlen(command) == kNoCommandLength &&
           std::memcmp(m_bytes.data(), command, kNoCommandLength) == 0;
}

void CNoCommandMessage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (!m_bytes.empty()) ar.Write(m_bytes.data(), GetLength());
        return;
    }
    // Zeros stay where a short message has no bytes; Is then matches no command, because its text
    // has six non-zero characters.
    std::vector<char> bytes(kNoCommandLength, 0);
    ar.Read(bytes.data(), kNoCommandLength);
    m_bytes.swap(bytes);
}
