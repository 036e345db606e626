// The body a whole mail is loaded into.
#pragma once

#include "MimeBody.h"

class CMimeMailRoot : public CMimeBody {};
