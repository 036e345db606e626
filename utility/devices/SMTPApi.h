// What the SMTP client exports: the same sources are built into Basewerk,
// BasewerkU and Postrill, each compiling them with its own export definition.
#pragma once

#if defined(BASEWERK_EXPORTS) || defined(POSTRILL_EXPORTS)
#define SMTP_API __attribute__((visibility("default")))
#else
#define SMTP_API
#endif
