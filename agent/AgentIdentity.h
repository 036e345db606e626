// What the information texts and dialogs say of the agent itself, as whoever builds
// the printer list answers it. An answer left empty stands for none: the product
// name is empty, the version cannot be read, every version-block string is missing
// and the interface's default colours apply.
#pragma once

#include <afx.h>

#include <functional>

struct CAgentIdentity {
    std::function<CString()> productName;
    std::function<BOOL(WORD version[4])> productVersion;
    std::function<BOOL(LPCSTR key, CString& value)> versionString;
    // The "BkColor" or "TextColor" setting: TRUE with the colour when one is set,
    // FALSE when the interface's default applies.
    std::function<BOOL(LPCSTR name, COLORREF* color)> colorSetting;

    CString GetProductName() const { return productName ? productName() : CString(); }

    BOOL GetProductVersion(WORD version[4]) const {
        version[0] = version[1] = version[2] = version[3] = 0;
        if (productVersion && productVersion(version)) return TRUE;
        version[0] = version[1] = version[2] = version[3] = 0;
        return FALSE;
    }

    // The string, or "???" when it is missing.
    CString GetVersionString(LPCSTR key) const {
        CString value;
        if (versionString && versionString(key, value)) return value;
        return "???";
    }

    // The setting's colour, or the default when none is set.
    COLORREF GetColorSetting(LPCSTR name, COLORREF defaultColor) const {
        COLORREF color = defaultColor;
        if (colorSetting && colorSetting(name, &color)) return color;
        return defaultColor;
    }
};
