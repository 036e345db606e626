// The firmware-signing public keys the updater trusts, made when the program is built
// (the private halves stay in the build's key folder for signing).
#pragma once

#include "FWFTypes.h"

FWF_TrustedKeys FWF_BuiltInKeys();
