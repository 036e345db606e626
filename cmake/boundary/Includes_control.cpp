// Compiled with a deliverable's include folders by the boundary checks: the
// emulated machine's control surface must not be found from the suite's own code.
#include "machine/Root.h"
