// The wizard's lists of record codes (network type, channel, encryption,
// authentication, active key), filled with the printer model's localised texts.
// Values are 1-based: the selected position + 1.
//
// A page attaches a list with SubclassDlgItem (or SubclassWindow) of the list's own
// class: that fills it. (DDX_Control reaches the plain window's subclassing and
// would leave the list empty.)
#pragma once

#include <afxwin.h>

class CPrinterParameter;

class CLocalizedComboBox : public CComboBox {
public:
    CLocalizedComboBox() = default;
    ~CLocalizedComboBox() override = default;

    // Subclasses the control, removes its sort style (the codes keep their order),
    // takes the application's printer model and fills the list.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassWindow(HWND window);

    virtual void Fill() = 0;
    // The selected position + 1; 0 without a selection.
    virtual int GetValue();
    // Selects position value - 1.
    virtual void SetValue(int value);

protected:
    // The model's text of the code; empty without a model.
    void AddTexts(CString (CPrinterParameter::*text)(int) const, int first, int last);

    CPrinterParameter* m_pPrinterParameter = nullptr;

private:
    void Attached();
};

// "1" to "4".
class CActiveKeyComboBox : public CLocalizedComboBox {
public:
    void Fill() override;
};

// The authentication texts of codes 1 (none) to 4 (both).
class CAuthenticationComboBox : public CLocalizedComboBox {
public:
    void Fill() override;
};

// "1" to "13".
class CChannelComboBox : public CLocalizedComboBox {
public:
    void Fill() override;
};

// The encryption texts of codes 1 (none) and 2 (WEP), selected by the record's WEP
// key size.
class CEncryptionComboBox : public CLocalizedComboBox {
public:
    void Fill() override;
    // By WEP key size: 2 and 3 (64 and 128 bits) select WEP, anything else none.
    void SetValue(int wepKeySize) override;
};

// The network type texts of codes 1 (infrastructure) and 2 (ad hoc).
class CNetworkTypeComboBox : public CLocalizedComboBox {
public:
    void Fill() override;
};
