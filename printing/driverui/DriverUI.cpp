// The driver entry points that the spooler and applications call, apart from
// the property pages: document settings, conversion, the job acceptance test and
// the capability answers.
#include "DriverUI.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Motif.h"
#include "PrintMode.h"

namespace {

HINSTANCE g_hModule = nullptr;
CommonPropertySheetLibrary g_cpsui;

constexpr DWORD kMaxDriverInfo = 1u << 20;
// Characters per name in the DC_PAPERNAMES, DC_BINNAMES and DC_PERSONALITY arrays, as the
// DeviceCapabilities interface fixes them. Callers step through the output by these widths.
constexpr int kPaperNameChars = 64;
constexpr int kBinNameChars = 24;
constexpr int kPersonalityChars = 32;
// The only settings a job may carry for the acceptance test to pass silently.
constexpr DWORD kQueryFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_FORMNAME;
static_assert(kQueryFields == 0x00010403);

// Indexed by row minus kRowFirstPrintModeName, so the order must follow rows 3 to 9: row 9 is
// index 6, the bin name.
const WCHAR* const kEnglishRows[] = {
    u"6 x 4 in, borderless",
    u"6 x 4 in, white border",
    u"6 x 4 in, 2 prints",
    u"6 x 4 in, 4 prints",
    u"6 x 4 in, 6 prints",
    u"6 x 4 in, 20 prints",
    u"Cartridge",
};

template <class Fn>
Fn Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A text into a fixed-size slot of an output array, terminated and zero-padded.
void PutSlot(WCHAR* slot, int chars, LPCWSTR text) {
    std::memset(slot, 0, chars * sizeof(WCHAR));
    // Stops one short of the slot, so the zero from memset remains as terminator: a slot of 64
    // takes at most 63 characters. A null text leaves the slot all zero.
    for (int i = 0; i < chars - 1 && text && text[i]; ++i) slot[i] = text[i];
}

// One picture of a print mode in tenths of a millimetre, portrait.
POINT PrintModeSize(const CMotif& motif, short paperSize, WORD margin) {
    CPrintMode mode;
    mode.SetPrintMode(paperSize, DMORIENT_PORTRAIT);
    mode.SetMargin(margin);
    return POINT{CPrintMode::DotsToTenthMillimetres(mode.GetWidth(motif)),
                 CPrintMode::DotsToTenthMillimetres(mode.GetLength(motif))};
}

// Closes the printer when it goes out of scope, on early returns too. Copying is deleted because
// two owners would close one handle twice.
class OwnedPrinter {
public:
    OwnedPrinter(LPWSTR name, PRINTER_DEFAULTSW* defaults) {
        if (!OpenPrinterW(name, &handle_, defaults)) handle_ = nullptr;
    }
    ~OwnedPrinter() {
        if (handle_) ClosePrinter(handle_);
    }
    OwnedPrinter(const OwnedPrinter&) = delete;
    OwnedPrinter& operator=(const OwnedPrinter&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace

HINSTANCE GetDriverModule() { return g_hModule; }

LPCWSTR ResourceText(UINT row) {
    // A weak function that is not linked in has a null address, so this test comes before the
    // call. A null text falls through to the English rows, and every path ends in a non-null
    // pointer.
    if (GetResourceText) {
        if (LPCWSTR text = GetResourceText(row)) return text;
    }
    if (row >= kRowFirstPrintModeName && row <= kRowBinName)
        return kEnglishRows[row - kRowFirstPrintModeName];
    return u"";
}

// Two driver names map to kModelGamma; a null name counts as unknown.
int ModelOfDriverName(LPCWSTR driverName) {
    if (!driverName) return kModelUnknown;
    std::u16string_view name(driverName);
    if (name == u"Tessaro Alpha") return kModelAlpha;
    if (name == u"Tessaro Beta") return kModelBeta;
    if (name == u"Tessaro Gamma" || name == u"Tessaro Gamma WiFi") return kModelGamma;
    return kModelUnknown;
}

// Asks twice: the first call has no buffer and is expected to fail with the size needed, the
// second fills a buffer of that size. Any other outcome gives kModelUnknown instead of an error.
int GetVeskModel(HANDLE hPrinter) {
    DWORD needed = 0;
    if (GetPrinterDriverW(hPrinter, nullptr, 3, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0 || needed > kMaxDriverInfo)
        return kModelUnknown;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(hPrinter, nullptr, 3, buffer.data(), needed, &needed))
        return kModelUnknown;
    // pName points into the buffer, so it is compared while the buffer is still alive.
    return ModelOfDriverName(reinterpret_cast<DRIVER_INFO_3W*>(buffer.data())->pName);
}

BOOL CopyPageDevModeOut(const DOCUMENTPAGEDATA& data) {
    return CopyDevModeOut(data.devMode, data.pdmOut, data.cbOut);
}

CommonPropertySheetLibrary& CpsuiLibrary() { return g_cpsui; }

// Skipping LoadLibraryW when the module is already held means this table takes one reference,
// which the single FreeLibrary in UnloadCpsuiLibrary balances. After a FALSE the handle and the
// pointers found so far stay, and a later call looks up only the missing ones.
BOOL LoadCpsuiLibrary() {
    if (!g_cpsui.hModule) g_cpsui.hModule = LoadLibraryW(u"compstui.dll");
    if (!g_cpsui.hModule) return FALSE;
    if (!g_cpsui.pfnCommonPropertySheetUIW)
        g_cpsui.pfnCommonPropertySheetUIW =
            Lookup<PFN_CommonPropertySheetUIW>(g_cpsui.hModule, "CommonPropertySheetUIW");
    if (!g_cpsui.pfnGetCPSUIUserData)
        g_cpsui.pfnGetCPSUIUserData =
            Lookup<PFN_GetCPSUIUserData>(g_cpsui.hModule, "GetCPSUIUserData");
    if (!g_cpsui.pfnSetCPSUIUserData)
        g_cpsui.pfnSetCPSUIUserData =
            Lookup<PFN_SetCPSUIUserData>(g_cpsui.hModule, "SetCPSUIUserData");
    return g_cpsui.pfnCommonPropertySheetUIW && g_cpsui.pfnGetCPSUIUserData &&
           g_cpsui.pfnSetCPSUIUserData;
}

void UnloadCpsuiLibrary() {
    if (g_cpsui.hModule) FreeLibrary(g_cpsui.hModule);
    g_cpsui = CommonPropertySheetLibrary{};
}

DWORD ReadPrinterDataText(HANDLE hPrinter, LPCWSTR valueName, DWORD cbStored, LPWSTR out,
                          DWORD cchOut) {
    if (!out || cchOut == 0) return ERROR_INVALID_PARAMETER;
    // Done before the read, so that a failing GetPrinterDataW leaves an empty string in the
    // output.
    out[0] = 0;
    std::vector<BYTE> bytes(cbStored);
    DWORD type = 0, needed = 0;
    DWORD rc = GetPrinterDataW(hPrinter, const_cast<LPWSTR>(valueName), &type, bytes.data(),
                               cbStored, &needed);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD length = needed < cbStored ? needed : cbStored;
    // The stored value need not hold a NUL; without one, all of its bytes count. Bytes "AB", NUL,
    // "C" give a length of 2.
    const void* nul = std::memchr(bytes.data(), 0, length);
    if (nul) length = static_cast<DWORD>(static_cast<const BYTE*>(nul) - bytes.data());
    // MultiByteToWideChar rejects a length of 0, and the output is already empty.
    if (length == 0) return ERROR_SUCCESS;
    // Converted into room of its own, then cut, so a short buffer still gets text.
    std::vector<WCHAR> wide(length);
    // Each wide character comes from at least one stored byte, so room for length characters is
    // enough. A failed conversion gives 0 and ends as empty text with ERROR_SUCCESS.
    int chars =
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes.data()),
                            static_cast<int>(length), wide.data(), static_cast<int>(length));
    DWORD keep = chars > 0 ? static_cast<DWORD>(chars) : 0;
    // One place is kept for the terminator: ten characters into a cchOut of 8 keep seven, with the
    // NUL at index 7.
    if (keep > cchOut - 1) keep = cchOut - 1;
    std::memcpy(out, wide.data(), keep * sizeof(WCHAR));
    out[keep] = 0;
    return ERROR_SUCCESS;
}

// ---- the entry points ----------------------------------------------------------------

extern "C" PLATFORM_API BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason,
                                            LPVOID /*pReserved*/) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        g_hModule = hInstance;
        if (SelectUiLanguage) SelectUiLanguage(hInstance);
    }
    return TRUE;
}

