// What both widths of the registry API share: Windows' buffer rules, and how each
// width's text meets the store, which keeps names and string data in UTF-16. The
// W forms pass them as they are; the A forms convert through the ANSI code page.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace plat::reg {

// ANSI conversions of names and of string data (the rest passes unchanged).
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view text);
bool IsStringType(DWORD type);
std::vector<BYTE> DataToAnsi(DWORD type, const std::vector<BYTE>& data);
// ANSI string data as the store keeps it: little-endian UTF-16.
std::vector<BYTE> StringDataFromAnsi(const BYTE* data, size_t size);

// Windows' data buffer rule: null data asks for the size; a too-small buffer gets
// ERROR_MORE_DATA with the needed size; otherwise copy and report the size.
inline LONG CopyData(const std::vector<BYTE>& data, LPBYTE out, LPDWORD cbData) {
    if (!cbData) return ERROR_SUCCESS;
    if (data.size() > 0xFFFFFFFFu) return ERROR_REGISTRY_CORRUPT;
    DWORD size = static_cast<DWORD>(data.size());
    if (out && *cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (out && size) std::memcpy(out, data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

// Windows' name buffer rule: the count includes room for the terminator on input
// and receives the length without it; a name that does not fit leaves it alone.
template <class C>
LONG CopyName(std::basic_string_view<C> name, C* out, LPDWORD cch) {
    if (name.size() >= *cch) return ERROR_MORE_DATA;
    if (!name.empty()) std::memcpy(out, name.data(), name.size() * sizeof(C));
    out[name.size()] = 0;
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

inline FILETIME ToFileTime(uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// How the text of one width goes in and out. Arg is a text argument as the store
// takes it (a null pointer stays null); DataArg is data given to be stored; Name
// and Data give back what the store holds; Length and DataSize are the sizes
// Name and Data would have.
template <class C>
struct Encoding;

template <>
struct Encoding<WCHAR> {
    class Arg {
    public:
        explicit Arg(LPCWSTR text) : text_(text) {}
        LPCWSTR get() const { return text_; }
        std::u16string_view view() const { return WideView(text_); }

    private:
        LPCWSTR text_;
    };

    class DataArg {
    public:
        DataArg(DWORD /*type*/, const BYTE* data, DWORD size) : data_(data), size_(size) {}
        const BYTE* data() const { return data_; }
        size_t size() const { return size_; }

    private:
        const BYTE* data_;
        size_t size_;
    };

    static std::u16string_view Name(std::u16string_view name) { return name; }
    static const std::vector<BYTE>& Data(DWORD /*type*/, const std::vector<BYTE>& data) {
        return data;
    }
    static size_t Length(std::u16string_view name) { return name.size(); }
    static size_t DataSize(DWORD /*type*/, const std::vector<BYTE>& data) { return data.size(); }
};

template <>
struct Encoding<char> {
    class Arg {
    public:
        explicit Arg(LPCSTR text) {
            if (text) value_ = FromAnsi(text);
        }
        LPCWSTR get() const { return value_ ? value_->c_str() : nullptr; }
        std::u16string_view view() const { return value_ ? *value_ : std::u16string_view(); }

    private:
        std::optional<std::u16string> value_;
    };

    // Only string data is converted; the rest is stored as given.
    class DataArg {
    public:
        DataArg(DWORD type, const BYTE* data, DWORD size) : data_(data), size_(size) {
            if (!IsStringType(type)) return;
            converted_ = StringDataFromAnsi(data, size);
            data_ = converted_.data();
            size_ = converted_.size();
        }
        DataArg(const DataArg&) = delete;
        DataArg& operator=(const DataArg&) = delete;
        const BYTE* data() const { return data_; }
        size_t size() const { return size_; }

    private:
        std::vector<BYTE> converted_;
        const BYTE* data_;
        size_t size_;
    };

    static std::string Name(std::u16string_view name) { return ToAnsi(name); }
    static std::vector<BYTE> Data(DWORD type, const std::vector<BYTE>& data) {
        return DataToAnsi(type, data);
    }
    static size_t Length(std::u16string_view name) { return ToAnsi(name).size(); }
    static size_t DataSize(DWORD type, const std::vector<BYTE>& data) {
        return IsStringType(type) ? DataToAnsi(type, data).size() : data.size();
    }
};

}  // namespace plat::reg
