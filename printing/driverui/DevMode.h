// The driver's private device mode: the wide public DEVMODE followed by the
// driver's four bytes (the white margin), with its defaults, check, correction
// and merge, and how it is read from and written to the printer.
//
// A device mode from a caller is read only within the sizes it declares: public
// fields that lie beyond its dmSize are taken as absent, and the driver's data
// (which follows the public part, at dmSize) only when dmDriverExtra is ours.
#pragma once

#include <windows.h>
#include <winddiui.h>

#include <cstddef>

struct PIVDEVMODE {
    DEVMODEW dm;
    WORD wMargin;  // white margin of the multi-picture modes, dots at 300 dpi
    WORD wReserved;
};
static_assert(sizeof(PIVDEVMODE) == 224);
static_assert(offsetof(PIVDEVMODE, wMargin) == 220);

inline constexpr WORD kDriverExtra = 4;
inline constexpr WORD kDriverVersion = 0x0300;
inline constexpr DWORD kDevModeFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES |
                                        DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR |
                                        DM_TTOPTION | DM_MEDIATYPE;
static_assert(kDevModeFields == 0x02004F03);
inline constexpr short kMinCopies = 1, kMaxCopies = 20;
inline constexpr WORD kMinMargin = 12, kMaxMargin = 96, kDefaultMargin = 24;
inline constexpr short kResolution = 300;

// The default device mode; the device name is the printer's, cut to 31 characters.
void FillDefaultDevMode(PIVDEVMODE* pdm, LPCWSTR printerName);
// Sets dmDeviceName from a printer name: at most 31 characters, and with `atComma`
// only the part before the first comma.
void SetDeviceName(DEVMODEW* pdm, LPCWSTR printerName, bool atComma = false);

// Copies a caller's device mode into `out` within its declared sizes: public
// bytes beyond dmSize and a driver margin it does not carry read as zero. The
// declared dmSize and dmDriverExtra are kept. FALSE (and `out` zeroed) when the
// device mode is null or too short to hold even its own header.
BOOL ReadDevMode(const DEVMODEW* pdmIn, PIVDEVMODE* out);
// TRUE when a public field of `size` bytes at `offset` lies within dmSize.
bool HasField(const DEVMODEW& dm, size_t offset, size_t size);

// TRUE when the device mode is this driver's for the same printer.
BOOL CheckDevMode(const DEVMODEW* pdm, const DEVMODEW* pdmRef);
// Brings every field the driver keeps into its range.
void DoCorrectDevMode(PIVDEVMODE* pdm);
// Corrects the target, then takes the source's fields that its dmFields names.
void MergeDevMode(PIVDEVMODE* pdmTarget, const DEVMODEW* pdmSource);
// The same with a source already read (ReadDevMode), its declared sizes kept.
void MergeDevMode(PIVDEVMODE* pdmTarget, const PIVDEVMODE& source);
// The margin for the page geometry: the device mode's own when within range,
// else the default.
WORD GeometryMargin(const PIVDEVMODE& dm);

// The printer's device mode: the defaults, with the printer's own settings merged
// in unless only the defaults are asked for. Succeeds in every case.
BOOL LoadPrinterDevMode(HANDLE hPrinter, PIVDEVMODE* pdm, BOOL defaultsOnly);
// Corrects `pdm`, names it after the printer, and stores it merged into the
// printer's settings.
BOOL USaveDevMode(HANDLE hPrinter, PIVDEVMODE* pdm);
// Writes the device mode to a caller's buffer of `cbOut` bytes; nothing when the
// buffer is missing or too small. TRUE when written.
BOOL CopyDevModeOut(const PIVDEVMODE& dm, PDEVMODEW pdmOut, DWORD cbOut);
