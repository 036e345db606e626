#include <afxdlgs.h>

#include "Utility.h"

CDC* CUtility::OpenPrinter() {
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                   PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    if (dialog.DoModal() != IDOK) return nullptr;
    // Only the device context is kept: the choice's settings blocks are ours to free.
    if (dialog.m_pd.hDevMode) GlobalFree(dialog.m_pd.hDevMode);
    if (dialog.m_pd.hDevNames) GlobalFree(dialog.m_pd.hDevNames);
    dialog.m_pd.hDevMode = nullptr;
    dialog.m_pd.hDevNames = nullptr;

    HDC printer = dialog.GetPrinterDC();
    if (!printer) return nullptr;
    auto* dc = new CDC;
    if (!dc->Attach(printer)) {
        delete dc;
        return nullptr;
    }
    // The object owns the device context now; the dialog must not delete it.
    dialog.m_pd.hDC = nullptr;
    return dc;
}

void CUtility::ClosePrinter(CDC* dc) { delete dc; }
