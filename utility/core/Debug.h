// The library's debug outputs: CDebug takes a formatted message with a level,
// drops it when the level is above the process-wide trigger, serialises the calls
// to each output with a named mutex of its own, and hands the cleaned text to the
// output's PrintFormatted. The small outputs that need nothing outside the library
// live here too: the stub (the library's default), the array that passes a message
// to several outputs, the module output that prefixes its name, and the counting
// output.
#pragma once

#include <afx.h>
#include <afxwin.h>

#include <memory>
#include <mutex>

#include "BasewerkApi.h"

class BASEWERK_API CDebug {
public:
    enum DEBUG_LEVEL {
        DEBUG_ERROR = 0,
        DEBUG_WARNING = 1,
        DEBUG_IMPORTANT = 2,
        DEBUG_INFO = 3,
        DEBUG_VERBOSE = 4,
    };

    CDebug();
    CDebug(const CDebug&) = delete;
    CDebug& operator=(const CDebug&) = delete;
    virtual ~CDebug();

    // Formats the message (Windows printf rules, at most 1023 characters), puts a
    // blank in place of every line feed and carriage return and hands it to
    // PrintFormatted; a message above the trigger is dropped with the result true.
    // Callable on a null object: nothing is printed and the result is true.
    bool Print(DEBUG_LEVEL level, LPCTSTR format, ...);
    // The same at DEBUG_INFO.
    bool Print(LPCTSTR format, ...);

    // 0, 1, 3 and 4 are taken; 2 and anything above 4 are refused (false).
    static bool SetDebugTrigger(DEBUG_LEVEL level);
    static int GetDebugTrigger();
    // 0 for null (nothing changes), else 1; the caller keeps ownership.
    static int SetDebugItf(CDebug* output);
    static CDebug* GetDebugItf();
    // How many outputs were ever made in this process (part of the mutex names).
    static unsigned int GetInstanceCount();
    // For tests and the library's start-up: the trigger back to 4 and the given
    // output (null: none) as the debug interface.
    static void ResetStatics(CDebug* output);

protected:
    // The output's own work; true when done.
    virtual bool PrintFormatted(DEBUG_LEVEL level, CString text) = 0;
    // Makes the output's named mutex; false when no free name was found.
    bool InitializeMutex();
    // Hands an already formatted text to another output, which checks the trigger
    // and takes its own mutex; a "%" in the text stays as it is.
    static bool Forward(CDebug* output, DEBUG_LEVEL level, const CString& text);

private:
    bool PrintV(DEBUG_LEVEL level, LPCTSTR format, va_list args);

    std::unique_ptr<CMutex> m_pMutex;
    std::mutex m_makeMutex;  // two first Prints make one mutex
};

// The library's default output: takes every message and does nothing with it.
class BASEWERK_API CDebugStub : public CDebug {
protected:
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;
};

// Passes each message to every output of its list, in list order; the outputs are
// not owned.
class BASEWERK_API CDebugArray : public CArray<CDebug*, CDebug*>, public CDebug {
public:
    CDebugArray() = default;
    ~CDebugArray() override;

protected:
    // True when every output returned true (null entries are skipped).
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;
};

// Passes each message to a parent output with its module name in square brackets
// in front; without a parent the message goes nowhere.
class BASEWERK_API CDebugModule : public CDebug {
public:
    CDebugModule() = default;

    bool SetModuleName(CString name);  // false for an empty name
    CString GetModuleName() const { return m_strModuleName; }
    bool SetDebugParent(CDebug* parent);  // false for null; not owned
    CDebug* GetDebugParent() const { return m_pParent; }

protected:
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;

private:
    CString m_strModuleName = _T("UNKNOWN");
    CDebug* m_pParent = nullptr;
};

// Counts the messages it is given and shows nothing.
class BASEWERK_API CDebugVisual : public CDebug {
public:
    CDebugVisual() = default;

    int SetPrefix(CString prefix);
    CString GetPrefix() const { return m_strPrefix; }
    int GetCount() const { return m_nCount; }

protected:
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;

private:
    int m_nCount = 0;
    CString m_strPrefix;
};
