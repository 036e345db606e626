// The agent's resources, registered for the program: its string table in fifteen
// languages, its dialogs, icons and background picture, and its version block.
#include <windows.h>

#include <cstring>
#include <map>
#include <vector>

#include "Resources.h"
#include "win32/dialog_script.h"
#include "win32/resource_script.h"

namespace {

// Language tag of the icons, the picture and the dialogs, which are registered once for all
// languages; the strings carry a language of their own.
constexpr LANGID kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
// The primary language without a country, 0x0009, tags the English strings; the version block
// further down uses US English, 0x0409.
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL);

// One string-table entry: the id to look up and a UTF-16 literal, which lives as long as the
// program, so the pointer needs no owner.
struct Text {
    UINT id;
    const char16_t* text;
};

// Serves twice: as the English string table and as the base that BuildTables copies for each
// translated language. The ids ascend and each appears once, but there are gaps, such as 134 and
// 135, so an id cannot be computed from a position. Texts 101 and 147 hold placeholders: a
// translation has to keep the same ones in the same order, as "Om %s" does for "About %s".
const Text kEnglishTexts[] = {
    {101, u"About %s"},
    {102, u"Close"},
    {103, u"About..."},
    {104, u"Open on error"},
    {105, u"Open when printing"},
    {106, u"Open"},
    {107, u"Exit"},
    {108, u"Not connected"},
    {109, u"Ready"},
    {110, u"Printing"},
    {111, u"Error"},
    {112, u"Busy"},
    {113, u"OK"},
    {114, u"Cancel"},
    {115, u"Close"},
    {116, u"Initializing"},
    {117, u"Task"},
    {118, u"Total"},
    {119, u"Paper feed in"},
    {120, u"Cyan printing..."},
    {121, u"Magenta printing..."},
    {122, u"Yellow printing..."},
    {123, u"Coating..."},
    {124, u"Paper feed out"},
    {125, u"Out of paper"},
    {126, u"Ribbon fault"},
    {127, u"Paper jam"},
    {128, u"Mechanical issue"},
    {129, u"Unknown error"},
    {130, u"Please insert paper sheet"},
    {131, u"Check the ribbon"},
    {132, u"Need manual intervention"},
    {133, u"Please wait..."},
    {136, u"Waiting for a job"},
    {137, u"Printer in use"},
    {138, u"Device initialization"},
    {140, u"The ribbon is jammed"},
    {142, u"Print heads are too hot"},
    {143, u"Please wait for the printer to cool down"},
    {144, u"Internal error"},
    {145, u"Please restart the printer and try again"},
    {146, u"Wait for the printer to cool down..."},
    {147, u"%s version %d.%d"},
    {150, u"The ribbon is not installed correctly"},
    {151, u"Information on the device is not available."},
    {154,
     u"- To cancel printing, click \"Cancel\" or press the C button (Cancel) of the printer "
     u"keyboard.\n\n- To resume printing, solve the issue and press the Print button of the "
     u"printer keyboard."},
    {155,
     u"Tessaro is not installed correctly.\nWe need to restart the system.\n\nDo you want to "
     u"restart now ?"},
    {156, u"Initializing"},
    {157, u"The ribbon is over"},
    {158, u"Change ribbon and insert ribbon parameter card"},
    {159, u"Resume"},
    {160, u"Not Available"},
    {161, u"Printer Name"},
    {162, u"Port Name"},
    {163, u"Driver Name"},
    {164, u"Shared"},
    {165, u"Device"},
    {166, u"Vendor ID"},
    {167, u"Product ID"},
    {168, u"Serial Number"},
    {169, u"Firmware"},
    {170, u"Boot Loader"},
    {171, u"Photo Counter"},
    {172, u"Thermal Head Resistor Value"},
    {175, u"Driver"},
    {176, u"Product Name"},
    {177, u"Product Version"},
    {178, u"Export..."},
    {179, u"Logs..."},
    {180, u"Yes"},
    {181, u"No"},
    {182, u"Model"},
    {183, u"Info Files"},
    {184, u"All Files"},
    {185, u"Log Files"},
    {186, u"Device is not connected"},
    {187, u"Internal Counters"},
    {188, u"WiFi"},
    {189, u"USB/WIFI dongle is not connected"},
    {190, u"WIFI dongle ON - WIFI parameters not configured"},
    {191, u"WIFI dongle ON - IP parameters not configured"},
    {192, u"WIFI dongle ON - Ready for wireless printing"},
    {193, u"Printer cover is open"},
    {194, u"Printer is not ready"},
    {195, u"Consumable not compliant (colorimetric tables)"},
    {196, u"Consumable not compliant (brand)"},
    {197, u"Consumable not compliant (mechanical part)"},
    {198, u"Consumable not compliant (ribbon)"},
    {199, u"Consumable not compliant (printer)"},
    {200, u"Unreadable consumable card"},
    {201, u"Unknown consumable card"},
    {202, u"Already used consumable card"},
    {203, u"Consumable counter limit reached"},
    {204, u"Consumable card transfer error"},
    {205, u"Unknown consumable card error"},
    {206, u"Already used master card"},
    {207, u"Check Consumable Card"},
    {208, u"System error (initialization)"},
    {209, u"System error (memory)"},
    {210, u"System error (file)"},
    {211, u"System error (memory card)"},
    {212, u"Unknown system error"},
    {213, u"File corrupted"},
    {214, u"File format not supported"},
    {215, u"Unknown file error"},
    {216, u"Wireless transfer error"},
    {217, u"Wireless file too big"},
    {218, u"Unknown wireless error"},
    {220, u"Connection lost"},
    {221, u"Check connection with the printer"},
    {222, u"Please remove the sheet from the printer"},
};

