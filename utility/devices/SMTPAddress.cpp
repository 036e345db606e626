/*
 * Holds a mail address with an optional friendly name and joins the two into the form used in mail
 * headers.
 */
#include "SMTPAddress.h"

CSMTPAddress::CSMTPAddress() = default;

CSMTPAddress::CSMTPAddress(const CSMTPAddress& address)
    : m_sFriendlyName(address.m_sFriendlyName), m_sEmailAddress(address.m_sEmailAddress) {}

// A null pointer becomes an empty address; the friendly name stays empty.
CSMTPAddress::CSMTPAddress(const char* pszAddress)
    : m_sEmailAddress(pszAddress ? pszAddress : "") {}

CSMTPAddress::CSMTPAddress(const Strovel::CStringA& sFriendly, const Strovel::CStringA& sAddress)
    : m_sFriendlyName(sFriendly), m_sEmailAddress(sAddress) {}

CSMTPAddress::~CSMTPAddress() = default;

CSMTPAddress& CSMTPAddress::operator=(const CSMTPAddress& address) {
    m_sFriendlyName = address.m_sFriendlyName;
    m_sEmailAddress = address.m_sEmailAddress;
    return *this;
}

// With the name "Lab" and the address "x" the result is "Lab <x>"; an empty name drops the
// brackets too.
Strovel::CStringA CSMTPAddress::GetRegularFormat() const {
    if (m_sFriendlyName.IsEmpty()) return m_sEmailAddress;
    Strovel::CStringA sAddress(m_sFriendlyName);
    sAddress += " <";
    sAddress += m_sEmailAddress;
    sAddress += ">";
    return sAddress;
}
