// BSTR, VARIANT and the COM support classes over them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comdef.h"
#include "win32/text.h"
#include "win32/text.h"

namespace {

// The allocation: a 32-bit byte count, the characters, a terminator.
BSTR AllocBytes(const void* bytes, UINT byteLen) {
    // The cap keeps the sum of prefix, text and terminator from wrapping where size_t is 32 bits
    // wide. For two characters byteLen is 4 and the block is 4 + 4 + 2 = 10 bytes.
    if (byteLen > 0x7FFFFFF0u) return nullptr;
    auto* block =
        static_cast<unsigned char*>(std::malloc(sizeof(UINT) + byteLen + sizeof(OLECHAR)));
    if (!block) return nullptr;
    std::memcpy(block, &byteLen, sizeof byteLen);
    // Callers get a pointer past the prefix, so the block can only be freed or measured by
    // stepping back sizeof(UINT), as SysFreeString and SysStringByteLen do.
    unsigned char* text = block + sizeof(UINT);
    if (bytes)
        std::memcpy(text, bytes, byteLen);
    else
        std::memset(text, 0, byteLen);
    // Cleared bytewise because SysAllocStringByteLen may pass an odd length, which leaves the
    // terminator at an unaligned address.
    std::memset(text + byteLen, 0, sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(text);
}

// Counts up to the first zero character; text must not be null, so callers test for that first.
size_t Length(const OLECHAR* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

BSTR FromAnsi(const char* text) {
    if (!text) return nullptr;
    // With -1 as the length the count includes the terminator: "abc" gives n = 4 and a BSTR of 3
    // characters. The second call then writes all 4, the last into the terminator slot that
    // AllocBytes reserves.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return SysAllocStringLen(nullptr, 0);
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n - 1));
    if (!out) _com_issue_error(E_OUTOFMEMORY);
    MultiByteToWideChar(CP_ACP, 0, text, -1, out, n);
    return out;
}

// Throws instead of returning null, so the classes below need no check of their own. The length is
// explicit, which keeps zero characters inside the text.
BSTR Copy(const OLECHAR* text, size_t len) {
    BSTR out = SysAllocStringLen(text, static_cast<UINT>(len));
    if (!out) _com_issue_error(E_OUTOFMEMORY);
    return out;
}

// Accepts a whole decimal number after optional blanks: " 12" gives 12, while "12a", "12 " and
// null or blank text fail. *value is written only on success.
bool ParseLong(const OLECHAR* text, LONGLONG* value) {
    std::string narrow;
    for (const OLECHAR* p = text; p && *p; ++p) {
        if (*p > 0x7F) return false;
        narrow += static_cast<char>(*p);
    }
    size_t start = narrow.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    char* end = nullptr;
    // strtoll reports a value outside 64 bits only through errno and leaves it alone on success,
    // so an older error has to be cleared first.
    errno = 0;
    long long v = std::strtoll(narrow.c_str() + start, &end, 10);
    if (errno || end == narrow.c_str() + start || *end) return false;
    *value = v;
    return true;
}

// The word must be given in lower case, since only the text is folded. A shorter text fails when
// its terminator meets a letter, a longer one at the final test.
bool EqualsNoCase(const OLECHAR* text, const char* word) {
    if (!text) return false;
    for (; *word; ++text, ++word)
        if (*text > 0x7F || std::tolower(static_cast<int>(*text)) != *word) return false;
    return *text == 0;
}

}  // namespace

extern "C" const IID IID_IUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
extern "C" const IID IID_IDispatch = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

BSTR WINAPI SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(Length(psz)));
}

BSTR WINAPI SysAllocStringLen(const OLECHAR* pch, UINT len) {
    // Tested before the multiplication, which could wrap in 32 bits: 0x80000001 characters would
    // otherwise ask for just 2 bytes.
    if (len > 0x3FFFFFF0u) return nullptr;
    return AllocBytes(pch, len * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len) { return AllocBytes(psz, len); }

void WINAPI SysFreeString(BSTR bstr) {
    if (bstr) std::free(reinterpret_cast<unsigned char*>(bstr) - sizeof(UINT));
}

UINT WINAPI SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    UINT n;
    std::memcpy(&n, reinterpret_cast<unsigned char*>(bstr) - sizeof(UINT), sizeof n);
    return n;
}

