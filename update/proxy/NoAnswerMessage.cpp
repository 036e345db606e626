// The normal-mode text answer's wire form.
#include "NoAnswerMessage.h"

#include "MessageWire.h"

void CNoAnswerMessage::SetBytes(const char* bytes, DWORD length) {
    if (bytes == nullptr) length = 0;
    // Without this cut, the cast to WORD in Serialize would wrap: 65536 bytes would be announced
    // with a count of 0.
    if (length > 0xFFFF) length = 0xFFFF;
    m_bytes.assign(bytes, bytes + length);
}

const char* CNoAnswerMessage::GetText(DWORD& length) const {
    length = static_cast<DWORD>(m_bytes.size());
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

void CNoAnswerMessage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CMessageWire::WriteWord(ar, static_cast<WORD>(m_bytes.size()));
        if (!m_bytes.empty()) ar.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size()));
        return;
    }
    WORD length = CMessageWire::ReadWord(ar);
    CMessageWire::RequireRemaining(ar, length);
    // Filled apart from m_bytes and swapped in last, so a load that throws keeps the old text.
    std::vector<char> bytes(length);
    if (length > 0) ar.Read(bytes.data(), length);
    m_bytes.swap(bytes);
}
