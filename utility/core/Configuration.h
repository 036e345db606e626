// CConfiguration: where a configuration is to be read from, as a text, and a
// second text that any new connection clears.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CConfiguration {
public:
    CConfiguration();
    virtual ~CConfiguration();

    // Keeps target (empty for null) and clears the second text; 1 when a target
    // was given, else 0.
    int ConnectTo(LPCTSTR target);

protected:
    CString m_target;
    CString m_detail;
};
