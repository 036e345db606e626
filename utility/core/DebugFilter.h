// Debug outputs configured by the debug-filter file: each filter is a named
// output that, when activated, writes through any of an HTML log, a text log, a
// counting output and a common output shared by all filters (the filter "COMMON").
// The library loads one filter array at start-up from the running program's file.
#pragma once

#include <memory>

#include "Container.h"
#include "Debug.h"
#include "DebugFile.h"
#include "DebugHtml.h"
#include "Element.h"

class BASEWERK_API CDebugFilter : public CDebug, public CElement {
public:
    CDebugFilter();
    ~CDebugFilter() override;

    CString GetName() const { return m_strLogName; }
    bool IsActivated() const { return m_bActivated; }

    // Reads the log name and the six switches, then makes the outputs. False for a
    // null element and for a log name that would put a log file outside the
    // program's folder.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // Makes the outputs the switches ask for, in the program's folder; false when a
    // log file cannot be opened (the outputs after it are not made).
    bool InitDebugArray();
    // Adds an output (not owned) while activated; true without adding otherwise.
    bool AddDebug(CDebug* output);
    // Makes the common output write through the given one.
    bool SetCommon(CDebug* common);

protected:
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;

private:
    CString m_strLogName;
    bool m_bActivated = false;
    std::unique_ptr<CDebugHtml> m_pHtml;
    bool m_bUseHtml = false;
    std::unique_ptr<CDebugFile> m_pText;
    bool m_bUseText = false;
    std::unique_ptr<CDebugVisual> m_pVisual;
    bool m_bUseVisual = false;
    std::unique_ptr<CDebugModule> m_pCommon;
    bool m_bUseCommon = false;
    bool m_bAppend = false;
    CDebugArray m_outputs;
};

class BASEWERK_API CDebugFilterArray : public CContainer {
public:
    CDebugFilterArray();
    ~CDebugFilterArray() override;

    bool _Initialize();
    // False when the file does not exist. The filter "COMMON", when activated,
    // becomes the common output of every other filter.
    bool Load(CString path);
    // Null outside 0..count-1.
    CDebugFilter* GetDebugFilter(int index);
    // The first filter of that log name, without regard to case; null when none.
    CDebugFilter* GetDebugFilter(CString name);
    bool IsInitialized() const { return m_bInitialized; }

protected:
    CCustomObject* CreateCustomObject() override;
    bool InitializeMutex();

private:
    bool m_bInitialized = false;
    std::unique_ptr<CMutex> m_pMutex;
};
