/*
 * Defines the defaulted destructors of two exception classes out of line.
 */
#include "Ardavel/Exception.h"

_Exception::~_Exception() = default;
_MemoryException::~_MemoryException() = default;
