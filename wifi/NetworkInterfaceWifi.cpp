// The Wi-Fi operations of an interface: its stored Wi-Fi parameters, their reading
// from and writing to the adapter through the NDIS user-mode I/O device, the
// security settings, the preferred network handed to the wireless configuration
// service, and the signal level.
#include <cstring>
#include <vector>

#include "NetworkInterface.h"
#include "VistaNativeWifiApi.h"
#include "WiFiHelper.h"
#include "WifiDriver.h"
#include "WifiLog.h"
#include "wzcsapi.h"

namespace {

// A BYTE, like SsidLength, so that std::min in NetworkList::Matching sees two arguments of one
// type.
constexpr BYTE kMaxSsid = 32;
// A WEP key: 5 bytes (64-bit) or 13 bytes (128-bit); the service's record has
// room for 32 bytes and a terminator after them.
constexpr DWORD kMaxFavoriteKey = 31;

// The preferred list handed to the service: one 712-byte record after the header.
constexpr size_t kPreferredListSize = 720;
// The header takes the first 8 bytes of the list, and 8 + 712 gives the 720 above.
constexpr DWORD kPreferredRecordLength = 712;
constexpr DWORD kPreferredControlFlags = 3;

// The fields sit at byte offsets in plain byte buffers, so they are copied rather than reached
// through a cast DWORD pointer, which would assume alignment. PutWord writes four bytes and WordAt
// reads four, and the caller must have that room.
void PutWord(BYTE* at, DWORD value) { std::memcpy(at, &value, sizeof value); }
DWORD WordAt(const BYTE* at) {
    DWORD value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Any character that is not a hexadecimal digit counts as 0 and raises no error, so "1G" converts
// to 0x10.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Reads exactly two characters, the high digit first: "a5" gives 10 * 16 + 5 = 165. No terminator
// is looked for, so both characters must be readable.
BYTE HexPair(const char* digits) {
    return static_cast<BYTE>(HexDigit(digits[0]) * 16 + HexDigit(digits[1]));
}

// Tells why a key record was refused, so that SaveWepKeyToDevice can log the length and the format
// cases apart. SaveWepParametersToDevice only looks at whether it is kNone.
enum class KeyRefusal { kNone, kLength, kFormat };

}  // namespace

_ENCRYPTION_TYPE CipherEncryption(DWORD cipher) {
    switch (cipher) {
        case DOT11_CIPHER_ALGO_WEP40:
        case DOT11_CIPHER_ALGO_WEP104:
        case DOT11_CIPHER_ALGO_WEP:
            return ET_WEP;
        case DOT11_CIPHER_ALGO_TKIP:
        case DOT11_CIPHER_ALGO_CCMP:
        case DOT11_CIPHER_ALGO_IHV_START:
        case DOT11_CIPHER_ALGO_IHV_END:
            return ET_UNKNOWN;
        case DOT11_CIPHER_ALGO_WPA_USE_GROUP:
            return ET_WPA;
        // Values not listed above end here, DOT11_CIPHER_ALGO_NONE among them.
        default:
            return ET_NONE;
    }
}

// Used on the native path of RetrieveNetworkType. The "any" type and unlisted values both give 2,
// the same value GetNetworkType returns when the interface has no usable parameters.
_NETWORK_TYPE BssNetworkType(DWORD bssType) {
    switch (bssType) {
        case dot11_BSS_type_infrastructure:
            WifiLog("CNetworkInterface::RetrieveNetworkType() : dot11_BSS_type_infrastructure");
            return NT_INFRASTRUCTURE;
        case dot11_BSS_type_independent:
            WifiLog("CNetworkInterface::RetrieveNetworkType() : dot11_BSS_type_independent");
            return NT_ADHOC;
        case dot11_BSS_type_any:
            WifiLog("CNetworkInterface::RetrieveNetworkType() : dot11_BSS_type_any");
            return static_cast<_NETWORK_TYPE>(2);
        default:
            WifiLog("CNetworkInterface::RetrieveNetworkType() : default");
            return static_cast<_NETWORK_TYPE>(2);
    }
}

namespace {

// The key bytes the record stands for: 5 or 13 by the length code, copied from the
// key field or converted from two hexadecimal digits each.
KeyRefusal WepKeyBytes(const _PC_WEP_PARAMETER& wep, BYTE (&key)[13], DWORD* length) {
    // KeyLength is a code, not a count of bytes: 0 stands for 5 bytes and 1 for 13. Another code
    // is refused with *length left as the caller set it.
    if (wep.KeyLength == 0)
        *length = 5;
    else if (wep.KeyLength == 1)
        *length = 13;
    else
        return KeyRefusal::kLength;
    if (wep.KeyFormat == KF_ASCII) {
        WifiLog("case KF_ASCII");
        // Takes the full 5 or 13 characters without looking for a terminator, so a shorter text
        // brings along the bytes that follow it in the field.
        std::memcpy(key, wep.Key, *length);
    } else if (wep.KeyFormat == KF_HEXA) {
        WifiLog("case KF_HEXA");
        // Key byte i comes from characters 2i and 2i + 1, so 5 bytes need 10 digits and 13 bytes
        // need 26. The last byte of a long key, i = 12, is read from Key[24] and Key[25].
        for (DWORD i = 0; i < *length; ++i) key[i] = HexPair(wep.Key + 2 * i);
    } else {
        // By now *length already holds 5 or 13, so a caller must not take a non-zero length as
        // proof of a key.
        return KeyRefusal::kFormat;
    }
    return KeyRefusal::kNone;
}

// The driver handle of one operation, released at the end of its scope.
class DriverSession {
public:
    // The handle goes into the caller's own variable, here the interface's m_hDriver, which is
    // where the Retrieve and Save methods look for it. Two sessions on one interface must not
    // overlap: the second would overwrite the first one's handle.
    explicit DriverSession(HANDLE& slot) : slot_(slot) { slot_ = CreateDriverHandler(); }
    ~DriverSession() {
        if (Valid()) ReleaseDriverHandler(slot_);
        // Resetting the slot keeps a later call from using a handle that has been released.
        slot_ = INVALID_HANDLE_VALUE;
    }
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;
    // Both null and INVALID_HANDLE_VALUE mean that there is no handle. The destructor uses the
    // same test, so it releases nothing after a failed creation.
    bool Valid() const { return slot_ != INVALID_HANDLE_VALUE && slot_ != nullptr; }

private:
    HANDLE& slot_;
};

// The native interface lists no more networks than this.
constexpr DWORD kMaxNetworks = 256;

// A native available-network list, freed at the end of its scope.
class NetworkList {
public:
    // Only a reference to the API object is kept and the destructor calls through it, so the API
    // object must be declared before the list: locals are destroyed in reverse order.
    explicit NetworkList(CVistaNativeWifiApi& api) : api_(api) {}
    ~NetworkList() {
        if (list_) api_.WlanFreeMemory(list_);
    }
    NetworkList(const NetworkList&) = delete;
    NetworkList& operator=(const NetworkList&) = delete;
    // Meant for one call per object. A second call would overwrite list_, and the destructor would
    // then free only the later list.
    DWORD Get(HANDLE client, const CString& guid) {
        return api_.WlanGetAvailableNetworkList(client, guid, &list_);
    }
    // The first network whose SSID is the given one (never an empty one).
    const WLAN_AVAILABLE_NETWORK* Matching(const CWiFiParameters* parameters) const {
        // Null parameters or an empty SSID give length 0, which makes the count 0 and skips the
        // search. The network returned points into list_ and is valid only while this object
        // lives.
        BYTE length = parameters ? std::min(parameters->m_Ssid.SsidLength, kMaxSsid) : 0;
        DWORD count = list_ && length ? std::min(list_->dwNumberOfItems, kMaxNetworks) : 0;
        for (DWORD i = 0; i < count; ++i) {
            const WLAN_AVAILABLE_NETWORK& network = list_->Network[i];
            // Lengths are compared first, so "Net" does not match "Network". The bytes must then
            // be equal, upper and lower case included.
            if (network.dot11Ssid.uSSIDLength == length &&
                std::memcmp(network.dot11Ssid.ucSSID, parameters->m_Ssid.Ssid, length) == 0) {
                WifiLog("///////////////////Matching SSIDs///////////////////");
                return &network;
            }
        }
        WifiLog("SSID not found among available network list !!!!!");
        return nullptr;
    }

private:
    CVistaNativeWifiApi& api_;
    PWLAN_AVAILABLE_NETWORK_LIST list_ = nullptr;
};

}  // namespace

BYTE CNetworkInterface::HexToAscii(char* digits) { return digits ? HexPair(digits) : 0; }

// The common gate of the getters and setters below: the kind must be IT_WIFI, which
// RetrieveWiFiParameters sets, and the parameters must exist. The operation's name serves only the
// log. The object returned stays owned by the interface.
CWiFiParameters* CNetworkInterface::WiFiParametersFor(const char* operation) const {
    if (m_eInterfaceType != IT_WIFI) {
        WifiLog("ERROR : %s() method not supported for a non-wifi itf.", operation);
        return nullptr;
    }
    if (!m_pWiFiParameters) {
        WifiLog("ERROR : %s() no wifi parameters for this interface.", operation);
        return nullptr;
    }
    return m_pWiFiParameters.get();
}

// ---- the stored parameters ------------------------------------------------------

DWORD CNetworkInterface::SetSsid(const BYTE* ssid, BYTE length) {
    WifiLog("SetSsid()");
    CWiFiParameters* parameters = WiFiParametersFor("SetSsid");
    if (!parameters) return ERROR_NOT_SUPPORTED;
    // Changes the stored copy only. The adapter gets the SSID when SaveWiFiParametersToDevice is
    // called.
    parameters->SetSsid(ssid, length);
    return ERROR_SUCCESS;
}

DWORD CNetworkInterface::GetSsid(BYTE* buffer) {
    WifiLog("GetSsid()");
    CWiFiParameters* parameters = WiFiParametersFor("GetSsid");
    if (!parameters) return ERROR_NOT_SUPPORTED;
    // A null buffer is accepted: nothing is copied and the result is still ERROR_SUCCESS.
    if (buffer) parameters->GetSsid(buffer);
    return ERROR_SUCCESS;
}

BYTE CNetworkInterface::GetSsidLength() {
    WifiLog("GetSsidLength()");
    CWiFiParameters* parameters = WiFiParametersFor("GetSsidLength");
    // A result of 0 means either an empty SSID or no usable parameters. GetSsid tells the two
    // apart by its error code.
    return parameters ? parameters->m_Ssid.SsidLength : 0;
}

DWORD CNetworkInterface::SetNetworkType(_NETWORK_TYPE type) {
    WifiLog("SetNetworkType()");
    CWiFiParameters* parameters = WiFiParametersFor("SetNetworkType");
    if (!parameters) return ERROR_NOT_SUPPORTED;
    // This value is used by SaveNetworkTypeToDevice, which sends NT_ADHOC as ad hoc and anything
    // else as infrastructure.
    parameters->m_eNetworkType = type;
    return ERROR_SUCCESS;
}

_NETWORK_TYPE CNetworkInterface::GetNetworkType() {
    WifiLog("GetNetworkType()");
    CWiFiParameters* parameters = WiFiParametersFor("GetNetworkType");
    return parameters ? parameters->m_eNetworkType : static_cast<_NETWORK_TYPE>(2);
}

DWORD CNetworkInterface::SetChannelNumber(BYTE channel) {
    WifiLog("SetChannelNumber()");
    CWiFiParameters* parameters = WiFiParametersFor("SetChannelNumber");
    if (!parameters) return ERROR_NOT_SUPPORTED;
    // The channel is only stored here. It is not among the values SaveWiFiParametersToDevice
    // sends, and the next complete reading puts it back to 1.
    parameters->m_ucChannelNumber = channel;
    return ERROR_SUCCESS;
}

BYTE CNetworkInterface::GetChannelNumber() {
    WifiLog("GetChannelNumber()");
    CWiFiParameters* parameters = WiFiParametersFor("GetChannelNumber");
    // 255 stands for "no parameters". The cast keeps only the low 8 bits of the stored number.
    return parameters ? static_cast<BYTE>(parameters->m_ucChannelNumber) : 255;
}

DWORD CNetworkInterface::SetProfileType(_PROFILE_TYPE type) {
    WifiLog("SetProfileType()");
    CWiFiParameters* parameters = WiFiParametersFor("SetProfileType");
    if (!parameters) return ERROR_NOT_SUPPORTED;
    // Lasts until the next complete reading, when RetrieveProfileType sets PT_UNKNOWN again.
    parameters->m_eProfileType = type;
    return ERROR_SUCCESS;
}

_PROFILE_TYPE CNetworkInterface::GetProfileType() {
    WifiLog("GetProfileType()");
    CWiFiParameters* parameters = WiFiParametersFor("GetProfileType");
    return parameters ? parameters->m_eProfileType : PT_UNKNOWN;
}

DWORD CNetworkInterface::SetEncryptionType(_ENCRYPTION_TYPE type) {
    WifiLog("SetEncryptionType()");
    CWiFiParameters* parameters = WiFiParametersFor("SetEncryptionType");
    if (!parameters) return ERROR_NOT_SUPPORTED;
    // SaveWepParametersToDevice does not look at this field. It goes by the EncryptionType in the
    // record it is given.
    parameters->m_eEncryptionType = type;
    return ERROR_SUCCESS;
}

_ENCRYPTION_TYPE CNetworkInterface::GetEncryptionType() {
    WifiLog("GetEncryptionType()");
    CWiFiParameters* parameters = WiFiParametersFor("GetEncryptionType");
    // ET_NONE is also the answer for an interface without usable parameters, so it does not by
    // itself mean an open network.
    return parameters ? parameters->m_eEncryptionType : ET_NONE;
}

// ---- reading from the adapter ---------------------------------------------------

DWORD CNetworkInterface::RetrieveWiFiParameters() {
    WifiLog("RetrieveWiFiParameters()");
    // Fills m_hDriver for the Retrieve calls below and releases it on every return path. Those
    // methods open nothing themselves, so they must run within such a session.
    DriverSession session(m_hDriver);
    if (!session.Valid()) {
        WifiLog(
            "RetrieveWiFiParameters() failed (CreateDriverHandler() returns "
            "INVALID_HANDLE_VALUE)");
        return ERROR_INVALID_HANDLE;
    }
    // The adapter must be opened by name before the queries, which go out on the same handle.
    DWORD result = OpenNdisDevice(m_hDriver, m_strName);
    if (result != ERROR_SUCCESS) return result;
    DWORD error = RetrieveSSId();
    // The SSID query doubles as the test for a Wi-Fi adapter. ERROR_NOT_SUPPORTED marks the
    // interface as Ethernet, while another error leaves its kind as it was.
    if (error == ERROR_NOT_SUPPORTED) m_eInterfaceType = IT_ETHERNET;
    // From here on the return value is that of the opening, ERROR_SUCCESS. A failed query shows in
    // the log and in the interface's kind, not in the result.
    if (error != ERROR_SUCCESS) return result;
    m_eInterfaceType = IT_WIFI;
    // Each step runs only if the one before it succeeded, so a failed encryption query leaves the
    // channel, profile and network type at their earlier values. On a native system the encryption
    // and the network type are looked up by the stored SSID.
    error = RetrieveEncryptionType();
    if (error == ERROR_SUCCESS) error = RetrieveChannelNumber();
    if (error == ERROR_SUCCESS) error = RetrieveProfileType();
    if (error == ERROR_SUCCESS) RetrieveNetworkType();
    return result;
}

DWORD CNetworkInterface::RetrieveSSId() {
    WifiLog("RetrieveSSId()");
    if (IsNativeWifiSystem()) {
        // The native interface is only asked whether the adapter has networks; the
        // stored SSID stays.
        CVistaNativeWifiApi api;
        NetworkList list(api);
        DWORD error = list.Get(m_hDriver, m_strName);
        if (error == ERROR_NOT_SUPPORTED)
            WifiLog(
                "RetrieveSSId() returns ERROR_NOT_SUPPORTED (perhaps this interface is not a WiFi "
                "one)");
        return error;
    }
    BYTE buffer[kNdisQueryBufferSize];
    // The reply repeats the request's layout: the OID in bytes 0 to 3 and the data from byte 4.
    // For the SSID the data is a length word followed by the text, which therefore starts at byte
    // 8.
    DWORD error = NdisQueryOid(m_hDriver, OID_802_11_SSID, buffer);
    if (error == ERROR_NOT_SUPPORTED) {
        WifiLog(
            "RetrieveSSId() returns ERROR_NOT_SUPPORTED (perhaps this interface is not a WiFi "
            "one)");
        return error;
    }
    if (error != ERROR_SUCCESS) {
        WifiLog("ERROR : RetrieveSSId() failed (LastError=%d)", static_cast<int>(error));
        return error;
    }
    WifiLog("RetrieveSSId() : DeviceIoControl succeed");
    DWORD length = WordAt(buffer + 4);
    // The length comes from the driver and is cut to the 32 bytes an SSID can have: a reported 40
    // becomes 32. This also makes the later cast to BYTE lossless.
    if (length > kMaxSsid) {
        WifiLog("ERROR RetrieveSSId() : SSIdLength=%d > max=%d", static_cast<int>(length),
                kMaxSsid);
        length = kMaxSsid;
    }
    WifiLog("RetrieveSSId() : DeviceIoControl() lSSIdLength=%d", static_cast<int>(length));
    if (m_pWiFiParameters) m_pWiFiParameters->SetSsid(buffer + 8, static_cast<BYTE>(length));
    return ERROR_SUCCESS;
}

DWORD CNetworkInterface::RetrieveEncryptionType() {
    WifiLog("RetrieveEncryptionType()");
    if (IsNativeWifiSystem()) {
        CVistaNativeWifiApi api;
        NetworkList list(api);
        if (DWORD error = list.Get(m_hDriver, m_strName)) {
            WifiLog(
                "ERROR RetrieveEncryptionType() : WlanGetAvailableNetworkList failed (dwError=%d)",
                static_cast<int>(error));
            return error;
        }
        // Stays ET_UNKNOWN when the stored SSID is empty or not among the available networks, and
        // that overwrites the earlier type. The call still succeeds.
        _ENCRYPTION_TYPE type = ET_UNKNOWN;
        if (const WLAN_AVAILABLE_NETWORK* network = list.Matching(m_pWiFiParameters.get())) {
            DWORD cipher = static_cast<DWORD>(network->dot11DefaultCipherAlgorithm);
            WifiLog("#############pNetwork.dot11DefaultCipherAlgorithm=%d",
                    static_cast<int>(cipher));
            type = CipherEncryption(cipher);
            WifiLog("CNetworkInterface::RetrieveEncryptionType() Encryption Type = %s",
                    type == ET_WEP    ? "ET_WEP"
                    : type == ET_WPA  ? "ET_WPA"
                    : type == ET_NONE ? "ET_NONE"
                                      : "ET_UNKNOWN");
        }
        if (m_pWiFiParameters) m_pWiFiParameters->m_eEncryptionType = type;
        return ERROR_SUCCESS;
    }
    BYTE buffer[kNdisQueryBufferSize];
    DWORD error = NdisQueryOid(m_hDriver, OID_802_11_WEP_STATUS, buffer);
    if (error != ERROR_SUCCESS) {
        WifiLog("ERROR : RetrieveEncryptionType() failed (LastError=%d)", static_cast<int>(error));
        return error;
    }
    WifiLog("RetrieveEncryptionType() : DeviceIoControl succeed");
    _ENCRYPTION_TYPE type;
    // The status word follows the OID. Encryption2 and Encryption3 are the NDIS names for the TKIP
    // and AES levels, and both are reported as WPA.
    switch (WordAt(buffer + 4)) {
        case Ndis802_11WEPEnabled:
            type = ET_WEP;
            break;
        case Ndis802_11Encryption2Enabled:
        case Ndis802_11Encryption3Enabled:
            type = ET_WPA;
            break;
        case Ndis802_11Encryption3KeyAbsent:
            type = ET_UNKNOWN;
            break;
        default:
            type = ET_NONE;
            break;
    }
    if (m_pWiFiParameters) m_pWiFiParameters->m_eEncryptionType = type;
    return ERROR_SUCCESS;
}

DWORD CNetworkInterface::RetrieveNetworkType() {
    WifiLog("RetrieveNetworkType()");
    if (IsNativeWifiSystem()) {
        CVistaNativeWifiApi api;
        NetworkList list(api);
        if (DWORD error = list.Get(m_hDriver, m_strName)) {
            WifiLog("ERROR RetrieveNetworkType() : WlanGetAvailableNetworkList failed (dwError=%d)",
                    static_cast<int>(error));
            return error;
        }
        // As with the encryption, a network that is not found is no error: the stored type becomes
        // 2.
        _NETWORK_TYPE type = static_cast<_NETWORK_TYPE>(2);
        if (const WLAN_AVAILABLE_NETWORK* network = list.Matching(m_pWiFiParameters.get()))
            type = BssNetworkType(static_cast<DWORD>(network->dot11BssType));
        if (m_pWiFiParameters) m_pWiFiParameters->m_eNetworkType = type;
        return ERROR_SUCCESS;
    }
    BYTE buffer[kNdisQueryBufferSize];
    DWORD error = NdisQueryOid(m_hDriver, OID_802_11_INFRASTRUCTURE_MODE, buffer);
    if (error != ERROR_SUCCESS) {
        WifiLog("ERROR : RetrieveNetworkType() failed (LastError=%d)", static_cast<int>(error));
        return error;
    }
    // The driver's number is taken over by a cast, without a mapping, so renumbering _NETWORK_TYPE
    // would change what is read here. SaveNetworkTypeToDevice, in contrast, translates by name.
    if (m_pWiFiParameters)
        m_pWiFiParameters->m_eNetworkType = static_cast<_NETWORK_TYPE>(WordAt(buffer + 4));
    return ERROR_SUCCESS;
}

// The adapter is not asked: every Wi-Fi interface reads channel 1.
DWORD CNetworkInterface::RetrieveChannelNumber() {
    WifiLog("RetrieveChannelNumber()");
    if (m_pWiFiParameters) m_pWiFiParameters->m_ucChannelNumber = 1;
    return ERROR_SUCCESS;
}

// The adapter is not asked: the profile stays unknown.
DWORD CNetworkInterface::RetrieveProfileType() {
    WifiLog("RetrieveProfileType()");
    if (m_pWiFiParameters) m_pWiFiParameters->m_eProfileType = PT_UNKNOWN;
    return ERROR_SUCCESS;
}

// ---- writing to the adapter -----------------------------------------------------

DWORD CNetworkInterface::SaveWiFiParametersToDevice() {
    WifiLog("SaveWiFiParametersToDevice()");
    // Checked before the driver is touched, so a call on another kind of interface opens no
    // handle.
    if (m_eInterfaceType != IT_WIFI || !m_pWiFiParameters) {
        WifiLog("ERROR : SaveWiFiParametersToDevice() called on a non-wifi interface");
        return ERROR_NOT_SUPPORTED;
    }
    DriverSession session(m_hDriver);
    if (!session.Valid()) return ERROR_INVALID_HANDLE;
    DWORD error = OpenNdisDevice(m_hDriver, m_strName);
    // Sends the SSID first, then the network type. If the second step fails, the adapter already
    // has the new SSID; nothing is rolled back. The stored channel, profile and encryption are not
    // sent.
    if (error == ERROR_SUCCESS) error = SaveSSIdToDevice();
    if (error == ERROR_SUCCESS) error = SaveNetworkTypeToDevice();
    return error;
}

DWORD CNetworkInterface::SaveSSIdToDevice() {
    WifiLog("SaveSSIdToDevice()");
    // 4 bytes of OID, 4 of length and 32 of text make the 40. The array is sent whole, and the
    // zero fill covers the bytes after a shorter SSID.
    BYTE request[40] = {};
    PutWord(request, OID_802_11_SSID);
    if (m_pWiFiParameters) {
        // GetSsid writes the text into the request and returns its length. For "Lab" the word at
        // offset 4 becomes 3 and the text takes bytes 8 to 10. Without parameters both stay zero.
        BYTE length = m_pWiFiParameters->GetSsid(request + 8);
        PutWord(request + 4, length);
    }
    DWORD error = NdisSetOid(m_hDriver, request, sizeof request);
    if (error != ERROR_SUCCESS)
        WifiLog("ERROR : SaveSSIdToDevice() failed (LastError=%d)", static_cast<int>(error));
    return error;
}

DWORD CNetworkInterface::SaveNetworkTypeToDevice() {
    WifiLog("SaveNetworkTypeToDevice()");
    BYTE request[8];
    PutWord(request, OID_802_11_INFRASTRUCTURE_MODE);
    // Only NT_ADHOC asks for an ad hoc network. Other values, the 2 used for an undetermined type
    // included, and missing parameters go out as infrastructure.
    bool adhoc = m_pWiFiParameters && m_pWiFiParameters->m_eNetworkType == NT_ADHOC;
    PutWord(request + 4, adhoc ? Ndis802_11IBSS : Ndis802_11Infrastructure);
    DWORD error = NdisSetOid(m_hDriver, request, sizeof request);
    if (error != ERROR_SUCCESS)
        WifiLog("ERROR : SaveNetworkTypeToDevice() failed (LastError=%d)", static_cast<int>(error));
    return error;
}

DWORD CNetworkInterface::SaveAuthModeToDevice(int* mode) {
    WifiLog("SaveAuthModeToDevice()");
    BYTE request[8];
    PutWord(request, OID_802_11_AUTHENTICATION_MODE);
    // A null pointer selects the automatic switch between open and shared authentication.
    PutWord(request + 4, static_cast<DWORD>(mode ? *mode : Ndis802_11AuthModeAutoSwitch));
    DWORD error = NdisSetOid(m_hDriver, request, sizeof request);
    if (error != ERROR_SUCCESS)
        WifiLog("ERROR : SaveAuthModeToDevice() failed (LastError=%d)", static_cast<int>(error));
    return error;
}

DWORD CNetworkInterface::EnableWepKeyToDevice(bool enable) {
    WifiLog("EnableWepKeyToDevice()");
    BYTE request[8];
    PutWord(request, OID_802_11_WEP_STATUS);
    // Changes only whether WEP is in use. The key itself is sent separately by SaveWepKeyToDevice.
    PutWord(request + 4, enable ? Ndis802_11WEPEnabled : Ndis802_11WEPDisabled);
    DWORD error = NdisSetOid(m_hDriver, request, sizeof request);
    if (error != ERROR_SUCCESS)
        WifiLog("ERROR : EnableWepKeyToDevice() failed (LastError=%d)", static_cast<int>(error));
    return error;
}

DWORD CNetworkInterface::SaveWepKeyToDevice(_PC_WEP_PARAMETER wep) {
    WifiLog("SaveWepKeyToDevice()");
    BYTE key[13] = {};
    DWORD length = 0;
    // The record is checked before a request is built, so a refused key sends nothing to the
    // driver.
    switch (WepKeyBytes(wep, key, &length)) {
        case KeyRefusal::kLength:
            WifiLog("ERROR : SaveWepKeyToDevice() (Unmanaged KeyLength)");
            return ERROR_INVALID_PARAMETER;
        case KeyRefusal::kFormat:
            WifiLog("ERROR : SaveWepKeyToDevice() (Unknown KeyFormat)");
            return ERROR_INVALID_PARAMETER;
        case KeyRefusal::kNone:
            break;
    }
    BYTE request[16 + sizeof key] = {};
    PutWord(request, OID_802_11_ADD_WEP);
    // The length at offset 4 counts the structure after the OID: itself, the key index, the key
    // length and the key, so 12 bytes plus the key. A 5-byte key gives 17 here and 21 bytes sent
    // in all; a 13-byte key gives 25 and 29.
    PutWord(request + 4, 12 + length);
    // In the NDIS WEP structure the top bit of the index marks the key as the one used for
    // transmitting.
    PutWord(request + 8, static_cast<DWORD>(wep.KeyIndex) | 0x80000000u);
    PutWord(request + 12, length);
    std::memcpy(request + 16, key, length);
    // Sends only the bytes in use, not the whole array, so the size agrees with the length written
    // at offset 4.
    DWORD error = NdisSetOid(m_hDriver, request, 16 + length);
    if (error != ERROR_SUCCESS)
        WifiLog("ERROR : SaveWepKeyToDevice() failed (LastError=%d)", static_cast<int>(error));
    return error;
}

// Works in two stages: first the adapter's driver gets the security settings, then the system's
// wireless service gets the network. Without a driver handle it returns at once. Any later driver
// failure is remembered in result and the second stage still runs.
DWORD CNetworkInterface::SaveWepParametersToDevice(_PC_WEP_PARAMETER wep, BYTE* ssid) {
    WifiLog("SaveWepParametersToDevice()");
    DWORD result = ERROR_SUCCESS;
    {
        // The session has its own block, so the driver handle is released before the wireless
        // service is started or given the network.
        DriverSession session(m_hDriver);
        if (!session.Valid()) {
            WifiLog(
                "SaveWepParametersToDevice() failed (CreateDriverHandler() returns "
                "INVALID_HANDLE_VALUE)");
            return ERROR_INVALID_HANDLE;
        }
        result = OpenNdisDevice(m_hDriver, m_strName);
        // Refused before the first write, so the adapter keeps its authentication mode and WEP
        // state.
        if (result == ERROR_SUCCESS && wep.EncryptionType == ET_WPA) {
            WifiLog("ERROR : SaveWepParametersToDevice() : WPA encryption not supported");
            result = ERROR_INVALID_PARAMETER;
        }
        if (result == ERROR_SUCCESS) {
            int mode;
            // An unlisted mode is not an error: it is logged and treated like 3.
            switch (wep.AuthMode) {
                case 1:
                    mode = Ndis802_11AuthModeOpen;
                    break;
                case 2:
                    mode = Ndis802_11AuthModeShared;
                    break;
                case 3:
                    mode = Ndis802_11AuthModeAutoSwitch;
                    break;
                default:
                    WifiLog(
                        "SaveWepParametersToDevice() : invalid AuthMode ; using AuthModeAutoSwitch "
                        "as "
                        "default");
                    mode = Ndis802_11AuthModeAutoSwitch;
                    break;
            }
            result = SaveAuthModeToDevice(&mode);
        }
        // ET_NONE turns WEP off, and ET_WEP turns it on and then adds the key. For ET_UNKNOWN only
        // the authentication mode has been written.
        if (result == ERROR_SUCCESS && wep.EncryptionType == ET_NONE) {
            result = EnableWepKeyToDevice(false);
        } else if (result == ERROR_SUCCESS && wep.EncryptionType == ET_WEP) {
            result = EnableWepKeyToDevice(true);
            if (result == ERROR_SUCCESS) result = SaveWepKeyToDevice(wep);
        }
    }
    bool native = IsNativeWifiSystem();
    // AddNetworkToFavorites below hands its list to this service, so it is started first. The
    // native path does not use it.
    if (!native) CWiFiHelper::StartWzcService();

    BYTE key[13] = {};
    DWORD keyLength = 0;
    bool haveKey = false;
    if (wep.EncryptionType == ET_WEP) {
        // The key is worked out a second time because SaveWepKeyToDevice keeps its bytes in a
        // local array, and that step is skipped when an earlier one fails.
        haveKey = WepKeyBytes(wep, key, &keyLength) == KeyRefusal::kNone;
        if (!haveKey) {
            // A refused format leaves 5 or 13 here. AddNetworkToFavorites rejects a non-zero
            // length without a key, so the length goes back to 0 along with it.
            keyLength = 0;
            if (result == ERROR_SUCCESS) result = ERROR_INVALID_PARAMETER;
        }
    }
    // The SSID is a text of at most 32 bytes, which need not be terminated.
    CString ssidText;
    if (ssid) {
        const char* text = reinterpret_cast<const char*>(ssid);
        // Copies up to the first zero byte, or 32 bytes if there is none. With a null ssid the
        // text stays empty, and AddNetworkToFavorites then answers ERROR_INVALID_PARAMETER.
        ssidText.Append(text, static_cast<int>(strnlen(text, kMaxSsid)));
    }
    if (native) {
        WifiLog("OS is VISTA");
        if (m_pWiFiParameters)
            m_pWiFiParameters->SetSsid(reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(ssidText)),
                                       static_cast<BYTE>(ssidText.GetLength()));
        CVistaNativeWifiApi api;
        // The profile's fields must be filled in before SetProfile is called on the same object.
        // The value returned afterwards is that of the steps before the profile.
        FillNativeProfile(api, ssidText, wep.EncryptionType, haveKey ? key : nullptr, keyLength,
                          m_strName);
        WifiLog("CPrinterParameter::SetProfile() :Entering... \n");
        api.SetProfile();
        WifiLog("CPrinterParameter::SetProfile() : Exiting... \n");
        return result;
    }
    // The network is registered as ad hoc (IBSS) whatever m_eNetworkType holds, as
    // FillNativeProfile does on the native path.
    DWORD favorites = AddNetworkToFavorites(m_strName, ssidText, haveKey ? key : nullptr, keyLength,
                                            Ndis802_11IBSS);
    // The first failure is the result: a later success does not hide it.
    if (result == ERROR_SUCCESS) result = favorites;
    return result;
}

