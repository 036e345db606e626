/*
 * Measures the text and shifts its start left by that width: 80 units ending at 500 start at 420.
 */
#include "PrinterUtility.h"

CPrinterUtility::~CPrinterUtility() = default;

int CPrinterUtility::TextOutRightAlign(CDC* dc, int x, int y, CString text) {
    if (dc == nullptr) {
        return x;
    }
    SIZE size{0, 0};
    ::GetTextExtentPoint32(dc->m_hAttribDC, text, text.GetLength(), &size);
    const int left = x - size.cx;
    dc->TextOut(left, y, text);
    return left;
}
