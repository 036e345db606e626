// The wizard's model of the one photo printer being set up: its network record
// (read, written and reset over USB, or read from and copied onto the PC's own
// Wi-Fi interface), the PC's network interfaces with the one chosen for the set-up,
// the wireless configuration service kept stopped meanwhile, the record's keys as
// the pages edit them and the record's codes as localised texts.
#pragma once

#include <afx.h>

#include <memory>

#include "Airbrack.h"
#include "GlxParam.h"
#include "Utility.h"

class CStringTable;
class CUsbDevice;

class CPrinterParameter {
public:
    // Loads the class's string table in the language given, stops the wireless
    // configuration service (remembering whether it ran) and lists the PC's
    // interfaces; the first Wi-Fi interface becomes the current one, else the last
    // interface. When none can be listed it tells the user ("IDS_NO_EQUIPMENT") and
    // HasNoEquipment() is true: the application then leaves through its normal end.
    explicit CPrinterParameter(TLocalizeLanguage language = llEnglish);
    // Starts the wireless configuration service again when it ran at construction.
    ~CPrinterParameter();
    CPrinterParameter(const CPrinterParameter&) = delete;
    CPrinterParameter& operator=(const CPrinterParameter&) = delete;

    BOOL HasNoEquipment() const { return m_bNoEquipment; }

    // ---- the printer, over USB: exactly one printer must be connected ----
    // A failed read keeps the record as it was.
    BOOL ReadFromGlx();
    // 1 when the printer took the record, else the request's Win32 error;
    // ERROR_DEV_NOT_EXIST when not exactly one printer could be opened.
    int StoreToGlx();
    // FALSE when the printer could not be asked or refused; after a reset the
    // printer needs 7 s to come back, which this waits.
    BOOL ResetGlx();
    // The printer's Wi-Fi status (VQ_WIFI_...); 255 when it cannot be read.
    BYTE GetPrinterStatus();

    // ---- the record ----
    GlxParam& GetRecord() { return m_Param; }
    // The printer's host name: NetBIOS name 2 up to its first zero, within its field.
    CString GetNetbiosName2() const;
    CString GetSsid() const;

    // ---- the PC's interfaces ----
    CPtrArray* GetInterfaceList() { return &m_InterfaceList; }
    CNetworkInterface* GetCurrentInterface() const { return m_pCurrentInterface; }
    // One element of the list, or nullptr.
    void SetCurrentInterface(CNetworkInterface* current) { m_pCurrentInterface = current; }
    BOOL IsCurrentInterfaceWired() const;
    BOOL RenewDhcpLease();

    // ---- the PC's own Wi-Fi ----
    // The record's SSID, network type and 802.11 mode from the current interface,
    // channel 10; FALSE without a current interface.
    BOOL ReadFromPC();
    // Configures the current interface from the record: a Wi-Fi interface gets the
    // SSID, network type, channel, mode and security; outside Vista the interface
    // is then switched to DHCP. FALSE, with nothing changed, without a current
    // interface, where the PC cannot be configured (outside Vista), or for a WEP
    // record whose active key is not 1 to 4.
    BOOL StoreToPC();
    // XP with Service Pack 2 or later, and the Wi-Fi library may configure the PC.
    BOOL IsPCConfigurable();
    void StopWzcIfRunning();
    // Starts the service when it ran at construction and does not run now.
    void RestoreWzc();

    // ---- keys: index 1 to 4; another index reads empty and changes nothing ----
    CString Get64SecKey(int index);
    CString Get128SecKey(int index);
    // format GLX_KF_ASCII: the text's first 5 (13) characters, a shorter text
    // changes nothing; GLX_KF_HEX: exactly 10 (26) hex digits, an empty text clears
    // the key, anything else changes nothing.
    void Set64SecKey(int index, LPCSTR text, int format);
    void Set128SecKey(int index, LPCSTR text, int format);
    // The key of the size the record's WEP key size names; empty without one.
    CString GetSecKey(int index);
    // By the text's length: 5 and 13 ASCII, 10 and 26 hex; any other changes nothing.
    void SetSecKey(int index, LPCSTR text);

    // ---- texts ----
    CString GetText(LPCSTR key) const;
    CString GetNetworkTypeText(int code) const;
    CString GetNetworkTypeText() const { return GetNetworkTypeText(m_Param.networkType); }
    CString GetEncryptionText(int code) const;
    CString GetEncryptionText() const;
    CString GetAuthenticationText(int code) const;
    CString GetAuthenticationText() const { return GetAuthenticationText(m_Param.authentication); }
    // Format and size of the active key's text ("ASCII, 64 bits"); empty when the
    // active key is not 1 to 4 or its text has no key length.
    CString GetKeyFormatText();

private:
    // The one printer's device, or nullptr (logged with the operation's name).
    std::unique_ptr<CUsbDevice> OpenPrinter(LPCSTR operation);
    void DeleteInterfaces();
    // Lists the interfaces again after the adapter was reconfigured and makes the
    // new copy of the current interface current.
    void RelistInterfaces();

    std::unique_ptr<CStringTable> m_pStringTable;
    GlxParam m_Param;
    CPtrArray m_InterfaceList;  // of CNetworkInterface*, owned
    CNetworkInterface* m_pCurrentInterface = nullptr;
    BOOL m_bWzcWasRunning = FALSE;
    BOOL m_bNoEquipment = FALSE;
};
