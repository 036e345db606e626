// The mails of the MIME benchmark: one generated mail per size, the same bytes for
// every parser. A mail is a multipart/mixed message whose first part is plain 7-bit
// text, followed by groups nested three levels deep (multipart/alternative holding a
// quoted-printable text and a multipart/related of a base64 image and a second
// quoted-printable text) and base64 document attachments, as many groups as the size
// asks for. Every leaf part has a content type that ends a header for the devices'
// reader (plain text, an image, a PDF document), as the devices' own mails do.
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
    // One group per 256 KB, each taking an equal share of the size: under a fifth for
    // each text (quoted-printable makes it larger), and the rest for the image and the
    // document, whose base64 form is a third larger than their bytes.
    const size_t groups = bytes / 262144 + 1;
    const size_t share = bytes / groups;
    const size_t textBytes = share * 19 / 100, binaryBytes = share * 21 / 100;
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
    // A part: its delimiter line, its header lines and the blank line, its content.
    // A multipart part has no content of its own: its first delimiter's line break
    // follows its header's blank line.
    auto part = [&mail](const std::string& boundary, const std::string& header,
                        const std::string& content) {
        mail += "\r\n--" + boundary + "\r\n" + header + (content.empty() ? "" : "\r\n") + content;
    };
    // Base64 ends with its line break; the delimiter that follows brings its own.
    auto base64 = [](const std::string& bytes) {
        std::string text = Base64(bytes);
        return text.substr(0, text.size() - 2);
    };
    const std::string quotedText =
        "Content-Type: text/plain; charset=ISO-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n";
    for (size_t g = 0; g < groups; ++g) {
        const std::string n = std::to_string(g);
        part("mixed-0", "Content-Type: multipart/alternative; boundary=\"alt-" + n + "\"\r\n", "");
        part("alt-" + n, quotedText, QuotedPrintable(Text(lcg, textBytes)));
        part("alt-" + n, "Content-Type: multipart/related; boundary=\"rel-" + n + "\"\r\n", "");
        part("rel-" + n,
             "Content-Type: image/jpeg; name=\"image" + n +
                 ".jpg\"\r\nContent-Transfer-Encoding: base64\r\n",
             base64(Binary(lcg, binaryBytes)));
        part("rel-" + n, quotedText, QuotedPrintable(Text(lcg, textBytes)));
        mail += "\r\n--rel-" + n + "--\r\n\r\n--alt-" + n + "--\r\n";
        part("mixed-0",
             "Content-Type: application/pdf; name=\"page" + n +
                 ".pdf\"\r\nContent-Disposition: attachment; filename=\"page" + n +
                 ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n",
             base64(Binary(lcg, binaryBytes)));
    }
    mail += "\r\n--mixed-0--\r\n";
    return made.emplace(bytes, std::move(mail)).first->second;
}

}  // namespace bench
