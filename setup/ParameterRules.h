// What the parameter pages accept from the user before anything goes into the
// printer's record: blank texts, the SSID and NetBIOS fields' byte limits and the
// WEP key forms the printer knows. Texts are the pages' 8-bit text, so a limit
// counts the bytes the record would hold.
#pragma once

#include <afx.h>

#include "GlxParam.h"

// Empty, or only blanks (spaces and tabs).
bool IsBlankText(LPCSTR text);

// A WEP key text as the printer can take it: 5 or 13 characters (ASCII), or 10 or
// 26 hexadecimal digits.
enum class WepKeyForm { Invalid, Ascii64, Hex64, Ascii128, Hex128 };
WepKeyForm ClassifyWepKey(LPCSTR text);
// 2 (64-bit) or 3 (128-bit) for a valid key; 0 for an invalid one.
BYTE WepKeySizeOf(WepKeyForm form);

// The SSID field holds up to 32 bytes; a full field has no terminator.
bool SsidFits(LPCSTR ssid);
// Copies the SSID zero-padded into the record; FALSE, with the record unchanged,
// when it does not fit.
BOOL StoreSsid(GlxParam& record, LPCSTR ssid);

// A name typed by the user must leave room for the field's terminator: at most 15
// bytes.
bool NetbiosNameFits(LPCSTR name);
// Copies the name zero-padded into a NetBIOS field; FALSE, with the field
// unchanged, when it does not fit.
BOOL StoreNetbiosName(char (&field)[kGlxNetbiosSize], LPCSTR name);

// The message key of a page's refusal, or null when the text is accepted.
// An SSID: blank ("IDS_EMPTY_SSID") or over 32 bytes ("IDS_SSID_TOO_LONG").
LPCSTR SsidRefusal(LPCSTR ssid);
// A WEP key with WEP chosen: blank, where the page asks for one
// ("IDS_EMPTY_KEY"), or not a form the printer takes ("IDS_INVALID_KEY").
LPCSTR WepKeyRefusal(LPCSTR key, bool blankRefused);
// A NetBIOS name in an enabled field: blank, where the page asks for one
// ("IDS_EMPTY_FIELD"), or 16 bytes or more ("IDS_NETBIOS_TOO_LONG").
LPCSTR NetbiosNameRefusal(LPCSTR name, bool blankRefused);
