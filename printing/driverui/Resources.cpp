// The driver's resources, registered for the Pivrel module when it is loaded.
#include "Resources.h"

#include <commctrl.h>

#include <array>
#include <cstring>
#include <vector>

#include "ResourceIds.h"
#include "win32/dialog_script.h"
#include "win32/resource_script.h"

namespace {

// The English texts are the driver's own; the other nine are its translations.
// Sizes are given as "6 x 4 in" in every language (the paper's name).
const TLanguageTexts kTexts[UI_LANGUAGE_COUNT] = {
    {MAKELANGID(LANG_DUTCH, SUBLANG_NEUTRAL),
     u"Info ...",
     u"Tessaro printerstuurprogramma",
     u"Versie %d.%d",
     u"&OK",
     u"Tessaro",
     u"Info ...",
     u"Serienummer apparaat :",
     u"Versienummer firmware :",
     u"Informatie over het apparaat is niet beschikbaar.",
     u"Aantal",
     u"Afdrukstand",
     u"&Staand",
     u"&Liggend",
     u"Instellingen",
     u"Instelling afdrukmarge",
     {u"6 x 4 in, zonder rand", u"6 x 4 in, witte rand", u"6 x 4 in, 2 afdrukken",
      u"6 x 4 in, 4 afdrukken", u"6 x 4 in, 6 afdrukken", u"6 x 4 in, 20 afdrukken"},
     u"Cartridge"},
    {MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL),
     u"About ...",
     u"Tessaro Printer Driver",
     u"Version %d.%d",
     u"&OK",
     u"Tessaro",
     u"About ...",
     u"Device serial number :",
     u"Firmware version number :",
     u"Information on the device is not available.",
     u"Copies",
     u"Orientation",
     u"&Portrait",
     u"&Landscape",
     u"Setup",
     u"Printing margin setting",
     {u"6 x 4 in, borderless", u"6 x 4 in, white border", u"6 x 4 in, 2 prints",
      u"6 x 4 in, 4 prints", u"6 x 4 in, 6 prints", u"6 x 4 in, 20 prints"},
     u"Cartridge"},
    {MAKELANGID(LANG_FRENCH, SUBLANG_NEUTRAL),
     u"\u00c0 propos de ...",
     u"Pilote d'imprimante Tessaro",
     u"Version %d.%d",
     u"&OK",
     u"Tessaro",
     u"\u00c0 propos de ...",
     u"Num\u00e9ro de s\u00e9rie du p\u00e9riph\u00e9rique :",
     u"Num\u00e9ro de version du micrologiciel :",
     u"Les informations sur le p\u00e9riph\u00e9rique ne sont pas disponibles.",
     u"Copies",
     u"Orientation",
     u"&Portrait",
     u"Pa&ysage",
     u"Configuration",
     u"R\u00e9glage de la marge d'impression",
     {u"6 x 4 in, sans bordure", u"6 x 4 in, bordure blanche", u"6 x 4 in, 2 tirages",
      u"6 x 4 in, 4 tirages", u"6 x 4 in, 6 tirages", u"6 x 4 in, 20 tirages"},
     u"Cartouche"},
    {MAKELANGID(LANG_GERMAN, SUBLANG_NEUTRAL),
     u"Info ...",
     u"Tessaro Druckertreiber",
     u"Version %d.%d",
     u"&OK",
     u"Tessaro",
     u"Info ...",
     u"Seriennummer des Ger\u00e4ts :",
     u"Firmware-Versionsnummer :",
     u"Informationen \u00fcber das Ger\u00e4t sind nicht verf\u00fcgbar.",
     u"Exemplare",
     u"Ausrichtung",
     u"&Hochformat",
     u"&Querformat",
     u"Einrichtung",
     u"Einstellung des Druckrands",
     {u"6 x 4 in, randlos", u"6 x 4 in, wei\u00dfer Rand", u"6 x 4 in, 2 Bilder",
      u"6 x 4 in, 4 Bilder", u"6 x 4 in, 6 Bilder", u"6 x 4 in, 20 Bilder"},
     u"Kassette"},
    {MAKELANGID(LANG_ITALIAN, SUBLANG_NEUTRAL),
     u"Informazioni ...",
     u"Driver di stampa Tessaro",
     u"Versione %d.%d",
     u"&OK",
     u"Tessaro",
     u"Informazioni ...",
     u"Numero di serie del dispositivo :",
     u"Numero di versione del firmware :",
     u"Le informazioni sul dispositivo non sono disponibili.",
     u"Copie",
     u"Orientamento",
     u"&Verticale",
     u"&Orizzontale",
     u"Impostazioni",
     u"Impostazione del margine di stampa",
     {u"6 x 4 in, senza bordi", u"6 x 4 in, bordo bianco", u"6 x 4 in, 2 stampe",
      u"6 x 4 in, 4 stampe", u"6 x 4 in, 6 stampe", u"6 x 4 in, 20 stampe"},
     u"Cartuccia"},
    {MAKELANGID(LANG_SPANISH, SUBLANG_NEUTRAL),
     u"Acerca de ...",
     u"Controlador de impresora Tessaro",
     u"Versi\u00f3n %d.%d",
     u"&Aceptar",
     u"Tessaro",
     u"Acerca de ...",
     u"N\u00famero de serie del dispositivo :",
     u"N\u00famero de versi\u00f3n del firmware :",
     u"La informaci\u00f3n sobre el dispositivo no est\u00e1 disponible.",
     u"Copias",
     u"Orientaci\u00f3n",
     u"&Vertical",
     u"&Horizontal",
     u"Configuraci\u00f3n",
     u"Ajuste del margen de impresi\u00f3n",
     {u"6 x 4 in, sin bordes", u"6 x 4 in, borde blanco", u"6 x 4 in, 2 fotos",
      u"6 x 4 in, 4 fotos", u"6 x 4 in, 6 fotos", u"6 x 4 in, 20 fotos"},
     u"Cartucho"},
    {MAKELANGID(LANG_PORTUGUESE, SUBLANG_NEUTRAL),
     u"Acerca de ...",
     u"Controlador de impressora Tessaro",
     u"Vers\u00e3o %d.%d",
     u"&OK",
     u"Tessaro",
     u"Acerca de ...",
     u"N\u00famero de s\u00e9rie do dispositivo :",
     u"N\u00famero da vers\u00e3o do firmware :",
     u"As informa\u00e7\u00f5es sobre o dispositivo n\u00e3o est\u00e3o dispon\u00edveis.",
     u"C\u00f3pias",
     u"Orienta\u00e7\u00e3o",
     u"&Vertical",
     u"&Horizontal",
     u"Configura\u00e7\u00e3o",
     u"Defini\u00e7\u00e3o da margem de impress\u00e3o",
     {u"6 x 4 in, sem margens", u"6 x 4 in, margem branca", u"6 x 4 in, 2 fotos",
      u"6 x 4 in, 4 fotos", u"6 x 4 in, 6 fotos", u"6 x 4 in, 20 fotos"},
     u"Cartucho"},
    {MAKELANGID(LANG_POLISH, SUBLANG_NEUTRAL),
     u"Informacje ...",
     u"Sterownik drukarki Tessaro",
     u"Wersja %d.%d",
     u"&OK",
     u"Tessaro",
     u"Informacje ...",
     u"Numer seryjny urz\u0105dzenia :",
     u"Numer wersji oprogramowania uk\u0142adowego :",
     u"Informacje o urz\u0105dzeniu nie s\u0105 dost\u0119pne.",
     u"Kopie",
     u"Orientacja",
     u"&Pionowa",
     u"Po&zioma",
     u"Ustawienia",
     u"Ustawienie marginesu wydruku",
     {u"6 x 4 in, bez margines\u00f3w", u"6 x 4 in, bia\u0142y margines", u"6 x 4 in, 2 odbitki",
      u"6 x 4 in, 4 odbitki", u"6 x 4 in, 6 odbitek", u"6 x 4 in, 20 odbitek"},
     u"Kaseta"},
    {MAKELANGID(LANG_CZECH, SUBLANG_NEUTRAL),
     u"O programu ...",
     u"Ovlada\u010d tisk\u00e1rny Tessaro",
     u"Verze %d.%d",
     u"&OK",
     u"Tessaro",
     u"O programu ...",
     u"S\u00e9riov\u00e9 \u010d\u00edslo za\u0159\u00edzen\u00ed :",
     u"\u010c\u00edslo verze firmwaru :",
     u"Informace o za\u0159\u00edzen\u00ed nejsou k dispozici.",
     u"Kopie",
     u"Orientace",
     u"Na &v\u00fd\u0161ku",
     u"Na &\u0161\u00ed\u0159ku",
     u"Nastaven\u00ed",
     u"Nastaven\u00ed okraje tisku",
     {u"6 x 4 in, bez okraj\u016f", u"6 x 4 in, b\u00edl\u00fd okraj", u"6 x 4 in, 2 sn\u00edmky",
      u"6 x 4 in, 4 sn\u00edmky", u"6 x 4 in, 6 sn\u00edmk\u016f",
      u"6 x 4 in, 20 sn\u00edmk\u016f"},
     u"Kazeta"},
    {MAKELANGID(LANG_HUNGARIAN, SUBLANG_NEUTRAL),
     u"N\u00e9vjegy ...",
     u"Tessaro nyomtat\u00f3-illeszt\u0151program",
     u"Verzi\u00f3 %d.%d",
     u"&OK",
     u"Tessaro",
     u"N\u00e9vjegy ...",
     u"Eszk\u00f6z sorozatsz\u00e1ma :",
     u"Firmware verzi\u00f3sz\u00e1ma :",
     u"Az eszk\u00f6zr\u0151l nem \u00e9rhet\u0151 el inform\u00e1ci\u00f3.",
     u"P\u00e9ld\u00e1nysz\u00e1m",
     u"T\u00e1jol\u00e1s",
     u"&\u00c1ll\u00f3",
     u"&Fekv\u0151",
     u"Be\u00e1ll\u00edt\u00e1s",
     u"Nyomtat\u00e1si marg\u00f3 be\u00e1ll\u00edt\u00e1sa",
     {u"6 x 4 in, szeg\u00e9ly n\u00e9lk\u00fcl", u"6 x 4 in, feh\u00e9r szeg\u00e9ly",
      u"6 x 4 in, 2 k\u00e9p", u"6 x 4 in, 4 k\u00e9p", u"6 x 4 in, 6 k\u00e9p",
      u"6 x 4 in, 20 k\u00e9p"},
     u"Kazetta"},
};

