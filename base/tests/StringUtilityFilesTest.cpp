// Text loaders and savers: byte-order marks over caller buffers and real files in the
// test's machine root, and the short or missing files a user can hand them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Ardavel/Ardavel.h"
#include "Ardavel/StringUtility.h"
#include "win32/files.h"

namespace {

using SU = _StringUtility;
using Format = SU::StringFileFormat;
using ByteVector = std::vector<BYTE>;

// A string without a buffer counts as empty. The length is passed along so that zero units inside
// the text are compared too.
std::u16string Units(const _WideString& s) {
    return std::u16string(s.getData() ? s.getData() : u"", size_t(s.get_length()));
}

std::string Bytes(const _DataString& s) {
    return std::string(s.getData() ? s.getData() : "", size_t(s.get_length()));
}

class StringUtilityFilesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { CreateDirectoryW(u"C:\\texts", nullptr); }

    // The file must be closed before the test opens it again, which the end of this scope takes
    // care of. An empty vector leaves an empty file, since a count of 0 moves nothing.
    static void Write(const WCHAR* path, const ByteVector& bytes) {
        _FileStream file(path, _FileStream::createMode);
        file.writeBuffer(bytes.data(), DWORD(bytes.size()));
    }

    static ByteVector Read(const WCHAR* path) {
        _FileStream file(path, 0);
        // The whole file is read in one call; asking for the size leaves the position at 0, so the
        // read starts with the first byte.
        ByteVector bytes(size_t(file.getSize()));
        file.readBuffer(bytes.data(), DWORD(bytes.size()));
        return bytes;
    }
};

// The format starts as one that no test here expects from a load, so a call that leaves it unset
// is noticed.
struct Loaded {
    bool ok = false;
    Format format = SU::FORMAT_ANSI;
    SU::StringUtilError error = SU::STRING_UTIL_BAD_INPUT;
    _DataString bytes;
    _WideString text;
};

Loaded FromBinary(const ByteVector& input) {
    Loaded out;
    // An empty input is passed as a null pointer with a count of 0, so the loader has to cope with
    // both at once.
    out.ok = SU::loadStringFromBinary(input.empty() ? nullptr : input.data(), DWORD(input.size()),
                                      out.bytes, out.text, out.format, out.error);
    return out;
}

TEST_F(StringUtilityFilesTest, BinaryLoadRecognisesEachMark) {
    // The mark chooses the output: a UTF-16 mark fills the wide text, a UTF-8 mark the bytes.
    // Without one both are filled, and 41 42 43 reads as "ABC" and as the single little-endian
    // unit 0x4241, the third byte being dropped.
    struct Row {
        const char* name;
        ByteVector input;
        LONG format;
        std::string bytes;
        std::u16string text;
    };
    const Row rows[] = {
        {"UTF-16LE mark", {0xFF, 0xFE, 0x41, 0x00}, 5, "", u"A"},
        {"UTF-16BE mark", {0xFE, 0xFF, 0x00, 0x41}, 7, "", u"A"},
        {"UTF-8 mark", {0xEF, 0xBB, 0xBF, 0x41}, 9, "A", u""},
        {"no mark", {0x41, 0x42, 0x43}, -1, "ABC", u"\u4241"},
        {"mark alone", {0xFF, 0xFE}, 5, "", u""},
        {"odd byte dropped", {0xFF, 0xFE, 0x41, 0x00, 0x42}, 5, "", u"A"},
        {"zero unit ends", {0xFE, 0xFF, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, 7, "", u"A"},
        {"zero byte ends", {0xEF, 0xBB, 0xBF, 0x61, 0x00, 0x62}, 9, "a", u""},
        {"UTF-8 undecoded", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, 9, "\xC3\xA9", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Loaded got = FromBinary(row.input);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.error, SU::STRING_UTIL_OK);
        EXPECT_EQ(got.format, Format(row.format));
        EXPECT_EQ(Bytes(got.bytes), row.bytes);
        EXPECT_EQ(Units(got.text), row.text);
    }
}

TEST_F(StringUtilityFilesTest, InputShorterThanItsMarkFailsToLoad) {
    // Two bytes load only when they are a complete UTF-16 mark; 41 42 is refused although it could
    // be plain text. From three bytes on, input without a mark is accepted.
    const ByteVector rows[] = {{}, {0xEF}, {0xEF, 0xBB}, {0xFF}, {0xFE}, {0x41, 0x42}};
    for (const ByteVector& input : rows) {
        SCOPED_TRACE(input.size());
        Loaded got = FromBinary(input);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.error, SU::STRING_UTIL_CONVERSION_ERROR);
        EXPECT_EQ(got.format, SU::FORMAT_UNKNOWN);

        // The same bytes go through a file as well, to show that both ways in end with the same
        // error.
        Write(u"C:\\texts\\short.txt", input);
        Loaded file;
        EXPECT_FALSE(SU::loadStringFromFile(u"C:\\texts\\short.txt", file.bytes, file.text,
                                            file.format, file.error));
        EXPECT_EQ(file.error, SU::STRING_UTIL_CONVERSION_ERROR);
    }
    Loaded none;
    EXPECT_FALSE(SU::loadStringFromStream(nullptr, none.bytes, none.text, none.format, none.error));
    EXPECT_EQ(none.error, SU::STRING_UTIL_BAD_INPUT);
}

