// CSysInfo: an empty object kept for programs that name it.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CSysInfo : public CObject {
public:
    CSysInfo() = default;
};
