// The status agent's USB printer search, built in from the agent's own folder,
// traces through this function: in the wizard its lines go to the wizard log.
#include <cstdarg>
#include <cstdio>

#include "Trace.h"
#include "WizmoraLog.h"

void Trace(LPCSTR format, ...) {
    char message[1025] = {};
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Log("%s", message);
}
