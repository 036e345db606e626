// The rich edit control as the suite uses it: a text that is streamed in as plain
// text or as RTF (shown as its plain text), streamed out as plain text, with a
// background colour, an event mask and a text limit.
//
// Where this layer departs from Windows:
// - No character or paragraph formatting is kept: RTF is reduced to its text
//   (paragraphs and line breaks become "\r\n"; font, colour and style tables, and
//   ignorable destinations are dropped). Streaming out in RTF gives plain text.
// - At most 4 MiB are read from one EM_STREAMIN; what follows is left unread.
//   Plain text is read only as far as the text limit can take it.
// - RTF hex escapes use the document's \ansicpg when the layer knows that code page
//   (1252, 28591, 437, 932, UTF-8), else 1252. EM_STREAMOUT returns bytes for a
//   code page, characters for SF_UNICODE.
// - "RichEdit20A" takes window texts as the layer converts them, and ANSI strings
//   in its own messages (EM_REPLACESEL, EM_GETTEXTRANGE, ...).
// - EM_AUTOURLDETECT is accepted and has no effect; there are no OLE objects.
#pragma once

#include "win32/controls.h"
#include "win32/types.h"

#define RICHEDIT_CLASSA "RichEdit20A"
#define RICHEDIT_CLASSW u"RichEdit20W"
#ifdef UNICODE
#define RICHEDIT_CLASS RICHEDIT_CLASSW
#else
#define RICHEDIT_CLASS RICHEDIT_CLASSA
#endif

#ifndef PLATFORM_COLORREF_DEFINED
#define PLATFORM_COLORREF_DEFINED
typedef DWORD COLORREF;
#endif

#define EM_CANPASTE (WM_USER + 50)
#define EM_DISPLAYBAND (WM_USER + 51)
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXLINEFROMCHAR (WM_USER + 54)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_FINDTEXT (WM_USER + 56)
#define EM_FORMATRANGE (WM_USER + 57)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETOLEINTERFACE (WM_USER + 60)
#define EM_GETPARAFORMAT (WM_USER + 61)
#define EM_GETSELTEXT (WM_USER + 62)
#define EM_HIDESELECTION (WM_USER + 63)
#define EM_PASTESPECIAL (WM_USER + 64)
#define EM_REQUESTRESIZE (WM_USER + 65)
#define EM_SELECTIONTYPE (WM_USER + 66)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_SETOLECALLBACK (WM_USER + 70)
#define EM_SETPARAFORMAT (WM_USER + 71)
#define EM_SETTARGETDEVICE (WM_USER + 72)
#define EM_STREAMIN (WM_USER + 73)
#define EM_STREAMOUT (WM_USER + 74)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define EM_AUTOURLDETECT (WM_USER + 91)

// Event mask (EM_SETEVENTMASK).
#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_KEYEVENTS 0x00010000
#define ENM_MOUSEEVENTS 0x00020000
#define ENM_REQUESTRESIZE 0x00040000
#define ENM_SELCHANGE 0x00080000
#define ENM_DROPFILES 0x00100000
#define ENM_PROTECTED 0x00200000
#define ENM_LINK 0x04000000

// Stream formats (EM_STREAMIN, EM_STREAMOUT).
#define SF_TEXT 0x0001
#define SF_RTF 0x0002
#define SF_RTFNOOBJS 0x0003
#define SF_TEXTIZED 0x0004
#define SF_UNICODE 0x0010
#define SF_USECODEPAGE 0x0020
#define SFF_PLAINRTF 0x4000
#define SFF_SELECTION 0x8000

// Called until it returns non-zero (an error, kept in dwError) or gives no bytes.
typedef DWORD(CALLBACK* EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);

typedef struct _editstream {
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
} EDITSTREAM;

typedef struct _charrange {
    LONG cpMin;
    LONG cpMax;
} CHARRANGE;

typedef struct _textrangeA {
    CHARRANGE chrg;
    LPSTR lpstrText;
} TEXTRANGEA;

typedef struct _textrangeW {
    CHARRANGE chrg;
    LPWSTR lpstrText;
} TEXTRANGEW;

#ifdef UNICODE
#define TEXTRANGE TEXTRANGEW
#else
#define TEXTRANGE TEXTRANGEA
#endif
