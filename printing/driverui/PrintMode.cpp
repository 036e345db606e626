/*
 * Turns a paper code and orientation into a print mode, then works out one picture's size from the
 * mode, the margin and a model's geometry. SetPrintMode and SetMargin store the state that
 * GetWidth and GetLength read. The two must treat a mode alike, since together they describe the
 * same picture.
 */
#include "PrintMode.h"

#include "DevMode.h"
#include "Motif.h"

void CPrintMode::SetPrintMode(short paperSize, short orientation) {
    m_type = PM_NONE;
    // Codes and modes run in the same order: 259 becomes 259 - 257 + 1 = 3, two pictures.
    if (orientation == DMORIENT_PORTRAIT && paperSize >= PS_6_4_IN_BORDERLESS &&
        paperSize <= PS_6_4_IN_20_PICTURES)
        m_type = static_cast<Type>(paperSize - PS_6_4_IN_BORDERLESS + PM_BORDERLESS_PORTRAIT);
}

// The sizes are worked in signed arithmetic and kept to 16 bits at the end, so a
// margin the caller did not correct wraps rather than overflowing.
WORD CPrintMode::GetWidth(const CMotif& motif) const {
    const int m = m_wMargin;
    const int lp = motif.GetPrintableLength(), wp = motif.GetPrintableWidth();
    int width = motif.GetPaperWidth();
    switch (m_type) {
        case PM_WHITE_BORDER_PORTRAIT:
            width = wp - 2 * m;
            break;
        case PM_2_PICTURES_PORTRAIT:
            // With two or six pictures the width lies along the sheet's long side: model 1 at
            // margin 24 gives (1824 - 96) / 2 = 864, and a length of 1200 - 48 = 1152.
            width = (lp - 4 * m) / 2;
            break;
        case PM_4_PICTURES_PORTRAIT:
            width = (wp - 4 * m) / 2;
            break;
        case PM_6_PICTURES_PORTRAIT:
            width = (lp - 6 * m) / 3;
            break;
        case PM_20_PICTURES_PORTRAIT:
            width = motif.GetSmallPictureWidth();
            break;
        default:
            break;
    }
    return static_cast<WORD>(width);
}

WORD CPrintMode::GetLength(const CMotif& motif) const {
    const int m = m_wMargin;
    const int lp = motif.GetPrintableLength(), wp = motif.GetPrintableWidth();
    int length = motif.GetPaperLength();
    switch (m_type) {
        case PM_WHITE_BORDER_PORTRAIT:
            length = lp - 2 * m;
            break;
        case PM_2_PICTURES_PORTRAIT:
            length = wp - 2 * m;
            break;
        case PM_4_PICTURES_PORTRAIT:
            length = (lp - 4 * m) / 2;
            break;
        case PM_6_PICTURES_PORTRAIT:
            length = (wp - 4 * m) / 2;
            break;
        case PM_20_PICTURES_PORTRAIT:
            length = motif.GetSmallPictureLength();
            break;
        default:
            break;
    }
    return static_cast<WORD>(length);
}
