// A colour setting as the registry keeps it: the low 24 bits are an RGB colour,
// the top byte tells whether it applies (1) or the interface's default does (0).
#pragma once

#include <windows.h>

class CAgentColor {
public:
    CAgentColor() = default;
    // useDefault non-zero: the default colour applies and color is not used.
    CAgentColor(BOOL useDefault, COLORREF color)
        : m_dwValue((color & 0x00FFFFFF) | (useDefault ? 0u : 0x01000000u)) {}
    explicit CAgentColor(DWORD value) : m_dwValue(value) {}

    COLORREF GetColor() const { return m_dwValue & 0x00FFFFFF; }
    BOOL IsDefault() const { return (m_dwValue >> 24) == 0; }
    DWORD GetValue() const { return m_dwValue; }

private:
    DWORD m_dwValue = 0;
};
