/*
 * Keeps an address, mask and gateway as three independent texts, stored as given with no parsing
 * or check, and writes them to the log on request.
 */
#include "IpConfiguration.h"

#include <cstdint>

#include "WifiLog.h"

CIpConfiguration::CIpConfiguration(const CString& ip, const CString& mask, const CString& gateway)
    : m_strIp(ip), m_strMask(mask), m_strGateway(gateway) {}

CIpConfiguration::CIpConfiguration(const CIpConfiguration& other) = default;

CIpConfiguration::~CIpConfiguration() = default;

void CIpConfiguration::Trace() const {
    // The trace names the object by the low 32 bits of its address.
    WifiLog("CIpConfiguration object (0x%08x)",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    // The casts give %s a plain character pointer instead of a CString object.
    WifiLog("m_strIp      = %s", static_cast<LPCSTR>(m_strIp));
    WifiLog("m_strMask    = %s", static_cast<LPCSTR>(m_strMask));
    WifiLog("m_strGateway = %s", static_cast<LPCSTR>(m_strGateway));
}
