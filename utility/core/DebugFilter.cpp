/*
 * Sets up named debug outputs from an XML file and spreads each message over the ones a filter has
 * switched on. Loading a filter reads its switches and builds its outputs; the filter owns them,
 * while its list holds plain pointers in the order HTML, text, counting, common. The array loads
 * the filters first and then makes an active COMMON filter the target of the others' common
 * outputs. Its public lookups and Load take a named mutex, made at the first use, and work through
 * helpers that take no lock.
 */
#include "DebugFilter.h"

#include <Tracelor.h>

#include <atomic>
#include <mutex>

#include "FreshMutex.h"

#include "Utility.h"

namespace {

// Counts the arrays ever made and is not lowered when one goes; its value goes into the mutex
// name.
std::atomic<int> g_filterArrays{0};

// A log name becomes part of a file name in the program's folder: it must not
// name another folder.
bool StaysInFolder(const CString& name) {
    return name.Find(_T("..")) < 0 && name.FindOneOf(_T("\\/")) < 0;
}

// The process's program by its own handle: the library loads its filters while it
// attaches, before the program's application object exists.
CString LogPath(const CString& logName, LPCTSTR extension) {
    const HMODULE program = ::GetModuleHandle(nullptr);
    CString file;
    // A module name Editor and a log name NET give Editor_NET.htm for the HTML log.
    file.Format(_T("%s_%s.%s"), CUtility::GetModuleName(program).GetString(), logName.GetString(),
                extension);
    return CUtility::GetModulePath(file, program);
}

// Holds a mutex that may be missing (no free name was found).
class MutexHold {
public:
    explicit MutexHold(CMutex* mutex) : m_mutex(mutex) {
        if (m_mutex) m_mutex->Lock();
    }
    ~MutexHold() {
        if (m_mutex) m_mutex->Unlock();
    }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    CMutex* m_mutex;
};

}  // namespace

// ---- CDebugFilter

CDebugFilter::CDebugFilter() {
    _SetClassName(_T("CDebugFilter"));
    _SetObjectName(_T("DebugFilter"));
    EnableLocalize();
}

CDebugFilter::~CDebugFilter() { m_outputs.RemoveAll(); }

bool CDebugFilter::LoadFromXML(CXMLNodeAbstract* element) {
    if (!element) return false;
    m_strLogName = element->ReadString(_T("LogName"), _T(""));
    m_bActivated = element->ReadBool(_T("IsActivated"), false);
    m_bUseHtml = element->ReadBool(_T("UseHtml"), false);
    m_bUseText = element->ReadBool(_T("UseTxt"), false);
    m_bUseVisual = element->ReadBool(_T("UseVisual"), false);
    m_bUseCommon = element->ReadBool(_T("UseCommon"), false);
    m_bAppend = element->ReadBool(_T("DoAppend"), false);
    if (!StaysInFolder(m_strLogName)) {
        TracePrintfW("Utility", u"CDebugFilter::LoadFromXML : log name \"%s\" refused",
                     CStringW(m_strLogName).GetString());
        // Deactivating makes PrintFormatted drop the messages of a refused filter.
        m_bActivated = false;
        return false;
    }
    return InitDebugArray();
}

CXMLNodeAbstract* CDebugFilter::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (!element) return nullptr;
    element->WriteString(_T("LogName"), m_strLogName);
    element->WriteBool(_T("IsActivated"), m_bActivated);
    element->WriteBool(_T("UseHtml"), m_bUseHtml);
    element->WriteBool(_T("UseTxt"), m_bUseText);
    element->WriteBool(_T("UseVisual"), m_bUseVisual);
    element->WriteBool(_T("UseCommon"), m_bUseCommon);
    element->WriteBool(_T("DoAppend"), m_bAppend);
    return element;
}

