// The PC-wide list of the devices the user has set up, with the current device and
// a few global switches, stored as "Devices.xml" in the common configuration
// folder. Takes no lock: programs share it through the thread-safe wrapper.
#pragma once

#include "Container.h"
#include "DeviceInfo.h"

class BASEWERK_API DevicesConf : public CContainer {
    DECLARE_DYNCREATE(DevicesConf)

public:
    // Device IDs are "1" to this.
    static constexpr int kMaxDeviceId = 999;

    DevicesConf();
    ~DevicesConf() override;

    // The five attributes of the root, then the devices.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // False with an empty list when the file is missing or invalid.
    bool Load();
    void Save();

    // A new device with the construction values and a new ID; null (nothing added)
    // when every ID is taken.
    DeviceInfo* AddDevice();
    // Gives the device the first free ID and appends it: its index. When every ID
    // is taken the answer is -1, nothing is added and the caller keeps the device.
    int AddWithUniqueId(DeviceInfo* device);
    // Null outside 0 .. count - 1.
    DeviceInfo* GetDevice(int index) const;
    // By serial number (exact), or else by network address: the device whose
    // network field resolves to the same IPv4 address, or, when the text does not
    // resolve, whose network field equals the text.
    DeviceInfo* FindDevice(LPCTSTR text, bool bySerial) const;
    DeviceInfo* FindByNetworkField(LPCTSTR text) const;
    // False (and no change) when no device has the ID.
    bool SetCurDevID(LPCTSTR id);

    CString GetCurDevID() const { return m_CurDevID; }
    bool GetWarningAlreadyDisplayed() const { return m_bWarningAlreadyDisplayed; }
    void SetWarningAlreadyDisplayed(bool shown) { m_bWarningAlreadyDisplayed = shown; }
    int GetMaxDevicesAmount() const { return m_MaxDevicesAmount; }
    void SetMaxDevicesAmount(int amount) { m_MaxDevicesAmount = amount; }
    bool GetPdfEnabled() const { return m_bPdfEnabled; }
    void SetPdfEnabled(bool enabled) { m_bPdfEnabled = enabled; }
    bool GetMailEnabled() const { return m_bMailEnabled; }
    void SetMailEnabled(bool enabled) { m_bMailEnabled = enabled; }

    // The file's full path.
    static CString FilePath();

protected:
    CCustomObject* CreateCustomObject() override;

private:
    // The first of "1" .. "999" that no device has; empty when all are taken.
    CString FreeId() const;
    DeviceInfo* FindById(LPCTSTR id) const;

    CString m_CurDevID;
    bool m_bWarningAlreadyDisplayed = false;
    int m_MaxDevicesAmount = 10;
    bool m_bPdfEnabled = false;
    bool m_bMailEnabled = false;
};
