/*
 * Implements reference-counted objects, a factory that can hold a loaded module, and the functions
 * that create factories, servers and class identifiers. An object deletes itself when its last
 * reference is released, so it must come from new and must not be touched afterwards.
 */
#include "Ardavel/Com.h"

#include <cstring>

#include "win32/module.h"
#include "win32/sync.h"

COM::_IUnknown::~_IUnknown() = default;

LONG COM::_IUnknown::queryInterface(const ComIdentifier& identifier, void** out) {
    return object ? object->queryInterface(identifier, out) : comFailed;
}

LONG COM::_IUnknown::addRef() { return InterlockedIncrement(&count); }

// The new count is kept in a local because the member is gone once the object has deleted itself.
LONG COM::_IUnknown::release() {
    LONG now = InterlockedDecrement(&count);
    if (now != 0) return now;
    delete this;
    return 0;
}

LONG COM::_IUnknown::free() {
    delete this;
    return 0;
}

COM::_IClassFactory::~_IClassFactory() = default;
COM::_IClassServer::~_IClassServer() = default;

LONG COM::_IClassServer::createObjectInstance(void** out) {
    return !out || !*out ? comInvalidPointer : comFailed;
}

COM::_IModuleFactory::~_IModuleFactory() { unloadServer(); }

LONG COM::_IModuleFactory::createObjectInstance(void**) { return comFailed; }
LONG COM::_IModuleFactory::resolveServerID(const ComIdentifier&) { return comFailed; }

LONG COM::_IModuleFactory::loadServer(const ComIdentifier&) {
    void* instance = nullptr;
    return createObjectInstance(&instance) != comOk ? comNotLoaded : comOk;
}

// Clearing the module after a successful FreeLibrary makes a later call fail instead of freeing
// the handle twice; the destructor relies on this when the server was already unloaded by hand.
LONG COM::_IModuleFactory::unloadServer() {
    if (flag || !module || !FreeLibrary(module)) return comFailed;
    module = nullptr;
    return comOk;
}

LONG COM::createClassFactory(LONG kind, _IUnknown** out) {
    if (!out || !*out) return comInvalidPointer;
    if (kind != 0) return comNotLoaded;
    *out = new _IModuleFactory();
    return comOk;
}

LONG COM::createClassServer(_IUnknown** out) {
    if (out && *out) *out = new _IClassServer();
    return comFailed;
}

// A null text gives the all-zero identifier. Otherwise strnlen limits each copy to its field:
// shorter text leaves zeros behind it, while text that fills the field has no terminator.
COM::ComIdentifier COM::createClassID(WORD part1, WORD part2, WORD part3, const char* first,
                                      const char* second) {
    ComIdentifier identifier = {};
    if (!first || !second) return identifier;
    identifier.part1 = part1;
    identifier.part2 = part2;
    identifier.part3 = part3;
    std::memcpy(identifier.part4, first, strnlen(first, sizeof identifier.part4));
    std::memcpy(identifier.part5, second, strnlen(second, sizeof identifier.part5));
    return identifier;
}
