/*
 * Starts and stops COM on the calling thread and sends trace text as an argument, never as the
 * format.
 */
#include "XMLAbstract3.h"

#include <Tracelor.h>
#include <objbase.h>

HRESULT CXMLAbstract3::InitATL() { return CoInitialize(nullptr); }

void CXMLAbstract3::DoneATL() { CoUninitialize(); }

void CXMLAbstract3::XMLComTrace(LPCTSTR text) {
    const CStringW line(text ? text : _T(""));
    TracePrintfW("XML", u"%s", line.GetString());
}
