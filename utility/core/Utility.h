// CUtility: Basewerk's static helpers (text and number conversions, enumeration
// names, the archive byte forms every binary file of the library uses, files,
// folders and product identity, dates, the trace line). Nothing creates an object
// of it. Texts take the build's width; a null text gives each helper's default.
#pragma once

#include <afx.h>
#include <afxwin.h>
#include <objbase.h>

#include "BasewerkApi.h"

class CDebug;
class CDebugModule;

// The control and menu enumerations are of a fixed width: values read from files or
// passed by callers beyond the listed ones stay values of the type, handled as
// unknown.

// Control looks, stored in configuration files by name.
enum TControlStyle : int {
    csStandard = 0,
    csBmp = 1,
    csWinXP = 2,
    csFlash = 3,
    csAnim = 4,
    csWinXPEx = 5,
    csAlpha = 6,
};

enum TTextAlign : int {
    taLeft = 0,
    taCenter = 1,
    taRight = 2,
};

enum TMenuOption : int {
    moStandard = 0,
    moCheckBox = 1,
    moChecked = 2,
};

enum TMenuType : int {
    mtString = 0,
    mtSeparator = 1,
};

enum TVirtualCtrlType : int {
    vctUnknown = 0,
    vctImage = 1,
    vctAnim = 2,
};

// The languages the library is localised in; their names are stored in files.
// Of a fixed width: values read from files or passed by callers beyond the listed
// ones (-1 for none, a form not known) stay values of the type, handled as unknown.
enum TLocalizeLanguage : int {
    llChineseS = 0,
    llChineseT = 1,
    llCzech = 2,
    llDanish = 3,
    llDutch = 4,
    llEnglish = 5,
    llFinnish = 6,
    llFrench = 7,
    llGerman = 8,
    llHungarian = 9,
    llItalian = 10,
    llNorwegian = 11,
    llPolish = 12,
    llPortuguese = 13,
    llRomanian = 14,
    llRussian = 15,
    llSlovak = 16,
    llSpanish = 17,
    llSwedish = 18,
    llCroatian = 19,
    llGreek = 20,
    llTurkish = 21,
    llSlovene = 22,
    llKorean = 23,
    llDefault = 24,
};

// The Windows family and version GetVersion answers.
enum TOSVersion {
    WinUnknown = 0,  // also NT 5.2 and any NT 5.x above 5.1
    Win32s = 1,
    Win95 = 2,
    Win98 = 3,
    WinMe = 4,
    WinNT = 5,
    Win2000 = 6,
    WinXP = 7,
    WinVista = 8,
};

// A date-time as six plain numbers, year first (also its archive form).
struct _DateInts {
    int year;  // four digits
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

class BASEWERK_API CUtility : public CObject {
public:
    // ---- archive byte forms (little-endian). A load from a storing archive gives
    // 0, false or an empty text and reads nothing; a store to a loading archive
    // writes nothing. End of file inside a number raises the framework's archive
    // exception; a string cut short by the end of the file is read as far as it goes.
    static void ArStoreInt(CArchive& ar, int value);
    static int ArLoadInt(CArchive& ar);
    static void ArStoreByte(CArchive& ar, BYTE value);
    static BYTE ArLoadByte(CArchive& ar);
    static void ArStoreBool(CArchive& ar, bool value);
    static bool ArLoadBool(CArchive& ar);
    // A 4-byte byte count, then the text in the ANSI code page.
    static void ArStoreString(CArchive& ar, LPCTSTR text);
    static CString ArLoadString(CArchive& ar);
    // A 4-byte count of UTF-16 units, then the units (UTF-16LE).
    static void ArStoreStringUnicode(CArchive& ar, LPCTSTR text);
    static CString ArLoadStringUnicode(CArchive& ar);
    static void ArStoreStringStandard(CArchive& ar, LPCTSTR text);
    static CString ArLoadStringStandard(CArchive& ar);

