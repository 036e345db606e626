// CSizerFile: a framework file class of the library's own, for callers that want
// a file type distinct from the framework's.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CSizerFile : public CFile {
public:
    CSizerFile();
    ~CSizerFile() override;
};
