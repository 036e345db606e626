// The identification record's wire form.
#include "WhoAreYouAnswer.h"

#include <Tracelor.h>

#include <algorithm>
#include <cstring>

#include "MessageWire.h"
#include "TraceModule.h"
#include "Version.h"

namespace {

// Offsets from the start of the payload.
constexpr size_t kOpCode = 6;
constexpr size_t kFlashSize = 8;
constexpr size_t kSdramSize = 10;
constexpr size_t kDeviceType = 12;
constexpr size_t kBootloader = 16;
constexpr size_t kFirmware = 20;
constexpr size_t kTextOffsets = 24;
// The table at 24 holds seven WORD offsets, so the first text can start at 24 + 2 * 7 = 38.
constexpr size_t kTexts = 38;
constexpr size_t kTextCount = 7;
// What the decoder keeps of a record behind its length field.
constexpr size_t kReadBuffer = 192;
// The emulated device's record.
constexpr size_t kWrittenRecord = 200;

// Low byte first: the bytes 34 12 (hex) give 0x1234. There is no bounds check, so the caller must
// make sure that offset + 1 lies inside the record.
WORD WordAt(const BYTE* record, size_t offset) {
    return static_cast<WORD>(record[offset] | (record[offset + 1] << 8));
}

DWORD DWordAt(const BYTE* record, size_t offset) {
    return static_cast<DWORD>(WordAt(record, offset)) |
           (static_cast<DWORD>(WordAt(record, offset + 2)) << 16);
}

void PutWord(BYTE* record, size_t offset, WORD value) {
    record[offset] = static_cast<BYTE>(value & 0xFF);
    record[offset + 1] = static_cast<BYTE>(value >> 8);
}

void PutDWord(BYTE* record, size_t offset, DWORD value) {
    PutWord(record, offset, static_cast<WORD>(value & 0xFFFF));
    PutWord(record, offset + 2, static_cast<WORD>(value >> 16));
}

// Text i of a record of extent bytes: its offset counts from the offset's own
// position.
CString TextAt(const BYTE* record, size_t extent, size_t index) {
    // For text 0 the position is 24; an offset of 14 stored there leads to 24 + 14 = 38.
    size_t position = kTextOffsets + 2 * index;
    // The extent is what was really received, not the buffer's size, so an offset word that is cut
    // off gives an empty text instead of one built from the zero filling.
    if (position + 2 > extent) return CString();
    size_t start = position + WordAt(record, position);
    if (start >= extent) return CString();
    // The search for the terminator stops at the extent, so an unterminated text cannot run on
    // into the bytes behind it.
    const BYTE* end = static_cast<const BYTE*>(std::memchr(record + start, 0, extent - start));
    if (end == nullptr) return CString();
    return CString(reinterpret_cast<const char*>(record + start),
                   static_cast<int>(end - (record + start)));
}

CString Described(const CString& main, const CString& first, const CString& second) {
    CString text;
    text.Format(_T("%s  (%s, %s)"), main.GetString(), first.GetString(), second.GetString());
    return text;
}

CString VersionText(DWORD value) {
    // The high word is the first part, then one byte each: 0x80506 splits into 8, 5 and 6.
    return CVersion(value >> 16, (value >> 8) & 0xFF, value & 0xFF).GetVersionFormatted();
}

}  // namespace

void CWhoAreYouAnswer::SetDeviceType(DWORD value) {
    m_deviceType = value;
    m_strDeviceType = VersionText(value);
}

void CWhoAreYouAnswer::SetBootloaderVersion(DWORD value) {
    m_bootloaderVersion = value;
    m_strBootLoader = VersionText(value);
}

void CWhoAreYouAnswer::SetFirmwareVersion(DWORD value) {
    m_firmwareVersion = value;
    m_strFirmware = VersionText(value);
}

void CWhoAreYouAnswer::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