// Packs the arguments into a header and lets DrvDocumentPropertySheets do the work, either
// directly with a null sheet info or through CommonPropertySheetUIW when DM_IN_PROMPT asks for a
// dialog. The header lives on this stack, which works because the sheet call returns only after
// the sheet has closed.
LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pszPrinterName,
                                  PDEVMODEW pdmOutput, PDEVMODEW pdmInput, DWORD fMode) {
    if (fMode == 0) return sizeof(PIVDEVMODE);
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof(header);
    header.hPrinter = hPrinter;
    header.pszPrinterName = pszPrinterName;
    header.pdmIn = pdmInput;
    header.pdmOut = pdmOutput;
    // This call carries no size: the caller sized its output from the answer to mode 0.
    header.cbOut = sizeof(PIVDEVMODE);
    header.fMode = fMode;
    if (!(fMode & DM_IN_PROMPT))
        return DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header));

    HMODULE library = LoadLibraryW(u"compstui.dll");
    if (!library) return -1;
    auto sheet = Lookup<PFN_CommonPropertySheetUIW>(library, "CommonPropertySheetUIW");
    DWORD result = 0;
    LONG rc = -1;
    if (sheet) {
        // The sheet's Result lands here: 1 if the page was applied and 0 if not, as set at
        // DESTROY. It starts at 0, so a sheet that writes nothing counts as cancelled.
        sheet(hWnd, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result);
        rc = result ? IDOK : IDCANCEL;
    } else {
        SetLastError(ERROR_PROC_NOT_FOUND);
    }
    FreeLibrary(library);
    return rc;
}

