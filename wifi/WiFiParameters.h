// The Wi-Fi state of one interface: SSID, network type, channel, profile and
// encryption. Owned by its CNetworkInterface, which reads and writes the fields.
#pragma once

#include <afx.h>

#include "WifiTypes.h"

// The SSID: 32 bytes, zero-filled, then its length (0 to 32).
struct WIFI_SSID {
    BYTE Ssid[32];
    BYTE SsidLength;
};

class AIRBRACK_CLASS CWiFiParameters {
public:
    static constexpr BYTE kMaxSsidLength = 32;

    CWiFiParameters();
    CWiFiParameters(const CWiFiParameters& other);
    CWiFiParameters& operator=(const CWiFiParameters& other);
    virtual ~CWiFiParameters();

    // Stores length bytes (at most 32: a longer length is cut to 32; a null
    // pointer stores an empty SSID).
    void SetSsid(const BYTE* ssid, BYTE length);
    // Copies the stored bytes into buffer (room for 32) and returns their number.
    BYTE GetSsid(BYTE* buffer) const;
    void Trace() const;

    WIFI_SSID m_Ssid;
    _NETWORK_TYPE m_eNetworkType;
    DWORD m_ucChannelNumber;  // an unsigned byte value
    _PROFILE_TYPE m_eProfileType;
    _ENCRYPTION_TYPE m_eEncryptionType;
};
