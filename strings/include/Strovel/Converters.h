// Conversions between Strovel's strings. Each returns 0 on success,
// ERROR_NOT_ENOUGH_MEMORY (8) when its working buffer cannot be had, else the
// system's error code of the failed conversion (ERROR_INVALID_PARAMETER for an
// empty text); the output is changed only on success. Storing the result may
// still throw CString::CException EX_MEMORY.
#pragma once

#include "Strovel/StringA.h"
#include "Strovel/StringB.h"
#include "Strovel/StringW.h"

namespace Strovel {

// The wide text (no terminator) as UTF-8 bytes.
STROVEL_API DWORD UTF16ToUTF8(const CStringW& in, CStringB& out);
// The wide text (no terminator) as ISO-8859-1 bytes (code page 28591).
STROVEL_API DWORD UTF16ToISO_8859_1(const CStringW& in, CStringB& out);
// The wide text in the ANSI code page.
STROVEL_API DWORD UTF16ToMBCS(const CStringW& in, CStringA& out);
STROVEL_API DWORD UTF8ToUTF16(const CStringB& in, CStringW& out);
STROVEL_API DWORD ISO_8859_1ToUTF16(const CStringB& in, CStringW& out);
STROVEL_API DWORD MBCSToUTF16(const CStringA& in, CStringW& out);

}  // namespace Strovel