namespace {

LONG DocumentSheetWithoutUi(PDOCUMENTPROPERTYHEADER header) {
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Kept before cbOut is overwritten with the size the driver needs, since the copy below must
    // respect the room the caller really has.
    const DWORD cbGiven = header->cbOut;
    header->cbOut = sizeof(PIVDEVMODE);
    if (header->fMode == 0) return sizeof(PIVDEVMODE);
    PIVDEVMODE dm;
    // The printer's own settings are the base and the caller's input goes over them. Both mode
    // bits may be set in one call, so the merge has to come before the copy to the output.
    LoadPrinterDevMode(header->hPrinter, &dm, FALSE);
    if ((header->fMode & DM_IN_BUFFER) && header->pdmIn) MergeDevMode(&dm, header->pdmIn);
    if ((header->fMode & DM_OUT_BUFFER) && header->pdmOut &&
        !CopyDevModeOut(dm, header->pdmOut, cbGiven)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return -1;
    }
    SetLastError(ERROR_SUCCESS);
    return 1;
}

// Builds the page data, adds the page to the sheet and hands the data over through info->UserData.
// Until that last step the unique_ptr frees it on every failing return.
LONG DocumentSheetInit(PPROPSHEETUI_INFO info, PDOCUMENTPROPERTYHEADER header,
                       const PIVDEVMODE& loaded) {
    if (!LoadCpsuiLibrary()) return -1;
    auto data = std::make_unique<DOCUMENTPAGEDATA>();
    std::memset(data.get(), 0, sizeof(DOCUMENTPAGEDATA));
    data->devMode = loaded;
    data->hPrinter = header->hPrinter;
    PutSlot(data->szPrinterName, CCHDEVICENAME, header->pszPrinterName);
    data->hModule = g_hModule;
    data->bNoPermission = (header->fMode & DM_NOPERMISSION) ? TRUE : FALSE;
    data->pdmOut = header->pdmOut;
    data->cbOut = header->cbOut;
    if ((header->fMode & DM_IN_BUFFER) && header->pdmIn)
        MergeDevMode(&data->devMode, header->pdmIn);
    // Written before any editing, so a cancelled sheet leaves the caller with the loaded settings
    // merged with its input.
    if ((header->fMode & DM_OUT_BUFFER) && header->pdmOut) CopyPageDevModeOut(*data);

    HPROPSHEETPAGE page = CreateDocumentPage ? CreateDocumentPage(data.get()) : nullptr;
    if (!page) return -1;
    if (!info->pfnComPropSheet ||
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                              reinterpret_cast<LPARAM>(page), 0) <= 0) {
        // The sheet owns the page only once it has been added; after a refusal it must be
        // destroyed here.
        DestroyPropertySheetPage(page);
        return -1;
    }
    // From here UserData holds the owning pointer, and DESTROY deletes it; the page keeps a plain
    // pointer to the same data.
    info->UserData = reinterpret_cast<ULONG_PTR>(data.release());
    info->Result = 0;
    return 1;
}

}  // namespace

