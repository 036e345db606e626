// The debug output that writes to the outside trace library under a module name,
// and the two free functions that forward a text straight to it.
#pragma once

#include <memory>

#include "Debug.h"

class BASEWERK_API CDebugTracelor : public CDebug {
public:
    CDebugTracelor() = default;

    // False for null or an empty name; else keeps a copy.
    bool SetModuleName(const char* name);
    const char* GetModuleName() const { return m_pModuleName.get(); }

protected:
    // False without a module name. Errors and warnings go to their own calls; an
    // important message is marked ">> IMPORTANT << ".
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;

private:
    std::unique_ptr<char[]> m_pModuleName;
};

// The text goes to the trace library as plain text under the module name; the
// second and fourth arguments are not read.
BASEWERK_API void TRACE_DEBUG(LPCTSTR module, LPCTSTR, LPCTSTR text, LPCTSTR);
BASEWERK_API void TRACE_ERROR(LPCTSTR module, LPCTSTR, LPCTSTR text, LPCTSTR);
