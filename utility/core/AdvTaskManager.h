// The process list with a persistent list of program names, each with the time
// in which it must end when asked to terminate.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"
#include "TaskManager.h"

// One program: its name and its time-out. XML form: the element named by the
// object name with the children "ProcessName" and "Timeout".
class BASEWERK_API CAdvTaskInfo : public CElement {
    DECLARE_DYNCREATE(CAdvTaskInfo)

public:
    CAdvTaskInfo();
    CAdvTaskInfo(const CAdvTaskInfo& source);
    CAdvTaskInfo& operator=(const CAdvTaskInfo&) = delete;
    ~CAdvTaskInfo() override;

    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetProcessName() const { return m_strProcessName; }
    void SetProcessName(LPCTSTR name) { m_strProcessName = name ? name : _T(""); }
    int GetTimeout() const { return m_nTimeout; }
    void SetTimeout(int milliseconds) { m_nTimeout = milliseconds; }

private:
    CString m_strProcessName;
    int m_nTimeout = 1000;
};

class BASEWERK_API CAdvTaskInfoContainer : public CContainer {
    DECLARE_DYNCREATE(CAdvTaskInfoContainer)

public:
    CAdvTaskInfoContainer();
    ~CAdvTaskInfoContainer() override;
    CCustomObject* CreateCustomObject() override;
};

class BASEWERK_API CAdvTaskManager : public CTaskManager {
public:
    CAdvTaskManager();
    CAdvTaskManager(const CAdvTaskManager&) = delete;
    CAdvTaskManager& operator=(const CAdvTaskManager&) = delete;
    ~CAdvTaskManager() override;

protected:
    CAdvTaskInfoContainer* m_pContainer;
};
