// The driver's resources as its module holds them: the dialogs of the About box
// and the two property pages and the print-mode and bin names in each text
// language, and the twelve preview bitmaps.
#pragma once

#include <windows.h>

#include "Language.h"

// The texts of one language, as the dialogs and string tables show them.
struct TLanguageTexts {
    LANGID language;
    const char16_t* aboutTitle;
    const char16_t* driverTitle;
    const char16_t* versionFormat;  // "%d.%d" filled with the version
    const char16_t* ok;
    const char16_t* pageTitle;
    const char16_t* aboutButton;
    const char16_t* serialLabel;
    const char16_t* firmwareLabel;
    const char16_t* noInformation;
    const char16_t* copies;
    const char16_t* orientation;
    const char16_t* portrait;
    const char16_t* landscape;
    const char16_t* setup;
    const char16_t* marginLabel;
    const char16_t* modes[6];
    const char16_t* bin;
};

const TLanguageTexts& LanguageTexts(TUiLanguage language);

// Size of the preview bitmaps in pixels (portrait; landscape swaps them).
constexpr int kPreviewWidth = 40;
constexpr int kPreviewHeight = 60;
