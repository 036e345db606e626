// The compiler's COM support: _com_error, _bstr_t, _variant_t and the interface
// smart pointer _com_ptr_t, with __uuidof for the interfaces that declare one.
#pragma once

#include <string>
#include <utility>

#include "oleauto.h"

// The exception of the COM support: raised for out-of-memory and for failed
// conversions and creations it does on the caller's behalf.
class _com_error {
public:
    explicit _com_error(HRESULT hr) noexcept : hr_(hr) {}
    HRESULT Error() const noexcept { return hr_; }
    // "Error 0x%08X" in the build's width; valid while the error lives.
    PLATFORM_API const char* ErrorMessageA() const;

private:
    HRESULT hr_;
    mutable std::string text_;
};

// Raises _com_error(hr).
[[noreturn]] PLATFORM_API void _com_issue_error(HRESULT hr);

// An interface's IID, for interfaces that declare it as a static member Iid().
template <class T>
inline const IID& com_uuidof() {
    return T::Iid();
}
template <>
inline const IID& com_uuidof<IUnknown>() {
    return IID_IUnknown;
}
template <>
inline const IID& com_uuidof<IDispatch>() {
    return IID_IDispatch;
}
// __uuidof(Type): only types are accepted here.
#define __uuidof(T) (::com_uuidof<T>())

// An owning BSTR with value semantics. Null and empty compare equal.
class PLATFORM_API _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& other);
    _bstr_t(_bstr_t&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}
    // From 8-bit text in the ANSI code page.
    _bstr_t(const char* text);     // NOLINT(google-explicit-constructor)
    _bstr_t(const OLECHAR* text);  // NOLINT(google-explicit-constructor)
    // Takes over bstr when copy is false, else copies it.
    _bstr_t(BSTR bstr, bool copy);
    ~_bstr_t();

    _bstr_t& operator=(const _bstr_t& other);
    _bstr_t& operator=(_bstr_t&& other) noexcept;
    _bstr_t& operator=(const char* text);
    _bstr_t& operator=(const OLECHAR* text);
    _bstr_t& operator+=(const _bstr_t& other);
    _bstr_t operator+(const _bstr_t& other) const;

    // The text; never null (an empty string for a null BSTR).
    operator const OLECHAR*() const noexcept;  // NOLINT(google-explicit-constructor)
    operator OLECHAR*() const noexcept;        // NOLINT(google-explicit-constructor)
    // The text in the ANSI code page, kept until the string changes or dies.
    operator const char*() const;  // NOLINT(google-explicit-constructor)
    operator char*() const;        // NOLINT(google-explicit-constructor)

    bool operator!() const noexcept { return bstr_ == nullptr; }
    bool operator==(const _bstr_t& other) const noexcept;
    bool operator!=(const _bstr_t& other) const noexcept { return !(*this == other); }

    unsigned int length() const noexcept { return SysStringLen(bstr_); }
    // A new BSTR copy (the caller frees it), or the string itself when fCopy is false.
    BSTR copy(bool fCopy = true) const;
    BSTR GetBSTR() const noexcept { return bstr_; }
    // Frees the string and gives its slot, for out-parameters.
    BSTR* GetAddress();
    void Assign(BSTR s);
    void Attach(BSTR s);
    BSTR Detach() noexcept;

private:
    BSTR bstr_ = nullptr;
    mutable std::string ansi_;
    mutable bool ansiValid_ = false;
};

// An owning VARIANT.
class PLATFORM_API _variant_t : public tagVARIANT {
public:
    _variant_t() noexcept { VariantInit(this); }
    _variant_t(const VARIANT& other);  // NOLINT(google-explicit-constructor)
    _variant_t(const _variant_t& other);
    _variant_t(_variant_t&& other) noexcept;
    // Takes over the content when copy is false.
    _variant_t(VARIANT& other, bool copy);
    _variant_t(bool value) noexcept;             // NOLINT VT_BOOL
    _variant_t(short value) noexcept;            // NOLINT VT_I2
    _variant_t(long value, VARTYPE vt = VT_I4);  // NOLINT VT_I4 (VT_BOOL, VT_ERROR)
    _variant_t(int value, VARTYPE vt = VT_INT);  // NOLINT
    _variant_t(double value) noexcept;           // NOLINT VT_R8
    _variant_t(const char* text);                // NOLINT VT_BSTR
    _variant_t(const OLECHAR* text);             // NOLINT VT_BSTR
    _variant_t(const _bstr_t& text);             // NOLINT VT_BSTR
    // VT_UNKNOWN (or VT_DISPATCH): with fAddRef the variant takes its own reference,
    // else it takes over the caller's.
    _variant_t(IUnknown* unknown, bool fAddRef = true) noexcept;    // NOLINT
    _variant_t(IDispatch* dispatch, bool fAddRef = true) noexcept;  // NOLINT
    ~_variant_t();

