#include "XMLAbstract.h"

#include <tracelor.h>

void CXMLAbstract::XMLTrace(LPCTSTR text) {
    CStringW line(text ? text : _T(""));
    TracePrintfW("Basewerk", L"%s", line.GetString());
}
