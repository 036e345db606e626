// The C run-time's path splitter and maker (stdlib.h on Windows), in both widths.
//
// The parts have the run-time's buffer sizes, terminator included: drive
// _MAX_DRIVE, directory _MAX_DIR, file name _MAX_FNAME, extension _MAX_EXT, whole
// path _MAX_PATH. Sizes are checked as the run-time's checked forms check them: a
// part that does not fit is an error (errno ERANGE) that leaves every asked-for
// output empty, never a truncation or an overrun; a null path is EINVAL. The 8-bit
// forms step over the double-byte characters of the ANSI code page.
#pragma once

#include "win32/types.h"

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Splits "C:\dir\name.ext" into "C:", "\dir\", "name" and ".ext": the drive is a
// leading letter and colon, the directory runs to the last '\' or '/' (kept), the
// extension starts at the last '.' of the file name. A null output skips its part.
WINBASEAPI void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
WINBASEAPI void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext);
// Joins the parts into path (a buffer of _MAX_PATH): the drive's letter and a colon,
// the directory with a '\' added when it ends without a separator, the file name,
// and the extension with a '.' added when it has none. Null or empty parts are left
// out.
WINBASEAPI void _makepath(char* path, const char* drive, const char* dir, const char* fname,
                          const char* ext);
WINBASEAPI void _wmakepath(WCHAR* path, const WCHAR* drive, const WCHAR* dir, const WCHAR* fname,
                           const WCHAR* ext);