// The translated texts of each language: the menu, the states, the buttons and
// the bar labels; every other text of a language's table is the English one.
constexpr UINT kTranslatedIds[] = {101, 103, 104, 105, 106, 107, 108, 109, 110,
                                   111, 112, 113, 114, 115, 116, 117, 118, 159};
// Eighteen at present. The count sizes the text array of each Translation, so a new id above
// lengthens every row below, and each language then needs a text at the same position.
constexpr size_t kTranslatedCount = sizeof kTranslatedIds / sizeof kTranslatedIds[0];

// One language's texts, stored without ids: texts[i] belongs to kTranslatedIds[i]. Index 2, for
// instance, is id 104, where the Dutch row has "Openen bij fout".
struct Translation {
    LANGID language;
    // A row with too many texts does not compile, but one with too few does: the pointers missing
    // at its end become null, and BuildTables would pass them on as texts.
    const char16_t* texts[kTranslatedCount];
};

// Because texts are matched by position, a comma lost between two literals joins them into one
// text and shifts each later text of the row to the wrong id. Some Greek and Russian texts do span
// two adjacent literals, which count as one. Letters outside ASCII are written as escapes, so the
// encoding of the source file does not matter. Chinese names its sublanguage, since the primary
// language alone does not tell simplified from traditional.
const Translation kTranslations[] = {
    {MAKELANGID(LANG_CZECH, SUBLANG_NEUTRAL),
     {u"O aplikaci %s", u"O aplikaci...", u"Otev\u0159\u00edt p\u0159i chyb\u011b",
      u"Otev\u0159\u00edt p\u0159i tisku", u"Otev\u0159\u00edt", u"Konec", u"Nep\u0159ipojeno",
      u"P\u0159ipraveno", u"Tisk", u"Chyba", u"Zanepr\u00e1zdn\u011bno", u"OK", u"Storno",
      u"Zav\u0159\u00edt", u"Inicializace", u"\u00daloha", u"Celkem", u"Pokra\u010dovat"}},
    {MAKELANGID(LANG_GERMAN, SUBLANG_NEUTRAL),
     {u"Info \u00fcber %s", u"Info...", u"Bei Fehler \u00f6ffnen", u"Beim Drucken \u00f6ffnen",
      u"\u00d6ffnen", u"Beenden", u"Nicht verbunden", u"Bereit", u"Druckt", u"Fehler",
      u"Besch\u00e4ftigt", u"OK", u"Abbrechen", u"Schlie\u00dfen", u"Initialisierung", u"Auftrag",
      u"Gesamt", u"Fortsetzen"}},
    {MAKELANGID(LANG_GREEK, SUBLANG_NEUTRAL),
     {u"\u03a0\u03b5\u03c1\u03af %s", u"\u03a0\u03b5\u03c1\u03af...",
      u"\u0386\u03bd\u03bf\u03b9\u03b3\u03bc\u03b1 \u03c3\u03b5 "
      u"\u03c3\u03c6\u03ac\u03bb\u03bc\u03b1",
      u"\u0386\u03bd\u03bf\u03b9\u03b3\u03bc\u03b1 \u03ba\u03b1\u03c4\u03ac \u03c4\u03b7\u03bd "
      u"\u03b5\u03ba\u03c4\u03cd\u03c0\u03c9\u03c3\u03b7",
      u"\u0386\u03bd\u03bf\u03b9\u03b3\u03bc\u03b1", u"\u0388\u03be\u03bf\u03b4\u03bf\u03c2",
      u"\u0394\u03b5\u03bd \u03c3\u03c5\u03bd\u03b4\u03ad\u03b8\u03b7\u03ba\u03b5",
      u"\u0388\u03c4\u03bf\u03b9\u03bc\u03bf", u"\u0395\u03ba\u03c4\u03cd\u03c0\u03c9\u03c3\u03b7",
      u"\u03a3\u03c6\u03ac\u03bb\u03bc\u03b1",
      u"\u0391\u03c0\u03b1\u03c3\u03c7\u03bf\u03bb\u03b7\u03bc\u03ad\u03bd\u03bf", u"OK",
      u"\u0386\u03ba\u03c5\u03c1\u03bf", u"\u039a\u03bb\u03b5\u03af\u03c3\u03b9\u03bc\u03bf",
      u"\u0395\u03ba\u03ba\u03af\u03bd\u03b7\u03c3\u03b7",
      u"\u0395\u03c1\u03b3\u03b1\u03c3\u03af\u03b1", u"\u03a3\u03cd\u03bd\u03bf\u03bb\u03bf",
      u"\u03a3\u03c5\u03bd\u03ad\u03c7\u03b5\u03b9\u03b1"}},
    {MAKELANGID(LANG_SPANISH, SUBLANG_NEUTRAL),
     {u"Acerca de %s", u"Acerca de...", u"Abrir en caso de error", u"Abrir al imprimir", u"Abrir",
      u"Salir", u"No conectada", u"Preparada", u"Imprimiendo", u"Error", u"Ocupada", u"Aceptar",
      u"Cancelar", u"Cerrar", u"Inicializando", u"Tarea", u"Total", u"Reanudar"}},
    {MAKELANGID(LANG_FRENCH, SUBLANG_NEUTRAL),
     {u"\u00c0 propos de %s", u"\u00c0 propos...", u"Ouvrir en cas d'erreur",
      u"Ouvrir pendant l'impression", u"Ouvrir", u"Quitter", u"Non connect\u00e9e", u"Pr\u00eate",
      u"Impression", u"Erreur", u"Occup\u00e9e", u"OK", u"Annuler", u"Fermer", u"Initialisation",
      u"T\u00e2che", u"Total", u"Reprendre"}},
    {MAKELANGID(LANG_HUNGARIAN, SUBLANG_NEUTRAL),
     {u"N\u00e9vjegy: %s", u"N\u00e9vjegy...", u"Megnyit\u00e1s hiba eset\u00e9n",
      u"Megnyit\u00e1s nyomtat\u00e1skor", u"Megnyit\u00e1s", u"Kil\u00e9p\u00e9s",
      u"Nincs csatlakoztatva", u"K\u00e9sz", u"Nyomtat\u00e1s", u"Hiba", u"Foglalt", u"OK",
      u"M\u00e9gse", u"Bez\u00e1r\u00e1s", u"Inicializ\u00e1l\u00e1s", u"Feladat", u"\u00d6sszesen",
      u"Folytat\u00e1s"}},
    {MAKELANGID(LANG_ITALIAN, SUBLANG_NEUTRAL),
     {u"Informazioni su %s", u"Informazioni...", u"Apri in caso di errore",
      u"Apri durante la stampa", u"Apri", u"Esci", u"Non collegata", u"Pronta", u"Stampa",
      u"Errore", u"Occupata", u"OK", u"Annulla", u"Chiudi", u"Inizializzazione", u"Lavoro",
      u"Totale", u"Riprendi"}},
    {MAKELANGID(LANG_DUTCH, SUBLANG_NEUTRAL),
     {u"Info over %s", u"Info...", u"Openen bij fout", u"Openen bij afdrukken", u"Openen",
      u"Afsluiten", u"Niet verbonden", u"Gereed", u"Afdrukken", u"Fout", u"Bezet", u"OK",
      u"Annuleren", u"Sluiten", u"Initialiseren", u"Taak", u"Totaal", u"Hervatten"}},
    {MAKELANGID(LANG_POLISH, SUBLANG_NEUTRAL),
     {u"O programie %s", u"O programie...", u"Otw\u00f3rz w razie b\u0142\u0119du",
      u"Otw\u00f3rz podczas drukowania", u"Otw\u00f3rz", u"Zako\u0144cz",
      u"Nie pod\u0142\u0105czono", u"Gotowa", u"Drukowanie", u"B\u0142\u0105d", u"Zaj\u0119ta",
      u"OK", u"Anuluj", u"Zamknij", u"Inicjowanie", u"Zadanie", u"Razem", u"Wzn\u00f3w"}},
    {MAKELANGID(LANG_PORTUGUESE, SUBLANG_NEUTRAL),
     {u"Sobre %s", u"Sobre...", u"Abrir em caso de erro", u"Abrir ao imprimir", u"Abrir", u"Sair",
      u"N\u00e3o ligada", u"Pronta", u"A imprimir", u"Erro", u"Ocupada", u"OK", u"Cancelar",
      u"Fechar", u"A inicializar", u"Tarefa", u"Total", u"Retomar"}},
    {MAKELANGID(LANG_RUSSIAN, SUBLANG_NEUTRAL),
     {u"\u041e \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0435 %s",
      u"\u041e \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0435...",
      u"\u041e\u0442\u043a\u0440\u044b\u0432\u0430\u0442\u044c \u043f\u0440\u0438 "
      u"\u043e\u0448\u0438\u0431\u043a\u0435",
      u"\u041e\u0442\u043a\u0440\u044b\u0432\u0430\u0442\u044c \u043f\u0440\u0438 "
      u"\u043f\u0435\u0447\u0430\u0442\u0438",
      u"\u041e\u0442\u043a\u0440\u044b\u0442\u044c", u"\u0412\u044b\u0445\u043e\u0434",
      u"\u041d\u0435 \u043f\u043e\u0434\u043a\u043b\u044e\u0447\u0435\u043d",
      u"\u0413\u043e\u0442\u043e\u0432", u"\u041f\u0435\u0447\u0430\u0442\u044c",
      u"\u041e\u0448\u0438\u0431\u043a\u0430", u"\u0417\u0430\u043d\u044f\u0442", u"OK",
      u"\u041e\u0442\u043c\u0435\u043d\u0430", u"\u0417\u0430\u043a\u0440\u044b\u0442\u044c",
      u"\u0418\u043d\u0438\u0446\u0438\u0430\u043b\u0438\u0437\u0430\u0446\u0438\u044f",
      u"\u0417\u0430\u0434\u0430\u043d\u0438\u0435", u"\u0412\u0441\u0435\u0433\u043e",
      u"\u041f\u0440\u043e\u0434\u043e\u043b\u0436\u0438\u0442\u044c"}},
    {MAKELANGID(LANG_SWEDISH, SUBLANG_NEUTRAL),
     {u"Om %s", u"Om...", u"\u00d6ppna vid fel", u"\u00d6ppna vid utskrift", u"\u00d6ppna",
      u"Avsluta", u"Inte ansluten", u"Klar", u"Skriver ut", u"Fel", u"Upptagen", u"OK", u"Avbryt",
      u"St\u00e4ng", u"Initierar", u"Uppgift", u"Totalt", u"Forts\u00e4tt"}},
    {MAKELANGID(LANG_TURKISH, SUBLANG_NEUTRAL),
     {u"%s hakk\u0131nda", u"Hakk\u0131nda...", u"Hata olunca a\u00e7",
      u"Yazd\u0131r\u0131rken a\u00e7", u"A\u00e7", u"\u00c7\u0131k\u0131\u015f",
      u"Ba\u011fl\u0131 de\u011fil", u"Haz\u0131r", u"Yazd\u0131r\u0131l\u0131yor", u"Hata",
      u"Me\u015fgul", u"Tamam", u"\u0130ptal", u"Kapat", u"Ba\u015flat\u0131l\u0131yor",
      u"G\u00f6rev", u"Toplam", u"S\u00fcrd\u00fcr"}},
    {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
     {u"\u5173\u4e8e %s", u"\u5173\u4e8e...", u"\u51fa\u9519\u65f6\u6253\u5f00",
      u"\u6253\u5370\u65f6\u6253\u5f00", u"\u6253\u5f00", u"\u9000\u51fa", u"\u672a\u8fde\u63a5",
      u"\u5c31\u7eea", u"\u6b63\u5728\u6253\u5370", u"\u9519\u8bef", u"\u5fd9", u"\u786e\u5b9a",
      u"\u53d6\u6d88", u"\u5173\u95ed", u"\u6b63\u5728\u521d\u59cb\u5316", u"\u4efb\u52a1",
      u"\u603b\u8ba1", u"\u7ee7\u7eed"}},
};

