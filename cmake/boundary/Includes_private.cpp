// Compiled with a deliverable's include folders by the boundary checks: the layer's
// implementation headers must not be found from the suite's own code.
#include "plat/Paths.h"
