// The printer's 44-byte status record as the agent reads it over USB, over the LAN
// or from the language monitor's shared record, and CStatusRecord, the agent's
// copy of one record with its signature, printing, change and error-class tests.
#pragma once

#include <windows.h>

#include <bit>
#include <cstddef>

#pragma pack(push, 1)
struct DeviceStatusRecord {
    CHAR VqVeskId[4];  // "VESK"; anything else is not a record
    WORD VqVendorId;
    WORD VqProductId;
    CHAR VqSerial[16];          // ASCII, NUL-padded; 16 characters have no terminator
    CHAR VqFirmwareVersion[8];  // ASCII, NUL-padded likewise
    BYTE VqState;
    BYTE VqWifiStatus;
    BYTE VqPrintingState;
    BYTE VqPrintingPassProgress;
    DWORD VqStatus;
    DWORD VqFlowControl;
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(DeviceStatusRecord) == 44);
static_assert(offsetof(DeviceStatusRecord, VqState) == 32);
static_assert(offsetof(DeviceStatusRecord, VqWifiStatus) == 33);
static_assert(offsetof(DeviceStatusRecord, VqPrintingState) == 34);
static_assert(offsetof(DeviceStatusRecord, VqPrintingPassProgress) == 35);
static_assert(offsetof(DeviceStatusRecord, VqStatus) == 36);
static_assert(offsetof(DeviceStatusRecord, VqFlowControl) == 40);

// The maker's USB vendor identifier: the USB search looks for it and the records
// the agent makes up carry it (the language monitor uses the same value).
constexpr WORD VQ_VENDOR_ID = 0x1A5C;
constexpr WORD VQ_DEFAULT_PRODUCT_ID = 42;

constexpr BYTE VQ_READY = 1;
constexpr BYTE VQ_BUSY = 2;
constexpr BYTE VQ_PRINTING = 3;
constexpr BYTE VQ_PRINTING_ALT = 19;
constexpr BYTE VQ_WIFI_READY = 3;

constexpr DWORD VQ_STATUS_CATEGORY_MASK = 0xF8000000;
constexpr DWORD VQ_ERROR_PRINTER = 0x80000000;
constexpr DWORD VQ_ERROR_CONSUMABLE_CARD = 0x40000000;
constexpr DWORD VQ_ERROR_SYSTEM = 0x20000000;
constexpr DWORD VQ_ERROR_FILE = 0x10000000;
constexpr DWORD VQ_ERROR_WIRELESS = 0x08000000;
constexpr DWORD VQ_STATUS_CONNECTION_LOST = 0x80001000;

class CStatusRecord {
public:
    CStatusRecord();
    explicit CStatusRecord(const DeviceStatusRecord& record);
    virtual ~CStatusRecord() = default;
    CStatusRecord(const CStatusRecord&) = default;
    CStatusRecord& operator=(const CStatusRecord&) = default;

    BOOL IsValid() const;
    BYTE GetState() const { return m_record.VqState; }
    BYTE GetWifiStatus() const { return m_record.VqWifiStatus; }
    BYTE GetPrintingState() const { return m_record.VqPrintingState; }
    BYTE GetPassProgress() const { return m_record.VqPrintingPassProgress; }
    DWORD GetStatus() const { return m_record.VqStatus; }
    WORD GetProductId() const { return m_record.VqProductId; }
    // TRUE while the printer prints; *pAlt (when given) then tells state 19 apart.
    BOOL IsPrinting(BOOL* pAlt) const;
    // The change test: every field but the Wi-Fi status and the flow control.
    BOOL Equals(const CStatusRecord& other) const;
    // FALSE without an error category, else TRUE with the highest category bit.
    BOOL GetErrorClass(DWORD* pClass) const;
    static BOOL TestStatusBits(DWORD status);

    const DeviceStatusRecord& Get() const { return m_record; }
    DeviceStatusRecord& Get() { return m_record; }
    // The text fields as text, bounded by their own size ("" when no buffer).
    void GetSerial(LPSTR buffer, size_t cch) const;
    void GetFirmwareVersion(LPSTR buffer, size_t cch) const;

    // The agent's made-up records: the default one of a device that could not be
    // read (state 1 for USB and the shared record, 2 for the LAN) and the one of a
    // LAN printer that does not answer.
    static CStatusRecord MakeDefault(BYTE state);
    static CStatusRecord MakeUnreachable();

private:
    DeviceStatusRecord m_record;
};

// Copies a field of fixed size into a NUL-terminated buffer: at most the field's
// size and the buffer's room, ending at the field's first NUL.
void CopyFixedText(LPSTR buffer, size_t cch, const CHAR* field, size_t fieldSize);
