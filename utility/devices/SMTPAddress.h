// A mail address with its friendly name, as a recipient list holds it.
#pragma once

#include <Strovel/StringA.h>

#include "SMTPApi.h"

class SMTP_API CSMTPAddress {
public:
    CSMTPAddress();
    CSMTPAddress(const CSMTPAddress& address);
    CSMTPAddress(const char* pszAddress);
    CSMTPAddress(const Strovel::CStringA& sFriendly, const Strovel::CStringA& sAddress);
    virtual ~CSMTPAddress();
    CSMTPAddress& operator=(const CSMTPAddress& address);

    // "name <address>", or the address alone when there is no name.
    Strovel::CStringA GetRegularFormat() const;

    Strovel::CStringA m_sFriendlyName;
    Strovel::CStringA m_sEmailAddress;
};
