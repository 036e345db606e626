/*
 * Gives a wizard page its fonts, white background and texts, and passes its buttons on to the
 * sheet's wizard control. OnInitDialog builds the fonts and brush and loads the string table,
 * which GetText and the helpers built on it then read, so a derived page calls it before setting
 * its own texts. A derived page checks and stores its fields first and calls OnWizardNext here
 * last, because that runs the control's action and answers with where the sheet goes.
 */
#include "SetupPropPage.h"

#include <new>

#include "PrinterParameter.h"
#include "SetupSheet.h"
#include "StringTable.h"
#include "WizardControl.h"
#include "WizmoraApp.h"
#include "WizmoraLog.h"

namespace {

constexpr int kTitlePoints = 13;
constexpr LONG kTitleWeight = 700;

}  // namespace

IMPLEMENT_DYNAMIC(CSetupPropPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSetupPropPage, CPropertyPage)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSetupPropPage::CSetupPropPage(UINT dialogId) : CPropertyPage(dialogId), m_nDialogId(dialogId) {
    m_psp.dwFlags &= ~PSP_HASHELP;
}

// Defaulted here, where CStringTable is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CSetupPropPage::~CSetupPropPage() = default;

BOOL CSetupPropPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (CreateWizardFont(m_Font)) SetFont(&m_Font);

    LOGFONT title{};
    m_Font.GetLogFont(&title);
    CClientDC dc(this);
    // A negative height asks for the character height, without internal leading. At 96 dpi 13
    // points give MulDiv(13, 96, 72) = 17, so -17; the face stays that of the page font.
    title.lfHeight = -MulDiv(kTitlePoints, dc.GetDeviceCaps(LOGPIXELSY), 72);
    title.lfWeight = kTitleWeight;
    m_TitleFont.DeleteObject();
    m_TitleFont.CreateFontIndirect(&title);
    if (CWnd* field = GetDlgItem(kTitleId)) field->SetFont(&m_TitleFont);

    m_WhiteBrush.DeleteObject();
    m_WhiteBrush.CreateSolidBrush(RGB(255, 255, 255));
    LoadPageStringTable();
    return TRUE;
}

void CSetupPropPage::LoadPageStringTable() {
    CString name;
    // The runtime class is that of the actual page: CWifiParameter reads
    // "Wizmora\Wizmora.CWifiParameter.StringTable". Renaming a page class therefore means renaming
    // its table file.
    name.Format("Wizmora\\Wizmora.%s.StringTable", GetRuntimeClass()->m_lpszClassName);
    const CString path = CUtility::GetDataProductPath(name);
    const CWizmoraApp* app = GetWizmoraApp();
    m_pStringTable.reset(new (std::nothrow) CStringTable(app ? app->GetLanguage() : llEnglish));
    if (!m_pStringTable)
        Log("CSetupPropPage::OnInitDialog() : Unable to create the string table\n");
    else if (!m_pStringTable->LoadFromXMLFile(path))
        Log("CSetupPropPage::OnInitDialog() : Unable to load %s\n", static_cast<LPCSTR>(path));
}

HBRUSH CSetupPropPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkMode(TRANSPARENT);
    // The brush stays the page's own; Windows does not delete a brush returned from here.
    return static_cast<HBRUSH>(m_WhiteBrush.GetSafeHandle());
}

LRESULT CSetupPropPage::OnWizardNext() {
    Log("CSetupPropPage::OnWizardNext() : Clic sur Bouton \"Suivant\"\n");
    CWizardControl* control = GetWizardControl();
    // Without a wizard control the default answer applies, which moves in sheet order.
    if (!control) return CPropertyPage::OnWizardNext();
    try {
        return control->Next(m_nDialogId);
    } catch (const CWizardControl::CExcept& failure) {
        return OnNextFailed(failure);
    }
}

LRESULT CSetupPropPage::OnNextFailed(const CWizardControl::CExcept& failure) {
    CWizmoraApp* app = GetWizmoraApp();
    // The message needs the application for its texts; without one this failure too is only
    // logged.
    if (failure.GetCode() == CWizardControl::kPrinterUnreadable && app) {
        CString text;
        text.Format("%s\r\n\r\n%s\r\n%s\r\n%s",
                    static_cast<LPCSTR>(app->GetText("IDS_UNABLE_TO_READ_FROM_GLX1")),
                    static_cast<LPCSTR>(app->GetText("IDS_UNABLE_TO_READ_FROM_GLX2")),
                    static_cast<LPCSTR>(app->GetText("IDS_UNABLE_TO_READ_FROM_GLX3")),
                    static_cast<LPCSTR>(app->GetText("IDS_UNABLE_TO_READ_FROM_GLX4")));
        ::MessageBox(m_hWnd, text, app->GetText("Caption"), MB_OK | MB_ICONEXCLAMATION);
    } else {
        Log("CSetupPropPage::OnWizardNext() : Unmatched exception %d\n",
            static_cast<int>(failure.GetCode()));
    }
    return static_cast<LRESULT>(m_nDialogId);
}

LRESULT CSetupPropPage::OnWizardBack() {
    // The literal is split because a hex escape takes in the hex digits after it: the "cede" that
    // follows would otherwise become part of \xE9.
    Log("CSetupPropPage::OnWizardBack() : Clic sur Bouton \"Pr\xE9"
        "cedent\"\n");
    CWizardControl* control = GetWizardControl();
    if (!control) return CPropertyPage::OnWizardBack();
    return control->Back(m_nDialogId);
}

void CSetupPropPage::OnReset() {
    Log("CSetupPropPage::OnReset() : Clic sur Bouton \"Annuler\"\n");
    Log("Red\xE9marrage du WZC Service si n\xE9"
        "cessaire\n");
    CWizmoraApp* app = GetWizmoraApp();
    if (app && app->GetPrinterParameter()) app->GetPrinterParameter()->RestoreWzc();
    CPropertyPage::OnReset();
}

CString CSetupPropPage::GetText(LPCTSTR key) const {
    CString text;
    if (!m_pStringTable) {
        text.Format("%%%s%%", key);
        return text;
    }
    text = m_pStringTable->GetString(key);
    text.Replace("\\n", "\n");
    text.Replace("\\t", "\t");
    return text;
}

CWizardControl* CSetupPropPage::GetWizardControl() {
    // The cast gives null both without a parent sheet and for a sheet of another class, so callers
    // have to test the result.
    CSetupSheet* sheet = dynamic_cast<CSetupSheet*>(GetParentSheet());
    return sheet ? &sheet->GetWizardControl() : nullptr;
}

void CSetupPropPage::SetWizardButtons(DWORD buttons) {
    // Posted, so it is handled after the current handler returns; of two posts the later one
    // decides the buttons.
    if (CWnd* sheet = GetParent()) sheet->PostMessage(PSM_SETWIZBUTTONS, 0, buttons);
}

void CSetupPropPage::LogBanner(LPCTSTR banner) {
    Log("--------------------------------------------\n");
    Log("%s", banner);
    Log("--------------------------------------------\n");
}

void CSetupPropPage::SetItemTextFromKey(int id, LPCTSTR key) {
    if (CWnd* item = GetDlgItem(id)) item->SetWindowText(GetText(key));
}

void CSetupPropPage::ShowMessage(LPCTSTR key) {
    CWizmoraApp* app = GetWizmoraApp();
    ::MessageBox(m_hWnd, GetText(key), app ? app->GetText("Caption") : CString(),
                 MB_OK | MB_ICONEXCLAMATION);
}
