/*
 * Fills drop-down lists in which an item's position stands for a 1-based code. Both subclassing
 * calls end in Attached, which fetches the printer model and then calls the derived class's Fill,
 * so the model pointer is set before a text is asked for. Fill adds its items in code order, which
 * is what lets GetValue and SetValue convert by adding or subtracting 1.
 */
#include "LocalizedComboBox.h"

#include "PrinterParameter.h"
#include "WizmoraApp.h"

BOOL CLocalizedComboBox::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!CComboBox::SubclassDlgItem(id, parent)) return FALSE;
    Attached();
    return TRUE;
}

BOOL CLocalizedComboBox::SubclassWindow(HWND window) {
    if (!CComboBox::SubclassWindow(window)) return FALSE;
    Attached();
    return TRUE;
}

void CLocalizedComboBox::Attached() {
    ModifyStyle(CBS_SORT, 0);
    CWizmoraApp* app = GetWizmoraApp();
    m_pPrinterParameter = app ? app->GetPrinterParameter() : nullptr;
    Fill();
}

int CLocalizedComboBox::GetValue() { return GetCurSel() + 1; }

// Value 0 becomes position -1, which clears the selection.
void CLocalizedComboBox::SetValue(int value) { SetCurSel(value - 1); }

void CLocalizedComboBox::AddTexts(CString (CPrinterParameter::*text)(int) const, int first,
                                  int last) {
    // Without a model an empty item is still added for each code, so positions keep matching
    // codes.
    for (int code = first; code <= last; ++code)
        AddString(m_pPrinterParameter ? (m_pPrinterParameter->*text)(code) : CString());
}

namespace {

void AddNumbers(CComboBox& list, int last) {
    for (int number = 1; number <= last; ++number) {
        CString text;
        text.Format("%d", number);
        list.AddString(text);
    }
}

}  // namespace

void CActiveKeyComboBox::Fill() {
    AddNumbers(*this, 4);
    SetCurSel(0);
}

void CAuthenticationComboBox::Fill() {
    AddTexts(&CPrinterParameter::GetAuthenticationText, 1, 4);
    SetCurSel(0);
}

void CChannelComboBox::Fill() {
    AddNumbers(*this, 13);
    SetCurSel(0);
}

void CEncryptionComboBox::Fill() {
    AddTexts(&CPrinterParameter::GetEncryptionText, 1, 2);
    SetValue(m_pPrinterParameter ? m_pPrinterParameter->GetRecord().wepKeySize : GLX_WEP_NONE);
}

// Takes a key size, while the inherited GetValue still returns the list code: size 3 selects
// position 1, which reads back as 2.
void CEncryptionComboBox::SetValue(int wepKeySize) {
    SetCurSel(wepKeySize == GLX_WEP_64 || wepKeySize == GLX_WEP_128 ? 1 : 0);
}

void CNetworkTypeComboBox::Fill() {
    AddTexts(&CPrinterParameter::GetNetworkTypeText, 1, 2);
    SetCurSel(0);
}
