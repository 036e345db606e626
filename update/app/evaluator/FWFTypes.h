// What the firmware-file evaluator tells its caller, what it is told of the device,
// and the public keys it trusts.
#pragma once

#include <cstdint>
#include <vector>

enum FWF_ResultCode : int {
    FWF_Success = 0,
    FWF_ErrOther = 1,
    FWF_ErrNotAValidFirmwareFile = 2,
    FWF_ErrFirmwareFileNotCompatible = 3,
    FWF_ErrCompatVersNotSupported = 4,
    FWF_ErrImageTypeNotSupported = 5,
    FWF_ErrParamBlockInvalid = 6,
    FWF_ErrParamVersNotSupported = 7,
    FWF_ErrSigAlgoNotSupported = 8,
};

enum FWF_WarningCode : int {
    FWF_NoWarning = 0,
    FWF_FileOlderThanDeviceFW = 1,
};

// Zero where the device did not say.
struct FWF_DeviceInfo {
    std::uint32_t deviceType = 0;
    std::uint32_t bootloaderVersion = 0;
    std::uint32_t mainFirmwareVersion = 0;
};

// Every pointer points into the caller's file buffer; the names array belongs to the
// evaluator and lasts until its next evaluation.
struct FWF_Output {
    const std::uint8_t* image = nullptr;
    std::uint32_t imageLength = 0;
    const char* versionText = nullptr;
    std::uint16_t nameCount = 0;
    const char* const* names = nullptr;
};

// A firmware-signing public key as the verifier of its algorithm loads it (BER).
struct FWF_TrustedKey {
    std::uint16_t algorithm = 0;
    std::vector<std::uint8_t> key;
};
using FWF_TrustedKeys = std::vector<FWF_TrustedKey>;
