// The firmware image's wire form.
#include "FirmwareImage.h"

#include "MessageWire.h"

void CFirmwareImage::SetData(const BYTE* bytes, DWORD length) {
    if (bytes == nullptr) length = 0;
    m_bytes.assign(bytes, bytes + length);
}

void CFirmwareImage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CMessageWire::WriteDWord(ar, GetLength());
        if (!m_bytes.empty()) ar.Write(m_bytes.data(), GetLength());
        return;
    }
    DWORD length = CMessageWire::ReadDWord(ar);
    CMessageWire::RequireRemaining(ar, length);
    // The bytes go into a fresh vector that is swapped in last, so an exception from the length
    // check or from the read leaves the image held before as it was.
    std::vector<BYTE> bytes(length);
    if (length > 0) ar.Read(bytes.data(), length);
    m_bytes.swap(bytes);
}
