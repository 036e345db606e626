/*
 * Holds the step both modes' identification exchanges end with: one decoded answer is spread over
 * the caller's seven outputs, after its checks passed, so a failed exchange leaves them untouched.
 */
#include "DeviceControl.h"

#include "WhoAreYouAnswer.h"

CDeviceControl::~CDeviceControl() = default;

void CDeviceControl::CopyIdentification(const CWhoAreYouAnswer& answer, CString& deviceType,
                                        CString& firmware, CString& bootloader, DWORD& ulDeviceType,
                                        DWORD& ulBootloader, DWORD& ulFirmware, WORD& opCode) {
    deviceType = answer.GetDeviceTypeText();
    firmware = answer.GetFirmwareText();
    bootloader = answer.GetBootloaderText();
    ulDeviceType = answer.GetDeviceType();
    // From here the boot loader precedes the firmware, unlike the texts; swapped arguments of one
    // type would still compile.
    ulBootloader = answer.GetBootloaderVersion();
    ulFirmware = answer.GetFirmwareVersion();
    opCode = answer.GetOpCode();
}
