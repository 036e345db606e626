/*
 * Turns DHCP on for one network adapter by running the EnableDHCP method of WMI on its
 * configuration object. WmiHelper::EnableDhcp starts COM and sets its process-wide security.
 * EnableOn then connects to the ROOT\CIMV2 namespace, searches the IP-enabled configurations for
 * the wanted description and calls the method on the one whose Index it found. The steps build on
 * one another, so a failing one is logged and ends the attempt with false. Held and Text free the
 * interfaces and strings on those early returns too, before COM is shut down.
 */
#include "WmiHelper.h"

#include "StringHelper.h"
#include "WifiLog.h"
#include "comdef.h"
#include "wbemidl.h"

namespace {

// Releases a COM interface when it goes out of scope.
template <class Interface>
class Held {
public:
    Held() = default;
    ~Held() { Reset(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Gives the address for a COM output argument. What was held is released first, because the
    // callee overwrites the pointer without looking at it.
    Interface** Out() {
        Reset();
        return &p_;
    }
    Interface* operator->() const { return p_; }
    Interface* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void Reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }

private:
    Interface* p_ = nullptr;
};

// A BSTR made from 8-bit text, freed with its holder.
class Text {
public:
    // StringToWstr hands over an array that must be deleted here. SysAllocString makes its own
    // copy, so the array can go at once.
    explicit Text(const CString& text) {
        LPWSTR wide = CStringHelper::StringToWstr(text);
        bstr_ = SysAllocString(wide);
        delete[] wide;
    }
    ~Text() { SysFreeString(bstr_); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    // Lets a temporary Text stand directly in a COM call. It lives until the end of the full
    // expression, so the string is still valid while the call runs.
    operator BSTR() const { return bstr_; }  // NOLINT(google-explicit-constructor)

private:
    BSTR bstr_;
};

// A failed read and a value that is not a string, such as VT_NULL, both come back as an empty
// text, so the caller needs no error path.
CString PropertyText(IWbemClassObject* object, LPCWSTR name) {
    _variant_t value;
    if (FAILED(object->Get(name, 0, &value, nullptr, nullptr)) || value.vt != VT_BSTR) {
        return CString();
    }
    return CStringHelper::WstrToString(value.bstrVal);
}

// Returns -1 when the property cannot be read or is empty. Other values go through the conversion
// to long that _variant_t provides.
long PropertyNumber(IWbemClassObject* object, LPCWSTR name) {
    _variant_t value;
    if (FAILED(object->Get(name, 0, &value, nullptr, nullptr)) || value.vt == VT_EMPTY) return -1;
    return static_cast<long>(value);
}

// The steps after COM is up; their objects are released when it returns.
bool EnableOn(const CString& description) {
    // The holders are destroyed in reverse order of declaration, so objects obtained from the
    // services go before the services and the locator.
    Held<IWbemLocator> locator;
    HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWbemLocator, reinterpret_cast<void**>(locator.Out()));
    if (FAILED(hr)) {
        WifiLog("Failed to create IWbemLocator object. Err code = 0x%08x",
                static_cast<unsigned>(hr));
        return false;
    }
    Held<IWbemServices> services;
    hr = locator->ConnectServer(Text("ROOT\\CIMV2"), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                services.Out());
    if (FAILED(hr)) {
        WifiLog("Could not connect. Error code = 0x%08x", static_cast<unsigned>(hr));
        return false;
    }
    WifiLog("Connected to ROOT\\CIMV2 WMI namespace");
    // The blanket is set on the services proxy before its first use, so that the query and the
    // method call below run with the caller's identity.
    hr = CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                           RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (FAILED(hr)) {
        WifiLog("Could not set proxy blanket. Error code = 0x%08x", static_cast<unsigned>(hr));
        return false;
    }
    WifiLog("Security levels successfully set");

