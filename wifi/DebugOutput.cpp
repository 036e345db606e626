#include "DebugOutput.h"

CDebugOutput* CDebugOutput::m_Instance = nullptr;

CDebugOutput::CDebugOutput() = default;
CDebugOutput::~CDebugOutput() = default;

CDebugOutput& CDebugOutput::GetInstance() {
    // A line logged before the attach or after the detach still has a home.
    static CDebugOutput outsideLifetime;
    return m_Instance ? *m_Instance : outsideLifetime;
}

void CDebugOutput::Attach() {
    if (!m_Instance) m_Instance = new CDebugOutput;
}

void CDebugOutput::Detach() {
    delete m_Instance;
    m_Instance = nullptr;
}

void CDebugOutput::Trace(const CString& text) {
    ::OutputDebugStringA(text);
    m_strLastTrace = text;
}

CString CDebugOutput::GetLastTrace() const { return m_strLastTrace; }
