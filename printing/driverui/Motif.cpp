/*
 * Derives the printable area from a model's sheet and margins, and creates the geometry for a
 * model code; model 1 gives 1824 x 1200 printable dots.
 */
#include "Motif.h"

WORD CMotif::GetPrintableLength() const {
    return static_cast<WORD>(GetPaperLength() - GetLengthMargin1() - GetLengthMargin2());
}

WORD CMotif::GetPrintableWidth() const {
    return static_cast<WORD>(GetPaperWidth() - GetWidthMargin1() - GetWidthMargin2());
}

std::unique_ptr<CMotif> CMotif::ForModel(int model) {
    switch (model) {
        case 2:
            return std::make_unique<CMotif2>();
        case 4:
            return std::make_unique<CMotif4>();
        default:
            return std::make_unique<CMotif1>();
    }
}
