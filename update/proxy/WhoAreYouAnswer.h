// The device's identification record, the payload of the answer to WHO_ARE_YOU:
// memory sizes, op-code, device type, boot-loader and firmware versions as
// numbers, and the texts that describe them.
#pragma once

#include "MessagePayload.h"

class CWhoAreYouAnswer : public CMessagePayload {
public:
    // Reading keeps at most the first 196 bytes of the record (its length
    // field included) and never reads past the message; a text whose offset
    // leaves the record, or that is not terminated inside it, reads as empty.
    // Writing is the emulated device's form: texts of the device type, the
    // boot loader and the firmware, the op-code not carried.
    void Serialize(CArchive& ar) override;

    // Each stores the number and, as the matching text, its version text.
    void SetDeviceType(DWORD value);
    void SetBootloaderVersion(DWORD value);
    void SetFirmwareVersion(DWORD value);

    WORD GetFlashSize() const { return m_flashSize; }
    WORD GetSdramSize() const { return m_sdramSize; }
    WORD GetOpCode() const { return m_opCode; }
    DWORD GetDeviceType() const { return m_deviceType; }
    DWORD GetBootloaderVersion() const { return m_bootloaderVersion; }
    DWORD GetFirmwareVersion() const { return m_firmwareVersion; }
    const CString& GetDeviceTypeText() const { return m_strDeviceType; }
    const CString& GetBootloaderText() const { return m_strBootLoader; }
    const CString& GetFirmwareText() const { return m_strFirmware; }

private:
    void Load(CArchive& ar);
    void Store(CArchive& ar) const;

    WORD m_flashSize = 0;
    WORD m_sdramSize = 0;
    WORD m_opCode = 0;
    DWORD m_deviceType = 0;
    DWORD m_bootloaderVersion = 0;
    DWORD m_firmwareVersion = 0;
    CString m_strDeviceType;
    CString m_strBootLoader;
    CString m_strFirmware;
};