TEST_F(StringUtilityFilesTest, SavedWideTextHasItsFormatsBytes) {
    const WCHAR* path = u"C:\\texts\\wide.txt";
    const ByteVector little = {0x41, 0x00, 0xAC, 0x20};
    const ByteVector big = {0x00, 0x41, 0x20, 0xAC};
    // The expected file is the mark followed by the units. U+20AC is AC 20 with the low byte first
    // and 20 AC with the high byte first.
    struct Row {
        LONG format;
        ByteVector mark;
        const ByteVector* units;  // null: the file stays empty
    };
    const Row rows[] = {
        {4, {}, &little},
        {10, {}, &little},
        {14, {}, &little},
        {5, {0xFF, 0xFE}, &little},
        {11, {0xFF, 0xFE}, &little},
        {15, {0xFF, 0xFE}, &little},
        {6, {}, &big},
        {12, {}, &big},
        {7, {0xFE, 0xFF}, &big},
        {13, {0xFE, 0xFF}, &big},
        {0, {}, nullptr},
        {9, {}, nullptr},
        {16, {}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        Write(path, {0x55});  // saving replaces what was there
        // A format that is not UTF-16 still answers true and leaves an empty file, so the result
        // alone does not tell that text was written.
        ASSERT_TRUE(SU::saveWideStringToFile(path, u"A\u20ac", Format(row.format)));
        ByteVector expected = row.mark;
        if (row.units) expected.insert(expected.end(), row.units->begin(), row.units->end());
        EXPECT_EQ(Read(path), expected);
        // Without its mark the file would load as an unknown format, so only marked rows are read
        // back.
        if (!row.mark.empty()) {
            Loaded back;
            ASSERT_TRUE(
                SU::loadStringFromFile(path, back.bytes, back.text, back.format, back.error));
            EXPECT_EQ(Units(back.text), u"A\u20ac");
            // The mark tells the byte order and nothing more: files saved as 5, 11 or 15 all come
            // back as FORMAT_UNICODE.
            EXPECT_EQ(back.format,
                      row.mark[0] == 0xFF ? SU::FORMAT_UNICODE : SU::FORMAT_UNICODE_BE);
        }
    }
    EXPECT_FALSE(SU::saveWideStringToFile(path, nullptr, SU::FORMAT_UNICODE));
}

TEST_F(StringUtilityFilesTest, SavedEightBitTextHasItsFormatsBytes) {
    const WCHAR* path = u"C:\\texts\\narrow.txt";
    // The text is already UTF-8 and is written byte for byte. Only format 9 puts a mark in front;
    // 5 and 16 write nothing and still answer true.
    const ByteVector text = {'a', 0xC3, 0xA9};
    struct Row {
        LONG format;
        ByteVector expected;
    };
    ByteVector marked = {0xEF, 0xBB, 0xBF};
    marked.insert(marked.end(), text.begin(), text.end());
    const Row rows[] = {{9, marked}, {0, text}, {1, text}, {2, text},
                        {3, text},   {8, text}, {5, {}},   {16, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        ASSERT_TRUE(SU::saveDataStringToFile(path, "a\xC3\xA9", Format(row.format)));
        EXPECT_EQ(Read(path), row.expected);
    }
    // The marked file loads back as UTF-8 with its bytes undecoded.
    ASSERT_TRUE(SU::saveDataStringToFile(path, "a\xC3\xA9", SU::FORMAT_UTF8));
    Loaded back;
    ASSERT_TRUE(SU::loadStringFromFile(path, back.bytes, back.text, back.format, back.error));
    EXPECT_EQ(back.format, SU::FORMAT_UTF8);
    EXPECT_EQ(Bytes(back.bytes), "a\xC3\xA9");
    EXPECT_FALSE(SU::saveDataStringToFile(path, nullptr, SU::FORMAT_UTF8));
}

TEST_F(StringUtilityFilesTest, WholeFileLoadsKeepEveryByte) {
    const WCHAR* path = u"C:\\texts\\data.bin";
    Write(path, {'a', 0x00, 'b', 0xFF});
    _DataString bytes;
    // This loader looks for no mark and no end, so the zero byte and the 0xFF arrive as they are.
    // It reports through an error code, where the others answer true or false.
    EXPECT_EQ(SU::loadDataStringFromFile(path, bytes), SU::STRING_UTIL_OK);
    EXPECT_EQ(Bytes(bytes), std::string("a\0b\xFF", 4));
    EXPECT_EQ(SU::loadDataStringFromFile(u"C:\\texts\\absent.bin", bytes),
              SU::STRING_UTIL_FILE_NOT_FOUND);

    // Without a mark the whole file goes to both outputs; zero bytes end the 8-bit text.
    Write(path, {'<', 0x00, 'x', 0x00});
    Loaded got;
    // The bytes are "<x" in little-endian UTF-16 without a mark. Read as 8-bit text they end at
    // the first zero byte, after "<", so a caller must choose the output that suits the content.
    ASSERT_TRUE(SU::loadStringFromFile(path, got.bytes, got.text, got.format, got.error));
    EXPECT_EQ(got.format, SU::FORMAT_UNKNOWN);
    EXPECT_EQ(Bytes(got.bytes), "<");
    EXPECT_EQ(Units(got.text), u"<x");
}

TEST_F(StringUtilityFilesTest, MissingOrUnopenablePathsFail) {
    Loaded got;
    EXPECT_FALSE(SU::loadStringFromFile(u"C:\\texts\\absent.txt", got.bytes, got.text, got.format,
                                        got.error));
    EXPECT_EQ(got.error, SU::STRING_UTIL_FILE_NOT_FOUND);
    // A null path is an answer of false as well; only the missing file above is held to a certain
    // error code.
    EXPECT_FALSE(SU::loadStringFromFile(nullptr, got.bytes, got.text, got.format, got.error));
    CreateDirectoryW(u"C:\\texts\\folder", nullptr);
    EXPECT_FALSE(
        SU::loadStringFromFile(u"C:\\texts\\folder", got.bytes, got.text, got.format, got.error))
        << "a folder is no file";
    // A file that cannot be created raises the stream's integer to the caller.
    bool thrown = false;
    // Loading answers false for a bad path, but saving lets the exception through, so callers that
    // save need a handler of their own.
    try {
        SU::saveWideStringToFile(u"C:\\no\\such\\folder.txt", u"a", SU::FORMAT_UNICODE);
    } catch (LONG code) {
        thrown = code == 0;
    }
    EXPECT_TRUE(thrown);
}

}  // namespace
