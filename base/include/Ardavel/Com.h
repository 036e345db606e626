// A small component framework: reference-counted objects, class factories and a
// module factory. Nothing is registered or loaded through it; every creation
// answers as the framework's callers expect of an empty registry.
#pragma once

#include "Ardavel/Object.h"

class ARDAVEL_API COM {
public:
    enum ComResult : LONG {
        comOk = 0,
        comFailed = -1,
        comInvalidPointer = 2,
        comNotLoaded = 3,
    };

    // Three 16-bit values, then 4 and 8 bytes taken from two texts.
    struct ComIdentifier {
        WORD part1;
        WORD part2;
        WORD part3;
        BYTE part4[4];
        BYTE part5[8];
    };
    static_assert(sizeof(ComIdentifier) == 18);

    class ARDAVEL_API _IUnknown {
    public:
        _IUnknown() = default;
        _IUnknown(const _IUnknown&) = default;
        _IUnknown& operator=(const _IUnknown&) = default;
        virtual ~_IUnknown();

        // Forwarded to the inner object; -1 without one.
        virtual LONG queryInterface(const ComIdentifier& identifier, void** out);
        // The new count.
        virtual LONG addRef();
        // The new count; at 0 the object is destroyed.
        virtual LONG release();
        // Destroys the object; 0.
        LONG free();

        LONG get_count() const { return count; }

    protected:
        _IUnknown* object = nullptr;
        LONG count = 1;
    };

    class ARDAVEL_API _IClassFactory : public _IUnknown {
    public:
        ~_IClassFactory() override;
        LONG loadResolutionTable() { return comFailed; }
    };

    class ARDAVEL_API _IClassServer : public _IUnknown {
    public:
        ~_IClassServer() override;
        // 2 when there is nowhere to store an object, else -1.
        virtual LONG createObjectInstance(void** out);
    };

    class ARDAVEL_API _IModuleFactory : public _IUnknown {
    public:
        _IModuleFactory() = default;
        _IModuleFactory(const _IModuleFactory&) = delete;
        _IModuleFactory& operator=(const _IModuleFactory&) = delete;
        ~_IModuleFactory() override;

        virtual LONG createObjectInstance(void** out);
        LONG resolveServerID(const ComIdentifier& identifier);
        // 3: no server is found.
        LONG loadServer(const ComIdentifier& identifier);
        // Frees the module (0); -1 when the flag holds it or freeing fails.
        LONG unloadServer();

    private:
        HMODULE module = nullptr;
        bool flag = false;
    };

    // 2 for nowhere to store, 3 for a kind other than 0, else a new module factory and 0.
    static LONG createClassFactory(LONG kind, _IUnknown** out);
    // Stores a new class server where the out-pointer holds one already; always -1.
    static LONG createClassServer(_IUnknown** out);
    // A null text gives the all-zero identifier; a text shorter than its part
    // gives zeros after its end.
    static ComIdentifier createClassID(WORD part1, WORD part2, WORD part3, const char* first,
                                       const char* second);
};