DWORD CNetworkInterface::AddNetworkToFavorites(CString guid, CString ssid, const BYTE* key,
                                               DWORD keyLength,
                                               NDIS_802_11_NETWORK_INFRASTRUCTURE mode) {
    // For the key, the log gets the low 32 bits of its address and its length, not its bytes.
    WifiLog("AddNetworkToFavorites(%s, %s, 0x%08x, %d, %d)", static_cast<LPCSTR>(guid),
            static_cast<LPCSTR>(ssid),
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(key) & 0xFFFFFFFFu),
            static_cast<int>(keyLength), static_cast<int>(mode));
    if (guid.IsEmpty()) {
        WifiLog("ERROR : AddNetworkToFavorites() Interface GUID is empty");
        return ERROR_INVALID_PARAMETER;
    }
    if (ssid.IsEmpty()) {
        WifiLog("ERROR : AddNetworkToFavorites() network SSID is empty");
        return ERROR_INVALID_PARAMETER;
    }
    // A null key is fine with length 0, which stands for a network without a key.
    if (keyLength != 0 && !key) {
        WifiLog(
            "ERROR : AddNetworkToFavorites() WEP key is invalid (NULL buffer with non-zero key "
            "length)");
        return ERROR_INVALID_PARAMETER;
    }
    if (keyLength > kMaxFavoriteKey) {
        WifiLog("ERROR : AddNetworkToFavorites() WEP key is too long (%d bytes)",
                static_cast<int>(keyLength));
        return ERROR_INVALID_PARAMETER;
    }

    // The offsets below count from the start of the list, so the record begins at 8. Fields that
    // are not written stay zero from the fill.
    std::vector<BYTE> list(kPreferredListSize, 0);
    PutWord(&list[0], 1);
    PutWord(&list[4], 1);
    PutWord(&list[8], kPreferredRecordLength);
    PutWord(&list[12], kPreferredControlFlags);
    // The text field starts at 28, and the cut to 32 bytes ends it at byte 59 at the latest. The
    // length written is the cut one, so the two agree.
    DWORD ssidLength = std::min<DWORD>(static_cast<DWORD>(ssid.GetLength()), kMaxSsid);
    PutWord(&list[24], ssidLength);
    std::memcpy(&list[28], static_cast<LPCSTR>(ssid), ssidLength);
    PutWord(&list[104], static_cast<DWORD>(mode));
    PutWord(&list[116], 0);
    PutWord(&list[120], keyLength);
    // The key field runs from 124 up to the word at 156, 32 bytes. The limit of 31 checked above
    // leaves at least one zero byte after the key.
    if (keyLength) std::memcpy(&list[124], key, keyLength);
    PutWord(&list[156], Ndis802_11AuthModeOpen);

    // The length passed to the conversion leaves out the terminator, so none is written. The extra
    // zeroed element supplies it.
    std::vector<WCHAR> guidText(static_cast<size_t>(guid.GetLength()) + 1, 0);
    ::MultiByteToWideChar(CP_ACP, 0, guid, guid.GetLength(), guidText.data(),
                          static_cast<int>(guidText.size()));
    // The service's entry comes in two layouts that differ in size and in the place of the
    // preferred list. The size, the offset and the function called further down must all follow
    // the same flag.
    bool newer = m_bNewWzcLayout != FALSE;
    std::vector<BYTE> entry(newer ? WZC_NEW_ENTRY_SIZE : WZC_OLD_ENTRY_SIZE, 0);
    WCHAR* guidPointer = guidText.data();
    // The entry holds addresses, not copies: guidText here and list below must stay alive and must
    // not be resized until the service call returns.
    std::memcpy(&entry[WZC_ENTRY_GUID], &guidPointer, sizeof guidPointer);
    size_t at = newer ? WZC_NEW_ENTRY_PREFLIST : WZC_OLD_ENTRY_PREFLIST;
    PutWord(&entry[at], static_cast<DWORD>(list.size()));
    BYTE* listPointer = list.data();
    std::memcpy(&entry[at + 4], &listPointer, sizeof listPointer);

    FARPROC entryPoint = newer ? m_NewLayout.pfnSetInterface : m_OldLayout.pfnSetInterface;
    // Stands if the entry point was not found, so that case takes the same failure path as a
    // refused call.
    DWORD error = ERROR_PROC_NOT_FOUND;
    if (entryPoint) {
        auto setInterface =
            reinterpret_cast<PFN_WZCSetInterface>(reinterpret_cast<void (*)()>(entryPoint));
        DWORD outFlags = 0;
        // INTF_PREFLIST names the preferred list as the part of the entry to set, so the entry's
        // other zero fields are not meant as settings.
        error = setInterface(nullptr, INTF_PREFLIST, entry.data(), &outFlags);
    }
    if (error != ERROR_SUCCESS) {
        WifiLog("ERROR : AddNetworkToFavorites() WZCSetInterface failed (%d)",
                static_cast<int>(error));
        return error;
    }
    WifiLog("AddNetworkToFavorites() succeed !");
    return ERROR_SUCCESS;
}

