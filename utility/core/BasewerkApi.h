// What Basewerk and BasewerkU export. Sources that a deliverable builds into
// itself (the applets, the OS-version tests) are compiled there without
// BASEWERK_EXPORTS and stay inside that deliverable.
#pragma once

#ifdef BASEWERK_EXPORTS
#define BASEWERK_API __attribute__((visibility("default")))
#else
#define BASEWERK_API
#endif
