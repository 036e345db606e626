// The common dialogs, answered from the script of machine/CommonDialogs.h.
#include "machine/CommonDialogs.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include "commdlg.h"
#include "plat/Ansi.h"
#include "machine/Unicode.h"
#include "win32/debug.h"
#include "win32/errors.h"

namespace plat {
namespace {

// A caller's strings are read no further than this, so that an unterminated
// filter list cannot run away.
constexpr size_t kMaxText = 32768;
// Counted in text and pattern pairs, not in single strings.
constexpr size_t kMaxFilters = 256;

// One scripted outcome. With ok false it stands for the user cancelling, and the other fields are
// ignored.
struct FileAnswer {
    bool ok;
    std::u16string path;
    DWORD filterIndex;
};
struct ColorAnswer {
    bool ok;
    DWORD color;
};
struct PrintScripted {
    bool ok;
    PrintAnswer answer;
};

// Queued answers and records of finished calls, all behind one lock. Answers are consumed from the
// front; records only grow until ResetCommonDialogs.
struct DialogState {
    std::mutex lock;
    std::deque<FileAnswer> files;
    std::deque<ColorAnswer> colors;
    std::deque<PrintScripted> prints;
    std::vector<FileDialogRecord> fileRecords;
    std::vector<ColorDialogRecord> colorRecords;
    std::vector<PrintDialogRecord> printRecords;
};

// Never deleted, so dialogs and scripts can still reach it during static destruction.
DialogState& State() {
    static DialogState* state = new DialogState;
    return *state;
}

// Per thread, so a dialog on one thread does not disturb what CommDlgExtendedError reports on
// another. Dialog calls reset it first, which leaves 0 after a plain cancel and lets callers tell
// that from a failure.
thread_local DWORD t_lastError = 0;

// Pops under the lock and releases it before returning, so the dialogs convert strings, log and
// allocate without holding it. An empty optional means nothing was queued, which differs from a
// queued cancel: both make the dialog return FALSE, but the record's scripted flag tells them
// apart.
template <class Q>
auto TakeFront(Q& queue) -> std::optional<typename Q::value_type> {
    std::lock_guard<std::mutex> guard(State().lock);
    if (queue.empty()) return std::nullopt;
    auto front = std::move(queue.front());
    queue.pop_front();
    return front;
}

void Log(const std::string& line) { OutputDebugStringW(Utf8ToUtf16(line + "\n").c_str()); }

// ---- strings in either width -----------------------------------------------------

size_t BoundedLength(const char* s, size_t max) {
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}
size_t BoundedLength(const WCHAR* s, size_t max) {
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

// The length is measured before conversion, so max counts bytes of the caller's string, not
// converted characters. Null reads as empty.
std::u16string Read(const char* s, size_t max = kMaxText) {
    if (!s) return {};
    return AnsiToWide(std::string_view(s, BoundedLength(s, max)));
}
std::u16string Read(const WCHAR* s, size_t max = kMaxText) {
    if (!s) return {};
    return std::u16string(s, BoundedLength(s, max));
}

// The second parameter is only a tag: passing C{} picks the overload for the caller's character
// type, so the templates need no branches on width.
std::string InWidth(std::u16string_view text, char) { return WideToAnsi(text); }
std::u16string InWidth(std::u16string_view text, WCHAR) { return std::u16string(text); }

// "Text\0*.txt\0All\0*.*\0\0" as pairs.
template <class C>
std::vector<std::pair<std::u16string, std::u16string>> ReadFilters(const C* filter) {
    // In the example above, "Text" takes 5 characters with its null and "*.txt" 6, so the second
    // pair starts at 11 and ends at 19, where the extra null stops the loop.
    std::vector<std::pair<std::u16string, std::u16string>> out;
    if (!filter) return out;
    size_t used = 0;
    // The budget is tested before *filter is read, so the scan does not look past kMaxText
    // characters.
    while (out.size() < kMaxFilters && used < kMaxText && *filter) {
        size_t a = BoundedLength(filter, kMaxText - used);
        std::u16string text = Read(filter, a);
        filter += a + 1;
        used += a + 1;
        // The text used up the budget, so its pattern cannot be read and the unfinished pair is
        // dropped.
        if (used >= kMaxText) break;
        size_t b = BoundedLength(filter, kMaxText - used);
        std::u16string patterns = Read(filter, b);
        out.emplace_back(std::move(text), std::move(patterns));
        // An empty pattern string ends the list, after its pair has been kept.
        if (!*filter && b == 0) break;
        filter += b + 1;
        used += b + 1;
    }
    return out;
}

// ---- file dialogs ------------------------------------------------------------------

template <class OFN>
BOOL FileDialog(OFN* ofn, bool save) {
    using C = std::remove_const_t<std::remove_pointer_t<decltype(ofn->lpstrFile)>>;
    const char* name = save ? "GetSaveFileName" : "GetOpenFileName";
    t_lastError = 0;
    if (!ofn) {
        t_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Two sizes are accepted: the full structure and the shorter form that ends before pvReserved.
    if (ofn->lStructSize != sizeof(OFN) && ofn->lStructSize != offsetof(OFN, pvReserved)) {
        t_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialogRecord record{};
    record.save = save;
    record.owner = ofn->hwndOwner;
    record.title = Read(ofn->lpstrTitle);
    record.initialDir = Read(ofn->lpstrInitialDir);
    // The buffer holds the initial name on entry and the result on return, so it must be read
    // before the answer is written. nMaxFile bounds the read in case the name has no terminator.
    if (ofn->lpstrFile && ofn->nMaxFile > 0)
        record.initialFile = Read(ofn->lpstrFile, ofn->nMaxFile);
    record.defExt = Read(ofn->lpstrDefExt);
    record.filters = ReadFilters(ofn->lpstrFilter);
    record.filterIndex = ofn->nFilterIndex;
    record.flags = ofn->Flags;

    // The answer is used up here, even if the call fails below because the buffer is too small.
    // Calls rejected earlier leave the queue as it was and write no record.
    std::optional<FileAnswer> answer = TakeFront(State().files);
    record.scripted = answer.has_value();
    BOOL result = FALSE;
    if (!answer) {
        Log(std::string(name) + ": no answer queued; cancelled (\"" + Utf16ToUtf8(record.title) +
            "\")");
    } else if (answer->ok) {
        std::u16string path = answer->path;
        size_t slash = path.find_last_of(u"\\/");
        size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
        size_t dot = path.find_last_of(u'.');
        // A dot counts only within the file name. In "C:\a.b\file" the name starts at 7 and the
        // last dot is at 4, so the path has no extension.
        bool hasExt = dot != std::u16string::npos && dot >= nameStart;
        if (!hasExt && !record.defExt.empty()) {
            path += u'.';
            // At most three characters of the default extension are appended: "text" turns
            // "C:\a.b\file" into "C:\a.b\file.tex".
            path += record.defExt.substr(0, 3);
            dot = path.find_last_of(u'.');
            hasExt = true;
        }
        // Each piece is converted separately because the offsets count the caller's characters,
        // and an ANSI conversion can change the number of characters. The lengths of dirPart and
        // beforeExt then serve directly as offsets.
        auto text = InWidth(path, C{});
        auto fileName = InWidth(std::u16string_view(path).substr(nameStart), C{});
        auto dirPart = InWidth(std::u16string_view(path).substr(0, nameStart), C{});
        auto beforeExt =
            InWidth(std::u16string_view(path).substr(0, hasExt ? dot + 1 : path.size()), C{});
        if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
            // A success with nowhere to put the path becomes an error; the record then shows a
            // scripted call that was not ok.
            t_lastError = CDERR_INITIALIZATION;
        } else if (text.size() + 1 > ofn->nMaxFile) {
            // The size the buffer needs goes into its first two bytes.
            if (ofn->nMaxFile * sizeof(C) >= sizeof(WORD)) {
                // The size includes the terminator and is capped at what a WORD holds: a path of
                // 300 characters reports 301.
                WORD need = static_cast<WORD>(text.size() + 1 > 0xFFFF ? 0xFFFF : text.size() + 1);
                std::memcpy(ofn->lpstrFile, &need, sizeof need);
            }
            t_lastError = FNERR_BUFFERTOOSMALL;
        } else {
            std::memcpy(ofn->lpstrFile, text.c_str(), (text.size() + 1) * sizeof(C));
            ofn->nFileOffset = static_cast<WORD>(dirPart.size());
            // For "C:\a.b\file.tex" the file offset is 7 and the extension offset 12, just past
            // the dot. Without an extension it is the path's length, the index of the terminator.
            ofn->nFileExtension = static_cast<WORD>(beforeExt.size());
            // The title is optional: if the name and its terminator do not fit, the buffer is left
            // alone and the call still succeeds.
            if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > fileName.size()) {
                std::memcpy(ofn->lpstrFileTitle, fileName.c_str(),
                            (fileName.size() + 1) * sizeof(C));
            }
            // An answer with index 0 keeps the filter the caller had selected.
            if (answer->filterIndex) ofn->nFilterIndex = answer->filterIndex;
            record.path = path;
            result = TRUE;
        }
    }
    record.ok = result != FALSE;
    // Taken only now, because TakeFront locks the same non-recursive mutex. Records therefore
    // follow the order in which calls finish.
    std::lock_guard<std::mutex> guard(State().lock);
    State().fileRecords.push_back(std::move(record));
    return result;
}

// ---- colour dialog -------------------------------------------------------------------

template <class CC>
BOOL ColorDialog(CC* cc) {
    t_lastError = 0;
    if (!cc) {
        t_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (cc->lStructSize != sizeof(CC)) {
        t_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // Copies the colour and flags as passed in, before rgbResult is overwritten with the answer.
    ColorDialogRecord record{cc->hwndOwner, cc->rgbResult, cc->Flags, false, false, 0};
    std::optional<ColorAnswer> answer = TakeFront(State().colors);
    record.scripted = answer.has_value();
    if (!answer) Log("ChooseColor: no answer queued; cancelled");
    // On a cancel or an empty queue, rgbResult keeps the caller's colour.
    if (answer && answer->ok) {
        cc->rgbResult = answer->color;
        record.ok = true;
        record.color = answer->color;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    State().colorRecords.push_back(record);
    return record.ok ? TRUE : FALSE;
}

// ---- printer dialog ------------------------------------------------------------------

template <class C>
HGLOBAL MakeDevNames(const PrintAnswer& a) {
    auto driver = InWidth(a.driver, C{});
    auto device = InWidth(a.printer, C{});
    auto port = InWidth(a.port, C{});
    // Rounds the structure up to whole characters, because offsets in DEVNAMES count characters.
    // Its four WORDs take 8 bytes: 8 characters in ANSI, 4 in UTF-16.
    size_t header = (sizeof(DEVNAMES) + sizeof(C) - 1) / sizeof(C);
    size_t chars = header + driver.size() + 1 + device.size() + 1 + port.size() + 1;
    // Offsets are stored in WORDs, so a longer block could not be addressed. The caller reports
    // the null as a memory failure.
    if (chars > 0xFFFF) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, chars * sizeof(C));
    if (!block) return nullptr;
    auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
    C* base = reinterpret_cast<C*>(names);
    size_t at = header;
    // Appends a string with its terminator and returns where it started. In UTF-16, a driver name
    // of 8 characters starts at 4 and the device name at 13.
    auto put = [&](const auto& s) {
        WORD offset = static_cast<WORD>(at);
        std::memcpy(base + at, s.c_str(), (s.size() + 1) * sizeof(C));
        at += s.size() + 1;
        return offset;
    };
    names->wDriverOffset = put(driver);
    names->wDeviceOffset = put(device);
    names->wOutputOffset = put(port);
    names->wDefault = 0;
    GlobalUnlock(block);
    return block;
}

template <class DM, class C>
HGLOBAL MakeDevMode(const PrintAnswer& a, short copies) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DM));
    if (!block) return nullptr;
    auto* dm = static_cast<DM*>(GlobalLock(block));
    auto name = InWidth(a.printer, C{});
    // Leaves the last character of the fixed-size name untouched; the zeroed block supplies the
    // terminator there.
    size_t n = name.size() < CCHDEVICENAME - 1 ? name.size() : CCHDEVICENAME - 1;
    std::memcpy(dm->dmDeviceName, name.data(), n * sizeof(C));
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmSize = sizeof(DM);
    // Marks which members are meaningful. The others stay zero and are not announced.
    dm->dmFields = DM_ORIENTATION | DM_COPIES | DM_COLLATE;
    dm->dmOrientation = a.orientation ? a.orientation : DMORIENT_PORTRAIT;
    dm->dmCopies = copies;
    dm->dmCollate = (a.flags & PD_COLLATE) ? 1 : 0;
    GlobalUnlock(block);
    return block;
}

// Builds both blocks first and changes the caller's structure only once they exist. PD, DM and C
// must be of the same width, and createDc must match them.
template <class PD, class DM, class C>
BOOL PrintDialog(PD* pd, HDC (*createDc)(const PrintAnswer&, const void*)) {
    t_lastError = 0;
    if (!pd) {
        t_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (pd->lStructSize != sizeof(PD)) {
        t_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // Flags and copies are recorded as the caller passed them, since a success rewrites both.
    PrintDialogRecord record{pd->hwndOwner, pd->Flags, pd->nCopies, false, false, {}};
    std::optional<PrintScripted> answer = TakeFront(State().prints);
    record.scripted = answer.has_value();
    if (!answer) Log("PrintDlg: no answer queued; cancelled");
    if (answer && answer->ok) {
        const PrintAnswer& a = answer->answer;
        WORD copies = a.copies ? a.copies : 1;
        bool devmodeCopies = (pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE) != 0;
        HGLOBAL names = MakeDevNames<C>(a);
        HGLOBAL mode = MakeDevMode<DM, C>(a, static_cast<short>(copies));
        if (!names || !mode) {
            // Either block may have failed alone, so the one that was made is freed. The caller's
            // own handles have not been touched yet.
            if (names) GlobalFree(names);
            if (mode) GlobalFree(mode);
            t_lastError = CDERR_MEMALLOCFAILURE;
        } else {
            // The old blocks are replaced, not reused: handles passed in are invalid after a
            // success, and the caller takes over the new ones.
            if (pd->hDevNames) GlobalFree(pd->hDevNames);
            if (pd->hDevMode) GlobalFree(pd->hDevMode);
            pd->hDevNames = names;
            pd->hDevMode = mode;
            // With PD_USEDEVMODECOPIESANDCOLLATE the count is reported only in the DEVMODE, so 3
            // copies give nCopies 1 and dmCopies 3. Without the flag both say 3.
            pd->nCopies = devmodeCopies ? 1 : copies;
            // The script decides only these five bits; the caller's others survive. PD_RETURNDC |
            // PD_COLLATE answered with PD_PAGENUMS ends as PD_RETURNDC | PD_PAGENUMS.
            DWORD chosen = a.flags & (PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE |
                                      PD_CURRENTPAGE);
            pd->Flags = (pd->Flags & ~static_cast<DWORD>(PD_PAGENUMS | PD_SELECTION | PD_COLLATE |
                                                         PD_PRINTTOFILE | PD_CURRENTPAGE)) |
                        chosen;
            // Without a chosen page range, the caller's page numbers stay as they were.
            if (chosen & PD_PAGENUMS) {
                pd->nFromPage = a.fromPage;
                pd->nToPage = a.toPage;
            }
            if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
                // The pointer is valid only while the block is locked, so the unlock waits until
                // createDc has returned.
                void* dm = GlobalLock(mode);
                pd->hDC = createDc(a, dm);
                GlobalUnlock(mode);
            }
            record.ok = true;
            record.printer = a.printer;
        }
    }
    std::lock_guard<std::mutex> guard(State().lock);
    State().printRecords.push_back(record);
    return record.ok ? TRUE : FALSE;
}

HDC CreateDcWide(const PrintAnswer& a, const void* dm) {
    return CreateDCW(a.driver.c_str(), a.printer.c_str(), a.port.c_str(), dm);
}
HDC CreateDcAnsi(const PrintAnswer& a, const void* dm) {
    // The converted strings are temporaries that live until the end of the full expression, so the
    // pointers hold for the whole call.
    return CreateDCA(WideToAnsi(a.driver).c_str(), WideToAnsi(a.printer).c_str(),
                     WideToAnsi(a.port).c_str(), dm);
}

}  // namespace

// Open and save dialogs draw from the same queue, so answers must be pushed in the order the calls
// will come, whichever kind they are.
void PushFileDialogAnswer(std::u16string path, DWORD filterIndex) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().files.push_back({true, std::move(path), filterIndex});
}
void PushFileDialogCancel() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().files.push_back({false, {}, 0});
}
// Returns a copy made under the lock, so the caller can walk it while other threads run dialogs.
std::vector<FileDialogRecord> FileDialogRecords() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().fileRecords;
}
void PushColorAnswer(DWORD color) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().colors.push_back({true, color});
}
void PushColorCancel() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().colors.push_back({false, 0});
}
std::vector<ColorDialogRecord> ColorDialogRecords() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().colorRecords;
}
void PushPrintAnswer(PrintAnswer answer) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().prints.push_back({true, std::move(answer)});
}
void PushPrintCancel() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().prints.push_back({false, {}});
}
std::vector<PrintDialogRecord> PrintDialogRecords() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().printRecords;
}
// Clears scripts and records of the three dialog kinds under one lock. The threads' last error
// values are not touched.
void ResetCommonDialogs() {
    std::lock_guard<std::mutex> guard(State().lock);
    DialogState& s = State();
    s.files.clear();
    s.colors.clear();
    s.prints.clear();
    s.fileRecords.clear();
    s.colorRecords.clear();
    s.printRecords.clear();
}

}  // namespace plat

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return plat::FileDialog(lpofn, false); }
BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return plat::FileDialog(lpofn, false); }
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return plat::FileDialog(lpofn, true); }
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return plat::FileDialog(lpofn, true); }
BOOL WINAPI ChooseColorA(LPCHOOSECOLORA lpcc) { return plat::ColorDialog(lpcc); }
BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc) { return plat::ColorDialog(lpcc); }
// The character type cannot be deduced from the structure pointer, so all three types are named to
// keep them in the same width.
BOOL WINAPI PrintDlgA(LPPRINTDLGA pPD) {
    return plat::PrintDialog<PRINTDLGA, DEVMODEA, char>(pPD, &plat::CreateDcAnsi);
}
BOOL WINAPI PrintDlgW(LPPRINTDLGW pPD) {
    return plat::PrintDialog<PRINTDLGW, DEVMODEW, WCHAR>(pPD, &plat::CreateDcWide);
}
// Reading does not clear the value; it stays until the thread's next dialog call.
DWORD WINAPI CommDlgExtendedError(void) { return plat::t_lastError; }