// ---- the signal -----------------------------------------------------------------

DWORD CNetworkInterface::GetWiFiStatus(_WIFI_STATUS* status) {
    WifiLog("GetWiFiStatus()");
    if (!status) {
        WifiLog("ERROR : GetWiFiStatus() : invalid parameter (NULL pointer)");
        return ERROR_INVALID_PARAMETER;
    }
    // Cleared before the kind is checked. On the native path a failure, or an SSID that is not
    // found, therefore leaves the level at 0; in the second case the result is still
    // ERROR_SUCCESS.
    std::memset(status, 0, sizeof *status);
    DWORD result = ERROR_SUCCESS;
    if (m_eInterfaceType != IT_WIFI) {
        WifiLog("ERROR : GetWiFiStatus() method not supported for a non-wifi itf.");
        result = ERROR_NOT_SUPPORTED;
    }
    if (IsNativeWifiSystem()) {
        if (result != ERROR_SUCCESS) return result;
        CVistaNativeWifiApi api;
        HANDLE client = nullptr;
        api.WlanOpenHandle(&client);
        {
            // The inner block frees the list before the client handle is closed below.
            NetworkList list(api);
            result = list.Get(client, m_strName);
            if (result != ERROR_SUCCESS) {
                WifiLog("ERROR GetWiFiStatus() : WlanGetAvailableNetworkList failed (dwError=%d)",
                        static_cast<int>(result));
            } else if (const WLAN_AVAILABLE_NETWORK* network =
                           list.Matching(m_pWiFiParameters.get())) {
                // The native quality is already a percentage, so it is only capped at 100 and not
                // converted like the dBm value further down.
                status->SignalLevel =
                    static_cast<unsigned char>(std::min<ULONG>(network->wlanSignalQuality, 100));
                WifiLog("GetWiFiStatus() : wlanSignalQuality=%d %s",
                        static_cast<int>(status->SignalLevel), "%");
            }
        }
        if (client) api.WlanCloseHandle(client);
        return result;
    }
    LONG strength = 0;
    // Held by pointer so that the driver is opened only for a Wi-Fi interface, yet stays open past
    // the if block for the query below.
    std::unique_ptr<DriverSession> session;
    if (result == ERROR_SUCCESS) {
        session = std::make_unique<DriverSession>(m_hDriver);
        if (!session->Valid()) result = ERROR_INVALID_HANDLE;
    }
    if (result == ERROR_SUCCESS) result = OpenNdisDevice(m_hDriver, m_strName);
    if (result == ERROR_SUCCESS) {
        BYTE buffer[kNdisQueryBufferSize];
        // The strength comes back as a signed number in the word after the OID: 0xFFFFFFC4 is read
        // as -60 dBm.
        result = NdisQueryOid(m_hDriver, OID_802_11_RSSI, buffer);
        if (result == ERROR_SUCCESS)
            strength = static_cast<LONG>(WordAt(buffer + 4));
        else
            WifiLog("ERROR : GetWiFiStatus() failed (LastError=%d)", static_cast<int>(result));
    }
    // -10 dBm and stronger read 100 %, -110 dBm and weaker 0 %.
    long long percent = 100 + (80LL * strength + 1200) / 70;
    // The formula runs past both ends and is cut here. -60 dBm gives 100 + (-3600 / 70) = 100 - 51
    // = 49, as the division drops the fraction; -10 gives 105, cut to 100; -110 gives -8, raised
    // to 0. The 80LL factor keeps the product in 64 bits, out of reach of overflow for any LONG.
    percent = std::max(0LL, std::min(100LL, percent));
    status->SignalLevel = static_cast<unsigned char>(percent);
    WifiLog("GetWiFiStatus() : wifiSignalStrength=%d dBm (%d %s)", static_cast<int>(strength),
            static_cast<int>(percent), "%");
    return result;
}

