// The printer's 44-byte status record as the agent reads it over USB, over the LAN
// or from the language monitor's shared record, and CStatusRecord, the agent's
// copy of one record with its signature, printing, change and error-class tests.
#pragma once

#include <windows.h>

// The record and its values are the agent's contract with the language monitor:
// both sides read and write the same bytes.
#include "MonitorAgentContract.h"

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
