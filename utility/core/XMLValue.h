// Kernel 0's small holders: a named value that writes itself as a value element,
// and the list classes the kernel declares without behaviour of their own.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "Dictionary.h"
#include "XMLAbstract.h"

class BASEWERK_API CXMLValue : public CDictionaryItem {
public:
    CXMLValue(LPCTSTR name, LPCTSTR value);
    // "<name>value</name>" and CR LF.
    CString Data();
};

class BASEWERK_API CXMLNodeArray : public CPtrArray, public CXMLAbstract {};

class BASEWERK_API CXMLDTD : public CPtrArray {};

class BASEWERK_API CXMLProperties {};

class BASEWERK_API CXMLStyleSheet {};