// Shared by several controls of one dialog, so a control with this id cannot be looked up by it.
constexpr DWORD kNoId = 0xFFFF;  // labels and group boxes
// Defined above gRegistrar on purpose: objects in one source file are initialised in order of
// definition, and the registrar's initialiser already builds dialogs with this font.
const plat::DialogFont kFont{8, u"MS Shell Dlg"};

// The version line is stored with its "%d.%d" still in it, and IDC_VERSION is there so the text
// can be found and filled at run time. The OK button carries the number of IDCANCEL, so Esc and
// the caption's close button send the same command as a click on it.
std::vector<BYTE> AboutDialog(const TLanguageTexts& t) {
    return plat::DialogTemplate{
        t.aboutTitle,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,
        0,
        180,
        70,
        kFont,
        {{plat::kDlgStatic, t.driverTitle, kNoId, 10, 10, 160, 10, SS_LEFT},
         {plat::kDlgStatic, t.versionFormat, IDC_VERSION, 10, 24, 160, 10, SS_LEFT},
         {plat::kDlgButton, t.ok, IDC_ABOUT_OK, 65, 48, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}}}
        .Bytes();
}

// The no-information text covers the row of the serial number (y 20, x 14 to 238), so the two are
// alternatives and would overprint each other if shown together. The labels have ids of their own,
// unlike those of the document page's group boxes, so they can be shown or hidden with their
// values.
std::vector<BYTE> DevicePage(const TLanguageTexts& t) {
    return plat::DialogTemplate{
        t.pageTitle,
        WS_CHILD | WS_CAPTION | DS_3DLOOK | DS_CONTROL,
        0,
        0,
        252,
        200,
        kFont,
        {{plat::kDlgStatic, t.serialLabel, IDC_SERIAL_LABEL, 14, 20, 110, 10, SS_LEFT},
         {plat::kDlgStatic, u"", IDC_SERIAL_VALUE, 130, 20, 110, 10, SS_LEFT},
         {plat::kDlgStatic, t.firmwareLabel, IDC_FIRMWARE_LABEL, 14, 36, 110, 10, SS_LEFT},
         {plat::kDlgStatic, u"", IDC_FIRMWARE_VALUE, 130, 36, 110, 10, SS_LEFT},
         {plat::kDlgStatic, t.noInformation, IDC_NO_INFORMATION, 14, 20, 224, 10, SS_LEFT},
         {plat::kDlgButton, t.aboutButton, IDC_ABOUT, 7, 179, 60, 14, BS_PUSHBUTTON | WS_TABSTOP}}}
        .Bytes();
}