// The window's background picture: a light diagonal grain.
std::vector<BYTE> BackgroundBitmap() {
    // The grain repeats every 8 pixels and 32 is a multiple of 8, so copies laid side by side join
    // without a seam.
    constexpr int side = 32;
    // Each row of a DIB has to fill whole 4-byte units. 32 pixels of 3 bytes are 96 bytes, already
    // a multiple of 4, so no padding is added; a side of 30 would give 90 bytes and need 2 more
    // per row.
    constexpr int stride = side * 3;
    // A bitmap resource starts with this header, without the BITMAPFILEHEADER that a .bmp file has
    // in front. biSizeImage stays zero, which is allowed for BI_RGB.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = side;
    // A positive height means that rows are stored from the bottom up, so y = 0 in the loop is the
    // lowest row.
    header.biHeight = side;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // 40 bytes of header and 96 * 32 = 3072 bytes of pixels, 3112 together. At 24 bits a pixel
    // there is no colour table, so the pixels start right after the header.
    std::vector<BYTE> bytes(sizeof header + stride * side, 0);
    std::memcpy(bytes.data(), &header, sizeof header);
    BYTE* pixels = bytes.data() + sizeof header;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The darker value goes to pixels whose x + y is a multiple of 8: x = 0, 8, 16 and 24
            // in row 0, then x = 7, 15, 23 and 31 in row 1. This shift by one pixel per row makes
            // the diagonal.
            BYTE v = ((x + y) % 8 == 0) ? 0xE8 : 0xF8;
            BYTE* p = pixels + y * stride + x * 3;
            // The byte order is blue, green, red. Blue stays at full strength while green and red
            // share v, so the ground is RGB (248, 248, 255) and the grain (232, 232, 255).
            p[0] = 0xFF;
            p[1] = v;
            p[2] = v;
        }
    return bytes;
}

