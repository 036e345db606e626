// The mails of the MIME benchmark: one generated mail per size, the same bytes for
// every parser. A mail is a multipart/mixed message whose first part is plain 7-bit
// text, followed by groups nested three levels deep (multipart/alternative holding a
// quoted-printable text and a multipart/related of a quoted-printable HTML text and a
// base64 image) and base64 document attachments, as many groups as the size asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace bench {

namespace mime_detail {

// A fixed pseudo-random sequence, so every run parses the same bytes.
class Lcg {
public:
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    uint32_t state_ = 20061217u;
};

inline const char* const kWords[] = {"printer",  "report", "fax",  "page",  "status",
                                     "résumé",   "déjà",   "scan", "ligne", "reçu",
                                     "transmis", "erreur", "mode", "encre", "papier"};

// Words of text (some with bytes from 128 up, in ISO-8859-1) until about `bytes`.
inline std::string Text(Lcg& lcg, size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        std::string word = kWords[lcg.Next() % (sizeof(kWords) / sizeof(kWords[0]))];
        // The words above are UTF-8 in this file; the mails carry them as 8-bit bytes.
        std::string latin;
        for (size_t i = 0; i < word.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(word[i]);
            if (c == 0xC3 && i + 1 < word.size()) {
                latin += static_cast<char>(0x40 + static_cast<unsigned char>(word[++i]));
            } else {
                latin += static_cast<char>(c);
            }
        }
        text += latin;
        text += (lcg.Next() % 12 == 0) ? ".\r\n" : " ";
    }
    return text;
}

// Quoted-printable with soft line breaks, lines of at most 76 characters.
inline std::string QuotedPrintable(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            ++i;
            line = 0;
            continue;
        }
        std::string item;
        if ((c >= 33 && c <= 126 && c != '=') ||
            (c == ' ' && i + 1 < text.size() && text[i + 1] != '\r')) {
            item = static_cast<char>(c);
        } else {
            item = {'=', hex[c >> 4], hex[c & 15]};
        }
        if (line + item.size() > 75) {
            out += "=\r\n";
            line = 0;
        }
        out += item;
        line += item.size();
    }
    return out;
}

// Base64 in lines of 76 characters.
inline std::string Base64(const std::string& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t line = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
        if ((line += 4) == 76) {
            out += "\r\n";
            line = 0;
        }
    }
    if (line) out += "\r\n";
    return out;
}

inline std::string Binary(Lcg& lcg, size_t bytes) {
    std::string out(bytes, '\0');
    for (char& c : out) c = static_cast<char>(lcg.Next());
    return out;
}

}  // namespace mime_detail

// The mail of about `bytes` bytes, made once per size.
inline const std::string& MimeMail(size_t bytes) {
    static std::map<size_t, std::string> made;
    auto found = made.find(bytes);
    if (found != made.end()) return found->second;
    using namespace mime_detail;
    Lcg lcg;
    // One group per 256 KB, each taking an equal share of the size: a fifth for each
    // text, and the rest for the image and the document, whose base64 form is a third
    // larger than their bytes.
    const size_t groups = bytes / 262144 + 1;
    const size_t share = bytes / groups;
    const size_t textBytes = share / 5, binaryBytes = share * 3 / 10 * 3 / 4;
    std::string mail =
        "From: \"Fax 3\" <fax3@printer.lan>\r\n"
        "To: <FAX=0123456789@pc.lan>\r\n"
        "Subject: =?ISO-8859-1?Q?Rapport_re=E7u?=\r\n"
        "Date: Thu, 17 Dec 2026 10:00:00 +0100\r\n"
        "MIME-Version: 1.0\r\n"
        "X-WexType: crfax\r\n"
        "Content-Type: multipart/mixed; boundary=\"mixed-0\"\r\n"
        "\r\n"
        "--mixed-0\r\n"
        "Content-Type: text/plain; charset=ISO-8859-1\r\n"
        "Content-Transfer-Encoding: 7bit\r\n"
        "\r\n";
    mail += Text(lcg, 256);
    for (size_t g = 0; g < groups; ++g) {
        const std::string n = std::to_string(g);
        mail +=
            "\r\n--mixed-0\r\n"
            "Content-Type: multipart/alternative; boundary=\"alt-" +
            n +
            "\"\r\n"
            "\r\n"
            "--alt-" +
            n +
            "\r\n"
            "Content-Type: text/plain; charset=ISO-8859-1\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n"
            "\r\n" +
            QuotedPrintable(Text(lcg, textBytes)) + "\r\n--alt-" + n +
            "\r\n"
            "Content-Type: multipart/related; boundary=\"rel-" +
            n +
            "\"\r\n"
            "\r\n"
            "--rel-" +
            n +
            "\r\n"
            "Content-Type: text/html; charset=ISO-8859-1\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n"
            "\r\n" +
            QuotedPrintable("<html><body><p>" + Text(lcg, textBytes) + "</p></body></html>") +
            "\r\n--rel-" + n +
            "\r\n"
            "Content-Type: image/jpeg; name=\"image" +
            n +
            ".jpg\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "\r\n" +
            Base64(Binary(lcg, binaryBytes)) + "--rel-" + n +
            "--\r\n"
            "\r\n--alt-" +
            n +
            "--\r\n"
            "\r\n--mixed-0\r\n"
            "Content-Type: application/pdf; name=\"page" +
            n +
            ".pdf\"\r\n"
            "Content-Disposition: attachment; filename=\"page" +
            n +
            ".pdf\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "\r\n" +
            Base64(Binary(lcg, binaryBytes));
        // Base64 ends with its line break; the delimiter brings its own.
        mail.resize(mail.size() - 2);
    }
    mail += "\r\n--mixed-0--\r\n";
    return made.emplace(bytes, std::move(mail)).first->second;
}

}  // namespace bench