// The left half holds the controls; the right half is the preview's.
std::vector<BYTE> DocumentPage(const TLanguageTexts& t) {
    // Order matters in this list, as it sets the tab order and the radio group. WS_GROUP on the
    // portrait button opens the group, the landscape button joins it by having no such style, and
    // the combo box's WS_GROUP closes it; without these the automatic buttons would not exclude
    // each other properly. The combo box's height of 80 includes its dropped-down list, which is
    // why it reaches over the controls below. The trackbar is a common control, so its window
    // class must be registered before this dialog is created.
    return plat::DialogTemplate{
        t.pageTitle,
        WS_CHILD | WS_CAPTION | DS_3DLOOK | DS_CONTROL,
        0,
        0,
        252,
        200,
        kFont,
        {{plat::kDlgButton, t.copies, kNoId, 7, 7, 112, 32, BS_GROUPBOX},
         {plat::kDlgEdit, u"", IDC_COPIES, 15, 19, 40, 14, ES_NUMBER | WS_BORDER | WS_TABSTOP},
         {plat::kDlgButton, t.orientation, kNoId, 7, 44, 112, 40, BS_GROUPBOX},
         {plat::kDlgButton, t.portrait, IDC_PORTRAIT, 15, 56, 96, 10,
          BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
         {plat::kDlgButton, t.landscape, IDC_LANDSCAPE, 15, 69, 96, 10, BS_AUTORADIOBUTTON},
         {plat::kDlgButton, t.setup, kNoId, 7, 89, 112, 84, BS_GROUPBOX},
         {plat::kDlgComboBox, u"", IDC_PRINT_MODE, 15, 101, 98, 80,
          CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP},
         {plat::kDlgStatic, t.marginLabel, IDC_MARGIN_LABEL, 15, 120, 98, 10, SS_LEFT},
         {TRACKBAR_CLASSW, u"", IDC_MARGIN_SLIDER, 11, 132, 104, 18,
          TBS_AUTOTICKS | TBS_HORZ | TBS_BOTTOM | WS_TABSTOP},
         {plat::kDlgStatic, u"%Value%", IDC_MARGIN_VALUE, 15, 154, 98, 10, SS_LEFT},
         {plat::kDlgButton, t.aboutButton, IDC_ABOUT, 7, 179, 60, 14, BS_PUSHBUTTON | WS_TABSTOP}}}
        .Bytes();
}

// A preview: the sheet of paper (white, black edge) with its pictures in grey,
// `cols` x `rows` of them, inset by `inset` pixels (0: the whole sheet).
std::vector<BYTE> PreviewBitmap(int width, int height, int cols, int rows, int inset) {
    // Rows of a Windows bitmap are padded to a multiple of four bytes: a width of 41 needs 123
    // bytes and takes 124. The preview widths 40 and 60 give 120 and 180, with no padding.
    const int stride = (width * 3 + 3) & ~3;
    // A bitmap resource is the header followed by the pixels, without the file header of a .bmp
    // file, and 24-bit colour needs no palette between them. A 40 x 60 preview takes 40 + 120 * 60
    // = 7240 bytes.
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * height);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    // A positive height means the rows are stored from the bottom up.
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    std::memcpy(bytes.data(), &h, sizeof h);
    BYTE* pixels = bytes.data() + sizeof h;
    // Takes y from the top of the picture and flips it to the stored order: in a 60-pixel-high
    // sheet, y = 0 lands in row 59. The three colour bytes are equal, so their order does not
    // matter. Coordinates are not checked, so callers must stay inside the sheet.
    auto put = [&](int x, int y, BYTE v) {
        BYTE* p = pixels + static_cast<size_t>(height - 1 - y) * stride + x * 3;
        p[0] = p[1] = p[2] = v;
    };
    // White everywhere first; whatever the pictures leave uncovered then shows as margin and gap.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(x, y, 0xFF);
    // The space between pictures equals the space at the edge.
    const int gap = inset ? inset : 0;
    // Twenty portrait pictures have 4 columns, 5 rows and inset 2 on 40 x 60 pixels: (40 - 4 - 6)
    // / 4 = 7 wide and (60 - 4 - 8) / 5 = 9 high. The division truncates, so the pixels left over,
    // here 2 across and 3 down, stay white at the right and bottom.
    const int cellW = (width - 2 * inset - (cols - 1) * gap) / cols;
    const int cellH = (height - 2 * inset - (rows - 1) * gap) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // The step from one picture to the next is its size plus the gap; in the example above
            // the columns start at x = 2, 11, 20 and 29.
            int x0 = inset + c * (cellW + gap), y0 = inset + r * (cellH + gap);
            for (int y = y0; y < y0 + cellH; ++y)
                for (int x = x0; x < x0 + cellW; ++x) put(x, y, 0x80);
        }
    // The black edge comes last, because with inset 0 the grey picture covers the whole sheet and
    // would paint over it.
    for (int x = 0; x < width; ++x) put(x, 0, 0), put(x, height - 1, 0);
    for (int y = 0; y < height; ++y) put(0, y, 0), put(width - 1, y, 0);
    return bytes;
}