    // ---- numbers and texts
    static CString IntToStr(int value);
    static int StrToInteger(LPCTSTR text);
    static int StrToInteger(const CString* text);
    static CString IntToBin(int value);
    // The low 8 bits in upper-case hexadecimal, at least width digits.
    static CString IntToHex(int value, int width);
    // "0x" and exactly 8 upper-case digits.
    static CString DWordToHex(DWORD value);
    static int HexValue(TCHAR ch);
    static DWORD HexToDWord(LPCTSTR text);
    static int HexToInt(LPCTSTR text);
    static bool IsDecimalString(LPCTSTR text);
    static bool IsHexString(LPCTSTR text);
    static TCHAR IA5ToChar(LPCTSTR text);
    static WCHAR IA5ToWChar(LPCTSTR text);
    static CString IA5ToStr(LPCTSTR text);
    static CString HexToStr(LPCTSTR text);
    static CString IA5ToWStr(LPCTSTR text);
    static CString StrToIA5(LPCTSTR text);
    static CString StrToHex(LPCTSTR text);
    static CString BoolToStr(bool value);
    static CString BoolToStr(int value);
    static bool StrToBool(LPCTSTR text);
    // The 38-character registry form, in braces with upper-case digits.
    static CString GUIDToStr(GUID guid);
    // A new random identifier (all zero when none could be made).
    static GUID CreateGUID();

    // ---- characters, bits and padding
    static TCHAR Chr(int n);
    static int Ord(TCHAR ch);
    static TCHAR CarriageReturn();
    static TCHAR LineFeed();
    static bool TestBit(int bit, int value);
    static bool ContainsFlag(int value, int flags);
    static bool ContainsOneOfFlags(int value, int flags);
    static CString WhiteString(LPCTSTR text, TCHAR fill, int width);
    static CString LeadingZero(LPCTSTR text, int width);

    // ---- enumeration names: readers ignore case, writers give the exact name
    static TControlStyle ControlStyle(LPCTSTR name);
    static CString ControlStyleString(int value);
    static TTextAlign TextAlign(LPCTSTR name);
    static CString TextAlignString(int value);
    static TMenuOption MenuOption(LPCTSTR name);
    static CString MenuOptionString(int value);
    static TMenuType MenuType(LPCTSTR name);
    static CString MenuTypeString(int value);
    static TVirtualCtrlType VirtualControlType(LPCTSTR name);
    static CString VirtualControlTypeString(int value);

    // ---- other text helpers
    // New zero-terminated copies (delete[] by the caller); the text must not be null.
    static WCHAR* StrToUnicode(LPCTSTR text);
    static char* StrToMBCS(LPCTSTR text);
    // The file name of a library in the width of this build: the wide build puts
    // "U" before the extension, the 8-bit build gives the path as it is.
    static CString MultiCompilLibrary(LPCTSTR path);
    static CString CreateMutexNameFromFile(CString name);
    // The running program's product identifier, "_" and the name: the per-product
    // name of kernel objects.
    static CString AddPrefixToStr(LPCTSTR name);
    static CString AddPrefixToStr(const CString& name);
    static bool IsUsbSymbolicLink(const CString& name);
    // The text cut at its end and followed by "..." so that it fits width logical
    // units of the device context (at least its first character is kept).
    static CString MakeShortString(CDC* pDC, LPCTSTR text, int width);

