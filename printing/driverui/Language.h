// The UI language of the driver: chosen once per process from the user's default
// language, it picks the resources (dialogs, print-mode and bin names) of one of
// the ten text languages and the unit of the margin text.
#pragma once

#include <windows.h>

// The ten text languages, in the order of the resource table's columns.
enum TUiLanguage {
    UI_DUTCH,
    UI_ENGLISH,
    UI_FRENCH,
    UI_GERMAN,
    UI_ITALIAN,
    UI_SPANISH,
    UI_PORTUGUESE,
    UI_POLISH,
    UI_CZECH,
    UI_HUNGARIAN,
    UI_LANGUAGE_COUNT
};

// The rows of the resource table.
enum TResourceRow {
    ROW_ABOUT_DIALOG = 0,
    ROW_DEVICE_PAGE = 1,
    ROW_DOCUMENT_PAGE = 2,
    ROW_MODE_BORDERLESS = 3,  // the print-mode names of paper codes 257 to 262
    ROW_MODE_20_PICTURES = 8,
    ROW_BIN_NAME = 9,
    ROW_COUNT = 10
};

struct TLanguageChoice {
    TUiLanguage texts;
    BOOL metric;  // margins in millimetres, else inches
};

// What a user whose default language is `langId` gets (only the primary language
// counts).
TLanguageChoice ChooseUiLanguage(LANGID langId);

// Makes the choice for this process from GetUserDefaultLangID; the library does it
// once when it is loaded (the module is the library's own, unused here: the
// resources are found through PivrelResourceModule).
void SelectUiLanguage(HINSTANCE hModule);
TUiLanguage GetUiLanguage();
BOOL IsMetricUi();

// The resource id of a row in the chosen language (0 for a row outside the table).
UINT GetRowResource(int row);
// The same for a given language.
UINT GetRowResource(int row, TUiLanguage language);

// A text row (print-mode names, bin name) of the chosen language into `buffer` of
// `cch` characters, terminated; the number of characters copied.
int LoadRowString(int row, LPWSTR buffer, int cch);

// A text row (3 to 9) of the chosen language, or null for other rows.
LPCWSTR GetResourceText(UINT row);

// The module that holds the driver's resources.
HINSTANCE PivrelResourceModule();