    Held<IEnumWbemClassObject> enumerator;
    // With WBEM_FLAG_RETURN_IMMEDIATELY the call returns before the results are there. A success
    // here therefore does not yet mean that the query delivers anything; that shows only in Next.
    hr = services->ExecQuery(
        Text("WQL"), Text("SELECT * FROM Win32_NetWorkAdapterConfiguration WHERE IPEnabled=TRUE"),
        WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, enumerator.Out());
    if (FAILED(hr)) {
        WifiLog("Query failed. Error code = 0x%08x", static_cast<unsigned>(hr));
        return false;
    }
    WifiLog("Query successfully performed");
    if (!enumerator) {
        WifiLog("ERROR : pEnumerator is NULL");
        return false;
    }
    long index = -1;
    bool found = false;
    while (!found) {
        Held<IWbemClassObject> item;
        ULONG returned = 0;
        // Waits without limit for one object. The count decides, not the result code, so both the
        // end of the list and an error leave the loop.
        enumerator->Next(static_cast<LONG>(WBEM_INFINITE), 1, item.Out(), &returned);
        if (returned == 0) break;
        CString current = PropertyText(item.Get(), u"Description");
        long itemIndex = PropertyNumber(item.Get(), u"Index");
        WifiLog("Found itf : Description=%s (Index=%d)", static_cast<LPCSTR>(current),
                static_cast<int>(itemIndex));
        WifiLog("strCurrentItf : %s ", static_cast<LPCSTR>(current));
        WifiLog("strNetworkItfDescription : %s ", static_cast<LPCSTR>(description));
        // An exact, case-sensitive comparison. The first match ends the loop, so a second adapter
        // with the same description is not reached.
        if (current == description) {
            WifiLog("The searched Itf has been found !");
            index = itemIndex;
            found = true;
        }
    }
    if (!found) {
        WifiLog("ERROR : The searched Itf has NOT been found !");
        return false;
    }

    Held<IWbemClassObject> adapterClass;
    hr = services->GetObject(Text("Win32_NetWorkAdapterConfiguration"), 0, nullptr,
                             adapterClass.Out(), nullptr);
    if (FAILED(hr)) {
        WifiLog("ERROR : IWbemClassObject not retrieved. Error code = 0x%08x",
                static_cast<unsigned>(hr));
        return false;
    }
    WifiLog("IWbemClassObject successfully retrieved");
    Held<IWbemClassObject> inDefinition;
    hr = adapterClass->GetMethod(u"EnableDHCP", 0, inDefinition.Out(), nullptr);
    if (FAILED(hr)) {
        WifiLog("GetMethod(EnableDHCP) fails. Error code = 0x%08x", static_cast<unsigned>(hr));
        return false;
    }
    inDefinition.Reset();  // the method takes no parameter
    WifiLog("GetMethod(EnableDHCP) succeeded");
    Held<IWbemClassObject> input;
    hr = adapterClass->SpawnInstance(0, input.Out());
    if (FAILED(hr)) {
        WifiLog("SpawnInstance fails. Error code = 0x%08x", static_cast<unsigned>(hr));
        return false;
    }
    WifiLog("SpawnInstance succeed");

    CString path;
    // Index is the key in the object path: an adapter found with Index 2 is addressed as
    // Win32_NetWorkAdapterConfiguration.Index=2.
    path.Format("Win32_NetWorkAdapterConfiguration.Index=%d", static_cast<int>(index));
    Held<IWbemClassObject> output;
    hr = services->ExecMethod(Text(path), Text("EnableDHCP"), 0, nullptr, input.Get(), output.Out(),
                              nullptr);
    if (FAILED(hr)) {
        WifiLog("ExecMethod fails. Error code = 0x%08x", static_cast<unsigned>(hr));
        return false;
    }
    WifiLog("ExecMethod succeed");
    // A successful ExecMethod only means that the method ran; its own verdict is in ReturnValue. A
    // missing output object counts as -1, which is logged as 0xffffffff.
    long returnCode = output ? PropertyNumber(output.Get(), u"ReturnValue") : -1;
    if (returnCode != 0) {
        WifiLog("EnableDHCP failed. lReturnCode = 0x%08x", static_cast<unsigned>(returnCode));
        return false;
    }
    WifiLog("EnableDHCP succeeded");
    return true;
}

}  // namespace

bool WmiHelper::EnableDhcp(const CString& description) {
    WifiLog("WmiHelper::EnableDhcp(%s)", static_cast<LPCSTR>(description));
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, for a thread that already has COM running, counts as started too and needs its own
    // CoUninitialize. A failed call, as for a thread in another apartment model, must not be
    // balanced by one.
    bool comStarted = SUCCEEDED(hr);
    bool success = false;
    if (!comStarted) {
        WifiLog("ERROR : Failed to initialize COM library (CoInitializeEx returns 0x%08x)",
                static_cast<unsigned>(hr));
    } else {
        WifiLog("COM library successfully initialized");
        hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_CONNECT,
                                  RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
        // Security set once already for this process is as good.
        if (FAILED(hr) && hr != RPC_E_TOO_LATE) {
            WifiLog("Failed to initialize security. Error code = 0x%08x",
                    static_cast<unsigned>(hr));
        } else {
            WifiLog("General COM security levels successfully initialized");
            success = EnableOn(description);
        }
        // EnableOn has returned by now and released its interfaces. Releasing them after this call
        // would be too late.
        CoUninitialize();
    }
    WifiLog("EnableDhcp : %s", success ? "SUCCESS" : "FAILED");
    return success;
}
