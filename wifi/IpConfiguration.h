// One address of an interface: address, mask and gateway in dotted decimal (the
// gateway may be empty).
#pragma once

#include <afx.h>

#include "WifiTypes.h"

class AIRBRACK_CLASS CIpConfiguration {
public:
    CIpConfiguration(const CString& ip, const CString& mask, const CString& gateway);
    CIpConfiguration(const CIpConfiguration& other);
    CIpConfiguration& operator=(const CIpConfiguration& other) = default;
    virtual ~CIpConfiguration();

    void Trace() const;

    CString m_strIp;
    CString m_strMask;
    CString m_strGateway;
};
