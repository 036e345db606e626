// The devices configuration shared by the programs of one product: every access
// to the list takes one named mutex that all their processes and threads share.
// A device is reached through a handle that names it by its ID, so a handle on a
// device another program deleted simply does nothing. Choosing the current device
// also tells the scanner data source where the scanner is; adding a LAN device
// installs its network printer on a worker thread, deleting it removes the printer.
#pragma once

#include <afx.h>

#include <memory>

#include "DevicesConf.h"

class CTSDeviceInfo;

class BASEWERK_API CTSDevicesConf {
public:
    // Without the product prefix.
    static constexpr LPCTSTR kMutexName = _T("Ce mutex rend le DeviceConf ThreadSafe");

    CTSDevicesConf();
    // A copy holds a list of its own with copies of the devices, and its own
    // handle on the mutex.
    CTSDevicesConf(const CTSDevicesConf& source);
    CTSDevicesConf& operator=(const CTSDevicesConf&) = delete;
    // Waits for the printer installations it started.
    ~CTSDevicesConf();

    bool Load();
    void Save();
    int GetCount();

    // Each handle answered is new and the caller deletes it; null when there is
    // no such device (or no free ID).
    CTSDeviceInfo* AddDevice();
    // The list takes the device over; when every ID is taken the answer is null and
    // the caller keeps it.
    CTSDeviceInfo* AddDevice(DeviceInfo* device);
    CTSDeviceInfo* GetDevice(LPCTSTR id);
    CTSDeviceInfo* GetDevice(int index);
    CTSDeviceInfo* FindDevice(LPCTSTR text);
    CTSDeviceInfo* FindDeviceBySerial(LPCTSTR text);
    CTSDeviceInfo* FindDeviceByUsbSymbolicLink(LPCTSTR text);
    // Removes the device's printer first when it has a printer port.
    void DeleteAt(int index);

    CString GetCurDevID();
    bool SetCurDevID(LPCTSTR id);
    bool GetWarningNoDeviceSelectedAlreadyDisplayed();
    void SetWarningNoDeviceSelectedAlreadyDisplayed(bool shown);
    int GetMaxAllowedDevicesAmount();
    bool IsGlobalPdfEnabled();
    bool IsGlobalMailEnabled();

protected:
    // Parameter: a new LanPrinterJob (see the source), which the thread deletes.
    static UINT AddLanPrinter(LPVOID param);
    // Parameter: a CTSDeviceInfo, which stays the caller's.
    static UINT RemoveLanPrinter(LPVOID param);

private:
    struct Installs;
    CTSDeviceInfo* Handle(const DeviceInfo* device) const;
    static void RemovePrinterOf(CTSDeviceInfo& device);
    // Where the scanner data source reads its settings.
    static CString ScannerSettingsPath();

    std::shared_ptr<DevicesConf> m_pList;
    HANDLE m_hMutex = nullptr;
    std::shared_ptr<Installs> m_pInstalls;
};

class BASEWERK_API CTSDeviceInfo {
public:
    // A handle on no device: every operation does nothing.
    CTSDeviceInfo();
    CTSDeviceInfo(std::shared_ptr<DevicesConf> list, LPCTSTR id);
    CTSDeviceInfo(const CTSDeviceInfo& source);
    CTSDeviceInfo& operator=(const CTSDeviceInfo& source);
    ~CTSDeviceInfo();

    bool IsValid();

    // Texts are copies; empty when the device is gone.
    CString GetID();
    CString GetName();
    CString GetSerialNumber();
    CString GetNetbiosOrIP();
    CString GetNetbiosName2();
    CString GetMacAddress();
    CString GetRegisteredPCNetBIOSName();
    CString GetRegisteredPCName();
    CString GetState();
    CString GetConnectionType();
    // The serial number of a USB device, else the network field.
    CString GetIdentifier();
    // 10000 when the device is gone.
    WORD GetDeviceType();

    void SetID(LPCTSTR text);
    void SetName(LPCTSTR text);
    void SetState(LPCTSTR text);
    void SetSerialNumber(LPCTSTR text);
    void SetNetbiosOrIP(LPCTSTR text);
    void SetNetbiosName2(LPCTSTR text);
    void SetMacAddress(LPCTSTR text);
    void SetRegisteredPCNetBIOSName(LPCTSTR text);
    void SetRegisteredPCName(LPCTSTR text);
    void SetConnectionType(LPCTSTR text);
    void SetDeviceType(WORD type);

    int GetMode();
    int GetXResolution();
    int GetYResolution();
    int GetDelayBeforeAction();
    ScanToConf::Action GetDefaultAction();
    bool IsDuplexEnabled();
    void SetMode(int mode);
    void SetXResolution(int resolution);
    void SetYResolution(int resolution);
    void SetDefaultAction(ScanToConf::Action action);
    void SetDelayBeforeAction(int delay);
    void SetDuplexEnabled(bool enabled);

    void AddMode(UINT mode);
    void AddXResolution(UINT resolution);
    void AddYResolution(UINT resolution);
    void AddModes(const CUIntArray& modes);
    void AddXResolutions(const CUIntArray& resolutions);
    void AddYResolutions(const CUIntArray& resolutions);
    void SetCanDoDuplex(bool canDo);
    bool CanDoDuplex();
    void GetModes(CUIntArray& modes);
    void GetXResolutions(CUIntArray& resolutions);
    void GetYResolutions(CUIntArray& resolutions);

    bool GetDeviceInfo(DeviceInfo& device);
    CString GetScanOutPutFormat();
    // An empty text leaves the stored one.
    void SetScanOutPutFormat(LPCTSTR text);
    CString GetPrinterPortName();
    // An empty text leaves the stored one.
    void SetPrinterPortName(LPCTSTR text);

protected:
    void Lock();
    void UnLock();

private:
    // Runs act on the device under the mutex; fallback when it is gone.
    template <class Result, class Act>
    Result With(Result fallback, Act act);
    template <class Act>
    void With(Act act);

    CString m_ID;
    std::shared_ptr<DevicesConf> m_pList;
    HANDLE m_hMutex = nullptr;
};
