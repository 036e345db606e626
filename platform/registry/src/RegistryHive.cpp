// The hive file: "RGHV", a version, then one key record: its name, its class, its
// values and its subkeys, each record after its parent's values. Numbers are 32-bit
// little-endian; names, classes and string data are UTF-16 as the store keeps them.
// A file is read whole and checked before the registry is touched.
#include "RegistryHive.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "win32/errors.h"
#include "win32/registry.h"

namespace plat::reg {
namespace {

// These four bytes are compared with memcmp and written by their exact size, so the array holds no
// terminator.
const char kMagic[4] = {'R', 'G', 'H', 'V'};
const uint32_t kVersion = 1;
// Bounds of what a file may hold; each is above what the API lets a key have.
const size_t kLargestFile = 256u << 20;
// The top key is at depth 0, so a file may nest 512 levels below it. WriteKey and ReadKey apply
// the same bound, which also limits their recursion.
const int kDeepestKey = 512;
const uint32_t kLongestKeyName = 255;
const uint32_t kLongestText = 32767;

struct HiveValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// One parsed key record. It owns its whole subtree, so a parse that fails halfway frees everything
// when the top key goes out of scope. An unset cls means the record had no class, which differs
// from a class of length zero.
struct HiveKey {
    std::u16string name;
    std::optional<std::u16string> cls;
    std::vector<HiveValue> values;
    std::vector<std::unique_ptr<HiveKey>> children;
};

// Builds the file image in memory by appending. Text and Bytes put a count before their content so
// that Reader knows where each field ends; Raw adds none.
class Writer {
public:
    void Number(uint32_t n) {
        // The lowest byte goes first whatever the host's byte order: 0x01020304 becomes 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
    void Text(std::u16string_view text) {
        // The count is in UTF-16 units, not bytes: "AB" is stored as 2 and then 41 00 42 00.
        Number(static_cast<uint32_t>(text.size()));
        for (char16_t c : text) {
            bytes_.push_back(static_cast<char>(c & 0xFF));
            bytes_.push_back(static_cast<char>(c >> 8));
        }
    }
    void Bytes(const std::vector<BYTE>& data) {
        Number(static_cast<uint32_t>(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void Raw(const char* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads within the file's bytes; any overrun makes the file bad.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Number(uint32_t* n) {
        // at_ never passes the end of the bytes, so this subtraction cannot wrap. Each method
        // keeps that true by checking what is left before it moves at_.
        if (bytes_.size() - at_ < 4) return false;
        *n = 0;
        // The cast to unsigned char stops a byte such as 0xFF from being sign-extended over the
        // higher bytes of the number.
        for (int i = 0; i < 4; ++i)
            *n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool Text(std::u16string* text, uint32_t longest) {
        uint32_t size = 0;
        // Both limits are checked before the resize, so a damaged count cannot cause a large
        // allocation. Halving what is left counts whole units: 5 remaining bytes hold at most 2.
        if (!Number(&size) || size > longest || (bytes_.size() - at_) / 2 < size) return false;
        text->resize(size);
        for (uint32_t i = 0; i < size; ++i) {
            (*text)[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes_[at_]) |
                                               static_cast<unsigned char>(bytes_[at_ + 1]) << 8);
            at_ += 2;
        }
        return true;
    }
    bool Bytes(std::vector<BYTE>* data) {
        uint32_t size = 0;
        if (!Number(&size) || bytes_.size() - at_ < size) return false;
        data->assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return true;
    }
    // Must be the first read, as it compares from the start of the bytes and then sets the
    // position just after the magic.
    bool Magic() {
        if (bytes_.size() < sizeof kMagic || std::memcmp(bytes_.data(), kMagic, sizeof kMagic))
            return false;
        at_ = sizeof kMagic;
        uint32_t version = 0;
        return Number(&version) && version == kVersion;
    }
    size_t Left() const { return bytes_.size() - at_; }

private:
    // Only a reference is kept, so the string must outlive the Reader.
    const std::string& bytes_;
    size_t at_ = 0;
};

// Appends one key and, by recursion, its subtree, in the field order ReadKey expects. Failures are
// thrown as RegError, which SaveHive lets through to its caller.
void WriteKey(RegistryStore& store, KeyId id, std::u16string_view name, Writer& out, int depth) {
    if (depth > kDeepestKey) throw RegError{ERROR_REGISTRY_CORRUPT};
    std::optional<KeyRecord> record = store.Key(id);
    if (!record) throw RegError{ERROR_KEY_DELETED};
    out.Text(name);
    // A flag of 0 or 1 says whether class text follows; an empty class is written as none.
    out.Number(record->cls.empty() ? 0 : 1);
    if (!record->cls.empty()) out.Text(record->cls);
    std::vector<ValueRecord> values = store.Values(id);
    out.Number(static_cast<uint32_t>(values.size()));
    for (const ValueRecord& value : values) {
        out.Text(value.name);
        out.Number(value.type);
        out.Bytes(value.data);
    }
    std::vector<KeyRecord> children = store.Children(id);
    out.Number(static_cast<uint32_t>(children.size()));
    for (const KeyRecord& child : children) WriteKey(store, child.id, child.name, out, depth + 1);
}

// Fills key from the record at the reader's position. False means the file is bad, and key may
// then be partly filled.
bool ReadKey(Reader& in, HiveKey* key, int depth) {
    if (depth > kDeepestKey) return false;
    uint32_t hasClass = 0, values = 0, children = 0;
    if (!in.Text(&key->name, kLongestKeyName) || !in.Number(&hasClass) || hasClass > 1)
        return false;
    if (hasClass) {
        key->cls.emplace();
        if (!in.Text(&*key->cls, kLongestText)) return false;
    }
    // Each value takes at least 12 bytes and each key 16: counts beyond what
    // is left of the file are damage, not a reason to allocate.
    if (!in.Number(&values) || values > in.Left() / 12) return false;
    // The smallest value is three numbers: name length, type and data size. With 40 bytes left, a
    // count of 3 passes and 4 is refused.
    key->values.resize(values);
    for (HiveValue& value : key->values) {
        if (!in.Text(&value.name, kLongestText) || !in.Number(&value.type) ||
            !in.Bytes(&value.data))
            return false;
    }
    // The 16 bytes are a key's name length, class flag, value count and subkey count, all present
    // even when the key is empty.
    if (!in.Number(&children) || children > in.Left() / 16) return false;
    for (uint32_t i = 0; i < children; ++i) {
        key->children.push_back(std::make_unique<HiveKey>());
        if (!ReadKey(in, key->children.back().get(), depth + 1)) return false;
    }
    return true;
}

// Adds the values and subkeys of key beneath id. The name and class of key itself are not applied
// here; the caller's loop has already used them for each child.
void PutTree(RegistryStore& store, KeyId id, const HiveKey& key) {
    for (const HiveValue& value : key.values)
        store.PutValue(id, value.name, value.type, value.data.data(), value.data.size());
    for (const auto& child : key.children) {
        if (store.FindChild(id, child->name)) throw RegError{ERROR_REGISTRY_CORRUPT};
        KeyId made = store.AddChild(id, child->name, child->cls ? &*child->cls : nullptr, false);
        PutTree(store, made, *child);
    }
}

}  // namespace

LONG SaveHive(RegistryStore& store, KeyId key, const std::string& hostPath, bool replace) {
    std::error_code ec;
    if (!replace && std::filesystem::exists(hostPath, ec)) return ERROR_ALREADY_EXISTS;
    Writer out;
    out.Raw(kMagic, sizeof kMagic);
    out.Number(kVersion);
    std::optional<KeyRecord> record = store.Key(key);
    if (!record) return ERROR_KEY_DELETED;
    // The whole image is built before the file is opened, so a RegError thrown here leaves the
    // disk untouched.
    WriteKey(store, key, record->name, out, 0);
    // When replacing, the data goes to a neighbouring file first, and the old hive keeps its name
    // until the new one is fully written.
    const std::string written = replace ? hostPath + ".new" : hostPath;
    std::ofstream file(written, std::ios::binary | std::ios::trunc);
    if (!file) return ERROR_PATH_NOT_FOUND;
    file.write(out.bytes().data(), static_cast<std::streamsize>(out.bytes().size()));
    // Closing flushes the buffered bytes, so a late write error shows up in the check that
    // follows.
    file.close();
    if (!file) return ERROR_WRITE_FAULT;
    if (replace) {
        std::filesystem::rename(written, hostPath, ec);
        if (ec) return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

LONG RestoreHive(RegistryStore& store, KeyId key, const std::string& hostPath) {
    std::error_code ec;
    auto size = std::filesystem::file_size(hostPath, ec);
    if (ec) return ERROR_FILE_NOT_FOUND;
    if (size > kLargestFile) return ERROR_REGISTRY_CORRUPT;
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) return ERROR_FILE_NOT_FOUND;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Reader in(bytes);
    HiveKey top;
    // Bytes left over after the top record also make the file bad.
    if (!in.Magic() || !ReadKey(in, &top, 0) || in.Left() != 0) return ERROR_REGISTRY_CORRUPT;
    // All descendants are checked before any is removed, so a protected key refuses the restore
    // with the tree still whole.
    for (KeyId id : store.Descendants(key)) {
        if (store.IsProtected(id)) return ERROR_ACCESS_DENIED;
    }
    for (KeyId id : store.Descendants(key)) store.RemoveKey(id);
    store.RemoveValues(key);
    // The target key keeps its own name and class; only the values and subkeys of the file's top
    // record are put in.
    PutTree(store, key, top);
    store.Touch(key, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET);
    return ERROR_SUCCESS;
}

}  // namespace plat::reg
