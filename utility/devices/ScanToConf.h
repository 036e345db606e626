// A device's scan-to settings: mode, resolutions, the action started after a scan
// and its delay, and duplex. Element "ScanToConf" inside each "deviceInfo".
#pragma once

#include "Element.h"

class BASEWERK_API ScanToConf : public CElement {
    DECLARE_DYNCREATE(ScanToConf)

public:
    enum Action { UNDEF = 0, PAPERPORT = 1 };

    ScanToConf();
    ScanToConf(const ScanToConf& source);
    ScanToConf& operator=(const ScanToConf& source);
    ~ScanToConf() override;

    virtual int GetMode() const { return m_Mode; }
    virtual int GetXResolution() const { return m_XResolution; }
    virtual int GetYResolution() const { return m_YResolution; }
    virtual Action GetDefaultAction() const { return m_DefaultAction; }
    virtual int GetDelayBeforeAction() const { return m_DelayBeforeAction; }
    virtual bool IsDuplexEnabled() const { return m_bDuplexEnabled; }
    virtual void SetMode(int mode) { m_Mode = mode; }
    virtual void SetXResolution(int resolution) { m_XResolution = resolution; }
    virtual void SetYResolution(int resolution) { m_YResolution = resolution; }
    virtual void SetDefaultAction(Action action) { m_DefaultAction = action; }
    virtual void SetDelayBeforeAction(int delay) { m_DelayBeforeAction = delay; }
    virtual void SetDuplexEnabled(bool enabled) { m_bDuplexEnabled = enabled; }

    // Every value missing from the element takes its load default (mode 0, not the
    // construction value 2).
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // A new detached element "ScanToConf"; the caller appends it.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;
    // Mode, X, Y, the action's text, the delay, duplex; no base part.
    void Serialize(CArchive& ar) override;

    // PAPERPORT for "PAPERPORT" in any case, else UNDEF.
    static Action strToAction(LPCTSTR text);
    static CString actionToStr(Action action);

private:
    int m_Mode = 2;
    int m_XResolution = 200;
    int m_YResolution = 200;
    Action m_DefaultAction = PAPERPORT;
    int m_DelayBeforeAction = 5;
    bool m_bDuplexEnabled = false;
};
