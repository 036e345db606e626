/*
 * Decides whether a typed text fits the printer's record and copies it there if it does. The
 * refusal functions only test the text and name a message, while the store functions repeat the
 * length test themselves, so they do not depend on an earlier check. A null text counts as empty.
 */
#include "ParameterRules.h"

#include <cstring>

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool AllHex(LPCSTR text) {
    for (; *text; ++text)
        if (!IsHexDigit(*text)) return false;
    return true;
}

size_t ByteCount(LPCSTR text) { return text ? std::strlen(text) : 0; }

}  // namespace

bool IsBlankText(LPCSTR text) {
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t') return false;
    return true;
}

// The length alone picks the form, and only the hex lengths have their characters checked: "12345"
// is an ASCII key, "12345abcde" a hex key, and "12345abcdg" is invalid.
WepKeyForm ClassifyWepKey(LPCSTR text) {
    switch (ByteCount(text)) {
        case kGlxKey64Size:
            return WepKeyForm::Ascii64;
        case kGlxKey128Size:
            return WepKeyForm::Ascii128;
        case 2 * kGlxKey64Size:
            return AllHex(text) ? WepKeyForm::Hex64 : WepKeyForm::Invalid;
        case 2 * kGlxKey128Size:
            return AllHex(text) ? WepKeyForm::Hex128 : WepKeyForm::Invalid;
        default:
            return WepKeyForm::Invalid;
    }
}

BYTE WepKeySizeOf(WepKeyForm form) {
    switch (form) {
        case WepKeyForm::Ascii64:
        case WepKeyForm::Hex64:
            return GLX_WEP_64;
        case WepKeyForm::Ascii128:
        case WepKeyForm::Hex128:
            return GLX_WEP_128;
        default:
            return 0;
    }
}

bool SsidFits(LPCSTR ssid) { return ByteCount(ssid) <= kGlxSsidSize; }

BOOL StoreSsid(GlxParam& record, LPCSTR ssid) {
    if (!SsidFits(ssid)) return FALSE;
    // Clears the whole field first; otherwise "abc" stored over "network" would read "abcwork".
    std::memset(record.wifiSSID, 0, kGlxSsidSize);
    std::memcpy(record.wifiSSID, ssid ? ssid : "", ByteCount(ssid));
    return TRUE;
}

bool NetbiosNameFits(LPCSTR name) { return ByteCount(name) < kGlxNetbiosSize; }

BOOL StoreNetbiosName(char (&field)[kGlxNetbiosSize], LPCSTR name) {
    if (!NetbiosNameFits(name)) return FALSE;
    std::memset(field, 0, kGlxNetbiosSize);
    std::memcpy(field, name ? name : "", ByteCount(name));
    return TRUE;
}

LPCSTR SsidRefusal(LPCSTR ssid) {
    // Tested before the length, so 40 spaces are reported as empty, not as too long.
    if (IsBlankText(ssid)) return "IDS_EMPTY_SSID";
    return SsidFits(ssid) ? nullptr : "IDS_SSID_TOO_LONG";
}

LPCSTR WepKeyRefusal(LPCSTR key, bool blankRefused) {
    if (blankRefused && IsBlankText(key)) return "IDS_EMPTY_KEY";
    // An empty key is refused here even when blanks are allowed, since length 0 is no key form;
    // five spaces then pass as an ASCII key.
    return ClassifyWepKey(key) == WepKeyForm::Invalid ? "IDS_INVALID_KEY" : nullptr;
}

LPCSTR NetbiosNameRefusal(LPCSTR name, bool blankRefused) {
    if (blankRefused && IsBlankText(name)) return "IDS_EMPTY_FIELD";
    return NetbiosNameFits(name) ? nullptr : "IDS_NETBIOS_TOO_LONG";
}
