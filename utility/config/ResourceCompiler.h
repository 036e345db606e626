// A placeholder for building resource archives: it takes a source and a
// destination and does nothing with them.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"

class BASEWERK_API CResourceCompiler {
public:
    CResourceCompiler(LPCTSTR source, LPCTSTR destination);
    CResourceCompiler(const CResourceCompiler&) = delete;
    CResourceCompiler& operator=(const CResourceCompiler&) = delete;
    virtual ~CResourceCompiler();

private:
    // Null unless set; deleted with the compiler.
    std::unique_ptr<CObject> m_pObject;
};
