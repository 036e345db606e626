/*
 * Holds a private copy of one device status record and answers questions from its raw fields. A
 * record is copied whole from a caller or made by one of the two factories, which write the
 * signature so that IsValid accepts it. The other tests do not look at the signature, so IsValid
 * has to be asked first.
 */
#include "StatusRecord.h"

#include <cstring>
#include <initializer_list>

// An all-zero record lacks the signature, so IsValid is FALSE until it is filled.
CStatusRecord::CStatusRecord() { std::memset(&m_record, 0, sizeof m_record); }

CStatusRecord::CStatusRecord(const DeviceStatusRecord& record) {
    std::memcpy(&m_record, &record, sizeof m_record);
}

BOOL CStatusRecord::IsValid() const { return std::memcmp(m_record.VqVeskId, "VESK", 4) == 0; }

BOOL CStatusRecord::IsPrinting(BOOL* pAlt) const {
    BYTE state = m_record.VqState;
    BYTE pass = m_record.VqPrintingState;
    bool printing = state == VQ_PRINTING || state == VQ_PRINTING_ALT ||
                    (state == VQ_READY && (pass == 2 || pass == 5 || pass == 6 || pass == 7));
    if (!printing) return FALSE;
    // When the answer is FALSE, *pAlt keeps the caller's value.
    if (pAlt) *pAlt = state == VQ_PRINTING_ALT;
    return TRUE;
}

BOOL CStatusRecord::Equals(const CStatusRecord& other) const {
    const auto* a = reinterpret_cast<const BYTE*>(&m_record);
    const auto* b = reinterpret_cast<const BYTE*>(&other.m_record);
    // Bytes 0 to 32 (up to the state), then the printing state, the pass progress
    // and the status; the Wi-Fi byte and the flow control are left out.
    return std::memcmp(a, b, 33) == 0 && std::memcmp(a + 34, b + 34, 6) == 0;
}

BOOL CStatusRecord::GetErrorClass(DWORD* pClass) const {
    DWORD category = m_record.VqStatus & VQ_STATUS_CATEGORY_MASK;
    if (!category) return FALSE;
    if (pClass) {
        // The first match wins, so the list order decides when several categories are set.
        for (DWORD bit : {VQ_ERROR_PRINTER, VQ_ERROR_CONSUMABLE_CARD, VQ_ERROR_SYSTEM,
                          VQ_ERROR_FILE, VQ_ERROR_WIRELESS}) {
            if (category & bit) {
                *pClass = bit;
                break;
            }
        }
    }
    return TRUE;
}

// Bit 31 is ignored, so 0x80000000 counts as no status and gives TRUE. Bits 0 to 4, 8 and 9 alone
// give FALSE: 0x300 fails, 0x320 passes through bit 5.
BOOL CStatusRecord::TestStatusBits(DWORD status) {
    if ((status & 0x7FFFFFFF) == 0) return TRUE;
    return (status & 0x7FFFFCE0) != 0;
}

void CopyFixedText(LPSTR buffer, size_t cch, const CHAR* field, size_t fieldSize) {
    if (!buffer || cch == 0) return;
    size_t n = 0;
    while (n < fieldSize && n + 1 < cch && field[n] != '\0') ++n;
    // The field needs no NUL of its own; with cch 8, a longer text is cut to 7 characters.
    std::memcpy(buffer, field, n);
    buffer[n] = '\0';
}

void CStatusRecord::GetSerial(LPSTR buffer, size_t cch) const {
    CopyFixedText(buffer, cch, m_record.VqSerial, sizeof m_record.VqSerial);
}

void CStatusRecord::GetFirmwareVersion(LPSTR buffer, size_t cch) const {
    CopyFixedText(buffer, cch, m_record.VqFirmwareVersion, sizeof m_record.VqFirmwareVersion);
}

CStatusRecord CStatusRecord::MakeDefault(BYTE state) {
    CStatusRecord record;
    DeviceStatusRecord& r = record.m_record;
    std::memcpy(r.VqVeskId, "VESK", 4);
    r.VqVendorId = VQ_VENDOR_ID;
    r.VqProductId = VQ_DEFAULT_PRODUCT_ID;
    std::memset(r.VqSerial, '0', 15);
    std::memcpy(r.VqFirmwareVersion, "1.00 ", 5);
    r.VqState = state;
    return record;
}

// Unlike the default record, this one leaves ids, serial and firmware zero.
CStatusRecord CStatusRecord::MakeUnreachable() {
    CStatusRecord record;
    std::memcpy(record.m_record.VqVeskId, "VESK", 4);
    record.m_record.VqState = VQ_READY;
    record.m_record.VqStatus = VQ_STATUS_CONNECTION_LOST;
    return record;
}
