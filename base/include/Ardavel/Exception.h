// Ardavel's exception base and the memory exception derived from it. The library
// itself throws neither; they are exported for its users.
#pragma once

#include "Ardavel/Object.h"
#include "Ardavel/WideString.h"

class ARDAVEL_API _Exception : public _Object {
public:
    // The kinds of failure an exception can carry.
    enum ExceptionError : DWORD {
        exceptionNone = 0,
        exceptionMemory = 1,
        exceptionStream = 2,
        exceptionArgument = 3,
    };

    _Exception() = default;
    _Exception(const _Exception& other) = default;
    _Exception& operator=(const _Exception& other) = default;
    ~_Exception() override;

    ExceptionError get_code() const { return code; }
    void set_code(ExceptionError value) { code = value; }
    _WideString get_message() const { return message; }
    void set_message(const WCHAR* text) { message = text; }

private:
    ExceptionError code = exceptionNone;
    _WideString message;
};

class ARDAVEL_API _MemoryException : public _Exception {
public:
    _MemoryException() = default;
    _MemoryException(const _MemoryException& other) = default;
    _MemoryException& operator=(const _MemoryException& other) = default;
    ~_MemoryException() override;
};
