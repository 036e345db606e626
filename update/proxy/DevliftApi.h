// What Devlift and DevliftU export: the proxy and the caller's two observer
// interfaces. Every other class stays inside the library (its tests build the
// library's objects in).
#pragma once

#ifdef DEVLIFT_EXPORTS
#define DEVLIFT_API __attribute__((visibility("default")))
#else
#define DEVLIFT_API
#endif