bool CDebugFilter::InitDebugArray() {
    // The list is emptied first, since the assignments below free the outputs its old pointers
    // refer to. A filter that is not activated is left with an empty list.
    m_outputs.RemoveAll();
    if (!m_bActivated) return true;
    if (m_bUseHtml) {
        m_pHtml = std::make_unique<CDebugHtml>();
        if (!m_pHtml->SetFileName(LogPath(m_strLogName, _T("htm")), m_bAppend ? 1 : 0))
            return false;
        m_outputs.Add(m_pHtml.get());
    }
    if (m_bUseText) {
        m_pText = std::make_unique<CDebugFile>();
        // Only the HTML log takes the append switch; the text log starts empty each time.
        if (!m_pText->SetFileName(LogPath(m_strLogName, _T("txt")))) return false;
        m_outputs.Add(m_pText.get());
    }
    if (m_bUseVisual) {
        m_pVisual = std::make_unique<CDebugVisual>();
        m_outputs.Add(m_pVisual.get());
    }
    if (m_bUseCommon) {
        m_pCommon = std::make_unique<CDebugModule>();
        m_pCommon->SetModuleName(m_strLogName);
        m_outputs.Add(m_pCommon.get());
    }
    return true;
}

bool CDebugFilter::AddDebug(CDebug* output) {
    if (!output) return false;
    if (!m_bActivated) return true;
    m_outputs.Add(output);
    return true;
}

bool CDebugFilter::SetCommon(CDebug* common) {
    // The common output exists only once the filter was set up as activated with UseCommon on;
    // without it there is nothing to connect.
    if (!common || !m_pCommon) return false;
    m_pCommon->SetDebugParent(common);
    return true;
}

bool CDebugFilter::PrintFormatted(DEBUG_LEVEL level, CString text) {
    if (m_bActivated) Forward(&m_outputs, level, text);
    return true;
}

// ---- CDebugFilterArray

CDebugFilterArray::CDebugFilterArray() { _Initialize(); }

CDebugFilterArray::~CDebugFilterArray() {
    m_pMutex.reset();
    DeleteAll();
}

bool CDebugFilterArray::_Initialize() {
    ++g_filterArrays;
    m_bInitialized = false;
    _SetClassName(_T("CDebugFilterArray"));
    _SetObjectName(_T("DebugFilterArray"));
    EnableLocalize();
    // The mutex is made at the first use (see Mutex()).
    return true;
}

// The in-process lock lets two threads that arrive first make one mutex. After a failed attempt
// the pointer is still null and the next call tries again.
CMutex* CDebugFilterArray::Mutex() {
    std::lock_guard<std::mutex> guard(m_makeMutex);
    if (!m_pMutex) InitializeMutex();
    return m_pMutex.get();
}

bool CDebugFilterArray::InitializeMutex() {
    m_pMutex = CreateFreshMutex(_T("_%d_Mutex__CDebugFilterArray__Nb_%d__"), g_filterArrays.load());
    return m_pMutex != nullptr;
}

CCustomObject* CDebugFilterArray::CreateCustomObject() {
    // CDebugFilter has two bases; the cast goes through CElement, the one that leads to
    // CCustomObject.
    return static_cast<CElement*>(new CDebugFilter());
}

bool CDebugFilterArray::Load(CString path) {
    MutexHold hold(Mutex());
    return LoadFilters(path);
}

bool CDebugFilterArray::LoadFilters(const CString& path) {
    if (!CUtility::FileExists(path)) return false;
    LoadFromXMLFile(path, false);
    CDebugFilter* common = FindFilter(_T("COMMON"));
    if (common && common->IsActivated()) {
        for (int i = 0; i < GetCount(); ++i) {
            CDebugFilter* filter = FilterAt(i);
            // COMMON must not become its own target: its message would go to its module output,
            // from there back to COMMON, and so on without end.
            if (filter && filter->GetName().CompareNoCase(_T("COMMON")) != 0)
                filter->SetCommon(common);
        }
    }
    m_bInitialized = true;
    return true;
}

CDebugFilter* CDebugFilterArray::GetDebugFilter(int index) {
    // The lock covers the lookup, not the later use of the returned filter, which stays in the
    // array.
    MutexHold hold(Mutex());
    return FilterAt(index);
}

CDebugFilter* CDebugFilterArray::GetDebugFilter(CString name) {
    MutexHold hold(Mutex());
    return FindFilter(name);
}

CDebugFilter* CDebugFilterArray::FilterAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    // An entry of another type gives null, which is why the callers here test each result.
    return dynamic_cast<CDebugFilter*>(GetCustomObject(index));
}

CDebugFilter* CDebugFilterArray::FindFilter(LPCTSTR name) const {
    for (int i = 0; i < GetCount(); ++i) {
        CDebugFilter* filter = FilterAt(i);
        if (filter && filter->GetName().CompareNoCase(name) == 0) return filter;
    }
    return nullptr;
}