void CWhoAreYouAnswer::Load(CArchive& ar) {
    // The record as it stands in the payload: its length field, then what
    // follows it.
    BYTE record[sizeof(DWORD) + kReadBuffer] = {};
    DWORD length = CMessageWire::ReadDWord(ar);
    UINT wanted = static_cast<UINT>(std::min<DWORD>(length, kReadBuffer));
    // Read may return less than wanted, and the extent below follows the bytes received: a length
    // of 300 with 60 bytes behind it wants 192, gets 60 and gives an extent of 64.
    UINT got = wanted > 0 ? ar.Read(record + sizeof(DWORD), wanted) : 0;
    // A longer record's tail is dropped unread by the fields.
    if (length > sizeof(DWORD) + kReadBuffer)
        CMessageWire::Skip(ar, length - sizeof(DWORD) - kReadBuffer);
    size_t extent = sizeof(DWORD) + got;

    // The fixed fields need no check against the extent: they end at byte 24, well inside the
    // zero-filled buffer, so those that were not received read as 0.
    m_opCode = WordAt(record, kOpCode);
    m_flashSize = WordAt(record, kFlashSize);
    m_sdramSize = WordAt(record, kSdramSize);
    m_deviceType = DWordAt(record, kDeviceType);
    m_bootloaderVersion = DWordAt(record, kBootloader);
    m_firmwareVersion = DWordAt(record, kFirmware);
    CString texts[kTextCount];
    for (size_t i = 0; i < kTextCount; ++i) texts[i] = TextAt(record, extent, i);
    m_strDeviceType = texts[0];
    // Texts 1 to 3 describe the boot loader and 4 to 6 the firmware. The parentheses are added
    // even when the texts are empty, so a record without texts gives "  (, )" here, not an empty
    // string.
    m_strBootLoader = Described(texts[1], texts[2], texts[3]);
    m_strFirmware = Described(texts[4], texts[5], texts[6]);

    // The format is a narrow one, so the texts are converted to CStringA; these temporaries live
    // until the call has returned.
    TracePrintfA(kDeviceUpdateModule,
                 "Successfully parsed a WhoAreYou answer : "
                 "(flashSize=%u)(sdramSize=%u)(opCode=0x%0X)\n"
                 "(DeviceType=0x%0X)(bootloader=0x%0X)(Firmware=0x%0X)\n"
                 "(strDeviceType=\"%s\")\n(strBootLoader=\"%s\")\n(strFirmware=\"%s\")",
                 m_flashSize, m_sdramSize, m_opCode, m_deviceType, m_bootloaderVersion,
                 m_firmwareVersion, CStringA(m_strDeviceType).GetString(),
                 CStringA(m_strBootLoader).GetString(), CStringA(m_strFirmware).GetString());
}

void CWhoAreYouAnswer::Store(CArchive& ar) const {
    BYTE record[kWrittenRecord] = {};
    PutWord(record, kFlashSize, m_flashSize);
    PutWord(record, kSdramSize, m_sdramSize);
    PutDWord(record, kDeviceType, m_deviceType);
    PutDWord(record, kBootloader, m_bootloaderVersion);
    PutDWord(record, kFirmware, m_firmwareVersion);
    // The empty entries fill the places that Load puts in parentheses. A stored record that is
    // loaded again therefore shows its boot-loader and firmware texts with "  (, )" appended.
    const CStringA texts[kTextCount] = {CStringA(m_strDeviceType),
                                        CStringA(m_strBootLoader),
                                        CStringA(),
                                        CStringA(),
                                        CStringA(m_strFirmware),
                                        CStringA(),
                                        CStringA()};
    size_t position = kTexts;
    for (size_t i = 0; i < kTextCount; ++i) {
        // Room is kept for the terminators of the texts still to come.
        size_t room = kWrittenRecord - position - (kTextCount - i);
        // The first text may take 200 - 38 - 7 = 155 bytes. If it does, the position moves to 194,
        // the other six texts get no room, and their terminators end exactly at 200.
        size_t length = std::min<size_t>(static_cast<size_t>(texts[i].GetLength()), room);
        size_t offsetAt = kTextOffsets + 2 * i;
        PutWord(record, offsetAt, static_cast<WORD>(position - offsetAt));
        // No terminator is copied: the buffer starts zeroed, and stepping length + 1 leaves one
        // zero byte behind the text.
        std::memcpy(record + position, texts[i].GetString(), length);
        position += length + 1;
    }
    // The length is known only after the last text, so it is put in front at the end; it counts
    // its own four bytes too.
    PutDWord(record, 0, static_cast<DWORD>(position));
    ar.Write(record, static_cast<UINT>(position));
}
