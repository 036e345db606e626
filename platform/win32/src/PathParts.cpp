// _splitpath and _makepath, one template over the character type.
#include <cerrno>
#include <string_view>

#include "win32/path_parts.h"
#include "win32/text.h"

namespace {

template <class Char>
bool IsSeparator(Char c) {
    return c == Char('\\') || c == Char('/');
}

// The length of the character at p: two units for a lead byte of the ANSI code
// page followed by a trail byte.
size_t CharLength(const char* p) { return IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1; }
size_t CharLength(const WCHAR*) { return 1; }

template <class Char>
void Store(Char* out, std::basic_string_view<Char> part) {
    if (!out) return;
    part.copy(out, part.size());
    out[part.size()] = 0;
}

template <class Char>
bool Fits(const Char* out, std::basic_string_view<Char> part, size_t size) {
    return !out || part.size() < size;
}

template <class Char>
void SplitPath(const Char* path, Char* drive, Char* dir, Char* fname, Char* ext) {
    using View = std::basic_string_view<Char>;
    // Success leaves errno as the caller had it (the code page look-up may touch it).
    int callersErrno = errno;
    if (!path) {
        for (Char* out : {drive, dir, fname, ext})
            if (out) *out = 0;
        errno = EINVAL;
        return;
    }
    View rest(path);
    View drivepart;
    if (rest.size() >= 2 && rest[1] == Char(':') && CharLength(path) == 1) {
        drivepart = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    // The file name starts after the last separator; the extension at the last dot
    // after it.
    size_t nameStart = 0, dot = View::npos;
    for (size_t i = 0; i < rest.size(); i += CharLength(rest.data() + i)) {
        if (IsSeparator(rest[i])) {
            nameStart = i + 1;
            dot = View::npos;
        } else if (rest[i] == Char('.')) {
            dot = i;
        }
    }
    View dirpart = rest.substr(0, nameStart);
    View name = rest.substr(nameStart);
    View extpart = dot == View::npos ? View() : rest.substr(dot);
    if (dot != View::npos) name = rest.substr(nameStart, dot - nameStart);
    if (!Fits(drive, drivepart, _MAX_DRIVE) || !Fits(dir, dirpart, _MAX_DIR) ||
        !Fits(fname, name, _MAX_FNAME) || !Fits(ext, extpart, _MAX_EXT)) {
        for (Char* out : {drive, dir, fname, ext})
            if (out) *out = 0;
        errno = ERANGE;
        return;
    }
    Store(drive, drivepart);
    Store(dir, dirpart);
    Store(fname, name);
    Store(ext, extpart);
    errno = callersErrno;
}

// Whether text ends with a separator, stepping by whole characters.
template <class Char>
bool EndsWithSeparator(std::basic_string_view<Char> text) {
    bool last = false;
    for (size_t i = 0; i < text.size(); i += CharLength(text.data() + i))
        last = IsSeparator(text[i]);
    return last;
}

template <class Char>
void MakePath(Char* path, const Char* drive, const Char* dir, const Char* fname, const Char* ext) {
    using View = std::basic_string_view<Char>;
    if (!path) {
        errno = EINVAL;
        return;
    }
    int callersErrno = errno;
    const Char colon[] = {drive ? drive[0] : Char(0), Char(':')};
    const Char backslash[] = {Char('\\')};
    const Char period[] = {Char('.')};
    Char joined[_MAX_PATH];
    size_t n = 0;
    bool fits = true;
    auto append = [&](View part) {
        if (part.size() > _MAX_PATH - 1 - n) fits = false;
        if (!fits) return;
        part.copy(joined + n, part.size());
        n += part.size();
    };
    if (drive && *drive) append(View(colon, 2));
    if (dir && *dir) {
        append(View(dir));
        if (!EndsWithSeparator(View(dir))) append(View(backslash, 1));
    }
    if (fname) append(View(fname));
    if (ext && *ext) {
        if (*ext != Char('.')) append(View(period, 1));
        append(View(ext));
    }
    if (!fits) {
        *path = 0;
        errno = ERANGE;
        return;
    }
    Store(path, View(joined, n));
    errno = callersErrno;
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    SplitPath(path, drive, dir, fname, ext);
}
void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext) {
    SplitPath(path, drive, dir, fname, ext);
}
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
    MakePath(path, drive, dir, fname, ext);
}
void _wmakepath(WCHAR* path, const WCHAR* drive, const WCHAR* dir, const WCHAR* fname,
                const WCHAR* ext) {
    MakePath(path, drive, dir, fname, ext);
}
