/*
 * Holds the Wi-Fi settings of an interface as plain values and can write them to the log. The SSID
 * is counted bytes, not a C string: SetSsid stores the bytes with their length, and GetSsid hands
 * both back. The fields are public, so reading cannot rely on SetSsid having been the last writer.
 * Trace goes through GetSsid for that reason.
 */
#include "WiFiParameters.h"

#include <cstdint>
#include <cstring>

#include "WifiLog.h"

CWiFiParameters::CWiFiParameters()
    : m_Ssid{},
      m_eNetworkType(NT_ADHOC),
      m_ucChannelNumber(1),
      m_eProfileType(PT_UNKNOWN),
      m_eEncryptionType(ET_UNKNOWN) {}

CWiFiParameters::CWiFiParameters(const CWiFiParameters& other) = default;
CWiFiParameters& CWiFiParameters::operator=(const CWiFiParameters& other) = default;
CWiFiParameters::~CWiFiParameters() = default;

void CWiFiParameters::SetSsid(const BYTE* ssid, BYTE length) {
    // Clears the whole array so that a short SSID leaves no bytes of a longer earlier one behind
    // it.
    std::memset(m_Ssid.Ssid, 0, sizeof m_Ssid.Ssid);
    // Zeroing the length here also skips the copy below, so a null pointer is never read.
    if (!ssid) length = 0;
    if (length > kMaxSsidLength) length = kMaxSsidLength;
    if (length) std::memcpy(m_Ssid.Ssid, ssid, length);
    m_Ssid.SsidLength = length;
}

BYTE CWiFiParameters::GetSsid(BYTE* buffer) const {
    // Limits the length again because m_Ssid can be written directly; a stored 40 would otherwise
    // read past the 32 bytes.
    BYTE length = m_Ssid.SsidLength > kMaxSsidLength ? kMaxSsidLength : m_Ssid.SsidLength;
    // With a null buffer the method only reports the length.
    if (buffer && length) std::memcpy(buffer, m_Ssid.Ssid, length);
    return length;
}

namespace {

const char* ProfileName(_PROFILE_TYPE type) {
    switch (type) {
        case PT_802_11B:
            return "PT_802_11B";
        case PT_802_11G:
            return "PT_802_11G";
        case PT_802_11BG:
            return "PT_802_11BG";
        default:
            return "PT_UNKNOWN";
    }
}

const char* EncryptionName(_ENCRYPTION_TYPE type) {
    switch (type) {
        case ET_NONE:
            return "ET_NONE";
        case ET_WEP:
            return "ET_WEP";
        case ET_WPA:
            return "ET_WPA";
        default:
            return "ET_UNKNOWN";
    }
}

}  // namespace

void CWiFiParameters::Trace() const {
    // The address is narrowed to unsigned to suit %08x, so a 64-bit build logs only its low 32
    // bits.
    WifiLog("CWiFiParameters object (0x%08x)",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    // Exactly the stored bytes: the SSID has no terminator of its own.
    BYTE bytes[kMaxSsidLength];
    BYTE length = GetSsid(bytes);
    CString ssid;
    ssid.Append(reinterpret_cast<LPCSTR>(bytes), length);
    WifiLog("m_Ssid            = %s", static_cast<LPCSTR>(ssid));
    // Any value other than NT_ADHOC is logged as infrastructure.
    WifiLog("m_eNetworkType    = %s",
            m_eNetworkType != NT_ADHOC ? "NT_INFRASTRUCTURE" : "NT_ADHOC");
    WifiLog("m_ucChannelNumber = %d", static_cast<int>(m_ucChannelNumber));
    WifiLog("m_eProfileType    = %s", ProfileName(m_eProfileType));
    WifiLog("m_eEncryptionType = %s", EncryptionName(m_eEncryptionType));
}
