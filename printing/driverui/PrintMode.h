// One of the driver's six print modes on 6 x 4 in paper with the white margin of
// the multi-picture modes: the size of one picture, in dots or in tenths of a
// millimetre, on a model's geometry.
#pragma once

#include <windows.h>

class CMotif;

// The driver's own paper codes, one per print mode.
inline constexpr short PS_6_4_IN_BORDERLESS = 257;
inline constexpr short PS_6_4_IN_WHITE_BORDER = 258;
inline constexpr short PS_6_4_IN_2_PICTURES = 259;
inline constexpr short PS_6_4_IN_4_PICTURES = 260;
inline constexpr short PS_6_4_IN_6_PICTURES = 261;
inline constexpr short PS_6_4_IN_20_PICTURES = 262;
inline constexpr int kPrintModeCount = 6;

class CPrintMode {
public:
    enum Type {
        PM_NONE = 0,
        PM_BORDERLESS_PORTRAIT = 1,
        PM_WHITE_BORDER_PORTRAIT = 2,
        PM_2_PICTURES_PORTRAIT = 3,
        PM_4_PICTURES_PORTRAIT = 4,
        PM_6_PICTURES_PORTRAIT = 5,
        PM_20_PICTURES_PORTRAIT = 6,
    };

    // Only portrait pages name a mode; anything else is the full sheet.
    void SetPrintMode(short paperSize, short orientation);
    void SetMargin(WORD margin) { m_wMargin = margin; }
    Type GetType() const { return m_type; }

    // One picture's size in dots.
    WORD GetWidth(const CMotif& motif) const;
    WORD GetLength(const CMotif& motif) const;

    // Dots at 300 dpi to tenths of a millimetre, truncated.
    static LONG DotsToTenthMillimetres(WORD dots) { return static_cast<LONG>(dots) * 254 / 300; }

private:
    Type m_type = PM_NONE;
    WORD m_wMargin = 24;
};
