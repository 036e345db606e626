// What Mimlet and MimletU export: the device-mail parser alone. The MIME reader and
// its codings are the library's own classes; tests build them in.
#pragma once

#ifdef MIMLET_EXPORTS
#define MIMLET_API __attribute__((visibility("default")))
#else
#define MIMLET_API
#endif
