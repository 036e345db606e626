/*
 * Clears style bits on construction and, if any of them was set, writes the whole saved style back
 * on destruction, overwriting style changes made in between.
 */
#include "SuppressStyle.h"

CSuppressStyle::CSuppressStyle(HWND window, unsigned long bits)
    : m_bits(bits),
      m_style(static_cast<unsigned long>(static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)))),
      m_window(window) {
    // Style 0x5 with bits 0x6 becomes 0x1, and 0x5 returns later.
    if ((m_style & m_bits) != 0) {
        ::SetWindowLongW(m_window, GWL_STYLE, static_cast<LONG>(m_style & ~m_bits));
    }
}

CSuppressStyle::CSuppressStyle(const CSuppressStyle& other) = default;

CSuppressStyle& CSuppressStyle::operator=(const CSuppressStyle& other) = default;

CSuppressStyle::~CSuppressStyle() {
    if ((m_style & m_bits) != 0) {
        ::SetWindowLongW(m_window, GWL_STYLE, static_cast<LONG>(m_style));
    }
}