// Rounds down for an odd byte length: 5 bytes count as 2 characters.
UINT WINAPI SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

// Overwrites without freeing, so it suits raw storage or a variant whose contents have moved
// elsewhere; VariantClear is for one that still owns something.
void WINAPI VariantInit(VARIANTARG* v) {
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANTARG* v) {
    if (!v) return E_INVALIDARG;
    switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
            if (v->punkVal) v->punkVal->Release();
            break;
        case VT_DISPATCH:
            if (v->pdispVal) v->pdispVal->Release();
            break;
        default:
            break;
    }
    // Resetting the type here makes a second clear harmless, as nothing is left to free or
    // release.
    VariantInit(v);
    return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    // The new value is completed before the destination is touched. A failed allocation therefore
    // leaves dest as it was, and a destination holding the last reference to the same object does
    // not destroy it before AddRef.
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
        src->punkVal->AddRef();
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

HRESULT WINAPI VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    // An equal type needs no conversion, so this also succeeds for types the code below cannot
    // convert, such as VT_NULL to VT_NULL.
    if (src->vt == vt) return VariantCopy(dest, src);
    // Integers, booleans and VT_EMPTY are first widened to one 64-bit number, so each target type
    // needs a single conversion. Strings and floating-point sources clear isNumber and are handled
    // per target.
    bool isNumber = true;
    LONGLONG number = 0;
    switch (src->vt) {
        case VT_I1:
            number = src->cVal;
            break;
        case VT_UI1:
            number = src->bVal;
            break;
        case VT_I2:
            number = src->iVal;
            break;
        case VT_UI2:
            number = src->uiVal;
            break;
        case VT_I4:
            number = src->lVal;
            break;
        case VT_UI4:
            number = src->ulVal;
            break;
        case VT_I8:
            number = src->llVal;
            break;
        case VT_INT:
            number = src->intVal;
            break;
        case VT_UINT:
            number = src->uintVal;
            break;
        case VT_BOOL:
            // Any nonzero boolean becomes -1, the value of VARIANT_TRUE, so its text is "-1".
            number = src->boolVal ? -1 : 0;
            break;
        case VT_EMPTY:
            number = 0;
            break;
        default:
            isNumber = false;
            break;
    }
    // The result is built apart from dest, which lets dest and src be the same variant and leaves
    // dest unchanged on every error return.
    VARIANT out;
    VariantInit(&out);
    if (vt == VT_BSTR) {
        if (src->vt == VT_EMPTY) {
            out.bstrVal = SysAllocStringLen(nullptr, 0);
        } else if (isNumber) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
            out.bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(std::strlen(text)));
            if (out.bstrVal)
                for (size_t i = 0; text[i]; ++i) out.bstrVal[i] = static_cast<OLECHAR>(text[i]);
        } else if (src->vt == VT_R8 || src->vt == VT_R4) {
            char text[64];
            // Up to 15 significant digits without trailing zeros: 2.5 gives "2.5" and 3.0 gives
            // "3".
            std::snprintf(text, sizeof text, "%.15g", src->vt == VT_R8 ? src->dblVal : src->fltVal);
            out.bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(std::strlen(text)));
            if (out.bstrVal)
                for (size_t i = 0; text[i]; ++i) out.bstrVal[i] = static_cast<OLECHAR>(text[i]);
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        if (!out.bstrVal) return E_OUTOFMEMORY;
    } else if (vt == VT_I4 || vt == VT_BOOL) {
        if (src->vt == VT_BSTR) {
            // The words count only for VT_BOOL; "true" to VT_I4 goes on to ParseLong and is a type
            // mismatch. A numeric string such as "5" becomes VARIANT_TRUE.
            if (vt == VT_BOOL && EqualsNoCase(src->bstrVal, "true"))
                number = -1;
            else if (vt == VT_BOOL && EqualsNoCase(src->bstrVal, "false"))
                number = 0;
            else if (!ParseLong(src->bstrVal, &number))
                return DISP_E_TYPEMISMATCH;
        } else if (!isNumber) {
            return DISP_E_TYPEMISMATCH;
        }
        if (vt == VT_I4) {
            // The 64-bit number may not fit a LONG: "3000000000" answers DISP_E_OVERFLOW instead
            // of being cut.
            if (number < INT32_MIN || number > INT32_MAX) return DISP_E_OVERFLOW;
            out.lVal = static_cast<LONG>(number);
        } else {
            out.boolVal = number ? VARIANT_TRUE : VARIANT_FALSE;
        }
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    out.vt = vt;
    // Only now is the old value released; dest then takes over the string in out, which must not
    // be cleared here.
    VariantClear(dest);
    *dest = out;
    return S_OK;
}

