// The window side of Ctrlvane, the maker's control library: its window classes,
// the progress bar's extra messages and style bits. Dialog templates name these
// classes for the controls that the framework classes of Label.h and
// ProgressCtrlX.h then join with SubclassDlgItem.
#pragma once

#include "commctrl.h"

// A text label, drawn as a static control.
#define CTRLVANE_LABEL_CLASSW u"CtrlvaneLabel"
// A label of the "tova" look: a label set apart as the message of a waiting dialog.
#define CTRLVANE_TOVALABEL_CLASSW u"CtrlvaneTovaLabel"
// A progress bar that fills with a gradient of colours, or runs a band along it.
#define CTRLVANE_PROGRESSX_CLASSW u"CtrlvaneProgressX"

// Progress-bar style bits of the library's own (the low bits are the common
// progress styles):
// PBSX_GRADIENT: the filled part shades through the gradient colours.
// In the program's width, for CreateWindowEx and dialog templates.
#ifdef UNICODE
#define CTRLVANE_LABEL_CLASS CTRLVANE_LABEL_CLASSW
#define CTRLVANE_TOVALABEL_CLASS CTRLVANE_TOVALABEL_CLASSW
#define CTRLVANE_PROGRESSX_CLASS CTRLVANE_PROGRESSX_CLASSW
#else
#define CTRLVANE_LABEL_CLASS "CtrlvaneLabel"
#define CTRLVANE_TOVALABEL_CLASS "CtrlvaneTovaLabel"
#define CTRLVANE_PROGRESSX_CLASS "CtrlvaneProgressX"
#endif

#define PBSX_GRADIENT 0x2000
// PBSX_BAND: only a band of the band width ending at the position is filled, and
// the position may run past the upper limit by that width, so the band leaves the
// bar at its end.
#define PBSX_BAND 0x8000

// Messages of the library's progress bar, beyond the common progress messages.
// wParam: the number of colours (at most PBMX_MAX_COLORS), lParam: const COLORREF*.
#define PBMX_SETGRADIENT (WM_USER + 0x300)
// wParam: the room of the buffer in colours, lParam: COLORREF*; answers the count.
#define PBMX_GETGRADIENT (WM_USER + 0x301)
// wParam: the band width in units of the range (not negative); answers the previous one.
#define PBMX_SETBANDWIDTH (WM_USER + 0x302)
#define PBMX_GETBANDWIDTH (WM_USER + 0x303)
#define PBMX_MAX_COLORS 16
