// Little-endian fields of the device protocol read from an archive. Device
// bytes are untrusted: fixed fields take what is there (missing bytes read as
// zero), and a length is checked against the bytes that are really left before
// anything is allocated for it.
#pragma once

#include <afx.h>

class CMessageWire {
public:
    // Reads up to sizeof the field; the bytes missing at the end are zero.
    static BYTE ReadByte(CArchive& ar);
    static WORD ReadWord(CArchive& ar);
    static DWORD ReadDWord(CArchive& ar);
    // Reads and drops up to count bytes.
    static void Skip(CArchive& ar, ULONGLONG count);
    // The bytes left to load behind the archive's position.
    static ULONGLONG Remaining(CArchive& ar);
    // Throws the archive's end-of-file exception when fewer than count bytes
    // are left: a length field that promises more than was received.
    static void RequireRemaining(CArchive& ar, ULONGLONG count);

    static void WriteWord(CArchive& ar, WORD value);
    static void WriteDWord(CArchive& ar, DWORD value);
};