    // ---- modules, folders and product identity (Windows paths, "\" separated)
    static CString GetModuleFileNameW(HMODULE module = nullptr);
    static CString GetModulePath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetModuleName(HMODULE module = nullptr);
    static CString GetWindowsDirectoryW();
    static CString GetCfgPath(LPCTSTR file = nullptr, HMODULE module = nullptr,
                              bool create = false);
    static CString GetCfgComPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetCfgProductPath(LPCTSTR file = nullptr, HMODULE module = nullptr,
                                     bool common = false);
    static CString GetCfgProductPathEx(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetDataPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetDataComPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetDataProductPath(LPCTSTR file = nullptr, HMODULE module = nullptr,
                                      bool common = false);
    static CString GetDataProductPathEx(LPCTSTR file = nullptr, HMODULE module = nullptr);
    // The keys "NAME" and "FRENDLYNAME" of "Product.id" ("Com" when missing).
    static CString GetProductID(HMODULE module = nullptr);
    static CString GetProductName(HMODULE module = nullptr);

    // ---- path parts (the path must not be null)
    static CString FileDrive(LPCTSTR path);
    static CString FileDir(LPCTSTR path);
    static CString FilePath(LPCTSTR path);
    static CString FileName(LPCTSTR path);
    static CString FileExt(LPCTSTR path);
    static CString FileFullName(LPCTSTR path);

    // ---- files and folders
    static bool FileExists(LPCTSTR path);
    static bool DirectoryExists(LPCTSTR path);
    static bool CreateDir(LPCTSTR path);
    // Full paths matching the mask in the folder and, depth first, its subfolders;
    // null when the folder does not exist. The caller deletes the array.
    static CStringArray* FindFile(CString directory, CString mask);

    // ---- folders, file operations, scrambled texts and document names
    // The module's folders of the suite's layout, each ending in "\", followed by
    // the file name when one is given; each folder is made when missing.
    static CString GetCoverPagesPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetDocsPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetDocumentsPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetDocumentsFaxPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetDocumentsMailPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetDocumentsFaxToSendPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetHalPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetHtmlPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetIconsPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetPrintPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetTracePath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetTempPathW(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetTempTXPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    static CString GetTempScanToPath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    // The fixed folder c:\SysTraces\ (never made; the module is not used).
    static CString GetSysTracePath(LPCTSTR file = nullptr, HMODULE module = nullptr);
    // The user's desktop folder, without a trailing "\".
    static CString GetDesktopFolder();
    // The per-user documents folder: the local application-data folder, "\", the
    // product's display name and "\Documents\" (not made).
    static CString GetDocumentPathVista();
    // The current user's "Local AppData" shell folder from the registry; empty
    // when its key cannot be opened.
    static CString GetAppDataPath();

    // True when the file existed and was deleted.
    static bool DeleteFileW(LPCTSTR path);
    // Deletes every file of the tree; the folders go too only when removeItself is
    // true (the folder itself last).
    static bool DeleteDirectory(LPCTSTR path, bool removeItself);
    // Copies the tree below source into target (made when missing), replacing
    // files; true when the source could be listed.
    static bool DirectoryCopy(LPCTSTR source, LPCTSTR target);
    // Sizes in bytes, 64-bit; 0 for a null or missing path. The flag has no effect.
    static ULONGLONG DirectorySize(LPCTSTR path, bool flag = false);
    static ULONGLONG FileSize(LPCTSTR path);
    // Copies the file into the folder under its own name (or the new name with the
    // source's extension), replacing an existing file.
    static bool FileCopy(LPCTSTR source, LPCTSTR targetFolder);
    static bool FileCopyAndRename(LPCTSTR source, LPCTSTR targetFolder, LPCTSTR newName);
    static bool RenameFile(LPCTSTR oldName, LPCTSTR newName);
    // Opens the file with its viewer: 0, -1 for a missing file, SE_ERR_NOASSOC (31)
    // when no viewer is associated. inModuleFolder looks for the file's name in the
    // running program's folder.
    static int ViewFile(CString path, bool inModuleFolder);
    // The target of a shell link into a buffer of MAX_PATH characters. Note the
    // inverted result: false when the target was found, true when a step failed.
    static bool GetShortcutTarget(LPCTSTR link, LPTSTR target);
    // Images from a file (default size, device-independent section); null for a
    // null or empty path or a missing file.
    static HBITMAP LoadBitmapW(LPCTSTR path);
    static HCURSOR LoadCursorW(LPCTSTR path);
    static HICON LoadIconW(LPCTSTR path);
    // The string resource of the current resource module; empty when none.
    static CString LoadStringW(UINT id);
    // The text's width in the window's font (or the font given) and the font's
    // height with its external leading; (0, 0) for no window or an empty text.
    static CSize GetTextExtent(CWnd* window, CString text, CFont* font = nullptr);
    // low + rand() % (high - low + 1); high must not be below low.
    static int Random(int low, int high);

    // Scrambled text files: UTF-16LE units, each XOR the key, the odd ones further
    // XOR the library's fixed mask; no mark, no terminator.
    static CString LoadStringFromEncodedFile(LPCTSTR path, WORD key);
    static bool SaveStringToEncodedFile(LPCTSTR path, LPCTSTR text, WORD key);
    // Every unit of the text XOR the key.
    static CString Encode(LPCTSTR text, WORD key);
    static CString Decode(LPCTSTR text, WORD key);
    // count units of source into target, each XOR the key, the odd ones further XOR
    // the fixed mask when alternate is true; false for a null source or target.
    static bool EncodeStr(LPCTSTR source, LPTSTR target, WORD key, int count, bool alternate);
    static bool DecodeStr(LPCTSTR source, LPTSTR target, WORD key, int count, bool alternate);

    // Document file names: "{name-date-number-tick}.ext", or with a login
    // "{name-date-number-tick-login}.ext"; the date is "0" unless withDate.
    static CString FileFactory(LPCTSTR name, LPCTSTR extension, LPCTSTR login, bool withDate);
    // The fields of a name of the login form; false when it is not of that form.
    static bool _Split(LPCTSTR fileName, CString* name, CString* dateNumber, CString* tick,
                       CString* login);
    static CString _Name(LPCTSTR fileName);
    static CString _Login(LPCTSTR fileName);
    static CString _DateStr(LPCTSTR fileName);
    static COleDateTime _Date(LPCTSTR fileName);
    static int _Tick(LPCTSTR fileName);
    // The same for a name of the form without a login.
    static bool _SplitEx(LPCTSTR fileName, CString* name, CString* dateNumber, CString* tick);
    static CString _NameEx(LPCTSTR fileName);
    static CString _DateStrEx(LPCTSTR fileName);
    static COleDateTime _DateEx(LPCTSTR fileName);
    static int _TickEx(LPCTSTR fileName);
    // The first of <base>0<ext>, <base>1<ext>, ... that does not exist.
    static bool BuildFileNameWithIndex(CString base, CString extension, CString& name);

    // ---- whole-file texts
    // The bytes from the current position, each widened to one character, up to
    // the first zero byte.
    static CString LoadStringFromFile(CFile* file);
    static CString LoadStringFromFile(LPCTSTR path);
    // The text in the ANSI code page with its terminating zero byte.
    static bool SaveStringToFile(LPCTSTR path, LPCTSTR text);
    static bool SaveBufferToFile(LPCTSTR path, const BYTE* bytes, int size);

    // ---- dates and times
    // Seconds on a calendar of 50-day months and 600-day years from 1970.
    static int DateToInt(const COleDateTime* date);
    static int DateToInt(const CTime* date);
    static COleDateTime IntToDate(int value);
    static void DateToInts(const CTime* date, _DateInts& ints);
    static void DateToInts(const COleDateTime* date, _DateInts& ints);
    static void IntsToDate(const _DateInts& ints, CTime* date);
    static void IntsToDate(const _DateInts& ints, COleDateTime* date);
    static CString TickToStr(DWORD milliseconds);
    // The texts below are empty for a null date-time.
    // "(year,month,day,hour,minute,second)" without leading zeros.
    static CString DateToStr(const COleDateTime* date);
    static CString DateToStr(const CTime* date);
    // The inverse of DateToStr; the current local time for a null text.
    static COleDateTime StrToDate(LPCTSTR text);
    // "dd/mm/yyyy".
    static CString DateToStr2(const COleDateTime* date);
    static CString DateToStr2(const CTime* date);
    // "dd/mm/yyyy à 14h05": the hour unpadded, the minute with two digits.
    static CString DateToStr3(const COleDateTime* date);
    static CString DateToStr3(const CTime* date);
    // "14h05m09" and "14h05".
    static CString TimeToStr(const COleDateTime* date);
    static CString TimeToStr(const CTime* date);
    static CString TimeToStr2(const COleDateTime* date);
    static CString TimeToStr2(const CTime* date);
    // The six numbers of _DateInts as archive integers, year first.
    static void SerializeTime(COleDateTime* date, CArchive& ar);
    static void SerializeTime(CTime* date, CArchive& ar);
    static bool AddToDate(COleDateTime* date, int value);

    // ---- system: the running Windows
    static TOSVersion GetVersion();
    // The system's message text for the calling thread's last error; empty when
    // there is none.
    static CString GetLastErrorString();
    // Message boxes with the OK button: the text with the caption "Debug"; with
    // the caption given (nothing when either is null); a number; a text and a
    // number.
    static void Debug(LPCTSTR text);
    static void Debug(LPCTSTR text, LPCTSTR caption);
    static void Debug(int value);
    static void Debug(LPCTSTR text, int value);

    // ---- windows and processes: top-level windows of every process, in the
    // system's order; windows without a title are skipped.
    // The first whose title contains the text (case-sensitive); null when none.
    static HWND FindWindowW(LPCTSTR text);
    // The same as a temporary framework window object.
    static CWnd* FindWindowWnd(LPCTSTR text);
    // Sends the message to the process's first titled window, when it has one.
    static void SendMessageToProcess(PROCESS_INFORMATION* process, UINT message, WPARAM wParam,
                                     LPARAM lParam);
    // Asks the process's titled windows to close, one after the other, until none
    // is left, with at most 32 close requests in all.
    static void SafeTerminateProcess(PROCESS_INFORMATION* process);

    // ---- languages
    // Fills the process-wide table of the language names (once; every later call
    // finds it filled). The library's start-up calls it; the name readers call it
    // too, so that callers that run before the start-up find the names.
    static void FillLocalizeNames();
    // The language's name ("Default" for a value outside the table).
    static CString GetLocalizeName(TLocalizeLanguage language);
    // The language of that name, ignoring case; llDefault when none.
    static TLocalizeLanguage GetLocalizeCode(LPCTSTR name);
    // The locale identifier of the language of exactly that name; 2057 when none.
    static DWORD GetLCIDFromLanguage(const CString& name);
    // The first language of the translation entry of the system's user-interface
    // module ("USER32.dll" on Vista, else "USER.EXE"); 0 when it cannot be read.
    static DWORD GetOsLanguageId();
    // The library's language for the installed system; Default for the languages
    // it has no texts of its own for (Romanian, Russian, Slovak, Chinese other
    // than simplified).
    static TLocalizeLanguage GetSystemSettings();
    // The library's language for the user's default locale; English when the
    // locale cannot be read.
    static TLocalizeLanguage GetRegionalSettings();
    // The set-up command and localisation language that "Languages.xml" in the
    // module folder gives the installed system's language, else its defaults (both
    // empty when neither entry is authorised). False, the two texts untouched, when
    // the file is missing or cannot be read. Leaves the XML kernel set to 2.
    static bool GetSetupLanguage(CString& setupCommand, CString& localizeLanguage);

    // ---- printers
    // The user's choice of printer in the print dialog, as a new device-context
    // object of that printer (ClosePrinter deletes it); null when the user cancels
    // or no device context could be made.
    static CDC* OpenPrinter();
    static void ClosePrinter(CDC* dc);

    // ---- trace
    // One log line: an optional date and time stamp, " : ", the text and CR LF.
    static CString Trace(LPCTSTR text, bool date, bool time);
    // Appends the Trace line, as UTF-16LE after the mark FF FE of a new file, to the
    // file ("c:\Debug.txt" when none is given), while "C:\Debug.1" exists. Writers
    // of every process take turns; one that waits too long for its turn drops its
    // line.
    static void DebugTrace(LPCTSTR text, LPCTSTR file = nullptr, bool date = true,
                           bool time = true);
    // The folder of this product's scanner data source below the Windows folder's
    // "twain_32" (the folder whose "Cfg\product.id" names the product), ending with
    // "\"; empty when none.
    static CString GetTwainPath();

    // ---- debug outputs
    // Makes the library's output "Utility" the module's parent and gives the module
    // its name; false for a null module or before the library's output exists.
    static bool RegisterDebugModule(CDebugModule* module, CString name);
    // A new output to the trace library under the module name; the caller owns it.
    static CDebug* GetDebugOutput(CString moduleName);

private:
    // Keeps the class abstract: it is only a scope for the helpers.
    virtual void NoInstance() = 0;
};
