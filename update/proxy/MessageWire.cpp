// Bounded reading of the device protocol's fields.
#include "MessageWire.h"

namespace {

template <typename T>
T ReadLittleEndian(CArchive& ar) {
    BYTE bytes[sizeof(T)] = {};
    ar.Read(bytes, sizeof(T));
    T value = 0;
    for (size_t i = sizeof(T); i-- > 0;) value = static_cast<T>((value << 8) | bytes[i]);
    return value;
}

}  // namespace

BYTE CMessageWire::ReadByte(CArchive& ar) { return ReadLittleEndian<BYTE>(ar); }

WORD CMessageWire::ReadWord(CArchive& ar) { return ReadLittleEndian<WORD>(ar); }

DWORD CMessageWire::ReadDWord(CArchive& ar) { return ReadLittleEndian<DWORD>(ar); }

void CMessageWire::Skip(CArchive& ar, ULONGLONG count) {
    BYTE sink[256];
    while (count > 0) {
        UINT step = count < sizeof(sink) ? static_cast<UINT>(count) : sizeof(sink);
        UINT got = ar.Read(sink, step);
        if (got == 0) return;
        count -= got;
    }
}

ULONGLONG CMessageWire::Remaining(CArchive& ar) {
    // A loading archive's Flush gives its buffered bytes back to the file, so
    // the file's own position then tells what is left.
    ar.Flush();
    CFile* file = ar.GetFile();
    ULONGLONG length = file->GetLength();
    ULONGLONG position = file->GetPosition();
    return position < length ? length - position : 0;
}

void CMessageWire::RequireRemaining(CArchive& ar, ULONGLONG count) {
    if (Remaining(ar) < count) AfxThrowArchiveException(CArchiveException::endOfFile);
}

void CMessageWire::WriteWord(CArchive& ar, WORD value) { ar << value; }

void CMessageWire::WriteDWord(CArchive& ar, DWORD value) { ar << value; }
