/*
 * Gives _Object its destructor, which does no work of its own.
 */
#include "Ardavel/Object.h"

_Object::~_Object() = default;
