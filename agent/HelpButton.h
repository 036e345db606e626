// The status window's help button: a flat 16 x 16 icon button, drawn by itself.
#pragma once

#include <afxwin.h>

class CHelpButton : public CButton {
public:
    CHelpButton() = default;
    ~CHelpButton() override;
    CHelpButton(const CHelpButton&) = delete;
    CHelpButton& operator=(const CHelpButton&) = delete;

    // Loads the icons, then makes the button.
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
    HICON m_hIcon = nullptr;
    HICON m_hFocused = nullptr;
    HICON m_hSelected = nullptr;
};
