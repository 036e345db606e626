// Private profile files: lines of ANSI text, changed by reading the whole file,
// changing its lines and writing it back.
#include "plat/IniFile.h"

#include <mutex>

#include "plat/Paths.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace plat {
namespace {

// A larger file is not a settings file: reads stop there and writes are refused,
// so that a damaged file is never cut short.
constexpr DWORD kMaxIniSize = 4u * 1024 * 1024;

// One thread of the process changes a file at a time (read, change, write back).
std::mutex& IniLock() {
    // The mutex is not recursive and the public functions hold it for their whole run, so none of
    // them may call another. The helpers rely on the caller holding it.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// A missing file is kept apart from a failed read because IniWrite may create the first, but must
// not replace a file it could not read.
enum class Read { kLines, kMissing, kFailed };

// Folds only the letters A to Z; other bytes must match exactly, whatever the code page.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Returns a view into s, valid only as long as the text behind it. Text made only of blanks and
// tabs gives an empty view.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Closes the file on every way out of the functions below, including the early returns.
struct FileHandle {
    HANDLE h;
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// Reads the file's lines (a larger file only up to the limit, unless it is to be
// changed: then it is refused).
Read ReadLines(std::u16string_view path, std::vector<std::string>& lines, bool forWrite) {
    // Splits at line feeds and drops one carriage return before each, so "a\r\nb" gives "a" and
    // "b". A line feed at the end of the file adds no empty line.
    lines.clear();
    std::u16string name(path);
    FileHandle file{CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Read::kMissing
                                                                              : Read::kFailed;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(file.h, &high);
    // A failed size query gives 0xFFFFFFFF, which is above the limit and so takes this path as
    // well.
    if (high != 0 || size > kMaxIniSize) {
        if (forWrite) {
            SetLastError(ERROR_FILE_TOO_LARGE);
            return Read::kFailed;
        }
        size = kMaxIniSize;
    }
    std::string text(size, '\0');
    DWORD got = 0;
    if (size != 0 && !ReadFile(file.h, text.data(), size, &got, nullptr)) return Read::kFailed;
    // The read may return fewer bytes than asked for, and the rest of the buffer is only zeros.
    text.resize(got);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return Read::kLines;
}

// Builds the whole text before opening, because CREATE_ALWAYS empties an existing file at once.
// Every line ends in CR LF, so a file that used bare line feeds is converted by its first change.
bool WriteLines(std::u16string_view path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    std::u16string name(path);
    FileHandle file{CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    if (!text.empty() &&
        !WriteFile(file.h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        return false;
    }
    return written == text.size();
}

// "[name]" gives name.
bool SectionName(std::string_view line, std::string_view& name) {
    std::string_view t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    // The name starts at index 1, so close - 1 is its length: in "[abc]" close is 4 and the length
    // 3. Without a closing bracket the rest of the line is the name, and text after the bracket is
    // ignored.
    name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

// "key=value" gives key and value; comments and other lines give false.
bool EntryOf(std::string_view line, std::string_view& key, std::string_view* value) {
    std::string_view t = Trim(line);
    if (t.empty() || t[0] == ';') return false;
    // Only the first equals sign separates, so "a=b=c" has the key "a" and the value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(t.substr(0, eq));
    if (value) *value = Trim(t.substr(eq + 1));
    return true;
}

// The lines [first, end) of the section, first being its header; false when missing.
bool FindSection(const std::vector<std::string>& lines, std::string_view section, size_t& first,
                 size_t& end) {
    // The first section with the name wins, and a later one with the same name is not looked at.
    // Its range ends at the next header of any name or at the end of the file, and first and end
    // are set only on success.
    std::string_view name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionName(lines[i], name) || !EqualNoCase(name, section)) continue;
        first = i;
        end = i + 1;
        while (end < lines.size() && !SectionName(lines[end], name)) ++end;
        return true;
    }
    return false;
}

// Keeps the spelling and position of the first occurrence; later ones that differ only in case are
// dropped.
void AddOnce(std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (EqualNoCase(n, name)) return;
    names.emplace_back(name);
}

}  // namespace

// A name with a backslash, slash or colon is taken as a path and returned unchanged. A bare name
// is placed in the Windows folder, and an empty one stands for win.ini there.
std::u16string IniFilePath(std::u16string_view name) {
    if (name.empty()) name = u"win.ini";
    if (name.find_first_of(u"\\/:") != std::u16string_view::npos) return std::u16string(name);
    std::u16string path = WindowsFolder();
    if (path.empty() || path.back() != u'\\') path += u'\\';
    return path + std::u16string(name);
}

std::optional<std::string> IniRead(std::u16string_view path, std::string_view section,
                                   std::string_view entry) {
    std::lock_guard<std::mutex> guard(IniLock());
    std::vector<std::string> lines;
    if (ReadLines(path, lines, false) != Read::kLines) return std::nullopt;
    size_t first, end;
    if (!FindSection(lines, section, first, end)) return std::nullopt;
    std::string_view key, value;
    for (size_t i = first + 1; i < end; ++i) {
        if (!EntryOf(lines[i], key, &value) || !EqualNoCase(key, entry)) continue;
        // One matching pair of quotes is removed, which keeps blanks inside them: "' a '" gives "
        // a ". The size test stops a lone quote from being taken as both ends.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
            value.back() == value[0]) {
            value = value.substr(1, value.size() - 2);
        }
        // The value is a view into the local lines, so it must be copied before they go.
        return std::string(value);
    }
    return std::nullopt;
}

// No value means the file could not be read, while an empty list means that it has no sections.
std::optional<std::vector<std::string>> IniSectionNames(std::u16string_view path) {
    std::lock_guard<std::mutex> guard(IniLock());
    std::vector<std::string> lines;
    if (ReadLines(path, lines, false) != Read::kLines) return std::nullopt;
    std::vector<std::string> names;
    std::string_view name;
    for (const std::string& line : lines)
        if (SectionName(line, name)) AddOnce(names, name);
    return names;
}

std::optional<std::vector<std::string>> IniEntryNames(std::u16string_view path,
                                                      std::string_view section) {
    std::lock_guard<std::mutex> guard(IniLock());
    std::vector<std::string> lines;
    if (ReadLines(path, lines, false) != Read::kLines) return std::nullopt;
    size_t first, end;
    // A missing section gives no value, but one without entries gives an empty list.
    if (!FindSection(lines, section, first, end)) return std::nullopt;
    std::vector<std::string> names;
    std::string_view key;
    for (size_t i = first + 1; i < end; ++i)
        if (EntryOf(lines[i], key, nullptr)) AddOnce(names, key);
    return names;
}

// A null entry deletes the whole section, and a null value deletes the entry. Deleting something
// that is not there succeeds without touching the file.
bool IniWrite(std::u16string_view path, std::string_view section, const std::string* entry,
              const std::string* value) {
    std::lock_guard<std::mutex> guard(IniLock());
    std::vector<std::string> lines;
    // A missing file passes with no lines, so writing a value creates it with a new section.
    if (ReadLines(path, lines, true) == Read::kFailed) return false;
    size_t first = 0, end = 0;
    bool found = FindSection(lines, section, first, end);
    if (!entry) {
        if (!found) return true;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
        return WriteLines(path, lines);
    }
    if (!found) {
        if (!value) return true;
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(*entry + "=" + *value);
        return WriteLines(path, lines);
    }
    std::string_view key;
    // Tracks the last line that is not blank, so a new entry goes before the blank lines that
    // separate sections. With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3,
    // the entry is inserted at 2.
    size_t lastEntry = first;
    for (size_t i = first + 1; i < end; ++i) {
        if (!Trim(lines[i]).empty()) lastEntry = i;
        if (!EntryOf(lines[i], key, nullptr) || !EqualNoCase(key, *entry)) continue;
        if (value) {
            lines[i] = *entry + "=" + *value;
        } else {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Returning at once is needed after an erase, since end no longer matches the lines; it
        // also means that only the first of several equal keys changes.
        return WriteLines(path, lines);
    }
    if (!value) return true;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), *entry + "=" + *value);
    return WriteLines(path, lines);
}

// Reads the leading number and stops at the first other character: "12abc" gives 12, "0x1F" gives
// 1 * 16 + 15 = 31, and text without a leading number gives 0. A minus sign gives 0 as well, and
// values too large for a UINT wrap around.
UINT IniNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') return 0;
    if (i < text.size() && text[i] == '+') ++i;
    UINT base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    UINT value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        UINT digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<UINT>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<UINT>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<UINT>(c - 'A' + 10);
        } else {
            break;
        }
        value = value * base + digit;
    }
    return value;
}

}  // namespace plat