// The bytes of the dialogs and bitmaps together with the entries that describe them. The entries
// in data are made from the addresses of buffers owned by blobs, so both must live equally long,
// and a copy of this struct would have entries made from the original's buffers. Moving it is
// harmless, since a moved vector keeps its buffer. The strings need no such owner: their texts are
// literals.
struct Tables {
    std::vector<std::vector<BYTE>> blobs;
    std::vector<plat::ResourceData> data;
    std::vector<plat::ResourceString> strings;
};

// Builds everything on the first call and returns the same object afterwards. The registrar's
// initialiser calls it twice, for the data and for the strings, and both must come from one set of
// tables.
const Tables& BuildTables() {
    static const Tables tables = [] {
        Tables t;
        // Three dialogs for ten languages and twelve previews make 42 blobs. The reservation saves
        // regrowth; the entries do not depend on it, because growing the outer vector moves the
        // inner ones without moving their bytes.
        t.blobs.reserve(UI_LANGUAGE_COUNT * 3 + IDB_PREVIEW_COUNT);
        for (int l = 0; l < UI_LANGUAGE_COUNT; ++l) {
            const TLanguageTexts& texts = kTexts[l];
            // The push order must be that of rows 0 to 2, as the loop below finds each dialog by
            // its row number.
            t.blobs.push_back(AboutDialog(texts));
            t.blobs.push_back(DevicePage(texts));
            t.blobs.push_back(DocumentPage(texts));
            for (int row = ROW_ABOUT_DIALOG; row <= ROW_DOCUMENT_PAGE; ++row) {
                // Counts back from the end: after the second language there are 6 blobs, so row 0
                // is blob 6 - 3 + 0 = 3. The reference is used up before the next push to blobs,
                // which could invalidate it.
                const auto& b = t.blobs[t.blobs.size() - 3 + row];
                // Since the id already contains the language, no two languages share one; the id
                // alone decides which dialog is found, whatever language the system prefers.
                t.data.push_back({plat::RT_DIALOG_ID, static_cast<WORD>(RowResourceId(l, row)),
                                  texts.language, b.data(), static_cast<DWORD>(b.size())});
            }
            // Mode m goes to row 3 + m, so the German names get ids 403 to 408 and the German bin
            // name 409. The order of the modes array must therefore follow the paper codes.
            for (int m = 0; m < 6; ++m)
                t.strings.push_back(
                    {texts.language, RowResourceId(l, ROW_MODE_BORDERLESS + m), texts.modes[m]});
            t.strings.push_back({texts.language, RowResourceId(l, ROW_BIN_NAME), texts.bin});
        }
        // Pictures across the short side and along the long one, per print mode.
        const int layout[6][3] = {{1, 1, 0}, {1, 1, 3}, {1, 2, 3}, {2, 2, 3}, {2, 3, 3}, {4, 5, 2}};
        // Portrait previews get the ids 2000 to 2005 and landscape ones 2006 to 2011, in
        // print-mode order; landscape with four pictures (m = 3) is 2000 + 6 + 3 = 2009.
        for (int landscape = 0; landscape < 2; ++landscape)
            for (int m = 0; m < 6; ++m) {
                const int* L = layout[m];
                // Landscape swaps the sheet's sides and also columns and rows, so twenty pictures
                // become 5 x 4 on 60 x 40 pixels: the same layout turned on its side. Swapping one
                // pair without the other would distort the pictures.
                t.blobs.push_back(
                    landscape ? PreviewBitmap(kPreviewHeight, kPreviewWidth, L[1], L[0], L[2])
                              : PreviewBitmap(kPreviewWidth, kPreviewHeight, L[0], L[1], L[2]));
                const auto& b = t.blobs.back();
                // The previews contain no text, so one neutral set serves all languages.
                t.data.push_back({plat::RT_BITMAP_ID,
                                  static_cast<WORD>(IDB_PREVIEW_FIRST + landscape * 6 + m),
                                  LANG_NEUTRAL, b.data(), static_cast<DWORD>(b.size())});
            }
        return t;
    }();
    return tables;
}

// Constructed while the library's static objects are initialised, so resources are registered
// without any explicit call. The tables are finished before the registrar's constructor runs and
// are therefore destroyed after the registrar, which keeps the bytes alive for as long as it
// exists.
const plat::ResourceRegistrar gRegistrar({BuildTables().data, BuildTables().strings, nullptr});

}  // namespace

// Falls back to English for a value outside the table, where GetRowResource answers 0 instead. The
// reference is to static data, so callers may keep it and must not free it.
const TLanguageTexts& LanguageTexts(TUiLanguage language) {
    if (language < 0 || language >= UI_LANGUAGE_COUNT) language = UI_ENGLISH;
    return kTexts[language];
}

// Depends on gRegistrar, so it must not be called from another source file's static initialiser,
// which may run before this file's.
HINSTANCE PivrelResourceModule() { return gRegistrar.Module(); }