// Called by the common property-sheet library with a reason for each stage of the sheet and the
// DOCUMENTPROPERTYHEADER in lParamInit. With no info it does the job without a dialog and takes
// the header from lParam instead.
LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    if (!pPSUIInfo)
        return DocumentSheetWithoutUi(reinterpret_cast<PDOCUMENTPROPERTYHEADER>(lParam));

    auto* header = reinterpret_cast<PDOCUMENTPROPERTYHEADER>(pPSUIInfo->lParamInit);
    if (!header) return -1;
    PIVDEVMODE loaded;
    LoadPrinterDevMode(header->hPrinter, &loaded, FALSE);
    auto* data = reinterpret_cast<DOCUMENTPAGEDATA*>(pPSUIInfo->UserData);

    switch (pPSUIInfo->Reason) {
        case PROPSHEETUI_REASON_INIT:
            return DocumentSheetInit(pPSUIInfo, header, loaded);
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* infoHeader = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
            if (!infoHeader) return -1;
            infoHeader->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
            infoHeader->pTitle = header->pszPrinterName;
            infoHeader->hInst = g_hModule;
            infoHeader->IconID = IDI_CPSUI_PRINTER;
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT: {
            auto* result = reinterpret_cast<PSETRESULT_INFO>(lParam);
            if (!result) return -1;
            if (result->Result == CPSUI_OK && data) CopyPageDevModeOut(*data);
            pPSUIInfo->Result = static_cast<ULONG_PTR>(result->Result);
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY:
            if (data) {
                if (data->bApplied) {
                    data->devMode.dm.dmFields = kDevModeFields;
                    CopyPageDevModeOut(*data);
                    if (pPSUIInfo->pfnComPropSheet)
                        pPSUIInfo->pfnComPropSheet(
                            pPSUIInfo->hComPropSheet, CPSFUNC_SET_RESULT,
                            reinterpret_cast<LPARAM>(pPSUIInfo->hComPropSheet), CPSUI_OK);
                }
                // Read while data still exists; it becomes the result that DrvDocumentProperties
                // turns into IDOK or IDCANCEL.
                pPSUIInfo->Result = data->bApplied ? 1 : 0;
                delete data;
            }
            pPSUIInfo->UserData = 0;
            UnloadCpsuiLibrary();
            return 1;
        default:
            return -1;
    }
}

BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                              PLONG pcbNeeded, DWORD fMode) {
    constexpr LONG kSize = sizeof(PIVDEVMODE);
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (fMode) {
        case CDM_CONVERT: {
            if (pdmIn && *pcbNeeded < kSize) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return FALSE;
            }
            PIVDEVMODE input;
            if (!pdmIn || !pdmOut || !ReadDevMode(pdmIn, &input)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            DoCorrectDevMode(&input);
            // The output holds *pcbNeeded bytes, at least the driver's whole layout.
            MergeDevMode(reinterpret_cast<PIVDEVMODE*>(pdmOut), input);
            *pcbNeeded = kSize;
            return TRUE;
        }
        case CDM_CONVERT351:
        case CDM_DRIVER_DEFAULT: {
            // Checked ahead of pdmOut so that a caller can ask for the size with a null buffer: a
            // *pcbNeeded of 0 comes back as sizeof(PIVDEVMODE) with ERROR_INSUFFICIENT_BUFFER.
            if (*pcbNeeded < kSize) {
                *pcbNeeded = kSize;
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return FALSE;
            }
            if (!pdmOut) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            *pcbNeeded = kSize;
            PRINTER_DEFAULTSW defaults{};
            defaults.pDatatype = const_cast<LPWSTR>(u"RAW");
            defaults.DesiredAccess = PRINTER_ACCESS_USE;
            // Opened only to prove that the name belongs to a printer that can be opened; the
            // defaults themselves do not come from it. The handle closes at the end of the case.
            OwnedPrinter printer(pPrinterName, &defaults);
            if (!printer.get()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            PIVDEVMODE dm;
            FillDefaultDevMode(&dm, nullptr);
            SetDeviceName(&dm.dm, pPrinterName, true);
            std::memcpy(pdmOut, &dm, sizeof(dm));
            return TRUE;
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}

BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
    if (!pDQPInfo || pDQPInfo->Level != 1) return FALSE;
    if (!pDQPInfo->pDevMode) return TRUE;
    PIVDEVMODE loaded, given;
    LoadPrinterDevMode(pDQPInfo->hPrinter, &loaded, FALSE);
    LPCWSTR message = nullptr;
    // The tests run in this order because given is filled only after CheckDevMode has accepted the
    // caller's mode. A mode that also marks DM_COPIES, 0x00010503, leaves 0x100 after the mask and
    // gets the second message.
    if (!CheckDevMode(pDQPInfo->pDevMode, &loaded.dm) || !ReadDevMode(pDQPInfo->pDevMode, &given))
        message = u"This is not my DEVMODE!";
    else if (given.dm.dmFields & ~kQueryFields)
        message = u"Invalidate DEVMODE parameters.";
    else if (given.dm.dmPrintQuality != kResolution)
        message = u"Invalidate Resolution!";
    if (message && pDQPInfo->pszErrorStr) {
        DWORD length = static_cast<DWORD>(lstrlenW(message));
        // Strictly less, to leave room for the terminator: the 22 characters of the resolution
        // message need a buffer of 23.
        if (length < pDQPInfo->cchErrorStr) {
            std::memcpy(pDQPInfo->pszErrorStr, message, (length + 1) * sizeof(WCHAR));
            pDQPInfo->cchNeeded = length;
        }
    }
    return TRUE;
}

// Answers from the printer's own settings, or from the caller's device mode when CheckDevMode
// accepts it. For the list capabilities the return is the number of entries, and a null pvOutput
// asks for that number alone, so callers can size the array first.
DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR /*pDeviceName*/, WORD iDevCap,
                                   VOID* pvOutput, PDEVMODEW pDevMode) {
    PIVDEVMODE inUse;
    LoadPrinterDevMode(hPrinter, &inUse, FALSE);
    if (pDevMode && CheckDevMode(pDevMode, &inUse.dm)) ReadDevMode(pDevMode, &inUse);
    const DEVMODEW& dm = inUse.dm;
    std::unique_ptr<CMotif> motif = CMotif::ForModel(GetVeskModel(hPrinter));

    DWORD answer = 0;
    switch (iDevCap) {
        case DC_FIELDS:
            answer = dm.dmFields;
            break;
        case DC_PAPERS:
            answer = kPrintModeCount;
            if (auto* out = static_cast<WORD*>(pvOutput)) {
                for (int i = 0; i < kPrintModeCount; ++i)
                    out[i] = static_cast<WORD>(PS_6_4_IN_BORDERLESS + i);
            }
            break;
        case DC_PAPERSIZE:
            answer = kPrintModeCount;
            if (auto* out = static_cast<POINT*>(pvOutput)) {
                // A margin the caller left out of range must not reach the geometry.
                WORD margin = GeometryMargin(inUse);
                for (int i = 0; i < kPrintModeCount; ++i)
                    out[i] =
                        PrintModeSize(*motif, static_cast<short>(PS_6_4_IN_BORDERLESS + i), margin);
            }
            break;
        case DC_PAPERNAMES:
        case DC_MEDIAREADY:
            answer = kPrintModeCount;
            if (auto* out = static_cast<WCHAR*>(pvOutput)) {
                for (int i = 0; i < kPrintModeCount; ++i)
                    PutSlot(out + i * kPaperNameChars, kPaperNameChars,
                            ResourceText(kRowFirstPrintModeName + i));
            }
            break;
        case DC_MINEXTENT:
        case DC_MAXEXTENT: {
            // The twenty-picture mode stands for the smallest extent and the borderless one for
            // the largest. Width goes into the low word and length into the high word, in tenths
            // of a millimetre.
            POINT size = PrintModeSize(
                *motif, iDevCap == DC_MINEXTENT ? PS_6_4_IN_20_PICTURES : PS_6_4_IN_BORDERLESS,
                GeometryMargin(inUse));
            answer = static_cast<DWORD>(MAKELONG(size.x, size.y));
            break;
        }
        case DC_BINS:
            answer = 1;
            if (auto* out = static_cast<WORD*>(pvOutput)) out[0] = DMBIN_CASSETTE;
            break;
        case DC_BINNAMES:
            answer = 1;
            if (auto* out = static_cast<WCHAR*>(pvOutput))
                PutSlot(out, kBinNameChars, ResourceText(kRowBinName));
            break;
        case DC_ENUMRESOLUTIONS:
            answer = 1;
            // A resolution entry is a pair of LONGs, horizontal then vertical, so one entry fills
            // two elements.
            if (auto* out = static_cast<LONG*>(pvOutput)) out[0] = out[1] = kResolution;
            break;
        case DC_SIZE:
            answer = dm.dmSize;
            break;
        case DC_EXTRA:
            answer = dm.dmDriverExtra;
            break;
        case DC_VERSION:
            answer = dm.dmSpecVersion;
            break;
        case DC_DRIVER:
            answer = dm.dmDriverVersion;
            break;
        case DC_COPIES:
            answer = kMaxCopies;
            break;
        case DC_ORIENTATION:
            answer = 90;
            break;
        case DC_TRUETYPE:
            answer = 1;
            break;
        case DC_PERSONALITY:
            answer = 1;
            if (auto* out = static_cast<WCHAR*>(pvOutput))
                PutSlot(out, kPersonalityChars, u"BITMAP");
            break;
        case DC_PRINTRATE:
        case DC_PRINTRATEUNIT:
        case DC_PRINTRATEPPM:
        case DC_COLORDEVICE:
            answer = 1;
            break;
        default:
            answer = 0;
            break;
    }
    // Clears what the calls above can leave behind, such as the ERROR_INSUFFICIENT_BUFFER of the
    // sizing call in GetVeskModel.
    SetLastError(ERROR_SUCCESS);
    return answer;
}

INT WINAPI DrvDocumentEvent(HANDLE /*hPrinter*/, HDC /*hdc*/, INT /*iEsc*/, ULONG /*cbIn*/,
                            PVOID /*pvIn*/, ULONG /*cbOut*/, PVOID /*pvOut*/) {
    return DOCUMENTEVENT_SUCCESS;
}

BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE /*pDriverUpgradeInfo*/) { return Level == 1; }
