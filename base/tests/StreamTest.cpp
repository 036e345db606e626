// Streams: the typed byte layout, memory and file streams, copying, the reader,
// and the checks that keep untrusted counts inside the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Ardavel/Ardavel.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace {

using Bytes = std::vector<BYTE>;

// Takes the bytes from the start of the buffer up to the current position, so it gives what was
// written only while the stream has not been moved since.
Bytes Content(_MemoryStream& stream) {
    return Bytes(stream.get_pointer(), stream.get_pointer() + stream.get_position());
}

// The length is passed along because a string may hold zero bytes, at which a plain C string would
// end.
std::string Text(const _DataString& s) { return std::string(s.getData(), size_t(s.get_length())); }

// Runs a body and answers whether it threw the stream's integer 0.
bool ThrowsZero(const std::function<void()>& body) {
    // A handler for LONG matches that exact type, without conversion. Anything else that is thrown
    // passes through and fails the test by itself, and a body that ends normally gives false.
    try {
        body();
    } catch (LONG code) {
        return code == 0;
    }
    return false;
}

TEST(StreamTest, TypedValuesHaveTheirLittleEndianLayoutBothWays) {
    // One row holds a typed write, the bytes it must leave and the matching read, so both
    // directions are checked against fixed bytes and not merely against each other.
    struct Case {
        const char* name;
        std::function<void(_Stream&)> write;
        Bytes bytes;
        std::function<bool(_Stream&)> readsBack;
    };
    const Case cases[] = {
        {"boolean",
         [](_Stream& s) { s.writeBoolean(true); },
         {0x01},
         [](_Stream& s) { return s.readBoolean(); }},
        {"char",
         [](_Stream& s) { s.writeChar('A'); },
         {0x41},
         [](_Stream& s) { return s.readChar() == 'A'; }},
        {"byte",
         [](_Stream& s) { s.writeByte(0xFE); },
         {0xFE},
         [](_Stream& s) { return s.readByte() == 0xFE; }},
        {"short",
         [](_Stream& s) { s.writeShort(-2); },
         {0xFE, 0xFF},
         [](_Stream& s) { return s.readShort() == -2; }},
        {"word",
         [](_Stream& s) { s.writeWord(0x1234); },
         {0x34, 0x12},
         [](_Stream& s) { return s.readWord() == 0x1234; }},
        {"long",
         [](_Stream& s) { s.writeLong(-2); },
         {0xFE, 0xFF, 0xFF, 0xFF},
         [](_Stream& s) { return s.readLong() == -2; }},
        {"long word",
         [](_Stream& s) { s.writeLongWord(0x01020304); },
         {0x04, 0x03, 0x02, 0x01},
         [](_Stream& s) { return s.readLongWord() == 0x01020304; }},
        {"float",
         [](_Stream& s) { s.writeFloat(1.0f); },
         {0x00, 0x00, 0x80, 0x3F},
         [](_Stream& s) { return s.readFloat() == 1.0f; }},
        {"double",
         [](_Stream& s) { s.writeDouble(-0.1); },
         {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF},
         [](_Stream& s) { return s.readDouble() == -0.1; }},
        {"string",
         [](_Stream& s) { s.writeString("abc"); },
         {0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63},
         [](_Stream& s) { return Text(s.readString()) == "abc"; }},
        {"empty string",
         [](_Stream& s) { s.writeString(_DataString()); },
         {0, 0, 0, 0},
         [](_Stream& s) { return s.readString().get_length() == 0; }},
        {"string with a zero byte",
         [](_Stream& s) { s.writeString(_DataString::fromBytes("a\0b", 3)); },
         {0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62},
         [](_Stream& s) { return Text(s.readString()) == std::string("a\0b", 3); }},
        {"text",
         [](_Stream& s) { s.writeText("abc"); },
         {0x61, 0x62, 0x63},
         [](_Stream& s) { return Text(s.readText(3)) == "abc"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 64 bytes are more than any row needs, so a failure here comes from the layout and
        // not from lack of room.
        _MemoryStream stream(64, 0);
        c.write(stream);
        EXPECT_EQ(Content(stream), c.bytes);
        stream.seekToBegin();
        EXPECT_TRUE(c.readsBack(stream));
        // The read must also use up exactly the bytes of the value; a reader that took too few
        // could still return the right value.
        EXPECT_EQ(stream.getPosition(), LONG(c.bytes.size()));
        // The reader gives the same values from the same bytes.
        stream.seekToBegin();
        {
            // Three bytes of buffer are fewer than most rows hold, so a value of eight bytes can
            // only be gathered through several refills.
            _Reader reader(&stream, 3);
            Bytes back(c.bytes.size());
            reader.read(back.data(), DWORD(back.size()));
            EXPECT_EQ(back, c.bytes);
        }
        // Must stay after the reader's scope, because the position is corrected when the reader is
        // destroyed. A one-byte value shows it: the reader has loaded up to three bytes by then,
        // yet the stream must stand at 1.
        EXPECT_EQ(stream.getPosition(), LONG(c.bytes.size()))
            << "the reader gives back its read-ahead";
    }
}

TEST(StreamTest, ShortMovesThrowTheIntegerZero) {
    BYTE bytes[6] = {1, 2, 3, 4, 5, 6};
    // The stream works on this array directly and has exactly its six bytes, which is what makes
    // the moves below come up short.
    _MemoryStream stream(bytes, 6);
    stream.setPosition(4);
    BYTE out[4] = {};
    // A count of 0 is a complete move, not a short one: nothing is thrown and the position stays.
    EXPECT_EQ(stream.readBuffer(out, 0), 0u);
    EXPECT_EQ(stream.getPosition(), 4);
    // Two bytes are left at position 4, so 5 and 6 are moved before the throw and the position
    // ends at 6. A caller that catches the 0 must expect a partly filled buffer.
    EXPECT_TRUE(ThrowsZero([&] { stream.readBuffer(out, 4); }));
    EXPECT_EQ(out[0], 5) << "what was there is moved, and no more";
    EXPECT_EQ(stream.getPosition(), 6);
    // Only one byte of room is left. The value is written low byte first, so 0xDD lands in the
    // last place and the other three bytes are lost with the throw.
    stream.setPosition(5);
    EXPECT_TRUE(ThrowsZero([&] { stream.writeLongWord(0xAABBCCDD); }));
    EXPECT_EQ(bytes[5], 0xDD);
    EXPECT_TRUE(ThrowsZero([&] { stream.readLong(); }));
    EXPECT_TRUE(ThrowsZero([&] { stream.readBuffer(nullptr, 1); }));
}

TEST(StreamTest, MemoryStreamSeeksStayInsideTheBuffer) {
    _MemoryStream stream(16, 0);
    // Origins 0, 1 and 2 count from the beginning, the current position and the end. The result is
    // the new position, held between 0 and the size.
    struct Case {
        LONG offset;
        DWORD origin;
        LONG expected;
    };
    const Case cases[] = {
        {5, 0, 5},  {3, 1, 8},   {-4, 2, 12}, {0, 7, 12},  // unknown origin: unchanged
        {-1, 0, 0}, {20, 0, 16}, {1, 2, 16},  {-100, 1, 0}, {0x7FFFFFFF, 1, 16},
    };
    // The rows share one stream and build on each other, so their order matters: 5 from the
    // beginning, then 3 from there gives 8. The last row starts from the 0 that the row before it
    // left, and its huge offset stops at 16.
    for (const Case& c : cases) {
        EXPECT_EQ(stream.seek(c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
    }
    stream.setPosition(3);
    EXPECT_EQ(stream.getSize(), 16);
    EXPECT_EQ(stream.getPosition(), 3) << "getSize keeps the position";
    BYTE out[2];
    // At the end, plain read and write report 0 bytes moved. Only the typed calls and the buffer
    // calls turn a short move into a throw.
    stream.seekToEnd();
    EXPECT_EQ(stream.read(out, 2), 0u);
    EXPECT_EQ(stream.write(out, 2), 0u);
}

TEST(StreamTest, MemoryStreamBuffers) {
    _MemoryStream defaults;
    EXPECT_EQ(defaults.get_size(), 1024);
    EXPECT_EQ(defaults.get_delta(), 1024);
    EXPECT_EQ(defaults.get_pointer()[1023], 0) << "zero-filled";
    // The counter belongs to the whole process, so only its difference over the next scope means
    // something.
    LONG before = globalProcessMemory->heapUnallocationCount();
    {
        // The first buffer is given back when setSize replaces it, the second when the stream is
        // destroyed. Hence the 2 below, which can be counted only after the scope has closed.
        _MemoryStream own(100, 0);
        own.setSize(10);
        EXPECT_EQ(own.get_size(), 10);
        EXPECT_EQ(own.get_position(), 0);
    }
    EXPECT_EQ(globalProcessMemory->heapUnallocationCount() - before, 2)
        << "both buffers of the stream are given back";
    BYTE caller[4] = {9, 8, 7, 6};
    {
        // A stream built over a caller's array does not own it. The array must outlive the stream,
        // and neither setSize nor the destructor may release it.
        _MemoryStream over(caller, 4);
        EXPECT_EQ(over.readByte(), 9);
        over.writeByte(1);
        EXPECT_EQ(caller[1], 1) << "the caller's bytes are used in place";
        over.setSize(8);  // a buffer of its own; the caller's bytes stay the caller's
        EXPECT_NE(over.get_pointer(), caller);
        EXPECT_EQ(over.get_size(), 8);
    }
    EXPECT_EQ(caller[0], 9);
    // A negative size is taken as 0 instead of turning into a huge unsigned count.
    _MemoryStream negative(-5, 0);
    EXPECT_EQ(negative.get_size(), 0);
    // Without a buffer the given length of 10 counts for nothing: the stream is empty, and the
    // first read fails like a read at the end.
    _MemoryStream none(nullptr, 10);
    EXPECT_EQ(none.get_size(), 0);
    EXPECT_TRUE(ThrowsZero([&] { none.readByte(); }));
}

// Counts are untrusted: a prefix larger than the bytes left fails before any buffer
// of its size exists, for the stream and for the reader.
TEST(StreamTest, HugeLengthPrefixFailsWithoutAllocating) {
    // The first is -1 when taken as signed, the second is the largest signed value, and 4 is just
    // one more than the three characters that follow the prefix.
    const DWORD prefixes[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x10000000, 4};
    for (DWORD prefix : prefixes) {
        SCOPED_TRACE(prefix);
        // The prefix is laid out low byte first, as readLongWord expects it, with three characters
        // behind it.
        BYTE bytes[7] = {
            BYTE(prefix), BYTE(prefix >> 8), BYTE(prefix >> 16), BYTE(prefix >> 24), 'a', 'b', 'c'};
        _MemoryStream stream(bytes, 7);
        // Taken after the stream exists, so that the comparison at the end of the loop covers just
        // the failing reads and the reader.
        LONG allocations = globalProcessMemory->heapAllocationCount();
        EXPECT_TRUE(ThrowsZero([&] { stream.readString(); }));
        // The failed read has already used up the prefix; without going back, the reader would
        // meet the characters instead of the count.
        stream.seekToBegin();
        {
            _Reader reader(&stream, 2);
            EXPECT_TRUE(ThrowsZero([&] { reader.readString(); }));
        }
        // Here the count is an argument and no longer comes from the stream, so the position is
        // set past the prefix to where the three characters begin.
        stream.setPosition(4);
        EXPECT_TRUE(ThrowsZero([&] { stream.readText(prefix); }));
        EXPECT_EQ(globalProcessMemory->heapAllocationCount(), allocations);
    }
    // A count that fits is read, through one counted buffer.
    BYTE fits[7] = {3, 0, 0, 0, 'a', 'b', 'c'};
    _MemoryStream stream(fits, 7);
    LONG allocations = globalProcessMemory->heapAllocationCount();
    EXPECT_EQ(Text(stream.readString()), "abc");
    EXPECT_EQ(globalProcessMemory->heapAllocationCount(), allocations + 1);
}

TEST(StreamTest, CopyFromCopiesInStepsAndWholeFromTheBeginning) {
    // Two full steps and a rest of 1000 bytes, so the copy has to go round its loop and then
    // finish with a partial step.
    const DWORD total = 2 * _Stream::copyStep + 1000;
    _MemoryStream source(LONG(total), 0);
    for (DWORD i = 0; i < total; ++i) source.get_pointer()[i] = BYTE(i * 7);
    // A count of 0 means the whole source from its beginning. The position 500 is there to show
    // that it is ignored: total bytes arrive, not total - 500.
    source.setPosition(500);
    _MemoryStream target(LONG(total), 0);
    EXPECT_EQ(target.copyFrom(&source, 0), total);
    EXPECT_EQ(std::memcmp(target.get_pointer(), source.get_pointer(), total), 0);

    // Any other count starts at the source's current position. Byte 10 of the pattern is 10 * 7 =
    // 70, and after 20 bytes the source stands at 30.
    source.setPosition(10);
    _MemoryStream part(100, 0);
    EXPECT_EQ(part.copyFrom(&source, 20), 20u);
    EXPECT_EQ(part.get_pointer()[0], BYTE(70));
    EXPECT_EQ(source.getPosition(), 30);
    // Five bytes are left in the source while the target still has room for 80, so the throw comes
    // from the source running out.
    source.setPosition(total - 5);
    EXPECT_TRUE(ThrowsZero([&] { part.copyFrom(&source, 50); })) << "more than the source holds";
    EXPECT_TRUE(ThrowsZero([&] { part.copyFrom(nullptr, 1); }));
}

TEST(StreamTest, ReaderRefillsAndGivesBackWhatItReadAhead) {
    // The size is exact: 4 for the long, 4 + 13 for the string, 8 for the double, 2 for the word
    // and 4 for the last value make 35. The check below guards this sum if a value is changed.
    _MemoryStream stream(35, 0);
    stream.writeLong(-7);
    stream.writeString("hello, reader");
    stream.writeDouble(2.5);
    stream.writeWord(0xBEEF);
    stream.writeLongWord(_Reader::dataString);
    LONG end = stream.getPosition();
    ASSERT_EQ(end, stream.getSize());
    stream.seekToBegin();
    {
        // The first buffer is loaded on construction. With five bytes the values straddle its
        // edges: after the long, one byte is left and the string's prefix must be joined from two
        // loads.
        _Reader reader(&stream, 5);
        EXPECT_EQ(reader.get_loaded(), 5u);
        EXPECT_EQ(reader.readLong(), -7);
        EXPECT_EQ(Text(reader.readString()), "hello, reader");
        EXPECT_EQ(reader.readDouble(), 2.5);
        EXPECT_EQ(reader.readWord(), 0xBEEF);
    }
    // Of the 35 bytes 31 were used, so the stream must stand at 31 whatever the reader had loaded
    // beyond that. The second reader depends on it to find its value.
    EXPECT_EQ(stream.getPosition(), end - 4);
    {
        // A buffer larger than the rest is no error; the reader works with the four bytes it gets
        // and fails only when asked for one more.
        _Reader reader(&stream, 100);
        EXPECT_EQ(reader.readValue(), _Reader::dataString);
        BYTE more;
        EXPECT_TRUE(ThrowsZero([&] { reader.read(&more, 1); })) << "past the stream's end";
    }
}

// ---- files ---------------------------------------------------------------------------------

TEST(FileStreamTest, WritesReadsSeeksAndSizesAFile) {
    const WCHAR* path = u"C:\\ardavel\\stream.bin";
    // Creating a file does not create its folder, so the folder has to come first.
    CreateDirectoryW(u"C:\\ardavel", nullptr);
    {
        _FileStream out(path, _FileStream::createMode);
        out.writeString("abc");
        out.writeDouble(1.5);
        EXPECT_EQ(out.getSize(), 15);
        // Of the 15 bytes, 7 for the string and 8 for the double, this keeps the string and two
        // bytes of the double.
        out.setSize(9);
        EXPECT_EQ(out.getSize(), 9);
        out.seekToEnd();
        out.writeByte(0x7F);
    }
    // Opened with other letter case and forward slashes, the path must still lead to the same
    // file.
    _FileStream in(u"c:/ARDAVEL/Stream.BIN", 0);
    EXPECT_EQ(in.getSize(), 10);
    EXPECT_EQ(Text(in.readString()), "abc");
    EXPECT_EQ(in.getPosition(), 7);
    EXPECT_TRUE(ThrowsZero([&] { in.readLong(); })) << "three bytes are left";
    EXPECT_TRUE(ThrowsZero([&] { in.writeByte(1); })) << "opened for reading";
    // Position 9 is the last of ten bytes, where the byte appended after the cut must be.
    EXPECT_EQ(in.seek(-1, 2), 9);
    EXPECT_EQ(in.readByte(), 0x7F);
}

TEST(FileStreamTest, MissingFilesAndBadModesThrow) {
    // Mode 0 opens an existing file, while 0xFFFF creates one. Both fail here, the second because
    // the folder is missing.
    EXPECT_TRUE(ThrowsZero([] { _FileStream missing(u"C:\\no\\such.file", 0); }));
    EXPECT_TRUE(ThrowsZero([] { _FileStream noFolder(u"C:\\no\\such.file", 0xFFFF); }));
    { _FileStream made(u"C:\\modes.bin", 0xFFFF); }
    // The file exists by now, so only the sharing digit 5 can be the reason for the throw.
    EXPECT_TRUE(ThrowsZero([] { _FileStream badShare(u"C:\\modes.bin", 0x50); }));
    _FileStream ok(u"C:\\modes.bin", 0x40);
    EXPECT_GE(ok.get_handle(), 0);
}

TEST(FileStreamTest, OpenModesChooseAccessAndSharing) {
    const WCHAR* path = u"C:\\share.bin";
    LONG made = _FileUtility::fileCreate(path);
    ASSERT_GE(made, 0);
    EXPECT_EQ(_FileUtility::fileWrite(made, "0123456789", 10), 10);
    ASSERT_TRUE(_FileUtility::fileClose(made));
    EXPECT_FALSE(_FileUtility::fileClose(made));

    // In a mode the low hexadecimal digit is the access: 0 read, 1 write, 2 both, 3 none. The next
    // digit is what others may do meanwhile: 0 and 1 nothing, 2 read, 3 write, 4 both. So 0x21
    // asks to write and lets others read.
    struct Case {
        DWORD first;
        DWORD second;
        bool secondOpens;
        bool firstReads;
        bool firstWrites;
    };
    const Case cases[] = {
        {0x00, 0x00, false, true, false},  // read, no sharing
        {0x10, 0x20, false, true, false},  // code 1 is no sharing too
        {0x20, 0x20, true, true, false},   // others may read
        {0x20, 0x21, false, true, false},  // ...but not write
        {0x31, 0x31, true, false, true},   // write; others may write
        {0x31, 0x30, false, false, true},  // ...but not read
        {0x42, 0x42, true, true, true},    // read and write, others both
        {0x43, 0x00, true, false, false},  // no access: nothing to refuse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        LONG first = _FileUtility::fileOpen(path, c.first);
        ASSERT_GE(first, 0);
        // The first handle is still open here; whether this succeeds depends on what the first one
        // shares and on what the second asks for and shares itself.
        LONG second = _FileUtility::fileOpen(path, c.second);
        EXPECT_EQ(second >= 0, c.secondOpens);
        // A second handle left open would hold its own sharing rule against the rows that follow.
        if (second >= 0) _FileUtility::fileClose(second);
        char buffer[4];
        EXPECT_EQ(_FileUtility::fileRead(first, buffer, 4) == 4, c.firstReads);
        // Seeking works with any access. Going to 2 also keeps the two written bytes inside the
        // file, so its length is still 10 for every row.
        EXPECT_EQ(_FileUtility::fileSeek(first, 2, 0), 2);
        EXPECT_EQ(_FileUtility::fileWrite(first, "ab", 2) == 2, c.firstWrites);
        EXPECT_EQ(_FileUtility::fileSeek(first, 0, 2), 10);
        _FileUtility::fileClose(first);
    }
    EXPECT_EQ(_FileUtility::fileOpen(path, 0x50), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(_FileUtility::fileOpen(u"C:\\absent.bin", 0), -1);
    EXPECT_EQ(_FileUtility::fileSeek(-1, 0, 0), -1);
}

TEST(FileUtilityTest, DatesAttributesAndExistence) {
    const WCHAR* path = u"C:\\dated.txt";
    LONG handle = _FileUtility::fileCreate(path);
    ASSERT_GE(handle, 0);
    // 2007-06-15 13:45:30 local: date (27 << 9 | 6 << 5 | 15), time (13 << 11 | 45 << 5 | 15).
    const LONG packed = LONG(DWORD(27 << 9 | 6 << 5 | 15) << 16 | (13 << 11 | 45 << 5 | 15));
    // The packed form keeps seconds in steps of two, stored as 15 for 30. An odd second would not
    // come back unchanged.
    EXPECT_EQ(_FileUtility::fileSetDate(handle, packed), 0);
    EXPECT_EQ(_FileUtility::fileGetDate(handle), packed);
    _FileUtility::fileClose(handle);
    EXPECT_EQ(_FileUtility::fileAge(path), packed);
    EXPECT_EQ(_FileUtility::fileAge(u"c:\\DATED.TXT"), packed);
    EXPECT_TRUE(_FileUtility::fileExists(path));

    CreateDirectoryW(u"C:\\folder", nullptr);
    // A folder gives -1, and the existence test then answers no for it, as it does for a missing
    // path.
    EXPECT_EQ(_FileUtility::fileAge(u"C:\\folder"), -1);
    EXPECT_FALSE(_FileUtility::fileExists(u"C:\\folder")) << "a folder is not a file here";
    EXPECT_FALSE(_FileUtility::fileExists(u"C:\\nothing.txt"));
    EXPECT_FALSE(_FileUtility::fileExists(nullptr));
    EXPECT_NE(_FileUtility::fileGetAttr(u"C:\\folder") & FILE_ATTRIBUTE_DIRECTORY, 0);

    EXPECT_EQ(_FileUtility::fileSetAttr(path, FILE_ATTRIBUTE_HIDDEN), 0);
    EXPECT_EQ(_FileUtility::fileGetAttr(path) & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
    // Since -1 has every bit set, a missing file would seem to have any attribute it is tested
    // for. Compare with -1 before masking.
    EXPECT_EQ(_FileUtility::fileGetAttr(u"C:\\nothing.txt"), -1);
    // On failure this returns the system's error code, not -1; 0 means success.
    EXPECT_EQ(_FileUtility::fileSetAttr(u"C:\\nothing.txt", 0), LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(_FileUtility::fileGetDate(-1), -1);
    EXPECT_NE(_FileUtility::fileSetDate(-1, packed), 0);
}

// A persistent object that keeps one string.
class Note : public _Persistant {
public:
    // A short stream leaves this through the stream's exception, so false is not the only way in
    // which a load can fail.
    bool _loadFromStream(_Stream* stream) override {
        text = stream->readString();
        return true;
    }
    bool _saveToStream(_Stream* stream) override {
        stream->writeString(text);
        return true;
    }
    _DataString text;
};

TEST(PersistantTest, RoundTripsThroughAFile) {
    Note saved;
    saved.text = "a note";
    EXPECT_TRUE(saved._saveToFile(u"C:\\note.bin"));
    Note loaded;
    // Loading goes through the same virtual method as any stream, so the two overrides of Note are
    // all that a file needs.
    EXPECT_TRUE(loaded._loadFromFile(u"c:\\NOTE.bin"));
    EXPECT_EQ(Text(loaded.text), "a note");
    // A missing file is an answer of false here, although opening a _FileStream on it directly
    // throws.
    EXPECT_FALSE(loaded._loadFromFile(u"C:\\absent.bin"));

    _Persistant base;
    EXPECT_FALSE(base._saveToFile(u"C:\\base.bin"));
    EXPECT_TRUE(_FileUtility::fileExists(u"C:\\base.bin")) << "the file is created all the same";
    EXPECT_FALSE(base._loadFromFile(u"C:\\base.bin"));
    // The base class has nothing to copy or compare and answers true, even for a null object. A
    // derived class that holds data has to override both.
    EXPECT_TRUE(base._deepCopy(&saved));
    EXPECT_TRUE(base._isEqual(nullptr));
    EXPECT_EQ(base._toString().get_length(), 0);

    // A truncated file fails the load with the stream's exception.
    LONG handle = _FileUtility::fileCreate(u"C:\\short.bin");
    // The prefix promises 0x40 = 64 characters and only two follow.
    _FileUtility::fileWrite(handle, "\x40\0\0\0ab", 6);
    _FileUtility::fileClose(handle);
    EXPECT_TRUE(ThrowsZero([&] { loaded._loadFromFile(u"C:\\short.bin"); }));
    // Saving differs from loading: a file that cannot be created throws instead of giving false.
    EXPECT_TRUE(ThrowsZero([&] { saved._saveToFile(u"C:\\no\\folder.bin"); }));
}

}  // namespace
