// The set-up dialog's rich edit filled with RTF text.
#include "RichText.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>

#include "Ostrid.h"

// Hands out the text in the pieces the control asks for, until none remain.
DWORD CALLBACK RichTextStreamCallback(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* given) {
    auto* source = reinterpret_cast<CRichTextSource*>(cookie);
    // The buffer holds what was asked for: a piece of 0 bytes or fewer takes nothing.
    const size_t asked = size > 0 ? static_cast<size_t>(size) : 0;
    const size_t count = std::min(asked, source->left);
    if (count > 0) std::memcpy(buffer, source->next, count);
    source->next += count;
    source->left -= count;
    *given = static_cast<LONG>(count);
    return 0;
}

int WINAPI _ISCtrlSetMLERichText(HWND edit, LPCSTR rtf) {
    if (!rtf) return 0;
    // A read-only control takes no text: the style is lifted for the call.
    const bool readOnly = GetWindowLongA(edit, GWL_STYLE) & ES_READONLY;
    if (readOnly) SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    CRichTextSource source{rtf, std::strlen(rtf)};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = RichTextStreamCallback;
    SendMessageA(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    if (readOnly) SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    return 0;
}
