// Header lines and header blocks: fields with their folded lines, parameters as
// the devices' mails write them, and the media-type table.
#include <gtest/gtest.h>

#include <string>

#include "MimeHeaderBlock.h"
#include "MimeHeaderLine.h"
#include "MimletTestSupport.h"

namespace {

// The pointer is into the given string, which must live as long as the pointer is used.
const BYTE* Data(const std::string& text) { return reinterpret_cast<const BYTE*>(text.data()); }
// Counts zero bytes inside the text as well, which the rows with "\0" depend on.
int Size(const std::string& text) { return static_cast<int>(text.size()); }

// The conversion can give a null pointer, which std::string must not be built from; null reads as
// empty text here.
std::string Text(const Strovel::CStringA& text) {
    const char* own = text;
    return own ? own : "";
}

// Loads one field that must be valid. Callers pass a temporary string and read the line after it
// is gone, so the line has to hold its own text. A failed load is reported, but the line is
// returned all the same.
CMimeHeaderLine LineOf(const std::string& field) {
    CMimeHeaderLine line;
    EXPECT_GT(line.Load(Data(field), Size(field)), 0) << field;
    return line;
}

}  // namespace

TEST(WIDTH_SUITE(MimeHeaderLine), ReadsOneField) {
    struct Case {
        std::string data;
        int consumed;
        std::string name;
        std::string value;
        std::string charset;
    };
    // The count takes in the final CR LF: "Subject: hi\r\n" is 13 bytes, and the "To" line after
    // it stays unread. Folded lines belong to the field, 12 + 4 + 4 = 20, and their inner line
    // breaks stay in the value. Blanks before the value go, those after it stay. A skipped line is
    // counted too: 8 bytes for " stray" and 8 for "X-A" make 16.
    const Case cases[] = {
        {"Subject: hi\r\nTo: x\r\n", 13, "Subject", "hi", ""},
        {"Subject:\t \thi  \r\n", 17, "Subject", "hi  ", ""},
        {"Subject: a\r\n\tb\r\n c\r\nX: y\r\n", 20, "Subject", "a\r\n\tb\r\n c", ""},
        // Lines without a colon are nameless; white-space lines before a field are skipped.
        {"--boundary\r\n", 12, "", "--boundary", ""},
        {" stray\r\nX-A: 1\r\n", 16, "X-A", "1", ""},
        {"Subject: =?ISO-8859-1?Q?Caf=E9?=\r\n", 34, "Subject", "Caf\xE9", "ISO-8859-1"},
        // No field: a blank line, or a line without its CR LF.
        {"\r\nSubject: hi\r\n", 0, "", "", ""},
        {"Subject: hi", 0, "", "", ""},
        {"Subject: hi\n", 0, "", "", ""},
        {" stray", 0, "", "", ""},
        {"", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        CMimeHeaderLine line;
        EXPECT_EQ(line.Load(Data(c.data), Size(c.data)), c.consumed) << c.data;
        EXPECT_EQ(Text(line.GetName()), c.name) << c.data;
        EXPECT_EQ(Text(line.GetValue()), c.value) << c.data;
        EXPECT_EQ(Text(line.GetCharset()), c.charset) << c.data;
    }
}

TEST(WIDTH_SUITE(MimeHeaderLine), FindsMainValueAndParameters) {
    struct Case {
        std::string value;
        const char* parameter;
        bool found;
        std::string result;
    };
    // An unquoted value ends at the dot, so report.pdf gives "report", while quotes keep it whole.
    // The name must match a whole parameter name: neither "xname" nor "names" answers for "name".
    // A blank before the "=" or a quote left open still counts as found, with an empty value; a
    // name without "=" does not.
    const Case cases[] = {
        {"attachment; filename=report.pdf", "filename", true, "report"},
        {"attachment; filename=\"report.pdf\"", "filename", true, "report.pdf"},
        {"attachment; FileName = \"a.pdf\"", "filename", true, ""},
        {"text/plain;charset=us-ascii;Name=b", "name", true, "b"},
        {"text/plain; xname=a; name=b", "name", true, "b"},
        {"text/plain; names=a", "name", false, ""},
        {"multipart/mixed; boundary=\"==_b 1\"", "boundary", true, "==_b 1"},
        {"a; x=\"open", "x", true, ""},
        {"a; b", "b", false, ""},
        {"text/plain", "name", false, ""},
    };
    for (const Case& c : cases) {
        const CMimeHeaderLine line = LineOf("Content-Type: " + c.value + "\r\n");
        // Starts with other text to show that GetParameter empties the result when the parameter
        // is absent.
        Strovel::CStringA result("stale");
        EXPECT_EQ(line.GetParameter(c.parameter, result), c.found) << c.value;
        EXPECT_EQ(Text(result), c.result) << c.value;
    }

    // The main value ends at the first semicolon, without the blanks before it; with no semicolon
    // it is the whole value, and with nothing before one it is empty.
    EXPECT_EQ(Text(LineOf("Content-Type: text/plain \t; a=b\r\n").GetMainValue()), "text/plain");
    EXPECT_EQ(Text(LineOf("Content-Type: text/plain\r\n").GetMainValue()), "text/plain");
    EXPECT_EQ(Text(LineOf("Content-Type: ; a=b\r\n").GetMainValue()), "");
}

TEST(WIDTH_SUITE(MimeHeaderLine), StoresNameValueAndLineEnd) {
    const std::string field = "Subject: =?ISO-8859-1?Q?Caf=E9?=\r\n";
    // Loading decodes the value to "Caf\xE9" and keeps its charset; storing has to encode it again
    // to reach the same 34 bytes.
    const CMimeHeaderLine line = LineOf(field);
    ASSERT_EQ(line.GetLength(), Size(field));
    std::string buffer(field.size(), '\0');
    ASSERT_EQ(line.Store(reinterpret_cast<BYTE*>(buffer.data()), Size(buffer)), Size(field));
    EXPECT_EQ(buffer, field);
    // Ten bytes cannot hold the 34 of the line, and Store answers 0 instead of a partial length.
    EXPECT_EQ(line.Store(reinterpret_cast<BYTE*>(buffer.data()), 10), 0);
}

TEST(WIDTH_SUITE(MimeHeaderBlock), ReadsTheDevicesHeaders) {
    struct Case {
        std::string data;
        int result;
        std::string names;  // the fields' names, each followed by "|"
    };
    // The result counts the header with its blank line: 13 + 26 + 2 = 41, so "hello" is left for
    // the body. When the data ends without a blank line, its 2 bytes are counted all the same: 13
    // bytes of data give 15, and the 41 of the second row give 43. The result can therefore exceed
    // the data size, and a caller must not use it as an offset unchecked. A zero byte ends the
    // data like its real end. On failure the result is 0, but the fields read before stay in the
    // block.
    const Case cases[] = {
        {"Subject: hi\r\nContent-Type: text/plain\r\n\r\nhello", 41, "Subject|Content-Type|"},
        // Blank lines go on the header until a simple content type is read.
        {"Subject: hi\r\n\r\nline one\r\nkey: v\r\n\r\nrest\r\n", 43, "Subject||key||"},
        {"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: "
         "Application/PDF\r\n\r\n%PDF",
         83, "Content-Type||Content-Type|"},
        {"Content-Type: image/png\r\n\r\n\r\n", 27, "Content-Type|"},
        // A header without its blank line at the end of the data.
        {"Subject: hi\r\n", 15, "Subject|"},
        {std::string("Subject: hi\r\n\0rest", 18), 15, "Subject|"},
        // No data: an empty header; a field without its CR LF: failure.
        {"", 2, ""},
        {std::string("\0abc", 4), 2, ""},
        {"\r\nbody", 2, ""},
        {"Subject: hi\r\nTo: x", 0, "Subject|"},
    };
    for (const Case& c : cases) {
        CMimeHeaderBlock block;
        EXPECT_EQ(block.Load(Data(c.data), Size(c.data)), c.result) << c.data;
        std::string names;
        // A nameless line leaves just its "|", which is why some expected lists hold "||".
        for (int i = 0; i < block.GetFieldCount(); ++i)
            names += Text(block.GetField(i).GetName()) + "|";
        EXPECT_EQ(names, c.names) << c.data;
    }
}

TEST(WIDTH_SUITE(MimeHeaderBlock), OnlySimpleContentTypesEndTheHeader) {
    struct Case {
        const char* contentType;
        bool ends;
    };
    // The test looks inside the main value and not at the start alone: "x-vnd/imagery" passes,
    // having "image" in its second half. Parameters do not count, so a name of image.png does not
    // make a zip simple.
    const Case cases[] = {
        {"image/gif", true},
        {"text/plain; charset=us-ascii", true},
        {"Application/Octet-Stream", true},
        {"application/pdf", true},
        {"x-vnd/imagery", true},
        {"text/html", false},
        {"multipart/mixed; boundary=b", false},
        {"application/zip", false},
        {"application/zip; name=image.png", false},
    };
    for (const Case& c : cases) {
        const std::string header =
            std::string("Content-Type: ") + c.contentType + "\r\n\r\nX-Next: 1\r\n";
        CMimeHeaderBlock block;
        const int read = block.Load(Data(header), Size(header));
        EXPECT_EQ(block.GetFieldCount(), c.ends ? 1 : 2) << c.contentType;
        // "X-Next: 1\r\n" is 11 bytes. A header that ends at the blank line leaves them unread;
        // otherwise they become the second field, and the end of the data adds 2 for the absent
        // blank line.
        EXPECT_EQ(read, c.ends ? Size(header) - 11 : Size(header) + 2) << c.contentType;
    }
}

TEST(WIDTH_SUITE(MimeHeaderBlock), LooksUpTypesAndParameters) {
    struct Case {
        const char* contentType;  // null: no "Content-Type" line
        TMediaType type;
        const char* mainType;
    };
    // The type is matched by its beginning without regard to case, so "textual" counts as text,
    // while the main type comes back as the mail spells it. Without a "Content-Type" line both
    // fall back to text.
    const Case cases[] = {
        {"text/html", MT_TEXT, "text"},
        {"Image/JPEG", MT_IMAGE, "Image"},
        {"audio/basic", MT_AUDIO, "audio"},
        {"vedio/x", MT_VIDEO, "vedio"},
        {"video/mpeg", MT_OTHER, "video"},
        {"application/pdf", MT_APPLICATION, "application"},
        {"MULTIPART/mixed; boundary=x", MT_MULTIPART, "MULTIPART"},
        {"message/rfc822", MT_MESSAGE, "message"},
        {"textual/x", MT_TEXT, "textual"},
        {"x-custom", MT_OTHER, "x-custom"},
        {nullptr, MT_TEXT, "text"},
    };
    for (const Case& c : cases) {
        const std::string header =
            std::string("Subject: s\r\n") +
            (c.contentType ? std::string("Content-Type: ") + c.contentType + "\r\n" : "") + "\r\n";
        CMimeHeaderBlock block;
        ASSERT_GT(block.Load(Data(header), Size(header)), 0);
        EXPECT_EQ(block.GetMediaType(), c.type) << header;
        EXPECT_EQ(Text(block.GetMainType()), c.mainType) << header;
    }

    // "Content-Type" occurs twice in different case. Lookups must take the first, so the name is
    // "scan 1.pdf" and not "second".
    const std::string header =
        "content-type: application/octet-stream; name=\"scan 1.pdf\"; boundary=q\r\n"
        "Content-Disposition: attachment; filename=scan.pdf\r\n"
        "Content-Type: text/plain; name=second\r\n\r\n";
    CMimeHeaderBlock block;
    ASSERT_GT(block.Load(Data(header), Size(header)), 0);
    EXPECT_EQ(Text(block.GetName()), "scan 1.pdf");
    EXPECT_EQ(Text(block.GetFilename()), "scan");
    EXPECT_EQ(Text(block.GetBoundary()), "q");
    EXPECT_EQ(Text(block.GetFieldParameter("CONTENT-DISPOSITION", "filename")), "scan");
    EXPECT_EQ(Text(block.GetFieldParameter("Content-Location", "x")), "");
    EXPECT_EQ(Text(block.GetFieldParameter("Content-Type", "charset")), "");
    ASSERT_NE(block.FindField("CONTENT-type"), nullptr);
    // Comparing addresses shows that FindField points at the block's own field and not at a copy.
    EXPECT_EQ(block.FindField("CONTENT-type"), &block.GetField(0));
    EXPECT_EQ(block.FindField("Subject"), nullptr);
    EXPECT_EQ(block.FindField(""), nullptr);

    // Stored back: the lines and the blank line, in the length announced.
    std::string stored(static_cast<size_t>(block.GetLength()), '\0');
    // The buffer has exactly the announced length, so an announcement that is too short or too
    // long fails here.
    EXPECT_EQ(block.Store(reinterpret_cast<BYTE*>(stored.data()), Size(stored)), Size(stored));
    // Values without a charset are stored as they were read.
    EXPECT_EQ(stored, header);
    block.Clear();
    EXPECT_EQ(block.GetFieldCount(), 0);
}
