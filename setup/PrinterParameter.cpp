/*
 * Keeps one parameter record, m_Param, and moves it between the printer on USB, the PC's network
 * adapter and the callers that edit it. The constructor loads the texts, stops the PC's wireless
 * service if it is running and picks a current interface; the destructor frees the interfaces and
 * restarts the service if it was running before. The read calls overwrite fields of the record and
 * the store calls send it as it stands, so edits belong between the two. m_InterfaceList owns the
 * interface objects, and m_pCurrentInterface points to one of them.
 */
#include "PrinterParameter.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "StringTable.h"
#include "UsbDevices.h"
#include "WizUsbDevice.h"
#include "WizmoraLog.h"
#include "WizmoraSystem.h"

namespace {

constexpr int kNoPrinter = ERROR_DEV_NOT_EXIST;
constexpr BYTE kStatusUnknown = 255;
constexpr DWORD kResetWaitMs = 7000;
constexpr int kKeyCount = 4;
// The adapter needs a moment to take its new settings before it is listed again.
constexpr DWORD kAdapterSettleMs = 1000;
// Whatever the PC's channel, the printer is given this one.
constexpr BYTE kPrinterChannel = 10;

// A zero-padded text field as text: up to its first zero, never past its size.
CString FieldText(const char* field, size_t size) {
    // The search is bounded because a full 32-byte SSID has no terminating zero.
    return CString(std::string(field, strnlen(field, size)).c_str());
}

CString HexText(const BYTE* bytes, size_t size) {
    CString text;
    for (size_t i = 0; i < size; ++i) {
        // Two digits and the terminator. The padding to two digits keeps the text at exactly twice
        // the key's size, a length GetKeyFormatText relies on.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Returns -1 for a character that is no hex digit, which StoreKey takes as a reason to give up.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A key not marked as ASCII reads as empty text when all its bytes are zero. This mirrors
// StoreKey, which turns an empty hex text into zero bytes.
CString KeyText(const BYTE* key, size_t size, BYTE format) {
    if (format == GLX_KF_ASCII) return FieldText(reinterpret_cast<const char*>(key), size);
    bool allZero = true;
    for (size_t i = 0; i < size; ++i) allZero = allZero && key[i] == 0;
    return allZero ? CString() : HexText(key, size);
}

// Stores a key only from the text's own characters: an ASCII text needs at least
// the key's length, a hex text exactly two digits a byte; else nothing changes.
void StoreKey(BYTE* key, size_t size, BYTE* formatByte, LPCSTR text, int format) {
    std::string value = text ? text : "";
    if (format == GLX_KF_ASCII) {
        // A longer text is cut rather than refused: seven characters for a 5-byte key store the
        // first five.
        if (value.size() < size) return;
        std::memcpy(key, value.data(), size);
    } else if (format == GLX_KF_HEX && value.empty()) {
        std::memset(key, 0, size);
    } else if (format == GLX_KF_HEX) {
        if (value.size() != 2 * size) return;
        // Decoding goes into a separate buffer, so a bad digit halfway leaves the old key whole.
        // The buffer has the larger key size and serves both.
        BYTE bytes[kGlxKey128Size] = {};
        for (size_t i = 0; i < size; ++i) {
            int high = HexDigit(value[2 * i]), low = HexDigit(value[2 * i + 1]);
            if (high < 0 || low < 0) return;
            // The first digit is the high half: "a7" gives 10 * 16 + 7 = 167.
            bytes[i] = static_cast<BYTE>(high << 4 | low);
        }
        std::memcpy(key, bytes, size);
    }
    *formatByte = static_cast<BYTE>(format);
}

// Callers count keys from 1 to 4, the record's arrays from 0, so this test must come before each
// index - 1.
bool ValidKeyIndex(int index) { return index >= 1 && index <= kKeyCount; }

}  // namespace

CPrinterParameter::CPrinterParameter(TLocalizeLanguage language) {
    // Until a read or an edit, the texts are empty and the active key is 0, which ValidKeyIndex
    // rejects.
    std::memset(&m_Param, 0, sizeof m_Param);
    CString name;
    name.Format("Wizmora\\Wizmora.%s.StringTable", "CPrinterParameter");
    CString path = CUtility::GetDataProductPath(name);
    // If the allocation fails the pointer stays null, and GetText answers with the key itself.
    m_pStringTable.reset(new (std::nothrow) CStringTable(language));
    if (!m_pStringTable)
        Log("CPrinterParameter::CPrinterParameter() : Unable to create the string table\n");
    else if (!m_pStringTable->LoadFromXMLFile(path))
        Log("CPrinterParameter::CPrinterParameter() : Unable to load %s\n",
            static_cast<LPCSTR>(path));

    // The service would otherwise take the adapter back while the wizard sets it.
    m_bWzcWasRunning = IsWzcServiceRunning() ? TRUE : FALSE;
    // The earlier state has to be noted before this stop, since RestoreWzc goes by it.
    if (m_bWzcWasRunning) StopWzcService();
    Log("CPrinterParameter::CPrinterParameter() : StopWzcService \n");

    if (GetNetworkInterfaces(IT_ALL, m_InterfaceList) == WEX_UNKNOWNFAILURE) {
        Log("CPrinterParameter::CPrinterParameter() : Pas d'interface r\xE9seau, ou mat\xE9riel "
            "\xE9teint\n");
        m_bNoEquipment = TRUE;
        // Needs the string table loaded above, and holds up the constructor until the user closes
        // the box.
        AfxMessageBox(GetText("IDS_NO_EQUIPMENT"), MB_OK);
        return;
    }
    // Stops at the first Wi-Fi interface. If there is none, the last one listed stays current:
    // wired, Wi-Fi, Wi-Fi picks the second, and wired, wired also picks the second.
    for (INT_PTR i = 0; i < m_InterfaceList.GetSize(); ++i) {
        m_pCurrentInterface = static_cast<CNetworkInterface*>(m_InterfaceList.GetAt(i));
        m_pCurrentInterface->Trace();
        Log("CPrinterParameter::CPrinterParameter() : Interface %s : %s\n",
            CNetworkInterface::InterfaceTypeName(m_pCurrentInterface->GetInterfaceType()),
            static_cast<LPCSTR>(m_pCurrentInterface->GetDescription()));
        if (m_pCurrentInterface->GetInterfaceType() == IT_WIFI) break;
    }
}

CPrinterParameter::~CPrinterParameter() {
    DeleteInterfaces();
    RestoreWzc();
}

// The array stores untyped pointers, so the cast is what makes delete run the destructor. The
// current interface is one of these objects, so its pointer is cleared too.
void CPrinterParameter::DeleteInterfaces() {
    for (INT_PTR i = 0; i < m_InterfaceList.GetSize(); ++i)
        delete static_cast<CNetworkInterface*>(m_InterfaceList.GetAt(i));
    m_InterfaceList.RemoveAll();
    m_pCurrentInterface = nullptr;
}

// ---- the printer ------------------------------------------------------------------

std::unique_ptr<CUsbDevice> CPrinterParameter::OpenPrinter(LPCSTR operation) {
    CUsbDeviceList list;
    CUsbDevices::SearchDevice(list);
    std::unique_ptr<CUsbDevice> device;
    // Exactly one device must be attached; with none, or with two or more, the caller gets null.
    if (list.size() == 1) {
        try {
            device = std::make_unique<CUsbDevice>(list.front().m_strDevicePath);
        } catch (const std::bad_alloc&) {
            Log("CPrinterParameter::%s() : Unable to allocate CUsbDevice object\n", operation);
        } catch (const CUsbDevice::CExcept&) {
            Log("CPrinterParameter::%s() : Unable to construct CUsbDevice object\n", operation);
        }
    }
    list.clear();
    // An object whose device did not open is dropped here, so callers need to test only the
    // pointer.
    if (device && !device->IsOpen()) device.reset();
    return device;
}

BOOL CPrinterParameter::ReadFromGlx() {
    Log("CPrinterParameter::ReadFromGlx()\n");
    std::unique_ptr<CUsbDevice> device = OpenPrinter("ReadFromGlx");
    // Reads straight into m_Param, so edits not yet stored are lost. FALSE covers both a printer
    // that cannot be opened and a failed read.
    if (!device || device->ReadWiFiParameters(m_Param) != ERROR_SUCCESS) return FALSE;
    Log("CPrinterParameter::ReadFromGlx() : NetBios : %s\n",
        static_cast<LPCSTR>(GetNetbiosName2()));
    Log("CPrinterParameter::ReadFromGlx() : SSID : %s\n", static_cast<LPCSTR>(GetSsid()));
    return TRUE;
}

// Returns 1 on success and a Windows error code otherwise, so a caller must compare with 1: a test
// for nonzero would also accept kNoPrinter.
int CPrinterParameter::StoreToGlx() {
    Log("CPrinterParameter::StoreToGlx()\n");
    std::unique_ptr<CUsbDevice> device = OpenPrinter("StoreToGlx");
    if (!device) return kNoPrinter;
    DWORD error = device->WriteFiFiParameters(m_Param);
    Log("CPrinterParameter::StoreToGlx() : SSID : %s\n", static_cast<LPCSTR>(GetSsid()));
    Log("CPrinterParameter::StoreToGlx() : NetBios : %s\n", static_cast<LPCSTR>(GetNetbiosName2()));
    return error == ERROR_SUCCESS ? 1 : static_cast<int>(error);
}

// After a successful reset the calling thread sleeps for 7 seconds, during which a window on that
// thread does not respond.
BOOL CPrinterParameter::ResetGlx() {
    std::unique_ptr<CUsbDevice> device = OpenPrinter("ResetGlx");
    if (!device || device->ResetParameters() != ERROR_SUCCESS) return FALSE;
    ::Sleep(kResetWaitMs);
    return TRUE;
}

BYTE CPrinterParameter::GetPrinterStatus() {
    std::unique_ptr<CUsbDevice> device = OpenPrinter("GetPrinterStatus");
    // 255 is returned when no single printer could be opened, so callers must tell it apart from
    // the device's own answers.
    return device ? device->GetWifiStatus() : kStatusUnknown;
}

// ---- the record and the interfaces ------------------------------------------------

CString CPrinterParameter::GetNetbiosName2() const {
    return FieldText(m_Param.netbiosName2, kGlxNetbiosSize);
}

CString CPrinterParameter::GetSsid() const { return FieldText(m_Param.wifiSSID, kGlxSsidSize); }

BOOL CPrinterParameter::IsCurrentInterfaceWired() const {
    // Also FALSE without a current interface, so FALSE does not mean that the interface is Wi-Fi.
    return m_pCurrentInterface && m_pCurrentInterface->GetInterfaceType() != IT_WIFI;
}

BOOL CPrinterParameter::RenewDhcpLease() {
    return m_pCurrentInterface ? m_pCurrentInterface->RenewDhcpLease() : FALSE;
}

// ---- the PC's own Wi-Fi -------------------------------------------------------------

void CPrinterParameter::StopWzcIfRunning() {
    // Leaves m_bWzcWasRunning alone, so RestoreWzc still goes by the state found at construction.
    if (IsWzcServiceRunning()) StopWzcService();
}

void CPrinterParameter::RestoreWzc() {
    // The second test makes repeated calls harmless, which matters because the destructor calls
    // this as well.
    if (m_bWzcWasRunning && !IsWzcServiceRunning()) StartWzcService();
}

BOOL CPrinterParameter::IsPCConfigurable() {
    return IsWinXPSP2OrLater() && IsWifiConfigurationSupported() ? TRUE : FALSE;
}

BOOL CPrinterParameter::ReadFromPC() {
    if (!m_pCurrentInterface) return FALSE;
    m_pCurrentInterface->Trace();
    // Clears the previous name, so that bytes the interface does not write are zero and end the
    // text for FieldText.
    std::memset(m_Param.wifiSSID, 0, sizeof m_Param.wifiSSID);
    m_pCurrentInterface->GetSsid(reinterpret_cast<BYTE*>(m_Param.wifiSSID));
    switch (m_pCurrentInterface->GetNetworkType()) {
        case NT_ADHOC:
            m_Param.networkType = GLX_NT_ADHOC;
            break;
        case NT_INFRASTRUCTURE:
            m_Param.networkType = GLX_NT_INFRASTRUCTURE;
            break;
        // An unrecognised network type keeps the value the record already had.
        default:
            break;
    }
    // Unless the record is changed in between, StoreToPC hands this channel to the adapter too.
    m_Param.channel = kPrinterChannel;
    // StoreToPC maps these numbers back, so both places must change together: 1 is 802.11g, 2 is
    // 802.11b, 3 is both and 0 is unknown.
    switch (m_pCurrentInterface->GetProfileType()) {
        case PT_802_11B:
            m_Param.mode80211 = 2;
            break;
        case PT_802_11G:
            m_Param.mode80211 = 1;
            break;
        case PT_802_11BG:
            m_Param.mode80211 = 3;
            break;
        case PT_UNKNOWN:
            m_Param.mode80211 = 0;
            break;
        default:
            break;
    }
    return TRUE;
}

// Needs a current interface, since its ID is what the new list is searched for. Afterwards
// m_pCurrentInterface may point to another object.
void CPrinterParameter::RelistInterfaces() {
    CPtrArray previous;
    // Keeps the old pointers while the list is refilled; they are freed at the end, or put back if
    // listing fails.
    previous.Append(m_InterfaceList);
    m_InterfaceList.RemoveAll();
    if (GetNetworkInterfaces(IT_ALL, m_InterfaceList) != WEX_SUCCESS) {
        // Nothing listed: the interfaces as they were stay the list.
        m_InterfaceList.Append(previous);
        return;
    }
    CNetworkInterface* found = nullptr;
    for (INT_PTR i = 0; i < m_InterfaceList.GetSize() && !found; ++i) {
        auto* candidate = static_cast<CNetworkInterface*>(m_InterfaceList.GetAt(i));
        // Compares IDs because a new listing holds new objects, whose addresses differ from the
        // old ones.
        if (candidate->GetID() == m_pCurrentInterface->GetID()) found = candidate;
    }
    if (found) {
        // The extra byte keeps a full 32-byte SSID terminated for the log.
        BYTE newSsid[kGlxSsidSize + 1] = {};
        BYTE oldSsid[kGlxSsidSize + 1] = {};
        found->GetSsid(newSsid);
        m_pCurrentInterface->GetSsid(oldSsid);
        Log("CPrinterParameter::StoreToPC() : NewSSID : %s\n", reinterpret_cast<char*>(newSsid));
        Log("CPrinterParameter::StoreToPC() : OldSSID : %s\n", reinterpret_cast<char*>(oldSsid));
        m_pCurrentInterface = found;
    } else {
        // The current interface stays current, so the list keeps owning it.
        m_InterfaceList.Add(m_pCurrentInterface);
    }
    // If a match was found, the current interface is a new object and the old ones are all
    // deleted. If not, it is one of the old ones and is spared. This has to come after the SSID
    // comparison above, which still reads the old object.
    for (INT_PTR i = 0; i < previous.GetSize(); ++i)
        if (previous.GetAt(i) != m_pCurrentInterface)
            delete static_cast<CNetworkInterface*>(previous.GetAt(i));
}

BOOL CPrinterParameter::StoreToPC() {
    if (!m_pCurrentInterface) return FALSE;
    const BOOL vista = IsWinVista();
    // Vista passes without the IsPCConfigurable test, and it also skips the DHCP step at the end.
    if (!vista && !IsPCConfigurable()) return FALSE;
    m_pCurrentInterface->Trace();
    if (m_pCurrentInterface->GetInterfaceType() == IT_WIFI) {
        const bool wep = m_Param.wepKeySize == GLX_WEP_64 || m_Param.wepKeySize == GLX_WEP_128;
        // Tested before anything is sent, because the key arrays are indexed with activeKey - 1
        // further down. Without WEP that index is not used, so any value passes.
        if (wep && !ValidKeyIndex(m_Param.activeKey)) {
            Log("CPrinterParameter::StoreToPC() : Active key %d out of range, nothing stored\n",
                m_Param.activeKey);
            return FALSE;
        }
        // The record's SSID as a terminated text of at most its field's size.
        BYTE ssid[kGlxSsidSize + 1] = {};
        std::memcpy(ssid, m_Param.wifiSSID, kGlxSsidSize);
        m_pCurrentInterface->SetSsid(ssid,
                                     static_cast<BYTE>(strnlen(m_Param.wifiSSID, kGlxSsidSize)));
        // Any other type in the record leaves the interface's own setting as it is.
        if (m_Param.networkType == GLX_NT_INFRASTRUCTURE)
            m_pCurrentInterface->SetNetworkType(NT_INFRASTRUCTURE);
        else if (m_Param.networkType == GLX_NT_ADHOC)
            m_pCurrentInterface->SetNetworkType(NT_ADHOC);
        m_pCurrentInterface->SetChannelNumber(m_Param.channel);
        // Stays unknown unless mode80211 is 1, 2 or 3.
        _PROFILE_TYPE profile = PT_UNKNOWN;
        if (m_Param.mode80211 == 1) profile = PT_802_11G;
        if (m_Param.mode80211 == 2) profile = PT_802_11B;
        if (m_Param.mode80211 == 3) profile = PT_802_11BG;
        m_pCurrentInterface->SetProfileType(profile);

        // Two waits of 1000 ms follow, so the adapter has about two seconds before it is listed
        // again.
        m_pCurrentInterface->SaveWiFiParametersToDevice();
        ::Sleep(kAdapterSettleMs);
        Log("CPrinterParameter::StoreToPC() : SaveWiFiParametersToDevice\n");
        ::Sleep(kAdapterSettleMs);
        // May delete the object that was current, so a copy of the pointer taken earlier must not
        // be used below; the WEP call reads the member again.
        RelistInterfaces();

        _PC_WEP_PARAMETER security;
        // The zeros count as values: KeyLength stays 0 for a 64-bit key and is set to 1 only for a
        // 128-bit one.
        std::memset(&security, 0, sizeof security);
        security.EncryptionType = ET_NONE;
        security.KeyFormat = KF_ASCII;  // the key field holds the key's raw bytes
        if (m_Param.wepKeySize == GLX_WEP_NONE) {
            // EncryptionType remains ET_NONE; the first 64-bit key is copied whatever activeKey
            // says.
            std::memcpy(security.Key, m_Param.key64[0].key, kGlxKey64Size);
        } else if (m_Param.wepKeySize == GLX_WEP_64) {
            security.EncryptionType = ET_WEP;
            // Active key 3 is sent as index 2, with its bytes taken from key64[2].
            security.KeyIndex = m_Param.activeKey - 1;
            std::memcpy(security.Key, m_Param.key64[m_Param.activeKey - 1].key, kGlxKey64Size);
        } else if (m_Param.wepKeySize == GLX_WEP_128) {
            security.EncryptionType = ET_WEP;
            security.KeyLength = 1;
            security.KeyIndex = m_Param.activeKey - 1;
            std::memcpy(security.Key, m_Param.key128[m_Param.activeKey - 1].key, kGlxKey128Size);
        }
        // The record counts from 1 and this field from 0, so code 2 is sent as 1.
        security.AuthMode = m_Param.authentication - 1;
        m_pCurrentInterface->SaveWepParametersToDevice(security, ssid);
        Log("CPrinterParameter::StoreToPC() : SaveWepParametersToDevice\n");
    }
    // Lies outside the Wi-Fi branch, so a wired interface is switched to DHCP as well.
    if (!vista) {
        m_pCurrentInterface->SetDhcpEnabled(TRUE);
        m_pCurrentInterface->SaveDhcpEnabled();
    }
    return TRUE;
}

// ---- keys ---------------------------------------------------------------------------

CString CPrinterParameter::Get64SecKey(int index) {
    Log("CPrinterParameter::Get64SecKey\n");
    if (!ValidKeyIndex(index)) return CString();
    const GlxKey64& entry = m_Param.key64[index - 1];
    return KeyText(entry.key, kGlxKey64Size, entry.format);
}

CString CPrinterParameter::Get128SecKey(int index) {
    Log("CPrinterParameter::Get128SecKey\n");
    if (!ValidKeyIndex(index)) return CString();
    const GlxKey128& entry = m_Param.key128[index - 1];
    return KeyText(entry.key, kGlxKey128Size, entry.format);
}

void CPrinterParameter::Set64SecKey(int index, LPCSTR text, int format) {
    Log("CPrinterParameter::Set64SecKey");
    if (!ValidKeyIndex(index)) return;
    GlxKey64& entry = m_Param.key64[index - 1];
    StoreKey(entry.key, kGlxKey64Size, &entry.format, text, format);
}

void CPrinterParameter::Set128SecKey(int index, LPCSTR text, int format) {
    Log("CPrinterParameter::Set128SecKey\n");
    if (!ValidKeyIndex(index)) return;
    GlxKey128& entry = m_Param.key128[index - 1];
    StoreKey(entry.key, kGlxKey128Size, &entry.format, text, format);
}

// Chooses the key table by the record's wepKeySize, whereas SetSecKey goes by the text's length
// and leaves wepKeySize alone. A 13-character key set while the size is 64-bit is therefore not
// returned until the size is changed.
CString CPrinterParameter::GetSecKey(int index) {
    if (m_Param.wepKeySize == GLX_WEP_64) return Get64SecKey(index);
    if (m_Param.wepKeySize == GLX_WEP_128) return Get128SecKey(index);
    return CString();
}

void CPrinterParameter::SetSecKey(int index, LPCSTR text) {
    // The length picks both table and format: 5 and 10 characters go to the 64-bit keys as ASCII
    // and hex, 13 and 26 to the 128-bit keys. Any other length, or null, changes nothing.
    switch (text ? std::strlen(text) : 0) {
        case 2 * kGlxKey64Size:
            Set64SecKey(index, text, GLX_KF_HEX);
            break;
        case kGlxKey64Size:
            Set64SecKey(index, text, GLX_KF_ASCII);
            break;
        case 2 * kGlxKey128Size:
            Set128SecKey(index, text, GLX_KF_HEX);
            break;
        case kGlxKey128Size:
            Set128SecKey(index, text, GLX_KF_ASCII);
            break;
        default:
            break;
    }
}

// ---- texts --------------------------------------------------------------------------

CString CPrinterParameter::GetText(LPCSTR key) const {
    CString text;
    if (!m_pStringTable) {
        // Gives the key between percent signs, such as %IDS_ET_WEP%, so a missing table shows up
        // on screen.
        text.Format("%%%s%%", key);
        return text;
    }
    text = m_pStringTable->GetString(key);
    // The table's texts spell a line break as a backslash and an n; these two characters become
    // one real newline.
    text.Replace("\\n", "\n");
    text.Replace("\\t", "\t");
    return text;
}

CString CPrinterParameter::GetNetworkTypeText(int code) const {
    switch (code) {
        case GLX_NT_INFRASTRUCTURE:
            return GetText("IDS_NT_INFRA");
        case GLX_NT_ADHOC:
            return GetText("IDS_NT_ADHOC");
        default:
            return CString();
    }
}

// Takes the list's code, not a key size: the 128-bit size, 3, would give an empty text here.
CString CPrinterParameter::GetEncryptionText(int code) const {
    switch (code) {
        case 1:
            return GetText("IDS_ET_NONE");
        case 2:
            return GetText("IDS_ET_WEP");
        default:
            return CString();
    }
}

CString CPrinterParameter::GetEncryptionText() const {
    // Both key sizes share code 2, so the text does not tell 64 from 128 bits.
    bool wep = m_Param.wepKeySize == GLX_WEP_64 || m_Param.wepKeySize == GLX_WEP_128;
    return GetEncryptionText(wep ? 2 : 1);
}

CString CPrinterParameter::GetAuthenticationText(int code) const {
    static const char* const kKeys[] = {"IDS_AT_NONE", "IDS_AT_OPEN", "IDS_AT_SHARED",
                                        "IDS_AT_BOTH"};
    // The range test guards the array: code 3 reads kKeys[2], and codes 0 and 5 give an empty
    // text.
    return code >= 1 && code <= 4 ? GetText(kKeys[code - 1]) : CString();
}

CString CPrinterParameter::GetKeyFormatText() {
    if (!ValidKeyIndex(m_Param.activeKey)) return CString();
    const char* format = nullptr;
    const char* size = nullptr;
    // Works from the length of the key's text: 26 characters mean hex and 128 bits. An ASCII key
    // with a zero byte inside reads shorter, matches no case and gives an empty text.
    switch (GetSecKey(m_Param.activeKey).GetLength()) {
        case kGlxKey64Size:
            format = "IDS_KF_ASCII", size = "IDS_KF_64BITS";
            break;
        case 2 * kGlxKey64Size:
            format = "IDS_KF_HEX", size = "IDS_KF_64BITS";
            break;
        case kGlxKey128Size:
            format = "IDS_KF_ASCII", size = "IDS_KF_128BITS";
            break;
        case 2 * kGlxKey128Size:
            format = "IDS_KF_HEX", size = "IDS_KF_128BITS";
            break;
        default:
            return CString();
    }
    CString text;
    // The temporary strings live until the end of this statement, so their pointers stay valid
    // while Format reads them.
    text.Format("%s, %s", static_cast<LPCSTR>(GetText(format)), static_cast<LPCSTR>(GetText(size)));
    return text;
}