// Only fills in the fields of the API object. Nothing reaches the system until the caller runs
// SetProfile on it.
void CNetworkInterface::FillNativeProfile(CVistaNativeWifiApi& api, const CString& ssid,
                                          _ENCRYPTION_TYPE encryption, const BYTE* key,
                                          DWORD keyLength, const CString& guid) {
    // The SSID also serves as the profile's name.
    api.SetProfileName(ssid);
    api.SetSsid(ssid);
    api.SetConnectionType("IBSS");
    api.SetConnectionMode("manual");
    api.SetAuthentication("open");
    // Any type other than ET_WEP is written as "none".
    api.SetEncryption(encryption == ET_WEP ? "WEP" : "none");
    api.SetOneX("false");
    api.SetKeyType("networkKey");
    api.SetProtected("false");
    CString material;
    // Each byte becomes two lower-case hexadecimal digits, with a leading zero where needed: 0x01
    // 0xAB gives "01ab". This holds for a key typed as text too, as WepKeyBytes has already turned
    // it into bytes. A null key leaves the material empty.
    for (DWORD i = 0; key && i < keyLength; ++i) material.AppendFormat("%02x", key[i]);
    api.SetKeyMaterial(material);
    CString bare = guid;
    // Works on a copy, so m_strName, passed in by the caller, keeps its braces for the other
    // calls.
    bare.Remove('{');
    bare.Remove('}');
    api.SetInterfaceGuid(bare);
}

void CNetworkInterface::Connect() {
    WifiLog("Connect()");
    CVistaNativeWifiApi api;
    HANDLE client = nullptr;
    api.WlanOpenHandle(&client);
}

void CNetworkInterface::Disconnect() {
    WifiLog("Disconnect()");
    CVistaNativeWifiApi api;
    // Names the adapter by m_strName alone. Neither the driver handle nor the stored parameters
    // are needed.
    api.Disconnect(m_strName);
}
