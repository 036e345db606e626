// CSuppressStyle: takes style bits away from a window for the guard's lifetime
// and puts the window's earlier style back when it goes.
#pragma once

#include <windows.h>

#include "BasewerkApi.h"

class BASEWERK_API CSuppressStyle {
public:
    CSuppressStyle(HWND window, unsigned long bits);
    // A copy puts the style back too when it goes.
    CSuppressStyle(const CSuppressStyle& other);
    CSuppressStyle& operator=(const CSuppressStyle& other);
    virtual ~CSuppressStyle();

private:
    unsigned long m_bits;
    unsigned long m_style;
    HWND m_window;
};
