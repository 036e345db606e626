/*
 * Turns a printer's reported manufacturer and model into a text identifier: a readable part cut
 * from the joined names, followed by a checksum of the full join, so long names that share their
 * first 20 characters can still give different identifiers.
 */
#include "LanHardwareId.h"

namespace {

constexpr WORD kLow[16] = {0x0000, 0xC0C1, 0xC181, 0x0140, 0xC301, 0x03C0, 0x0280, 0xC241,
                           0xC601, 0x06C0, 0x0780, 0xC741, 0x0500, 0xC5C1, 0xC481, 0x0440};
constexpr WORD kHigh[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                            0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4600};
constexpr int kVisibleCharacters = 20;

}  // namespace

WORD LanHardwareIdChecksum(LPCTSTR text) {
    // The same UTF-16 characters in either width: 8-bit text is the system code
    // page's.
    const CStringW wide(text ? text : _T(""));
    WORD crc = 0;
    for (int i = 0; i < wide.GetLength(); ++i) {
        const BYTE b = static_cast<BYTE>(wide[i] & 0xFF);
        const BYTE index = static_cast<BYTE>((crc ^ b) & 0xFF);
        // From crc 0, the character 'A' (0x41) gives index 0x41 and so kHigh[4] ^ kLow[1], which
        // is 0xF001 ^ 0xC0C1 = 0x30C0.
        crc = static_cast<WORD>((crc >> 8) ^ kHigh[index >> 4] ^ kLow[index & 0xF]);
    }
    return crc;
}

CString LanHardwareId(LPCTSTR manufacturer, LPCTSTR model) {
    const CString whole = CString(manufacturer ? manufacturer : _T("")) + (model ? model : _T(""));
    CString id = whole.Left(kVisibleCharacters);
    id.Replace(_T(' '), _T('_'));
    CString checksum;
    checksum.Format(_T("%04X"), LanHardwareIdChecksum(whole));
    return id + checksum;
}
