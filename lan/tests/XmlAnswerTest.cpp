// The raw answer's checks: the status line's number and the body after the
// first blank line, for well-formed and hostile answers alike.
#include <gtest/gtest.h>

#include <string>

#include "XmlConnectionWS.h"

namespace {

Strovel::CStringB Bytes(const std::string& text) {
    return Strovel::CStringB(reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size()));
}

}  // namespace

TEST(XmlAnswer, StatusLineGivesTheWin32Code) {
    struct Case {
        std::string answer;
        DWORD code;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", 0},
        {"HTTP/1.0   200 OK\r\n\r\n", 0},  // leading blanks skipped
        {"HTTP/1.1 400 Bad\r\n\r\n", 87},
        {"HTTP/1.1 404 Not Found\r\n\r\n", 2},
        {"HTTP/1.1 408 Timeout\r\n\r\n", 1460},
        {"HTTP/1.1 503 Busy\r\n\r\n", 170},
        {"HTTP/1.1 302 Found\r\n\r\n", 31},
        {"HTTP/1.1 2000 OK\r\n\r\n", 31},
        {"HTTP/1.1 99999999999999999999200 OK\r\n", 31},  // no overflow into 200
        {"HTTP/1.1 OK\r\n\r\n", 31},
        {"HTTP/1.1 200", 0},  // the number ends with the answer
        {"HTTP/1.1 ", 31},
        {"HTTP/1.1", 31},    // no space
        {"<a>200</a>", 31},  // no HTTP
        {"", 31},
        {std::string("HTTP/1.1 200\0 OK", 16), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, CXmlConnectionWS::ParseHTTP(Bytes(c.answer))) << c.answer;
}

TEST(XmlAnswer, BodyIsEveryByteAfterTheFirstBlankLine) {
    struct Case {
        std::string answer;
        bool found;
        std::string body;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nA: b\r\n\r\nabcd", true, "abcd"},
        {"HTTP/1.1 200 OK\r\n\r\n", true, ""},
        {"HTTP/1.1 200 OK\r\n\r\n<a>\r\n\r\n</a>", true, "<a>\r\n\r\n</a>"},
        {std::string("H\r\n\r\n\0\1\2", 8), true, std::string("\0\1\2", 3)},
        {"HTTP/1.1 200 OK\r\n\n<a/>", false, ""},
        {"HTTP/1.1 200 OK\r\n\r", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        Strovel::CStringB body = Bytes("untouched");
        EXPECT_EQ(c.found, !!CXmlConnectionWS::DetachDataFileFromHTTPFile(Bytes(c.answer), body))
            << c.answer;
        // Without a blank line the holder keeps what it had.
        EXPECT_TRUE(body == Bytes(c.found ? c.body : std::string("untouched"))) << c.answer;
    }
}
