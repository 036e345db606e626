/*
 * Maps a Windows language id to one of the text languages and a margin unit, and turns table rows
 * into resource ids or texts in that language. SelectUiLanguage fills the shared gChoice; the
 * functions that take no language read it, so before that call they answer for English and inches.
 * Texts come by two routes: LoadRowString asks the resource module, GetResourceText reads the
 * compiled-in table directly.
 */
#include "Language.h"

#include "ResourceIds.h"
#include "Resources.h"

namespace {

// Chosen once when the library is loaded; read by every page afterwards.
TLanguageChoice gChoice = {UI_ENGLISH, FALSE};

}  // namespace

TLanguageChoice ChooseUiLanguage(LANGID langId) {
    switch (PRIMARYLANGID(langId)) {
        case LANG_DUTCH:
            return {UI_DUTCH, TRUE};
        case LANG_FRENCH:
            return {UI_FRENCH, TRUE};
        case LANG_GERMAN:
            return {UI_GERMAN, TRUE};
        case LANG_ITALIAN:
            return {UI_ITALIAN, TRUE};
        case LANG_SPANISH:
            return {UI_SPANISH, TRUE};
        case LANG_PORTUGUESE:
            return {UI_PORTUGUESE, TRUE};
        case LANG_POLISH:
            return {UI_POLISH, TRUE};
        case LANG_CZECH:
            return {UI_CZECH, TRUE};
        case LANG_HUNGARIAN:
            return {UI_HUNGARIAN, TRUE};
        // Countries that measure in millimetres but have no texts of their own.
        case LANG_SWEDISH:
        case LANG_GREEK:
        case LANG_TURKISH:
        case LANG_RUSSIAN:
            return {UI_ENGLISH, TRUE};
        default:
            return {UI_ENGLISH, FALSE};
    }
}

void SelectUiLanguage(HINSTANCE /*hModule*/) { gChoice = ChooseUiLanguage(GetUserDefaultLangID()); }

TUiLanguage GetUiLanguage() { return gChoice.texts; }

BOOL IsMetricUi() { return gChoice.metric; }

UINT GetRowResource(int row, TUiLanguage language) {
    // The lowest real id is 100, so 0 is free to mean "no such row"; German (3) with row 4 gives
    // 404.
    if (row < 0 || row >= ROW_COUNT || language < 0 || language >= UI_LANGUAGE_COUNT) return 0;
    return RowResourceId(language, row);
}

UINT GetRowResource(int row) { return GetRowResource(row, gChoice.texts); }

int LoadRowString(int row, LPWSTR buffer, int cch) {
    if (!buffer || cch <= 0) return 0;
    // Emptied first, so a row outside the table still leaves a terminated string.
    buffer[0] = 0;
    UINT id = GetRowResource(row);
    if (!id) return 0;
    return LoadStringW(PivrelResourceModule(), id, buffer, cch);
}

LPCWSTR GetResourceText(UINT row) {
    const TLanguageTexts& texts = LanguageTexts(gChoice.texts);
    if (row >= ROW_MODE_BORDERLESS && row <= ROW_MODE_20_PICTURES)
        return texts.modes[row - ROW_MODE_BORDERLESS];
    if (row == ROW_BIN_NAME) return texts.bin;
    return nullptr;
}
