/*
 * Gives `_String` and `_StringParser` their defaulted destructors out of line.
 */
#include "Ardavel/String.h"

_String::~_String() = default;
_StringParser::~_StringParser() = default;
