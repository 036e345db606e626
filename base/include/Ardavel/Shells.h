// Classes that the library exports by name and that hold (almost) nothing: a named
// object, a thread body, and the empty members of a list and writer family.
#pragma once

#include "Ardavel/String.h"

class ARDAVEL_API _NamedObject : public _Object {
public:
    _NamedObject() = default;
    _NamedObject(const _NamedObject&) = default;
    _NamedObject& operator=(const _NamedObject&) = default;
    ~_NamedObject() override;

    _String GetObjectName() const { return name; }
    // `_String` keeps nothing, so the name stays as it was.
    void SetObjectName(const WCHAR* text) { name = text; }

private:
    _String name;
};

class ARDAVEL_API _Thread : public _Object {
public:
    _Thread() = default;
    _Thread(const _Thread&) = default;
    _Thread& operator=(const _Thread&) = default;
    ~_Thread() override;
    virtual void run() {}

private:
    [[maybe_unused]] LONG state = 0;
};

#define ARDAVEL_SHELL(name)                     \
    class ARDAVEL_API name : public _Object {   \
    public:                                     \
        name() = default;                       \
        name(const name&) = default;            \
        name& operator=(const name&) = default; \
        ~name() override;                       \
    }

ARDAVEL_SHELL(_Element);
ARDAVEL_SHELL(_List);
ARDAVEL_SHELL(_Palette);
ARDAVEL_SHELL(_Writer);

#undef ARDAVEL_SHELL

class ARDAVEL_API _Node : public _Object {
public:
    _Node() = default;
    _Node(const _Node&) = default;
    _Node& operator=(const _Node&) = default;
    ~_Node() override;

private:
    [[maybe_unused]] LONG first = 0;
    [[maybe_unused]] LONG second = 0;
    [[maybe_unused]] LONG third = 0;
};

class ARDAVEL_API _MutableList : public _Object {
public:
    _MutableList() = default;
    _MutableList(const _MutableList&) = default;
    _MutableList& operator=(const _MutableList&) = default;
    ~_MutableList() override;

private:
    _List list;
};

class ARDAVEL_API CRT {};
class ARDAVEL_API DEF {};
class ARDAVEL_API SYS {};
