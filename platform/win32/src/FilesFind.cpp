// FindFirstFile / FindNextFile / FindClose. A search reads its folder once, at
// FindFirstFile, and hands the sorted matches out one by one.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "FilesCommon.h"
#include "plat/Errno.h"
#include "plat/Handles.h"
#include "machine/Unicode.h"
#include "win32/errors.h"

namespace {

using plat::FailWith;

// One match, fully read while the search is collected, so handing it out later touches no file.
// The name stays in UTF-16 and is converted only when a caller's structure is filled.
struct Entry {
    std::u16string name;
    DWORD attributes = 0;
    plat::fsi::EntryTimes times{};
    uint64_t size = 0;
    bool dots = false;  // "." or ".."
};

// The object behind a search handle: a list fixed at construction and a cursor that only moves
// forward. Since the list never changes, a pointer from Next stays good while the caller holds a
// reference to the object.
class FindObject final : public plat::KernelObject {
public:
    explicit FindObject(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    const char* TypeName() const override { return "Find"; }
    // The next entry, or null at the end.
    const Entry* Next() {
        // Taking an entry and moving the cursor happen under one lock, so two threads on the same
        // handle never get the same entry. At the end the cursor stays put, and further calls give
        // null again.
        std::lock_guard<std::mutex> guard(lock_);
        return next_ < entries_.size() ? &entries_[next_++] : nullptr;
    }

private:
    std::mutex lock_;
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

bool HasWildcards(std::u16string_view s) {
    return s.find_first_of(u"*?") != std::u16string_view::npos;
}

// '*' and '?' without regard to case, in linear time (the last '*' is the only
// point to go back to).
bool Glob(std::u16string_view pattern, std::u16string_view name) {
    // starP and starN remember the last '*' and where in the name its run ends. With "a*b" and
    // "aXbYb", the first 'b' matches too early, the name goes on, and the '*' is widened until the
    // last 'b' fits.
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || plat::UpcaseChar(pattern[p]) == plat::UpcaseChar(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            // Lets the last '*' swallow one more character and retries the pattern right after it.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // The name is used up, so the pattern must be too; trailing stars were skipped because they
    // match nothing as well.
    return p == pattern.size();
}

// Windows' forms on top of the plain wildcards: "*.*" is everything, "x.*" also
// matches "x", and a wildcard pattern ending in "." wants names without a dot.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*" || pattern == u"*.*") return true;
    bool noDot = name.find(u'.') == std::u16string_view::npos;
    // "*." is tried as "*" on names without a dot: "readme" matches, "a.txt" does not.
    if (pattern.size() > 1 && pattern.back() == u'.') {
        return noDot && Glob(pattern.substr(0, pattern.size() - 1), name);
    }
    if (Glob(pattern, name)) return true;
    // "re*.*" fails on "readme" for want of a dot, so it is tried again as "re*". The size test
    // keeps ".*" from shrinking to an empty pattern.
    if (pattern.size() > 2 && pattern.substr(pattern.size() - 2) == u".*" && noDot) {
        return Glob(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

// Separators need no test here, because Collect cuts the pattern after the last one.
bool ValidPatternChar(WCHAR c) {
    return c >= 32 && c != u'<' && c != u'>' && c != u'"' && c != u'|' && c != u':';
}

Entry MakeEntry(std::u16string name, const std::string& host, const struct stat& st) {
    Entry e;
    e.name = std::move(name);
    e.attributes = plat::fsi::AttributesOf(host, st);
    e.times = plat::fsi::TimesOf(st, &host, -1);
    e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    return e;
}

HANDLE FailHandle(DWORD code) {
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

// The sorted matches of `search`, or an error code.
DWORD Collect(std::u16string_view search, std::vector<Entry>& out) {
    if (search.empty()) return ERROR_PATH_NOT_FOUND;
    size_t sep = search.find_last_of(u"\\/");
    std::u16string folder;
    std::u16string_view pattern;
    if (sep != std::u16string_view::npos) {
        // The separator stays with the folder: "C:\*.txt" gives "C:\" and "*.txt", whereas a bare
        // "C:" is the form without a root, handled below.
        folder = std::u16string(search.substr(0, sep + 1));
        pattern = search.substr(sep + 1);
    } else if (search.size() >= 2 && search[1] == u':') {
        folder = std::u16string(search.substr(0, 2));
        pattern = search.substr(2);
    } else {
        folder = plat::CurrentDirectory();
        pattern = search;
    }
    // A name without wildcards loses trailing dots and spaces, as everywhere.
    std::u16string literal;
    // "a.txt. " becomes "a.txt". Wildcard patterns keep a final dot because Matches gives it a
    // meaning. The pattern becomes a view into literal, which is why literal is declared outside
    // this block.
    if (!HasWildcards(pattern) && pattern != u"." && pattern != u"..") {
        literal = std::u16string(pattern);
        while (!literal.empty() && (literal.back() == u'.' || literal.back() == u' ')) {
            literal.pop_back();
        }
        pattern = literal;
    }
    // Reached when the search ends in a separator or is only a drive, such as "C:", or when
    // stripping left nothing.
    if (pattern.empty()) return ERROR_FILE_NOT_FOUND;
    for (WCHAR c : pattern) {
        if (!ValidPatternChar(c)) return ERROR_INVALID_NAME;
    }

    plat::HostPath dir;
    if (DWORD err = plat::MapWindowsPath(folder, dir)) return err;
    if (!dir.exists) return ERROR_PATH_NOT_FOUND;
    if (!dir.isDirectory) return ERROR_DIRECTORY;

    std::vector<Entry> found;
    struct stat st;
    // A drive root lists no "." or "..". Elsewhere they are added by hand, so they pass the same
    // pattern test as other names.
    if (!dir.isDriveRoot) {
        std::string parent = dir.host.substr(0, dir.host.rfind('/'));
        if (Matches(pattern, u".") && ::stat(dir.host.c_str(), &st) == 0) {
            found.push_back(MakeEntry(u".", dir.host, st));
            found.back().dots = true;
        }
        if (Matches(pattern, u"..") && ::stat(parent.c_str(), &st) == 0) {
            found.push_back(MakeEntry(u"..", parent, st));
            found.back().dots = true;
        }
    }
    DIR* d = ::opendir(dir.host.c_str());
    if (!d) return plat::ErrnoToWin32(errno);
    while (dirent* e = ::readdir(d)) {
        std::string_view raw = e->d_name;
        // Already dealt with above.
        if (raw == "." || raw == "..") continue;
        std::u16string name = plat::Utf8ToUtf16(raw);
        // The wide Fill copies names without a length check and relies on this limit, which leaves
        // room for the terminator. Testing the name first also spares a stat for entries that
        // don't match.
        if (name.size() >= MAX_PATH || !Matches(pattern, name)) continue;
        std::string host = dir.host + "/" + std::string(raw);
        if (::stat(host.c_str(), &st) != 0) continue;  // vanished, or a dangling link
        found.push_back(MakeEntry(std::move(name), host, st));
    }
    ::closedir(d);
    if (found.empty()) return ERROR_FILE_NOT_FOUND;
    // "." and ".." come first, the shorter one leading, then names without regard to case. Names
    // that differ only in case fall back to an exact comparison, so their order doesn't depend on
    // the folder's.
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.dots != b.dots) return a.dots;
        if (a.dots) return a.name.size() < b.name.size();
        int c = plat::CompareNamesNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    out = std::move(found);
    return 0;
}

template <class Data>
void FillCommon(const Entry& e, Data* data) {
    // Zeroing the whole structure also supplies the terminator for the name copied in afterwards,
    // and leaves the fields not set here at zero.
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = e.attributes;
    data->ftCreationTime = e.times.creation;
    data->ftLastAccessTime = e.times.access;
    data->ftLastWriteTime = e.times.write;
    // A size of 0x123456789 is split into high 1 and low 0x23456789.
    data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(e.size);
}

void Fill(const Entry& e, WIN32_FIND_DATAW* data) {
    FillCommon(e, data);
    std::copy(e.name.begin(), e.name.end(), data->cFileName);  // shorter than MAX_PATH
}

void Fill(const Entry& e, WIN32_FIND_DATAA* data) {
    FillCommon(e, data);
    std::string name = plat::fsi::ToAnsi(e.name);
    // The converted name may take more bytes than the wide one had units, so it is cut to leave
    // the last byte as terminator.
    if (name.size() >= MAX_PATH) name.resize(MAX_PATH - 1);
    std::memcpy(data->cFileName, name.data(), name.size());
}

template <class Data>
HANDLE FindFirst(std::u16string_view search, Data* data) {
    if (!data) return FailHandle(ERROR_INVALID_PARAMETER);
    std::vector<Entry> entries;
    if (DWORD err = Collect(search, entries)) return FailHandle(err);
    auto find = std::make_shared<FindObject>(std::move(entries));
    // Next can't be null here, as Collect reports an empty result as an error. Taking the first
    // entry now makes FindNext start with the second.
    Fill(*find->Next(), data);
    HANDLE h = plat::InsertHandle(find);
    SetLastError(ERROR_SUCCESS);
    return h;
}

template <class Data>
BOOL FindNext(HANDLE h, Data* data) {
    // The search keeps wide names, so a handle from either FindFirstFile form works with either
    // FindNextFile form.
    auto find = plat::ReferenceHandleAs<FindObject>(h);
    if (!find) return FailWith(ERROR_INVALID_HANDLE);
    if (!data) return FailWith(ERROR_INVALID_PARAMETER);
    const Entry* e = find->Next();
    if (!e) return FailWith(ERROR_NO_MORE_FILES);
    Fill(*e, data);
    return TRUE;
}

}  // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (!lpFileName) return FailHandle(ERROR_INVALID_PARAMETER);
    return FindFirst(plat::WideView(lpFileName), lpFindFileData);
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    if (!lpFileName) return FailHandle(ERROR_INVALID_PARAMETER);
    // The converted text is a temporary that lives until the call returns, long enough for the
    // view passed on.
    return FindFirst(plat::fsi::FromAnsi(lpFileName), lpFindFileData);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    return FindNext(hFindFile, lpFindFileData);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    return FindNext(hFindFile, lpFindFileData);
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    // The type check keeps handles of other kinds from being closed through this call.
    if (!plat::ReferenceHandleAs<FindObject>(hFindFile)) return FailWith(ERROR_INVALID_HANDLE);
    plat::RemoveHandle(hFindFile);
    return TRUE;
}
