// One device the user has set up: its ID (the object name, "1" to "999"), names,
// state, addresses, the PC it is registered to, its type and connection, its scan
// settings and capabilities, its scan output format and printer port. One
// "deviceInfo" element of "Devices.xml"; no archive form.
#pragma once

#include <memory>

#include "Element.h"
#include "ScanCapabilities.h"
#include "ScanToConf.h"

class BASEWERK_API DeviceInfo : public CElement {
    DECLARE_DYNCREATE(DeviceInfo)

public:
    DeviceInfo();
    // A copy starts "Not Connected"; an assignment keeps the target's state.
    DeviceInfo(const DeviceInfo& source);
    DeviceInfo& operator=(const DeviceInfo& source);
    ~DeviceInfo() override;

    // Always true: each missing child takes its load default, a missing
    // "ScanToConf" or "ScanCapabilities" leaves those parts as they were.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // A new detached "deviceInfo" element; the caller appends it.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;
    void Serialize(CArchive& ar) override;

    // Texts are answered as copies, so they stay valid whatever happens to the field.
    CString GetID() const { return _GetObjectName(); }
    void SetID(LPCTSTR id) { _SetObjectName(id); }
    CString GetName() const { return m_Name; }
    void SetName(LPCTSTR text) { m_Name = text; }
    CString GetState() const { return m_State; }
    void SetState(LPCTSTR text) { m_State = text; }
    CString GetSerialNumber() const { return m_SerialNumber; }
    void SetSerialNumber(LPCTSTR text) { m_SerialNumber = text; }
    CString GetNetbiosOrIP() const { return m_NetbiosOrIP; }
    void SetNetbiosOrIP(LPCTSTR text) { m_NetbiosOrIP = text; }
    CString GetNetbiosName2() const { return m_NetbiosName2; }
    void SetNetbiosName2(LPCTSTR text) { m_NetbiosName2 = text; }
    CString GetMacAddress() const { return m_MacAddress; }
    void SetMacAddress(LPCTSTR text) { m_MacAddress = text; }
    CString GetRegisteredPCNetBIOSName() const { return m_RegisteredPCNetBIOSName; }
    void SetRegisteredPCNetBIOSName(LPCTSTR text) { m_RegisteredPCNetBIOSName = text; }
    CString GetRegisteredPCName() const { return m_RegisteredPCName; }
    void SetRegisteredPCName(LPCTSTR text) { m_RegisteredPCName = text; }
    WORD GetDeviceType() const { return m_DeviceType; }
    void SetDeviceType(WORD type) { m_DeviceType = type; }
    CString GetConnectionType() const { return m_ConnectionType; }
    void SetConnectionType(LPCTSTR text) { m_ConnectionType = text; }
    ScanToConf* GetScanToConf() { return m_pScanToConf.get(); }
    const ScanToConf* GetScanToConf() const { return m_pScanToConf.get(); }
    ScanCapabilities* GetScanCapabilities() { return m_pScanCapabilities.get(); }
    const ScanCapabilities* GetScanCapabilities() const { return m_pScanCapabilities.get(); }
    CString GetScanOutputFormat() const { return m_ScanOutputFormat; }
    void SetScanOutputFormat(CString text) { m_ScanOutputFormat = text; }
    CString GetPrinterPortName() const { return m_PrinterPortName; }
    void SetPrinterPortName(CString text) { m_PrinterPortName = text; }

private:
    CString m_Name;
    CString m_State;
    CString m_SerialNumber;
    CString m_NetbiosOrIP;
    CString m_NetbiosName2;
    CString m_MacAddress;
    CString m_RegisteredPCNetBIOSName;
    CString m_RegisteredPCName;
    WORD m_DeviceType = 0;
    CString m_ConnectionType;
    std::unique_ptr<ScanToConf> m_pScanToConf;
    std::unique_ptr<ScanCapabilities> m_pScanCapabilities;
    CString m_ScanOutputFormat;
    CString m_PrinterPortName;
};
