// The agent's resource texts in the user's language, used as printf formats.
#pragma once

#include <afx.h>

// Text id of the program's string table in the user's default language (falling
// back to its primary language, then to English); empty when no table has it.
CString LoadString(UINT id);

// The same text as the format of the further arguments.
template <class... Args>
requires(sizeof...(Args) > 0) CString LoadString(UINT id, Args... args) {
    const CString format = LoadString(id);
    CString out;
    out.Format(static_cast<LPCSTR>(format), args...);
    return out;
}
