// The C run-time's calls on files by name (io.h and stdio.h on Windows), in both
// widths, on the layer's paths: names are Windows paths in the machine root, and
// the 8-bit forms take text in the root's ANSI code page. Failures answer as the
// run-time does (-1 or null) with errno set: ENOENT for a name that does not
// exist, EACCES for access refused (a read-only file, a sharing conflict), EEXIST
// for a rename onto an existing name, EINVAL for bad arguments or names.
//
// Where the host's C library has the same name with another meaning (rename,
// fopen), the 8-bit form of the layer is named with "_win" at its end, as
// _sprintf_win is; <tchar.h> maps the generic names onto them.
#pragma once

#include <cstdio>

#include "win32/types.h"

// 0 when the file or folder exists and allows the access asked by mode: 0
// existence, 2 writing, 4 reading, 6 both; a read-only file refuses writing (a
// folder never does). Other mode bits are EINVAL.
WINBASEAPI int _access(const char* path, int mode);
WINBASEAPI int _waccess(const WCHAR* path, int mode);

// Renames a file or folder, across folders too; an existing target is refused.
WINBASEAPI int _rename_win(const char* oldName, const char* newName);
WINBASEAPI int _wrename(const WCHAR* oldName, const WCHAR* newName);

// Opens a stream as the run-time does: "r", "w", "a", each with an optional "+",
// then "t" (text, the default) or "b" (binary); the hint letters "c", "n", "N",
// "S", "R" and "T" are accepted and ignored. Other letters (a delete-on-close "D"
// included) and an encoding ("ccs=") are EINVAL. Others may read and write the file meanwhile (as
// the run-time's shared opens allow); it cannot be deleted or renamed while open.
//
// Text mode reads CR LF as LF and stops at a Ctrl-Z (0x1A), and writes LF as
// CR LF; binary mode passes every byte. Binary positions count the file's bytes.
// Text positions count the text as it reads (a CR LF pair is one position), so
// ftell, fseek and what was read or written agree; Windows counts the bytes
// there too, but a program can only hand such a position back to fseek. Moving
// in text mode takes a pass over the file up to the position.
WINBASEAPI FILE* _fopen_win(const char* name, const char* mode);
WINBASEAPI FILE* _wfopen(const WCHAR* name, const WCHAR* mode);