// Positions and sizes are in dialog units, which scale with the font, not in pixels. The labels
// are empty here, so their text has to be set at run time. The button captions are English in this
// one neutral template; the string table has the same words, with translations, as 113, 114 and
// 159.
std::vector<BYTE> StatusDialog() {
    using plat::kDlgButton;
    using plat::kDlgStatic;
    // IDCANCEL is also what the dialog manager sends for Esc, and BS_DEFPUSHBUTTON makes OK the
    // button that Enter presses unless another button has the focus. WS_EX_APPWINDOW gives this
    // popup a taskbar button while it is visible.
    return plat::DialogTemplate{
        u"",
        WS_POPUP | WS_BORDER | WS_SYSMENU,
        0,
        0,
        233,
        62,
        {8, u"MS Shell Dlg"},
        {{kDlgStatic, u"", IDC_STATIC_CAPTION, 7, 5, 180, 8, SS_LEFT},
         {kDlgStatic, u"", IDC_STATIC_MESSAGE, 7, 14, 180, 8, SS_LEFT},
         {kDlgStatic, u"", IDC_STATIC_LINE1, 7, 28, 180, 8, SS_LEFT},
         {kDlgStatic, u"", IDC_STATIC_LINE2, 7, 40, 180, 8, SS_LEFT},
         {kDlgStatic, u"", IDC_STATIC_TASK, 7, 44, 30, 8, SS_RIGHT},
         {kDlgStatic, u"", IDC_STATIC_TOTAL, 7, 60, 30, 8, SS_RIGHT},
         {kDlgStatic, u"", IDC_STATIC_TASK_PERCENT, 196, 44, 27, 8, SS_LEFT},
         {kDlgStatic, u"", IDC_STATIC_TOTAL_PERCENT, 196, 60, 27, 8, SS_LEFT},
         {kDlgButton, u"OK", IDOK, 180, 44, 46, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
         {kDlgButton, u"Cancel", IDCANCEL, 130, 44, 46, 14, BS_PUSHBUTTON | WS_TABSTOP},
         {kDlgButton, u"Resume", IDC_BUTTON_RESUME, 80, 44, 46, 14, BS_PUSHBUTTON | WS_TABSTOP}},
        WS_EX_APPWINDOW}
        .Bytes();
}

// A bare popup without border or controls. It has no title bar, so "VqAgent" is not drawn but
// remains the window's text.
std::vector<BYTE> MonitorDialog() {
    return plat::DialogTemplate{u"VqAgent", WS_POPUP, 0, 0, 20, 10, {8, u"MS Shell Dlg"}, {}}
        .Bytes();
}

// Keeps the bytes of the binary resources together with the entries that describe them. The
// entries in data are built from pointers into the buffers of blobs, so blobs has to live as long
// as they are used, and a copied Tables would still refer to the original's buffers.
struct Tables {
    // One buffer per icon image, icon group, picture and dialog. A buffer must not be resized once
    // its address is in data, because its bytes could move.
    std::vector<std::vector<BYTE>> blobs;
    std::vector<plat::ResourceData> data;
    std::vector<plat::ResourceString> strings;
};

// The id is that of the icon group, the number an icon is loaded by; BuildTables numbers the image
// behind it separately.
struct IconEntry {
    WORD id;
    COLORREF color;
};

const Tables& BuildTables() {
    // Built at the first call; later calls get the same object, and C++ guards this initialisation
    // against concurrent first calls. Returning t moves or elides it, which leaves the inner
    // buffers in place, so the pointers in data stay valid.
    static const Tables tables = [] {
        Tables t;
        std::vector<IconEntry> icons = {
            {IDR_MAINFRAME, RGB(0, 96, 192)},
            {IDI_TRAY_NORMAL, RGB(0, 160, 0)},
            {IDI_TRAY_ERROR, RGB(208, 0, 0)},
            {IDI_TRAY_PRINTING, RGB(0, 112, 224)},
            {IDI_TRAY_NOT_CONNECTED, RGB(128, 128, 128)},
            {136, RGB(0, 96, 192)},
            {IDI_ICON_HELP, RGB(64, 64, 224)},
            {IDI_ICON_FOCUSED_HELP, RGB(96, 96, 240)},
            {IDI_ICON_SELECTED_HELP, RGB(32, 32, 160)},
            {IDI_ICON_PROPERTIES, RGB(224, 160, 0)},
            {IDI_ICON_FOCUSED_PROPERTIES, RGB(240, 192, 32)},
            {IDI_ICON_SELECTED_PROPERTIES, RGB(176, 112, 0)},
            {IDI_ICON_DISABLED_PROPERTIES, RGB(192, 192, 192)},
        };
        // Adds one icon per state, both ends of the range included, with red rising and blue
        // falling by 8 each time: red is 0 for the first, 8 for the second. RGB keeps one byte per
        // part, so red would wrap to 0 at the 33rd state (8 * 32 = 256).
        for (WORD id = IDI_ICON_FIRST_STATE; id <= IDI_ICON_LAST_STATE; ++id)
            icons.push_back({id, RGB(8 * (id - IDI_ICON_FIRST_STATE), 128, 255 - 8 * (id - 150))});
        // Two blobs per icon, image and group, plus the picture and two dialogs. With the room
        // reserved, push_back does not relocate the outer vector, so the reference image below
        // survives the push of its group. A further blob needs a larger count here.
        t.blobs.reserve(icons.size() * 2 + 3);
        // Image numbers are independent of the group ids: the resource type is part of the key, so
        // image 1 and a group 1 would not clash.
        WORD imageId = 1;
        for (const IconEntry& icon : icons) {
            // The blob is stored first and its address taken afterwards, since the temporary's own
            // vector object is gone after the push.
            t.blobs.push_back(plat::PlainIconImage(icon.color));
            const auto& image = t.blobs.back();
            t.data.push_back({plat::RT_ICON_ID, imageId, kNeutral, image.data(),
                              static_cast<DWORD>(image.size())});
            // The group refers to its image by number and byte size, so both have to match the
            // RT_ICON entry just added. The third icon, IDI_TRAY_ERROR, thus leads to image 3.
            t.blobs.push_back(plat::PlainIconGroup(imageId, static_cast<DWORD>(image.size())));
            const auto& group = t.blobs.back();
            t.data.push_back({plat::RT_GROUP_ICON_ID, icon.id, kNeutral, group.data(),
                              static_cast<DWORD>(group.size())});
            ++imageId;
        }
        t.blobs.push_back(BackgroundBitmap());
        t.data.push_back({plat::RT_BITMAP_ID, IDB_BACKGROUND, kNeutral, t.blobs.back().data(),
                          static_cast<DWORD>(t.blobs.back().size())});
        t.blobs.push_back(StatusDialog());
        t.data.push_back({plat::RT_DIALOG_ID, IDD_VQAGENT_DIALOG, kNeutral, t.blobs.back().data(),
                          static_cast<DWORD>(t.blobs.back().size())});
        t.blobs.push_back(MonitorDialog());
        t.data.push_back({plat::RT_DIALOG_ID, IDD_DIALOG_MONITOR, kNeutral, t.blobs.back().data(),
                          static_cast<DWORD>(t.blobs.back().size())});

        // English goes in unchanged, 111 strings; each pass of the next loop adds as many again
        // under its own language.
        for (const Text& text : kEnglishTexts) t.strings.push_back({kEnglish, text.id, text.text});
        for (const Translation& language : kTranslations) {
            // The map starts as the full English table and the translations then overwrite their
            // ids, so a lookup finds each id in each language. In Dutch, 104 changes from "Open on
            // error" to "Openen bij fout", while 125 stays "Out of paper". A translated id without
            // an English text would be added, not ignored.
            std::map<UINT, const char16_t*> texts;
            for (const Text& text : kEnglishTexts) texts[text.id] = text.text;
            for (size_t i = 0; i < kTranslatedCount; ++i)
                texts[kTranslatedIds[i]] = language.texts[i];
            for (const auto& [id, text] : texts) t.strings.push_back({language.language, id, text});
        }
        return t;
    }();
    return tables;
}

// The version stands here as text and in kVersion as numbers; nothing ties the two together, so a
// new version has to be entered in both places.
const plat::ResourceVersionString kVersionStrings[] = {
    {u"CompanyName", u"Corvane"},
    {u"FileDescription", u"VqAgent"},
    {u"FileVersion", u"2, 1, 0, 3"},
    {u"InternalName", u"VqAgent"},
    {u"LegalCopyright", u"Copyright (C) Corvane"},
    {u"OriginalFilename", u"VqAgent.exe"},
    {u"ProductName", u"Tessaro Status Monitor"},
    {u"ProductVersion", u"2, 1, 0, 3"},
};
// Language and code page together identify a block of version strings: 0x0409 and 1252 (0x04E4)
// give the block name 040904E4.
const plat::ResourceVersionTable kVersionTables[] = {
    {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 1252, kVersionStrings},
};
const plat::ResourceVersion kVersion = {{2, 1, 0, 3}, {2, 1, 0, 3},  0, VOS_NT_WINDOWS32, VFT_APP,
                                        VFT2_UNKNOWN, kVersionTables};

// Constructed during static initialisation, before main. It has to stay below kVersion and its
// tables, because objects of one source file are initialised in the order of their definitions.
// The tables are finished before this constructor ends, so they are also destroyed after it. Both
// BuildTables calls return the same object.
const plat::ResourceRegistrar gRegistrar({BuildTables().data, BuildTables().strings, &kVersion});

}  // namespace

// Does nothing when called; what counts is the reference to it. The rest of the code here is in an
// unnamed namespace, so without such a reference a linker may leave this object file out of a
// static library, and gRegistrar with it.
void AgentResourcesLinked() {}
