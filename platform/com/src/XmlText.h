// UTF-16 BSTRs to and from the UTF-8 text of the XML library.
#pragma once

#include <string>

#include "oleauto.h"

namespace plat::xml {

std::string ToUtf8(const OLECHAR* text, size_t length);
inline std::string ToUtf8(BSTR text) { return ToUtf8(text, SysStringLen(text)); }
// A new BSTR (E_OUTOFMEMORY when that fails); null text gives an empty string.
HRESULT ToBstr(const char* utf8, BSTR* out);
inline HRESULT ToBstr(const std::string& utf8, BSTR* out) { return ToBstr(utf8.c_str(), out); }

}  // namespace plat::xml