    _variant_t& operator=(const _variant_t& other);
    _variant_t& operator=(_variant_t&& other) noexcept;
    _variant_t& operator=(const VARIANT& other);

    // Conversions through VariantChangeType; _com_error when it fails.
    operator _bstr_t() const;  // NOLINT(google-explicit-constructor)
    operator long() const;     // NOLINT(google-explicit-constructor)
    operator bool() const;     // NOLINT(google-explicit-constructor)

    void Clear();
    void ChangeType(VARTYPE vartype, const _variant_t* pSrc = nullptr);
    void Attach(VARIANT& varSrc);
    VARIANT Detach();
    // Clears the variant and gives it, for out-parameters.
    VARIANT* GetAddress();
};

// A counted interface pointer of interface T.
template <class T>
class _com_ptr_t {
public:
    typedef T Interface;

    _com_ptr_t() noexcept = default;
    _com_ptr_t(decltype(nullptr)) noexcept {}  // NOLINT
    _com_ptr_t(T* p) noexcept : p_(p) {        // NOLINT: takes its own reference
        if (p_) p_->AddRef();
    }
    _com_ptr_t(T* p, bool fAddRef) noexcept : p_(p) {
        if (p_ && fAddRef) p_->AddRef();
    }
    _com_ptr_t(const _com_ptr_t& other) noexcept : _com_ptr_t(other.p_) {}
    _com_ptr_t(_com_ptr_t&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    // Asks another interface pointer for T; null when it has none.
    template <class Q>
    explicit _com_ptr_t(const _com_ptr_t<Q>& other) {
        if (other) other->QueryInterface(com_uuidof<T>(), reinterpret_cast<void**>(&p_));
    }
    // Creates the class by ProgID or CLSID and asks it for T; _com_error on failure.
    explicit _com_ptr_t(LPCOLESTR progId) {
        HRESULT hr = CreateInstance(progId);
        if (FAILED(hr)) _com_issue_error(hr);
    }
    ~_com_ptr_t() { _Release(); }

    _com_ptr_t& operator=(T* p) noexcept {
        if (p) p->AddRef();
        _Release();
        p_ = p;
        return *this;
    }
    _com_ptr_t& operator=(const _com_ptr_t& other) noexcept { return *this = other.p_; }
    _com_ptr_t& operator=(_com_ptr_t&& other) noexcept {
        if (this != &other) {
            _Release();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    _com_ptr_t& operator=(decltype(nullptr)) noexcept {
        _Release();
        return *this;
    }

    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr,
                           DWORD context = CLSCTX_ALL) noexcept {
        _Release();
        return CoCreateInstance(clsid, outer, context, com_uuidof<T>(),
                                reinterpret_cast<void**>(&p_));
    }
    HRESULT CreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr,
                           DWORD context = CLSCTX_ALL) noexcept {
        if (!progId) return E_INVALIDARG;
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(progId, &clsid);
        return FAILED(hr) ? hr : CreateInstance(clsid, outer, context);
    }
    template <class Q>
    HRESULT QueryInterface(const IID& iid, Q** pp) const noexcept {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(iid, reinterpret_cast<void**>(pp));
    }

    // Takes over p without AddRef (with it when fAddRef).
    void Attach(T* p, bool fAddRef = false) noexcept {
        _Release();
        p_ = p;
        if (p_ && fAddRef) p_->AddRef();
    }
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void AddRef() {
        if (!p_) _com_issue_error(E_POINTER);
        p_->AddRef();
    }
    // Drops the reference held (the pointer becomes null).
    void Release() {
        if (!p_) _com_issue_error(E_POINTER);
        _Release();
    }
    T* GetInterfacePtr() const noexcept { return p_; }

    T* operator->() const {
        if (!p_) _com_issue_error(E_POINTER);
        return p_;
    }
    T& operator*() const {
        if (!p_) _com_issue_error(E_POINTER);
        return *p_;
    }
    operator T*() const noexcept { return p_; }  // NOLINT(google-explicit-constructor)
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator!() const noexcept { return p_ == nullptr; }
    // The slot for an out-parameter; drops the reference held first.
    T** operator&() noexcept {  // NOLINT(google-runtime-operator)
        _Release();
        return &p_;
    }

private:
    void _Release() noexcept {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* p_ = nullptr;
};

// _COM_SMARTPTR_TYPEDEF(IFoo, iid) declares IFooPtr.
#define _COM_SMARTPTR_TYPEDEF(Interface, iid) typedef _com_ptr_t<Interface> Interface##Ptr
