// The shell link: a target path and a description, kept in a file of the layer's
// own form (see shobjidl.h).
#include "plat/ShellLink.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "windows.h"

extern "C" {
// Implements the ShellLink COM object, which holds a path and a description in memory and moves
// them to and from a file through IPersistFile. Save writes the magic and two counted texts with
// PutText; Load reads the whole file with ReadLinkFile, takes the texts apart with TakeText and
// replaces the object's state only when everything fits. The setters keep to the same length
// limits as Load, so what they accept can be read back. NewShellLink hands out the object with one
// reference, and the last Release deletes it.
const CLSID CLSID_ShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersist = {0x0000010C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
}

namespace plat {
namespace {

// Save writes these eight bytes first, and Load refuses a file that does not start with all of
// them.
constexpr unsigned char kMagic[8] = {'S', 'H', 'L', 'N', 'K', 0, 1, 0};
// The largest file of the form: the magic, two counts and the longest texts.
constexpr size_t kMaxFile = sizeof kMagic + 4 + (MAX_PATH - 1) * 2 + 4 + (INFOTIPSIZE - 1) * 2;

HRESULT LastErrorResult() {
    DWORD error = GetLastError();
    // HRESULT_FROM_WIN32(0) would be S_OK, so a failure without an error code becomes E_FAIL.
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Needs cch of at least 1, which the callers check. A longer text is cut without notice:
// "notes.txt" with cch 6 gives "notes" and the terminator.
void CopyCut(const std::u16string& text, LPWSTR out, int cch) {
    size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
    text.copy(out, n);
    out[n] = 0;
}

// The whole file, or false with the last error set (a file too large to be of the
// form is refused unread, with ERROR_BAD_FORMAT).
bool ReadLinkFile(const std::u16string& path, std::vector<unsigned char>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // One byte more than the largest valid file, 2581 against 2580. If that byte gets filled, the
    // file is too large, and no more of it need be read.
    bytes.resize(kMaxFile + 1);
    size_t have = 0;
    DWORD got = 0;
    bool ok = true;
    // A read may return fewer bytes than asked for, so the loop runs until the buffer is full, a
    // read fails or zero bytes mark the end of the file.
    while (have < bytes.size() &&
           (ok = ReadFile(file, bytes.data() + have, static_cast<DWORD>(bytes.size() - have), &got,
                          nullptr)) &&
           got > 0) {
        have += got;
    }
    // Saved before CloseHandle, which may change the last error.
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) {
        SetLastError(error);
        return false;
    }
    if (have > kMaxFile) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    bytes.resize(have);
    return true;
}

// Reads one counted text at `at`; false when the bytes do not hold one of at most
// `limit` units.
bool TakeText(const std::vector<unsigned char>& bytes, size_t& at, size_t limit,
              std::u16string& out) {
    // `at` must not be past the end, or the unsigned subtraction would wrap. Load makes sure of
    // this by checking the magic first.
    if (bytes.size() - at < 4) return false;
    // The count is little-endian: 05 01 00 00 is 261. The top byte is cast before the shift so
    // that it does not land in the sign bit of an int.
    uint32_t count = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                     static_cast<uint32_t>(bytes[at + 3]) << 24;
    at += 4;
    // Halving the remaining bytes avoids the overflow that count * 2 could have. Both tests come
    // before the resize, so a wild count allocates nothing.
    if (count > limit || (bytes.size() - at) / 2 < count) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i, at += 2)
        out[i] = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
    return true;
}

// The counterpart of TakeText: "ab" becomes 02 00 00 00 61 00 62 00, without a terminator.
void PutText(std::vector<unsigned char>& bytes, const std::u16string& text) {
    uint32_t count = static_cast<uint32_t>(text.size());
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back((count >> shift) & 0xFF);
    for (char16_t unit : text) {
        bytes.push_back(unit & 0xFF);
        bytes.push_back(unit >> 8);
    }
}

class ShellLink final : public IShellLinkW, public IPersistFile {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown is reachable through both bases. COM compares objects by this pointer, so it
        // must always be the same one, here that of IShellLinkW.
        if (riid == IID_IUnknown || riid == IID_IShellLinkW) {
            *ppv = static_cast<IShellLinkW*>(this);
        } else if (riid == IID_IPersistFile || riid == IID_IPersist) {
            *ppv = static_cast<IPersistFile*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ is gone after the delete.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // ---- IShellLinkW
    HRESULT GetPath(LPWSTR pszFile, int cch, WIN32_FIND_DATAW* pfd, DWORD) override {
        if (!pszFile || cch <= 0) return E_INVALIDARG;
        if (pfd) {
            *pfd = WIN32_FIND_DATAW{};
            // An empty path is not searched for. If the target is not found, the find data goes
            // back as zeros, and the call still returns the stored path.
            HANDLE find = path_.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(path_.c_str(), pfd);
            if (find != INVALID_HANDLE_VALUE) {
                FindClose(find);
            } else {
                *pfd = WIN32_FIND_DATAW{};
            }
        }
        CopyCut(path_, pszFile, cch);
        // With no path set the caller gets an empty string and S_FALSE.
        return path_.empty() ? S_FALSE : S_OK;
    }
    HRESULT GetDescription(LPWSTR pszName, int cch) override {
        if (!pszName || cch <= 0) return E_INVALIDARG;
        CopyCut(description_, pszName, cch);
        return S_OK;
    }
    HRESULT SetDescription(LPCWSTR pszName) override {
        if (!pszName) return E_INVALIDARG;
        std::u16string text(pszName);
        // At most INFOTIPSIZE - 1 units, the limit Load applies. A refused text leaves the old
        // description in place.
        if (text.size() >= INFOTIPSIZE) return E_INVALIDARG;
        description_ = std::move(text);
        return S_OK;
    }
    // Only checks that the target exists; it does not search for a moved one or change the path.
    HRESULT Resolve(HWND, DWORD) override {
        if (path_.empty()) return E_FAIL;
        if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        return S_OK;
    }
    HRESULT SetPath(LPCWSTR pszFile) override {
        if (!pszFile) return E_INVALIDARG;
        std::u16string text(pszFile);
        // An empty path is refused, so a path once set can only be emptied by loading a file that
        // has none.
        if (text.empty() || text.size() >= MAX_PATH) return E_INVALIDARG;
        path_ = std::move(text);
        return S_OK;
    }

    // ---- IPersistFile
    HRESULT GetClassID(CLSID* pClassID) override {
        if (!pClassID) return E_POINTER;
        *pClassID = CLSID_ShellLink;
        return S_OK;
    }
    HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override {
        // The low two bits hold the access mode: 0 read, 1 write, 2 both. The value 3 is no mode.
        if (!pszFileName || (dwMode & 3) == 3) return E_INVALIDARG;
        std::u16string name(pszFileName);
        std::vector<unsigned char> bytes;
        // A file too large for the form gives E_FAIL, like the other format errors below; other
        // failures keep their Windows error.
        if (!ReadLinkFile(name, bytes))
            return GetLastError() == ERROR_BAD_FORMAT ? E_FAIL : LastErrorResult();
        if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
            return E_FAIL;
        size_t at = sizeof kMagic;
        // The texts are read into locals, so a file that fails halfway leaves the object as it
        // was.
        std::u16string path, description;
        // The second text must end exactly at the end of the file; extra bytes make it invalid.
        if (!TakeText(bytes, at, MAX_PATH - 1, path) ||
            !TakeText(bytes, at, INFOTIPSIZE - 1, description) || at != bytes.size()) {
            return E_FAIL;
        }
        path_ = std::move(path);
        description_ = std::move(description);
        current_ = std::move(name);
        return S_OK;
    }
    HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override {
        // A null name means the current file. If there is none, the name is empty and the call is
        // refused.
        std::u16string name = pszFileName ? std::u16string(pszFileName) : current_;
        if (name.empty()) return E_INVALIDARG;
        std::vector<unsigned char> bytes(std::begin(kMagic), std::end(kMagic));
        PutText(bytes, path_);
        PutText(bytes, description_);
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return LastErrorResult();
        DWORD put = 0;
        BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
        // A short write counts as a failure. The result is worked out before CloseHandle can
        // change the last error.
        HRESULT hr = ok && put == bytes.size() ? S_OK : LastErrorResult();
        CloseHandle(file);
        // The current file changes only after a successful save under a given name with fRemember
        // set, so saving a copy does not redirect later saves.
        if (hr == S_OK && pszFileName && fRemember) current_ = std::move(name);
        return hr;
    }

private:
    // Private, so the object can only be ended by Release and cannot live on the stack.
    ~ShellLink() = default;

    // Starts at 1, the reference that belongs to the caller of NewShellLink.
    std::atomic<ULONG> refs_{1};
    std::u16string path_, description_;
    std::u16string current_;  // the file loaded or last saved with fRemember
};

}  // namespace

// The caller owns the returned reference and must release it.
IShellLinkW* NewShellLink() { return new ShellLink(); }

}  // namespace plat