// ---- _com_error ------------------------------------------------------------

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }

const char* _com_error::ErrorMessageA() const {
    char text[32];
    std::snprintf(text, sizeof text, "Error 0x%08X", static_cast<unsigned>(hr_));
    // Kept in the object so the pointer outlives this call; it holds until the next call or the
    // end of the error object. Code 0x80020005 reads "Error 0x80020005".
    text_ = text;
    return text_.c_str();
}

// ---- _bstr_t -----------------------------------------------------------------

_bstr_t::_bstr_t(const _bstr_t& other)
    : bstr_(other.bstr_ ? Copy(other.bstr_, other.length()) : nullptr) {}
_bstr_t::_bstr_t(const char* text) : bstr_(FromAnsi(text)) {}
_bstr_t::_bstr_t(const OLECHAR* text) : bstr_(text ? Copy(text, Length(text)) : nullptr) {}
// Without copy the object takes over the caller's BSTR and frees it in the destructor, so the
// caller must not free it too.
_bstr_t::_bstr_t(BSTR bstr, bool copy)
    : bstr_(copy && bstr ? Copy(bstr, SysStringLen(bstr)) : bstr) {}
_bstr_t::~_bstr_t() { SysFreeString(bstr_); }

_bstr_t& _bstr_t::operator=(const _bstr_t& other) {
    if (this != &other) Assign(other.bstr_);
    return *this;
}
_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept {
    if (this != &other) {
        SysFreeString(bstr_);
        bstr_ = std::exchange(other.bstr_, nullptr);
        // The cached ANSI text belongs to the string just freed, so it has to be rebuilt on the
        // next request.
        ansiValid_ = false;
    }
    return *this;
}
_bstr_t& _bstr_t::operator=(const char* text) {
    Attach(FromAnsi(text));
    return *this;
}
_bstr_t& _bstr_t::operator=(const OLECHAR* text) {
    Attach(text ? Copy(text, Length(text)) : nullptr);
    return *this;
}
_bstr_t& _bstr_t::operator+=(const _bstr_t& other) {
    UINT a = length(), b = other.length();
    // Joined in a new block before Attach frees the old one, so appending a string to itself works
    // and a failed allocation leaves this string unchanged.
    BSTR joined = SysAllocStringLen(nullptr, a + b);
    if (!joined) _com_issue_error(E_OUTOFMEMORY);
    if (a) std::memcpy(joined, bstr_, a * sizeof(OLECHAR));
    if (b) std::memcpy(joined + a, other.bstr_, b * sizeof(OLECHAR));
    Attach(joined);
    return *this;
}
_bstr_t _bstr_t::operator+(const _bstr_t& other) const {
    _bstr_t sum(*this);
    sum += other;
    return sum;
}

