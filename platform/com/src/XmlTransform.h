// The XSL template object of the XML 4.0 classes.
#pragma once

#include "msxml4.h"

namespace plat::xml {

// A new template (one reference), no style sheet set yet.
MSXML2::IXSLTemplate* NewTemplate();

}  // namespace plat::xml
