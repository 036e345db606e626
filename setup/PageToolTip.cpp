/*
 * Wraps a tooltip control so that its page can go on without one: after Create, each call tests
 * the window handle first and does nothing if there is no window.
 */
#include "PageToolTip.h"

namespace {

constexpr int kMaxTipWidth = 200;
// Passed through a 16-bit word, so 70000 would arrive as 4464.
constexpr int kShownMs = 30000;

}  // namespace

BOOL CPageToolTip::Create(CWnd* page) {
    if (!m_Tip.Create(page, TTS_ALWAYSTIP | TTS_BALLOON)) return FALSE;
    // Setting a width also lets a long text wrap onto several lines.
    m_Tip.SetMaxTipWidth(kMaxTipWidth);
    ::SendMessage(m_Tip.m_hWnd, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELONG(0, 0));
    ::SendMessage(m_Tip.m_hWnd, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELONG(0, 0));
    ::SendMessage(m_Tip.m_hWnd, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELONG(kShownMs, 0));
    return TRUE;
}

void CPageToolTip::AddTool(CWnd* control, LPCSTR text) {
    if (m_Tip.GetSafeHwnd() && control) m_Tip.AddTool(control, text);
}

void CPageToolTip::Activate(BOOL active) {
    if (m_Tip.GetSafeHwnd()) m_Tip.Activate(active);
}

void CPageToolTip::Relay(MSG* message) {
    if (m_Tip.GetSafeHwnd()) m_Tip.RelayEvent(message);
}
