// CCmdTarget: message maps and command routing; CCmdUI.
#include <windows.h>
#include <tchar.h>

#include "framework/CmdTarget.h"
#include "framework/Wnd.h"

// Finds the handler for a command or notification by walking the chain of message maps from the
// object's most derived class to the root, then either calls it or just reports it.
// CCmdUI::DoUpdate sends its update request through the same OnCmdMsg, and on a miss asks again
// for a plain command handler to decide whether the item is enabled.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

// The null pfn is what ends the loop in AfxFindMessageEntry, so every entry table needs such a
// last row.
const AFX_MSGMAP_ENTRY kNoEntries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
const AFX_MSGMAP kRootMap = {nullptr, &kNoEntries[0]};

bool MessageMatches(const AFX_MSGMAP_ENTRY& entry, UINT nMsg) {
    // For 0xC000 entries nSig holds the address of a UINT with the message number. It is read at
    // each lookup, and while it is still zero the entry matches nothing.
    if (entry.nMessage == 0xC000) {
        const UINT* registered = reinterpret_cast<const UINT*>(entry.nSig);
        return registered && *registered != 0 && *registered == nMsg;
    }
    return entry.nMessage == nMsg;
}

}  // namespace

const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg,
                                                   UINT nCode, UINT nID) {
    for (; lpEntry && lpEntry->pfn; ++lpEntry) {
        if (MessageMatches(*lpEntry, nMsg) && lpEntry->nCode == nCode && nID >= lpEntry->nID &&
            nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return nullptr;
}

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() { return &kRootMap; }

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    UINT nMsg = 0;
    UINT code = static_cast<UINT>(nCode);
    // The high word of nCode carries the message, the low word the notification code: 0x004E0005
    // gives message 0x4E and code 5. The update code is one whole value and must not be split.
    if (code != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(code);
        code = LOWORD(code);
    }
    if (nMsg == 0) nMsg = WM_COMMAND;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, nMsg, code, nID);
        if (!entry) continue;
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pEntry = entry;
            return TRUE;
        }
        AFX_MSGCALL call{nMsg, 0, 0, nID, code, pExtra, 0};
        // The first match ends the search: its result is returned even when FALSE, and no base
        // class map is tried.
        return entry->pfn(this, call);
    }
    return FALSE;
}

// ---- CCmdUI --------------------------------------------------------------------------

CCmdUI::CCmdUI()
    : m_nID(0),
      m_nIndex(0),
      m_pOther(nullptr),
      m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE) {}

void CCmdUI::Enable(BOOL bOn) {
    if (m_pOther) {
        // A control losing the enabled state while it has the focus hands the focus on.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            if (HWND parent = ::GetParent(m_pOther->m_hWnd)) ::SetFocus(parent);
        }
        m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    constexpr UINT kBmSetCheck = 0x00F1;
    if (m_pOther) m_pOther->SendMessage(kBmSetCheck, static_cast<WPARAM>(nCheck));
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCTSTR lpszText) {
    if (m_pOther) m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget || m_nID == 0) return TRUE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // The second call passes info, so OnCmdMsg only looks for a command handler and does not run
    // it.
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