_bstr_t::operator const OLECHAR*() const noexcept { return bstr_ ? bstr_ : u""; }
_bstr_t::operator OLECHAR*() const noexcept {
    static OLECHAR empty[1] = {0};
    // Null strings share this one writable buffer, so a character written by an earlier caller is
    // wiped before it is handed out again.
    empty[0] = 0;
    return bstr_ ? bstr_ : empty;
}
_bstr_t::operator const char*() const {
    // Converted on first use and cached until the string is replaced through this class. The
    // pointer stays valid for just as long.
    if (!ansiValid_) {
        ansi_.clear();
        if (bstr_) {
            int len = static_cast<int>(length());
            // An explicit length means n has no terminator in it; std::string supplies that. The
            // first call measures, the second fills.
            int n = WideCharToMultiByte(CP_ACP, 0, bstr_, len, nullptr, 0, nullptr, nullptr);
            ansi_.resize(n > 0 ? static_cast<size_t>(n) : 0);
            if (n > 0)
                WideCharToMultiByte(CP_ACP, 0, bstr_, len, ansi_.data(), n, nullptr, nullptr);
        }
        ansiValid_ = true;
    }
    return ansi_.c_str();
}
_bstr_t::operator char*() const { return const_cast<char*>(static_cast<const char*>(*this)); }

bool _bstr_t::operator==(const _bstr_t& other) const noexcept {
    // Compares by length and then by exact characters, so a null string equals an empty one and
    // memcmp never sees a null pointer.
    UINT n = length();
    return n == other.length() &&
           (n == 0 || std::memcmp(bstr_, other.bstr_, n * sizeof(OLECHAR)) == 0);
}

BSTR _bstr_t::copy(bool fCopy) const {
    // Without a copy this object still owns the result, and the caller must not free it.
    if (!fCopy) return bstr_;
    return bstr_ ? Copy(bstr_, length()) : nullptr;
}
BSTR* _bstr_t::GetAddress() {
    // Frees the old string first, since a function writing through the returned address would
    // otherwise leak it.
    Attach(nullptr);
    return &bstr_;
}
void _bstr_t::Assign(BSTR s) { Attach(s ? Copy(s, SysStringLen(s)) : nullptr); }
void _bstr_t::Attach(BSTR s) {
    // Attaching the string already held must not free it. In every case the object owns s
    // afterwards.
    if (s != bstr_) SysFreeString(bstr_);
    bstr_ = s;
    ansiValid_ = false;
}
BSTR _bstr_t::Detach() noexcept {
    ansiValid_ = false;
    return std::exchange(bstr_, nullptr);
}

// ---- _variant_t --------------------------------------------------------------

