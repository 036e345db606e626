// Code-page conversions for the layer's own rooms: the same tables and rules as
// MultiByteToWideChar / WideCharToMultiByte, without the Win32 calling ritual.
#pragma once

#include <string>
#include <string_view>

#include "win32/text.h"

namespace plat {

// The ANSI and OEM code pages of the machine root, always ones this layer knows.
PLATFORM_API UINT AnsiCodePage();
PLATFORM_API UINT OemCodePage();
// CP_ACP, CP_THREAD_ACP and CP_OEMCP resolved to a real page; 0 when the page is
// unknown here.
PLATFORM_API UINT ResolveCodePage(UINT codePage);
// True for a lead byte of a double-byte character in the page (CP_ACP allowed).
PLATFORM_API bool IsLeadByteOf(UINT codePage, unsigned char byte);

// Whole-text conversions: undecodable input becomes the page's default character,
// unmappable characters become '?'; these never fail (an unknown page converts
// as Windows-1252).
PLATFORM_API std::u16string MultiByteToWide(std::string_view text, UINT codePage = CP_ACP);
PLATFORM_API std::string WideToMultiByte(std::u16string_view text, UINT codePage = CP_ACP,
                                         bool* usedDefault = nullptr);

}  // namespace plat
