/*
 * Writes a dictionary item as one element line, its key naming both tags.
 */
#include "XMLValue.h"

CXMLValue::CXMLValue(LPCTSTR name, LPCTSTR value) : CDictionaryItem(name, value) {}

CString CXMLValue::Data() {
    const CString name = GetKey();
    CString out;
    out.Format(_T("<%s>%s</%s>\r\n"), name, GetValue(), name);
    return out;
}