_variant_t::_variant_t(const VARIANT& other) {
    // Needed before VariantCopy, which clears its destination: an unset vt could make it free or
    // release a garbage pointer.
    VariantInit(this);
    HRESULT hr = VariantCopy(this, &other);
    if (FAILED(hr)) _com_issue_error(hr);
}
_variant_t::_variant_t(const _variant_t& other) : _variant_t(static_cast<const VARIANT&>(other)) {}
_variant_t::_variant_t(_variant_t&& other) noexcept {
    *static_cast<VARIANT*>(this) = other;
    VariantInit(&other);
}
_variant_t::_variant_t(VARIANT& other, bool copy) {
    VariantInit(this);
    if (copy) {
        HRESULT hr = VariantCopy(this, &other);
        if (FAILED(hr)) _com_issue_error(hr);
    } else {
        *static_cast<VARIANT*>(this) = other;
        // Emptying the source leaves a single owner; otherwise both variants would free the same
        // string or release the same reference.
        VariantInit(&other);
    }
}
_variant_t::_variant_t(bool value) noexcept {
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}
_variant_t::_variant_t(short value) noexcept {
    VariantInit(this);
    vt = VT_I2;
    iVal = value;
}
_variant_t::_variant_t(long value, VARTYPE type) {
    VariantInit(this);
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (type == VT_ERROR) {
        vt = VT_ERROR;
        scode = static_cast<SCODE>(value);
    } else if (type == VT_I4) {
        vt = VT_I4;
        lVal = static_cast<LONG>(value);
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}
_variant_t::_variant_t(int value, VARTYPE type) {
    VariantInit(this);
    if (type != VT_INT && type != VT_I4) _com_issue_error(E_INVALIDARG);
    vt = type;
    // intVal and lVal share the union's storage, so the value reads correctly under VT_I4 as well
    // as VT_INT.
    intVal = value;
}
_variant_t::_variant_t(double value) noexcept {
    VariantInit(this);
    vt = VT_R8;
    dblVal = value;
}
_variant_t::_variant_t(const char* text) {
    VariantInit(this);
    // Detach passes ownership from the temporary to the variant, whose destructor frees it. Null
    // text gives a VT_BSTR with a null string.
    bstrVal = _bstr_t(text).Detach();
    vt = VT_BSTR;
}
_variant_t::_variant_t(const OLECHAR* text) {
    VariantInit(this);
    bstrVal = _bstr_t(text).Detach();
    vt = VT_BSTR;
}
_variant_t::_variant_t(const _bstr_t& text) {
    VariantInit(this);
    bstrVal = text.copy();
    vt = VT_BSTR;
}
_variant_t::_variant_t(IUnknown* unknown, bool fAddRef) noexcept {
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = unknown;
    // With fAddRef false the caller's own reference passes to the variant, which releases it when
    // cleared.
    if (unknown && fAddRef) unknown->AddRef();
}
_variant_t::_variant_t(IDispatch* dispatch, bool fAddRef) noexcept {
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = dispatch;
    if (dispatch && fAddRef) dispatch->AddRef();
}
_variant_t::~_variant_t() { VariantClear(this); }

_variant_t& _variant_t::operator=(const _variant_t& other) {
    return *this = static_cast<const VARIANT&>(other);
}
_variant_t& _variant_t::operator=(_variant_t&& other) noexcept {
    if (this != &other) {
        VariantClear(this);
        *static_cast<VARIANT*>(this) = other;
        VariantInit(&other);
    }
    return *this;
}
_variant_t& _variant_t::operator=(const VARIANT& other) {
    // VariantCopy returns early for self-assignment and keeps the old value when it fails, so a
    // throw here loses nothing.
    HRESULT hr = VariantCopy(this, &other);
    if (FAILED(hr)) _com_issue_error(hr);
    return *this;
}

_variant_t::operator _bstr_t() const {
    if (vt == VT_BSTR) return _bstr_t(bstrVal, true);
    _variant_t text;
    HRESULT hr = VariantChangeType(&text, this, 0, VT_BSTR);
    if (FAILED(hr)) _com_issue_error(hr);
    // The string must be copied because text frees its own on return.
    return _bstr_t(text.bstrVal, true);
}
_variant_t::operator long() const {
    _variant_t n;
    HRESULT hr = VariantChangeType(&n, this, 0, VT_I4);
    if (FAILED(hr)) _com_issue_error(hr);
    return n.lVal;
}
_variant_t::operator bool() const {
    _variant_t b;
    // Strings follow VariantChangeType: "false" and "0" give false, "5" gives true, and text such
    // as "yes" throws.
    HRESULT hr = VariantChangeType(&b, this, 0, VT_BOOL);
    if (FAILED(hr)) _com_issue_error(hr);
    return b.boolVal != VARIANT_FALSE;
}

void _variant_t::Clear() { VariantClear(this); }
void _variant_t::ChangeType(VARTYPE vartype, const _variant_t* pSrc) {
    // With no source the variant is converted in place, and on failure it keeps its old value.
    HRESULT hr = VariantChangeType(this, pSrc ? pSrc : this, 0, vartype);
    if (FAILED(hr)) _com_issue_error(hr);
}
void _variant_t::Attach(VARIANT& varSrc) {
    VariantClear(this);
    *static_cast<VARIANT*>(this) = varSrc;
    VariantInit(&varSrc);
}
VARIANT _variant_t::Detach() {
    VARIANT out = *this;
    // Reset without freeing, because the returned VARIANT now owns the contents and the caller has
    // to clear it.
    VariantInit(this);
    return out;
}
VARIANT* _variant_t::GetAddress() {
    // Releases the old contents so that a function filling the variant through this pointer can
    // overwrite it without a leak.
    VariantClear(this);
    return this;
}
