// Management instrumentation over the machine root's emulated adapters: one
// namespace, one class, its instances made afresh from the adapters at every
// query, and its EnableDHCP method.
#include <atomic>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "comdef.h"
#include "machine/Adapters.h"
#include "machine/Unicode.h"
#include "wbemidl.h"

// Answers management queries about network adapters from what net::Adapters returns. A client goes
// from Locator to Services by ConnectServer, then reaches Objects by path with GetObject or
// through an Enumerator from ExecQuery; ExecMethod turns on an adapter's DHCP through
// net::SetAdapterDhcp. Objects hold copies of the adapter's values, so one fetched before a change
// keeps the old ones. An adapter's index is its place in the list plus kFirstIndex, and ExecQuery
// and Resolve must agree on that. Each COM object here starts with one reference, which belongs to
// whoever receives it.
extern "C" const CLSID CLSID_WbemLocator = {
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
extern "C" const IID IID_IWbemLocator = {
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
extern "C" const IID IID_IWbemServices = {
    0x9556DC99, 0x828C, 0x11CF, {0xA3, 0x7E, 0x00, 0xAA, 0x00, 0x32, 0x40, 0xC7}};
extern "C" const IID IID_IWbemClassObject = {
    0xDC12A681, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
extern "C" const IID IID_IEnumWbemClassObject = {
    0x027947E1, 0xD731, 0x11CE, {0xA3, 0x57, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

namespace plat::wmi {
namespace {

const char kClass[] = "win32_networkadapterconfiguration";
const char kMethod[] = "enabledhcp";
constexpr LONG kFirstIndex = 2;  // as IP Helper numbers the adapters

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Narrow(const OLECHAR* text) {
    return text ? Utf16ToUtf8(std::u16string_view(text)) : std::string();
}

// Reference counting and QueryInterface for an object with one interface.
template <class Interface>
class Counted : public Interface {
public:
    // Only a reference to the IID is kept, so it must outlive the object, as the constants above
    // do.
    explicit Counted(const IID& iid) : iid_(iid) {}
    virtual ~Counted() = default;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == iid_) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is copied first because refs_ is gone after delete this; the virtual
        // destructor lets that delete reach ~Enumerator.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    const IID& iid_;
    std::atomic<ULONG> refs_{1};
};

// A set of named values that serves as the class, an adapter's instance or a method's parameters.
// Set, Put and Get lower the name, so its case does not matter. Put changes this object alone, not
// the adapter behind it.
class Object final : public Counted<IWbemClassObject> {
public:
    // isClass: the class object, which has the method and spawns instances.
    explicit Object(bool isClass) : Counted(IID_IWbemClassObject), isClass_(isClass) {}

    void Set(const std::string& name, const _variant_t& value) { props_[Lower(name)] = value; }

    HRESULT Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
        if (!name) return WBEM_E_INVALID_PARAMETER;
        auto it = props_.find(Lower(Narrow(name)));
        if (it == props_.end()) return WBEM_E_NOT_FOUND;
        if (value) {
            // VariantCopy clears its target first, so a caller's uninitialized VARIANT has to be
            // made empty before it.
            VariantInit(value);
            VariantCopy(value, &it->second);
        }
        // The VARIANT tag can stand for the CIM type here: VT_I4, VT_BSTR and VT_BOOL have the
        // same numbers as CIM_SINT32, CIM_STRING and CIM_BOOLEAN.
        if (type) *type = it->second.vt;
        if (flavor) *flavor = 0;
        return WBEM_S_NO_ERROR;
    }
    HRESULT Put(LPCWSTR name, LONG, VARIANT* value, CIMTYPE) override {
        if (!name) return WBEM_E_INVALID_PARAMETER;
        // A null value stores an empty variant under the name, so Get then succeeds with VT_EMPTY
        // rather than WBEM_E_NOT_FOUND.
        props_[Lower(Narrow(name))] = value ? _variant_t(*value) : _variant_t();
        return WBEM_S_NO_ERROR;
    }
    HRESULT SpawnInstance(LONG, IWbemClassObject** instance) override {
        if (!instance) return WBEM_E_INVALID_PARAMETER;
        *instance = nullptr;
        if (!isClass_) return WBEM_E_INVALID_CLASS;
        *instance = new Object(false);
        return WBEM_S_NO_ERROR;
    }
    HRESULT GetMethod(LPCWSTR name, LONG, IWbemClassObject** in, IWbemClassObject** out) override {
        if (in) *in = nullptr;
        if (out) *out = nullptr;
        if (!name) return WBEM_E_INVALID_PARAMETER;
        if (!isClass_ || Lower(Narrow(name)) != kMethod) return WBEM_E_NOT_FOUND;
        // EnableDHCP takes no parameter and answers its return value.
        if (in) *in = new Object(false);
        if (out) {
            auto* signature = new Object(false);
            signature->Set("ReturnValue", _variant_t(0L));
            *out = signature;
        }
        return WBEM_S_NO_ERROR;
    }

private:
    bool isClass_;
    std::map<std::string, _variant_t> props_;
};

// Holds one reference to each object not yet given out. Next passes that reference to the caller
// without AddRef, so the destructor releases only from next_ on.
class Enumerator final : public Counted<IEnumWbemClassObject> {
public:
    explicit Enumerator(std::vector<Object*> objects)
        : Counted(IID_IEnumWbemClassObject), objects_(std::move(objects)) {}
    ~Enumerator() override {
        for (size_t i = next_; i < objects_.size(); ++i) objects_[i]->Release();
    }
    HRESULT Next(LONG, ULONG count, IWbemClassObject** out, ULONG* returned) override {
        if (!out || !returned) return WBEM_E_INVALID_PARAMETER;
        ULONG given = 0;
        while (given < count && next_ < objects_.size()) out[given++] = objects_[next_++];
        *returned = given;
        // Asking for 5 with 3 left gives 3 and WBEM_S_FALSE; asking for exactly 3 gives
        // WBEM_S_NO_ERROR, and the end shows at the next call.
        return given == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }

private:
    std::vector<Object*> objects_;
    size_t next_ = 0;
};

Object* AdapterInstance(const net::Adapter& a, LONG index) {
    auto* o = new Object(false);
    o->Set("Description", _variant_t(a.description.c_str()));
    o->Set("SettingID", _variant_t(a.name.c_str()));
    o->Set("Index", _variant_t(static_cast<long>(index)));
    o->Set("IPEnabled", _variant_t(true));
    o->Set("DHCPEnabled", _variant_t(a.dhcp));
    return o;
}

// The text after "=" in "<property>=<value>", trimmed and unquoted.
std::string Trim(std::string text) {
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

// Whether the instance's property equals the WQL literal.
bool Matches(Object* o, const std::string& property, const std::string& literal) {
    _variant_t value;
    std::u16string name = Utf8ToUtf16(property);
    if (o->Get(name.c_str(), 0, &value, nullptr, nullptr) != WBEM_S_NO_ERROR) return false;
    std::string lower = Lower(literal);
    // A boolean matches only the bare words true and false, in any case; a quoted 'true' does not
    // match.
    if (value.vt == VT_BOOL) {
        if (lower != "true" && lower != "false") return false;
        return static_cast<bool>(value) == (lower == "true");
    }
    // Numbers compare as text, so an index of 2 matches the literal 2 but not 02.
    if (value.vt == VT_I4) return std::to_string(static_cast<long>(value)) == literal;
    // A string needs the same quote at both ends, and the size check keeps a lone quote from
    // serving as both. 'abc' is compared as abc, and case counts.
    if (literal.size() >= 2 && (literal.front() == '"' || literal.front() == '\'') &&
        literal.back() == literal.front()) {
        return Narrow(static_cast<_bstr_t>(value)) == literal.substr(1, literal.size() - 2);
    }
    return false;
}

class Services final : public Counted<IWbemServices> {
public:
    Services() : Counted(IID_IWbemServices) {}

    HRESULT GetObject(const BSTR path, LONG, IWbemContext*, IWbemClassObject** object,
                      IWbemCallResult**) override {
        if (!object) return WBEM_E_INVALID_PARAMETER;
        *object = nullptr;
        std::string text = Lower(Narrow(path));
        if (text == kClass) {
            *object = new Object(true);
            return WBEM_S_NO_ERROR;
        }
        const net::Adapter* adapter = nullptr;
        LONG index = 0;
        // The adapter found will point into this list, so the list has to live until
        // AdapterInstance has copied from it.
        std::vector<net::Adapter> list = net::Adapters();
        HRESULT hr = Resolve(text, list, &adapter, &index);
        if (hr != WBEM_S_NO_ERROR) return hr;
        *object = AdapterInstance(*adapter, index);
        return WBEM_S_NO_ERROR;
    }

    HRESULT ExecQuery(const BSTR language, const BSTR query, LONG, IWbemContext*,
                      IEnumWbemClassObject** result) override {
        if (!result) return WBEM_E_INVALID_PARAMETER;
        *result = nullptr;
        if (Lower(Narrow(language)) != "wql") return WBEM_E_INVALID_QUERY_TYPE;
        std::string text = Trim(Narrow(query));
        // Keywords are sought in the lowered copy, while the literal is cut from text because
        // strings compare with case. Lower changes byte for byte, so an offset in one fits the
        // other.
        std::string lower = Lower(text);
        const std::string head = "select * from ";
        if (lower.compare(0, head.size(), head) != 0) return WBEM_E_INVALID_QUERY;
        std::string rest = Trim(lower.substr(head.size()));
        std::string className = rest.substr(0, rest.find(' '));
        std::string property, literal;
        size_t where = lower.find(" where ");
        if (where != std::string::npos) {
            // Skips the 7 characters of " where ". From "where SettingID = 'abc'" the property
            // becomes SettingID and the literal 'abc', quotes included.
            std::string condition = Trim(text.substr(where + 7));
            size_t eq = condition.find('=');
            if (eq == std::string::npos) return WBEM_E_INVALID_QUERY;
            property = Trim(condition.substr(0, eq));
            literal = Trim(condition.substr(eq + 1));
        } else if (rest != className) {
            return WBEM_E_INVALID_QUERY;
        }
        if (className != kClass) return WBEM_E_INVALID_CLASS;
        std::vector<Object*> found;
        std::vector<net::Adapter> list = net::Adapters();
        for (size_t i = 0; i < list.size(); ++i) {
            Object* o = AdapterInstance(list[i], kFirstIndex + static_cast<LONG>(i));
            if (property.empty() || Matches(o, property, literal)) {
                found.push_back(o);
            } else {
                // An object that does not match gives up its first reference here; the others pass
                // theirs to the Enumerator. No match at all still succeeds, with an empty
                // enumerator.
                o->Release();
            }
        }
        *result = new Enumerator(std::move(found));
        return WBEM_S_NO_ERROR;
    }

    HRESULT ExecMethod(const BSTR path, const BSTR method, LONG, IWbemContext*, IWbemClassObject*,
                       IWbemClassObject** out, IWbemCallResult**) override {
        if (out) *out = nullptr;
        std::vector<net::Adapter> list = net::Adapters();
        const net::Adapter* adapter = nullptr;
        LONG index = 0;
        // The path must name an instance; the class name alone has no index and is refused. A bad
        // path decides the error even when the method is wrong too.
        HRESULT hr = Resolve(Lower(Narrow(path)), list, &adapter, &index);
        if (hr != WBEM_S_NO_ERROR) return hr;
        if (Lower(Narrow(method)) != kMethod) return WBEM_E_INVALID_METHOD;
        // A failed change shows only as a ReturnValue of 1, while the call itself still returns
        // WBEM_S_NO_ERROR, so callers must look at both.
        long returnValue = net::SetAdapterDhcp(adapter->name, true) ? 0 : 1;
        if (out) {
            auto* result = new Object(false);
            result->Set("ReturnValue", _variant_t(returnValue));
            *out = result;
        }
        return WBEM_S_NO_ERROR;
    }

private:
    // "<class>.index=<n>" (already lower case) to the adapter of that index.
    static HRESULT Resolve(const std::string& path, const std::vector<net::Adapter>& list,
                           const net::Adapter** adapter, LONG* index) {
        const std::string head = std::string(kClass) + ".index=";
        if (path.compare(0, head.size(), head) != 0) return WBEM_E_INVALID_OBJECT_PATH;
        std::string digits = path.substr(head.size());
        // Nine digits at most keep the number within 32 bits, so stol cannot throw and LONG holds
        // the result.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return WBEM_E_INVALID_OBJECT_PATH;
        }
        LONG n = std::stol(digits);
        // The lower bound is tested first, so the subtraction never goes negative before its cast
        // to size_t. With two adapters, 2 and 3 are valid, and 3 gives list[1].
        if (n < kFirstIndex || static_cast<size_t>(n - kFirstIndex) >= list.size()) {
            return WBEM_E_NOT_FOUND;
        }
        *adapter = &list[static_cast<size_t>(n - kFirstIndex)];
        *index = n;
        return WBEM_S_NO_ERROR;
    }
};

class Locator final : public Counted<IWbemLocator> {
public:
    Locator() : Counted(IID_IWbemLocator) {}
    HRESULT ConnectServer(const BSTR resource, const BSTR, const BSTR, const BSTR, LONG, const BSTR,
                          IWbemContext*, IWbemServices** services) override {
        if (!services) return WBEM_E_INVALID_PARAMETER;
        *services = nullptr;
        std::string name = Lower(Narrow(resource));
        // Drops the four characters of the local machine's prefix, so \\.\root\cimv2 and
        // root\cimv2 both connect; a path to another machine fails the next test.
        if (name.compare(0, 4, "\\\\.\\") == 0) name = name.substr(4);
        if (name != "root\\cimv2") return WBEM_E_INVALID_NAMESPACE;
        *services = new Services();
        return WBEM_S_NO_ERROR;
    }
};

}  // namespace

// The caller owns the one reference; CoCreateInstance queries the wanted interface and then
// releases it, which frees the locator if the query failed.
IUnknown* NewLocator() { return new Locator(); }

}  // namespace plat::wmi
