#include "XMLAbstract.h"

#include <Tracelor.h>

void CXMLAbstract::XMLTrace(LPCTSTR text) {
    // As plain text: the caller's text is never taken as a format.
    const CStringW line(text ? text : _T(""));
    TracePrintfW("Basewerk", u"%s", line.GetString());
}
