/*
 * Sends debug messages and free-standing traces to the trace library, each with a module name in
 * 8-bit characters and a wide text. CDebugTracelor keeps one name, and SetModuleName must have
 * succeeded before PrintFormatted sends anything; the level then picks the library call.
 * TRACE_DEBUG and TRACE_ERROR share no state with that class: they go through ForwardTrace, which
 * converts the name anew on every call.
 */
#include "DebugTracelor.h"

#include <Tracelor.h>

#include <cstring>

#include "Utility.h"

bool CDebugTracelor::SetModuleName(const char* name) {
    if (!name || !*name) return false;
    const size_t length = std::strlen(name);
    // The copy is complete before the old name is freed, so the pointer from GetModuleName may be
    // passed back in.
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), name, length + 1);
    m_pModuleName = std::move(copy);
    return true;
}

bool CDebugTracelor::PrintFormatted(DEBUG_LEVEL level, CString text) {
    if (!m_pModuleName) return false;
    const char* module = m_pModuleName.get();
    switch (level) {
        case DEBUG_ERROR:
            ErrorPrintfW(module, u"%s", CStringW(text).GetString());
            break;
        case DEBUG_WARNING:
            WarningPrintfW(module, u"%s", CStringW(text).GetString());
            break;
        case DEBUG_IMPORTANT:
            TracePrintfW(module, u"%s", CStringW(_T(">> IMPORTANT << ") + text).GetString());
            break;
        default:
            TracePrintfW(module, u"%s", CStringW(text).GetString());
            break;
    }
    return true;
}

namespace {

template <typename Call>
void ForwardTrace(Call call, LPCTSTR module, LPCTSTR text) {
    std::unique_ptr<char[]> name(CUtility::StrToMBCS(module ? module : _T("")));
    call(name.get(), u"%s", CStringW(text ? text : _T("")).GetString());
}

}  // namespace

void TRACE_DEBUG(LPCTSTR module, LPCTSTR, LPCTSTR text, LPCTSTR) {
    ForwardTrace(DebugPrintfW, module, text);
}

void TRACE_ERROR(LPCTSTR module, LPCTSTR, LPCTSTR text, LPCTSTR) {
    ForwardTrace(ErrorPrintfW, module, text);
}
