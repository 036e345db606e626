/*
 * Builds, reads, corrects, merges and stores the driver's device mode. Input from outside goes
 * through ReadDevMode, which copies it into a full-size PIVDEVMODE with the absent parts zeroed,
 * and the merge works on that copy. The merge corrects its target but not the values it takes from
 * the source, so LoadPrinterDevMode and USaveDevMode correct the source first. The former lays the
 * printer's settings over the defaults, the latter lays the caller's settings over the printer's.
 * Both get the printer's record from ReadPrinter, whose buffer must outlive every use of the
 * record.
 */
#include "DevMode.h"

#include <cstring>
#include <vector>

namespace {

// Up to and including dmFields, 72 + 4 = 76 bytes; a shorter device mode could not say which of
// its fields are set.
constexpr size_t kHeaderSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
// A printer record larger than this is not a printer record.
constexpr DWORD kMaxPrinterInfo = 1u << 20;

// The device name as a terminated text, whether or not the caller terminated it.
void DeviceNameOf(const DEVMODEW& dm, WCHAR (&name)[CCHDEVICENAME + 1]) {
    std::memcpy(name, dm.dmDeviceName, sizeof(dm.dmDeviceName));
    // All 32 characters of the field may be in use, so the terminator needs a 33rd.
    name[CCHDEVICENAME] = 0;
}

// Reads the printer's level-2 record into `buffer`; null when it cannot be read.
PRINTER_INFO_2W* ReadPrinter(HANDLE hPrinter, std::vector<BYTE>& buffer) {
    DWORD needed = 0;
    // Asking without a buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and give the
    // size; any other outcome counts as unreadable.
    if (GetPrinterW(hPrinter, 2, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0 || needed > kMaxPrinterInfo)
        return nullptr;
    // A little room beyond what was asked, as a record may grow between the calls.
    buffer.assign(needed + 4, 0);
    if (!GetPrinterW(hPrinter, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
        return nullptr;
    // The record's strings and its pDevMode point into this same buffer, so they end with it.
    return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
}

}  // namespace

void SetDeviceName(DEVMODEW* pdm, LPCWSTR printerName, bool atComma) {
    std::memset(pdm->dmDeviceName, 0, sizeof(pdm->dmDeviceName));
    if (!printerName) return;
    // Stops after 31 characters, so the zero fill above leaves a terminator. With atComma,
    // "Office,LPT1" becomes "Office".
    for (int i = 0; i < CCHDEVICENAME - 1 && printerName[i]; ++i) {
        if (atComma && printerName[i] == u',') break;
        pdm->dmDeviceName[i] = printerName[i];
    }
}

void FillDefaultDevMode(PIVDEVMODE* pdm, LPCWSTR printerName) {
    std::memset(pdm, 0, sizeof(*pdm));
    DEVMODEW& dm = pdm->dm;
    SetDeviceName(&dm, printerName);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmDriverVersion = kDriverVersion;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = kDriverExtra;
    dm.dmFields = kDevModeFields;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = 257;
    dm.dmCopies = 1;
    dm.dmDefaultSource = DMBIN_CASSETTE;
    dm.dmPrintQuality = kResolution;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmTTOption = DMTT_BITMAP;
    dm.dmMediaType = DMMEDIA_STANDARD;
    pdm->wMargin = kDefaultMargin;
}

// For dmSize 88, dmCopies (offset 86, 2 bytes) ends at 88 and is present; dmPrintQuality (offset
// 90) ends at 92 and is absent.
bool HasField(const DEVMODEW& dm, size_t offset, size_t size) { return offset + size <= dm.dmSize; }

BOOL ReadDevMode(const DEVMODEW* pdmIn, PIVDEVMODE* out) {
    std::memset(out, 0, sizeof(*out));
    if (!pdmIn || pdmIn->dmSize < kHeaderSize) return FALSE;
    size_t publicBytes = pdmIn->dmSize < sizeof(DEVMODEW) ? pdmIn->dmSize : sizeof(DEVMODEW);
    std::memcpy(&out->dm, pdmIn, publicBytes);
    if (pdmIn->dmDriverExtra == kDriverExtra) {
        // The driver's data starts at the caller's own dmSize: with a dmSize of 188 the margin is
        // read at offset 188 but lands at 220 in the copy.
        const BYTE* extra = reinterpret_cast<const BYTE*>(pdmIn) + pdmIn->dmSize;
        std::memcpy(&out->wMargin, extra, sizeof(out->wMargin));
    }
    return TRUE;
}

BOOL CheckDevMode(const DEVMODEW* pdm, const DEVMODEW* pdmRef) {
    if (!pdm || !pdmRef || pdm->dmSize < kHeaderSize) return FALSE;
    WCHAR name[CCHDEVICENAME + 1], ref[CCHDEVICENAME + 1];
    DeviceNameOf(*pdm, name);
    DeviceNameOf(*pdmRef, ref);
    return lstrcmpiW(name, ref) == 0 && pdm->dmDriverVersion <= kDriverVersion &&
           pdm->dmSpecVersion == DM_SPECVERSION && pdm->dmDriverExtra == kDriverExtra;
}

void DoCorrectDevMode(PIVDEVMODE* pdm) {
    if (!pdm) return;
    DEVMODEW& dm = pdm->dm;
    // Copies go to the nearer limit (0 becomes 1, 50 becomes 20), while a paper size or margin out
    // of range goes to its default (margin 100 becomes 24).
    if (dm.dmCopies < kMinCopies) dm.dmCopies = kMinCopies;
    if (dm.dmCopies > kMaxCopies) dm.dmCopies = kMaxCopies;
    if (dm.dmMediaType != DMMEDIA_STANDARD) dm.dmMediaType = DMMEDIA_STANDARD;
    if (dm.dmPaperSize < 257 || dm.dmPaperSize > 262) dm.dmPaperSize = 257;
    dm.dmPrintQuality = kResolution;
    dm.dmDefaultSource = DMBIN_CASSETTE;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmTTOption = DMTT_BITMAP;
    if (pdm->wMargin < kMinMargin || pdm->wMargin > kMaxMargin) pdm->wMargin = kDefaultMargin;
    // A corrected device mode names every field the driver keeps, so when it is a merge source
    // only its dmSize still holds fields back.
    dm.dmFields = kDevModeFields;
}

void MergeDevMode(PIVDEVMODE* pdmTarget, const DEVMODEW* pdmSource) {
    PIVDEVMODE source;
    if (!ReadDevMode(pdmSource, &source)) {
        // Without a readable source the target still comes out corrected, as it does with one.
        if (pdmTarget) DoCorrectDevMode(pdmTarget);
        return;
    }
    MergeDevMode(pdmTarget, source);
}

void MergeDevMode(PIVDEVMODE* pdmTarget, const PIVDEVMODE& source) {
    if (!pdmTarget) return;
    DoCorrectDevMode(pdmTarget);
    if (source.dm.dmDriverExtra != kDriverExtra) return;
    if (source.wMargin >= kMinMargin && source.wMargin <= kMaxMargin)
        pdmTarget->wMargin = source.wMargin;

    DEVMODEW& to = pdmTarget->dm;
    const DEVMODEW& from = source.dm;
    struct Field {
        DWORD flag;
        size_t offset;
        short DEVMODEW::*member;
    };
    // Default source and media type are not listed, as correction allows only one value for each.
    static const Field kFields[] = {
        {DM_COPIES, offsetof(DEVMODEW, dmCopies), &DEVMODEW::dmCopies},
        {DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation), &DEVMODEW::dmOrientation},
        {DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize), &DEVMODEW::dmPaperSize},
        {DM_PRINTQUALITY, offsetof(DEVMODEW, dmPrintQuality), &DEVMODEW::dmPrintQuality},
        {DM_COLOR, offsetof(DEVMODEW, dmColor), &DEVMODEW::dmColor},
        {DM_TTOPTION, offsetof(DEVMODEW, dmTTOption), &DEVMODEW::dmTTOption},
    };
    for (const Field& field : kFields) {
        // The flag alone is not enough: a field beyond dmSize is zero in the copy and would
        // overwrite a good value in the target.
        if (!(from.dmFields & field.flag) || !HasField(from, field.offset, sizeof(short))) continue;
        to.*field.member = from.*field.member;
        to.dmFields |= field.flag;
    }
}

WORD GeometryMargin(const PIVDEVMODE& dm) {
    return dm.wMargin >= kMinMargin && dm.wMargin <= kMaxMargin ? dm.wMargin : kDefaultMargin;
}

BOOL LoadPrinterDevMode(HANDLE hPrinter, PIVDEVMODE* pdm, BOOL defaultsOnly) {
    FillDefaultDevMode(pdm, nullptr);
    if (defaultsOnly) return TRUE;
    std::vector<BYTE> buffer;
    PRINTER_INFO_2W* info = ReadPrinter(hPrinter, buffer);
    // The defaults stand when the printer cannot be read, with an empty device name.
    if (!info) return TRUE;
    if (info->pDevMode) {
        PIVDEVMODE printer;
        if (ReadDevMode(info->pDevMode, &printer)) {
            DoCorrectDevMode(&printer);
            MergeDevMode(pdm, printer);
        }
    }
    SetDeviceName(&pdm->dm, info->pPrinterName);
    return TRUE;
}

BOOL USaveDevMode(HANDLE hPrinter, PIVDEVMODE* pdm) {
    DoCorrectDevMode(pdm);
    std::vector<BYTE> buffer;
    PRINTER_INFO_2W* info = ReadPrinter(hPrinter, buffer);
    if (!info) return FALSE;
    SetDeviceName(&pdm->dm, info->pPrinterName);
    PIVDEVMODE printer;
    // A printer without a readable device mode starts from the caller's. Otherwise what the merge
    // does not carry, such as the device name, stays the printer's.
    if (!ReadDevMode(info->pDevMode, &printer)) printer = *pdm;
    // What is stored is the driver's whole layout, whatever size the printer's had.
    printer.dm.dmSize = sizeof(DEVMODEW);
    printer.dm.dmDriverExtra = kDriverExtra;
    MergeDevMode(&printer, *pdm);
    // The record now points at a local, which has to live until SetPrinterW returns.
    info->pDevMode = &printer.dm;
    return SetPrinterW(hPrinter, 2, buffer.data(), 0);
}

BOOL CopyDevModeOut(const PIVDEVMODE& dm, PDEVMODEW pdmOut, DWORD cbOut) {
    // All 224 bytes or nothing: a buffer of 220, enough for the public part alone, is left
    // untouched.
    if (!pdmOut || cbOut < sizeof(PIVDEVMODE)) return FALSE;
    std::memcpy(pdmOut, &dm, sizeof(PIVDEVMODE));
    return TRUE;
}
