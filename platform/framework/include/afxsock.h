// The framework's sockets, as programs include them.
#pragma once

#include "afx.h"
#include "framework/Sockets.h"
