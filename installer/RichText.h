// The rich-edit stream callback that hands the set-up dialog's RTF text to the
// control (RichText.cpp).
#pragma once

#include <windows.h>

#include <cstddef>

// What is left of the text to hand out.
struct CRichTextSource {
    const char* next;
    size_t left;
};

// The stream callback: cookie is a CRichTextSource. Copies at most size bytes of
// what is left into buffer, sets given to the count, and answers 0.
DWORD CALLBACK RichTextStreamCallback(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* given);
