// CThreadMsg: message objects posted between threads in global memory blocks.
#include "ThreadMsg.h"

#include <tchar.h>
#include <windows.h>

#include "BasewerkLibrary.h"
#include "Debug.h"
#include "Utility.h"

IMPLEMENT_SERIAL(CThreadMsg, CObject, 0)

CThreadMsg::CThreadMsg() { Init(); }

CThreadMsg::CThreadMsg(DWORD id) {
    Init();
    m_MsgId = id;
}

CThreadMsg::CThreadMsg(CWinThread* thread, DWORD id) {
    Init();
    m_MsgId = id;
    // Init must come first, as the setter tests the other two targets. A null thread leaves the
    // message without a target, and Send then returns 0.
    SetTargetThread(thread);
}

CThreadMsg::~CThreadMsg() = default;

void CThreadMsg::Init() {
    m_MsgId = 0;
    m_MsgType = 0;
    m_pTargetThread = nullptr;
    m_hTargetWnd = nullptr;
    m_TargetThreadId = 0;
}

int CThreadMsg::SetTargetThread(CWinThread* thread) {
    if (thread == nullptr || m_hTargetWnd != nullptr || m_TargetThreadId != 0) return 0;
    m_pTargetThread = thread;
    return 1;
}

int CThreadMsg::SetTargetWindow(HWND window) {
    if (window == nullptr || m_pTargetThread != nullptr || m_TargetThreadId != 0) return 0;
    m_hTargetWnd = window;
    return 1;
}

int CThreadMsg::SetTargetThread(DWORD threadId) {
    if (threadId == 0 || m_pTargetThread != nullptr || m_hTargetWnd != nullptr) return 0;
    m_TargetThreadId = threadId;
    return 1;
}

int CThreadMsg::SetMsgId(DWORD id) {
    m_MsgId = id;
    return 1;
}

int CThreadMsg::SetMsgType(DWORD type) {
    m_MsgType = type;
    return 1;
}

// Only the id travels in the block. The type reaches the receiver as the number of the posted
// message, and the target is not sent. A derived class must load its fields in the order it stores
// them.
void CThreadMsg::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        CUtility::ArStoreInt(ar, static_cast<int>(m_MsgId));
    else
        m_MsgId = static_cast<DWORD>(CUtility::ArLoadInt(ar));
}

namespace {

void ShowArchiveError(CArchiveException* e, bool withCause) {
    TCHAR text[512] = {0};
    e->GetErrorMessage(text, 512);
    CString shown;
    if (withCause)
        shown.Format(_T("m_cause=%d %s"), e->m_cause, text);
    else
        shown = text;
    ::MessageBox(nullptr, shown, _T("Info"), MB_OK | MB_ICONERROR);
}

}  // namespace

int CThreadMsg::Send(CThreadMsg& message) {
    // Tested before a block exists, so this return has nothing to free.
    if (message.m_pTargetThread == nullptr && message.m_hTargetWnd == nullptr &&
        message.m_TargetThreadId == 0)
        return 0;
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, 4096);
    try {
        CArchive ar(&file, CArchive::store, 4096);
        message.Serialize(ar);
        // Close writes the archive's buffer out to the file; it has to run before Detach takes the
        // block away.
        ar.Close();
    } catch (CArchiveException* e) {
        // The send goes on with what was written.
        ShowArchiveError(e, false);
        e->Delete();
    }
    // Detach takes the block from the file, whose destructor would otherwise free it while the
    // receiver still needs it.
    HGLOBAL block = file.Detach();
    const auto lParam = reinterpret_cast<LPARAM>(block);
    BOOL posted;
    if (message.m_pTargetThread != nullptr) {
        posted =
            ::PostThreadMessage(message.m_pTargetThread->m_nThreadID, message.m_MsgType, 0, lParam);
    } else if (message.m_hTargetWnd != nullptr) {
        posted = ::PostMessage(message.m_hTargetWnd, message.m_MsgType, 0, lParam);
    } else {
        if (CDebug* output = CBasewerkLibrary::GetUtilityOutput())
            output->Print(_T("CThreadMsg::Send: ThreadId=%d,MsgType=%d,hGlob=%d"),
                          static_cast<int>(message.m_TargetThreadId),
                          static_cast<int>(message.m_MsgType),
                          static_cast<int>(reinterpret_cast<INT_PTR>(block)));
        posted = ::PostThreadMessage(message.m_TargetThreadId, message.m_MsgType, 0, lParam);
    }
    // After a successful post the block belongs to the receiver and must not be touched here, as
    // it may be freed already.
    if (!posted && block != nullptr) ::GlobalFree(block);
    ::Sleep(0);
    return posted ? 1 : 0;
}

int CThreadMsg::ReceiveFromHandle(LPARAM handle) {
    if (handle == 0) return 0;
    CSharedFile file;
    // The file takes the block over and frees it when it goes out of scope, also after an
    // exception, so a handle can be received only once. FALSE keeps the block from growing.
    file.SetHandle(reinterpret_cast<HGLOBAL>(handle), FALSE);
    try {
        CArchive ar(&file, CArchive::load, 4096);
        Serialize(ar);
        ar.Close();
    } catch (CArchiveException* e) {
        ShowArchiveError(e, true);
        e->Delete();
    }
    // 1 says that a handle was given; it is also the result after an archive exception has been
    // shown.
    return 1;
}

CThreadMsg* CThreadMsg::Receive(LPARAM handle) {
    if (handle == 0) return nullptr;
    CSharedFile file;
    file.SetHandle(reinterpret_cast<HGLOBAL>(handle), FALSE);
    try {
        CArchive ar(&file, CArchive::load, 4096);
        // ReadObject expects the class before the fields, unlike ReceiveFromHandle, which reads
        // the fields alone. It raises an archive exception for a class not derived from
        // CThreadMsg, so the cast below holds.
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CThreadMsg));
        ar.Close();
        return static_cast<CThreadMsg*>(object);
    } catch (CArchiveException* e) {
        ShowArchiveError(e, true);
        e->Delete();
    } catch (CException* e) {
        e->Delete();
    }
    return nullptr;
}
