// A class no code outside it can make: its constructor and destructor are
// private.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CDimContainer : public CObject {
private:
    CDimContainer() = default;
    ~CDimContainer() override = default;
};
