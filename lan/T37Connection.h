// Picks the notification out of one queued mail file: the XML part of a mail
// that holds XML, the converted parameters of a MIME mail, or the whole mail.
#pragma once

#include <afx.h>

#include "Strovel/StringB.h"

class CT37Connection {
public:
    // Reads the mail file and extracts its notification into xml; a Win32 code
    // (ERROR_NOT_ENOUGH_MEMORY also when the string library cannot hold the mail).
    static DWORD ExtractMimeFromEml(LPCSTR lpszPath, Strovel::CStringB& xml);
    // From the first "<?xml" to the end tag of the root element that follows,
    // within the mail's bytes. FALSE without a root or its end tag.
    static BOOL ExtractXmlFromMail(const Strovel::CStringB& mail, Strovel::CStringB& xml);
    // Parses the mail as a device mail and fills its template.
    static BOOL ExtractMimeFromMail(const Strovel::CStringB& mail, Strovel::CStringB& xml);
};
