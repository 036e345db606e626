// The status window's device-information button: a flat 16 x 16 icon button with
// a disabled look of its own.
#pragma once

#include <afxwin.h>

class CPropertiesButton : public CButton {
public:
    CPropertiesButton() = default;
    ~CPropertiesButton() override;
    CPropertiesButton(const CPropertiesButton&) = delete;
    CPropertiesButton& operator=(const CPropertiesButton&) = delete;

    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
    HICON m_hIcon = nullptr;
    HICON m_hFocused = nullptr;
    HICON m_hSelected = nullptr;
    HICON m_hDisabled = nullptr;
};
