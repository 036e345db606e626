// The settings of the maker's scanner data source, "ZeZadovSettings.xml": how the
// scanner is linked (serial or LAN) and where it is, the largest scan, the socket
// port and service, and the resolutions offered, one of them the default. Every
// user of the file takes the named file-access semaphore around its load and save.
#pragma once

#include "Container.h"

enum _LinkType : int32_t { LINK_NONE = 0, LINK_SERIAL = 1, LINK_LAN = 2 };

// One resolution the scanner offers: "VALUE" with the number, "DEFAULT" = "TRUE"
// on the default one.
class BASEWERK_API CResolution : public CCustomObject {
    DECLARE_DYNCREATE(CResolution)

public:
    CResolution();
    CResolution(const CResolution& source);
    CResolution& operator=(const CResolution& source);
    ~CResolution() override;

    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // Writes the attribute and the value into the element it is given and answers
    // that element.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* element) override;

    WORD GetValue() const { return m_Value; }
    void SetValue(WORD value) { m_Value = value; }
    WORD GetDefault() const { return m_Default; }
    void SetDefault(WORD isDefault) { m_Default = isDefault; }

private:
    WORD m_Value = 1;
    WORD m_Default = 0;
};

class BASEWERK_API CSettings : public CContainer {
    DECLARE_DYNCREATE(CSettings)

public:
    static constexpr LPCTSTR kFileName = _T("ZeZadovSettings.xml");
    // Without the product prefix.
    static constexpr LPCTSTR kSemaphoreName = _T("CSettings_FileAccessSemaphore");

    CSettings();
    CSettings(const CSettings& source);
    CSettings& operator=(const CSettings&) = delete;
    ~CSettings() override;

    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetDevice() const { return m_Device; }
    void SetDevice(LPCTSTR device) { m_Device = device ? device : _T(""); }
    CString GetService() const { return m_Service; }
    void SetService(LPCTSTR service) { m_Service = service ? service : _T(""); }
    WORD GetSocketNumber() const { return m_SocketPort; }
    void SetSocketNumber(WORD port) { m_SocketPort = port; }
    CString GetDeviceTemp() const { return m_DeviceTemp; }
    void SetDeviceTemp(LPCTSTR device) { m_DeviceTemp = device ? device : _T(""); }
    _LinkType GetLinkType() const { return m_LinkType; }
    void SetLinkType(_LinkType type) { m_LinkType = type; }
    int GetMaxScanSize() const { return m_MaxScanSize; }
    void SetMaxScanSize(int size) { m_MaxScanSize = size; }

    static CString LinkTypeName(_LinkType type);

protected:
    CCustomObject* CreateCustomObject() override;

private:
    _LinkType m_LinkType = LINK_NONE;
    int m_MaxScanSize = 0;
    CString m_Device;
    CString m_DeviceTemp;
    WORD m_SocketPort = 0;
    CString m_Service = _T("DQVNT");
    HANDLE m_hFileAccess = nullptr;
};
