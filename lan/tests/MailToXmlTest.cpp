// Device mails parsed by the device-mail parser and filled into their XML
// templates: every template against its golden text (the current date masked),
// values holding markup, a "]]>" in an SMS text, and the scan's own date.
#include <gtest/gtest.h>

#include <string>

#include "MimePmParser.h"
#include "MimeToXml.h"
#include "TextPatterns.h"

namespace {

// Ends with its line break, so the expected bodies below start directly with the root element.
const char kDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n";

// The notification of one mail, or "failed <code>".
std::string Convert(const std::string& headers, const std::string& text = "report") {
    // The headers argument is pasted between fixed lines, so each header in it must end with its
    // own line break. Otherwise Content-Type would run into the last one. An empty argument is
    // fine.
    const std::string mail = "From: device@lan\r\nMIME-Version: 1.0\r\n" + headers +
                             "Content-Type: text/plain\r\n\r\n" + text;
    const Strovel::CStringB bytes(reinterpret_cast<const BYTE*>(mail.data()),
                                  static_cast<DWORD>(mail.size()));
    // The parser has to run over the bytes first, because the conversion takes its result together
    // with the same bytes.
    CMimePmParser parser;
    // Failures come back as text that no golden equals, so they appear in the test's message next
    // to the expected XML.
    if (!parser.Run(bytes)) return "parse failed";
    Strovel::CStringB xml;
    const DWORD code = CMimeToXml::Run(parser, bytes, xml);
    if (code != 0) return "failed " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(static_cast<const BYTE*>(xml)), xml.StrLen());
}

// The current date's digits as "#": the golden texts cannot know the time.
std::string MaskDate(const std::string& xml) {
    // The pattern stops at "</U_DATE", which the closing tags of all five date parts share, so the
    // year, month, day, hour and minute are masked alike. At least one digit is required, so an
    // empty date part stays empty and can't pass for a current date. DATEFIN closes with another
    // name and keeps its digits.
    return plat::testing::RegexReplace(xml, R"(>\d+</U_DATE)", ">#</U_DATE");
}

// One line of a template with its fixed attributes. The value goes in as it is, so callers pass it
// already escaped, for example "&amp;" for an ampersand.
std::string Element(const std::string& name, const std::string& et, const std::string& value) {
    return "\t<" + name + " Et=\"" + et + "\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" St=\"\">" +
           value + "</" + name + ">\r\n";
}

// The date block with these contents (Latin-1 "Annee" with its acute accent).
std::string DateBlock(const std::string& y, const std::string& mo, const std::string& d,
                      const std::string& h, const std::string& mi) {
    // The same line as Element() builds, but indented by two tabs because it sits inside DATE.
    auto line = [](const std::string& name, const std::string& et, const std::string& value) {
        return "\t\t<" + name + " Et=\"" + et +
               "\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" St=\"\">" + value + "</" + name +
               ">\r\n";
    };
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the "e" would be read as part of it.
    return "\t<DATE Et=\"DATE\">\r\n" +
           line("U_DATEAA",
                "Ann\xE9"
                "e",
                y) +
           line("U_DATEMM", "Mois", mo) + line("U_DATEJJ", "Jour", d) +
           line("U_DATEHH", "Heure", h) + line("U_DATEMn", "Minute", mi) + "\t</DATE>\r\n";
}

// Matches the text after MaskDate, where each of the five numbers has become "#".
const std::string kNow = DateBlock("#", "#", "#", "#", "#");
// For notifications whose date parts stay empty. These need no masking.
const std::string kNoDate = DateBlock("", "", "", "", "");

// Every header a report may carry; values that need escaping included.
const char kFullHeaders[] =
    "X-WexJobid: 42\r\n"
    "Final-Recipient: rfc822; X-WexNumTel; 0123456789\r\n"
    "X-WexNumCor: 0987654321\r\n"
    "X-WexNomCor: Dupont & Fils <Paris>\r\n"
    "X-WexMode: 3\r\n"
    "Status: 2.0.0\r\n"
    "X-WexVitesse: 14400 bps\r\n"
    "X-WexDuree: 00:01:05\r\n"
    "X-WexLigne: 1\r\n"
    "X-WexPages: 4\r\n"
    "X-WexDateFinCom: 20050314093000\r\n"
    "X-WexAdrMail: a@b.example\r\n"
    "X-WexResultat: 0\r\n"
    "X-WexIdentCor: +33 1 23\r\n"
    "Message-ID: <<id<1>@dev>>\r\n"
    "Action: delivered\r\n"
    "Original-Envelope-ID: env\"1'\r\n"
    "Diagnostic-Code: 250 ok\r\n";

}  // namespace

TEST(MailToXml, FaxReportFillsEveryElementEscapedAndNumbersReadFromTheirLeadingDigits) {
    // Values are trimmed to their useful part. "rfc822; X-WexNumTel; 0123456789" leaves the number
    // after the last semicolon, "14400 bps" leaves 14400, and "250 ok" leaves 250. The message id
    // "<<id<1>@dev>>" loses both outer pairs of brackets, and the inner pair is escaped. The Et
    // attribute is a fixed label and need not name the header that was read: NUMLIGNE shows
    // X-WexLignes but gets its 1 from X-WexLigne, and T30_CODE gets its 250 from Diagnostic-Code.
    const std::string golden =
        std::string(kDeclaration) +
        "<CRFAX_NOTIFICATION>\r\n"
        "\t<JOBID Et=\"X-WexJobid\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" St=\"\">42</JOBID>\r\n"
        "\t<NUMAPPEL Et=\"X-WexNumTel\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">0123456789</NUMAPPEL>\r\n"
        "\t<NUMCOR Et=\"X-WexNumCor\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">0987654321</NUMCOR>\r\n"
        "\t<MNEMOCOR Et=\"X-WexNomCor\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" St=\"\">Dupont "
        "&amp; Fils &lt;Paris&gt;</MNEMOCOR>\r\n"
        "\t<MODE Et=\"X-WexMode\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" St=\"\">3</MODE>\r\n"
        "\t<RESULTAT Et=\"Status\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">2.0.0</RESULTAT>\r\n"
        "\t<VITESSE Et=\"X-WexVitesse\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">14400</VITESSE>\r\n"
        "\t<DUREE Et=\"X-WexDuree\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">00:01:05</DUREE>\r\n"
        "\t<NUMLIGNE Et=\"X-WexLignes\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">1</NUMLIGNE>\r\n"
        "\t<NBPAGE Et=\"X-WexPages\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">4</NBPAGE>\r\n"
        "\t<DATEFIN Et=\"X-WexDateFinCom\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">20050314093000</DATEFIN>\r\n"
        "\t<ADRMAIL Et=\"X-WexAdrMail\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">a@b.example</ADRMAIL>\r\n"
        "\t<MESSAGE_ID Et=\"Message-ID\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">id&lt;1&gt;@dev</MESSAGE_ID>\r\n"
        "\t<ACTION Et=\"Action\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">delivered</ACTION>\r\n"
        "\t<ORIGINAL_ENVELOPE_ID Et=\"Original-Envelope-ID\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" "
        "Lg=\"\" St=\"\">env&quot;1&apos;</ORIGINAL_ENVELOPE_ID>\r\n"
        "\t<T30_CODE Et=\"X-WexCodeT30\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">250</T30_CODE>\r\n"
        "\t<DATE Et=\"DATE\">\r\n"
        "\t\t<U_DATEAA Et=\"Ann\xE9"
        "e\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" St=\"\">#</U_DATEAA>\r\n"
        "\t\t<U_DATEMM Et=\"Mois\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">#</U_DATEMM>\r\n"
        "\t\t<U_DATEJJ Et=\"Jour\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">#</U_DATEJJ>\r\n"
        "\t\t<U_DATEHH Et=\"Heure\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">#</U_DATEHH>\r\n"
        "\t\t<U_DATEMn Et=\"Minute\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" "
        "St=\"\">#</U_DATEMn>\r\n"
        "\t</DATE>\r\n"
        "</CRFAX_NOTIFICATION>";
    // Only the date block depends on the time of the run, so everything else is compared byte for
    // byte, line breaks included.
    EXPECT_EQ(golden, MaskDate(Convert(std::string("X-WexType: crfax\r\n") + kFullHeaders)));
}

// The X-WexType header picks the template, and the match is case-sensitive: "start" has one of its
// own while "Start" falls to the unknown notification, which repeats the type it was given. A
// missing type ends there too, with an empty TYPE.
TEST(MailToXml, EachTypeFillsItsOwnTemplate) {
    struct Case {
        const char* name;
        std::string headers;
        // Only the smsrx notification shows the mail's text. It goes into a CDATA section
        // unescaped, so "<c> &" stays as written. A "]]>" in the text would end the section early,
        // so it is cut between "]]" and ">": "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>",
        // which an XML reader joins back to the same text.
        std::string text;
        // The comparison is exact, so the blanks after some closing root tags belong to the
        // expected text: one for crsms and for the unknown type, two for smsrx. An editor that
        // strips them from the literals breaks the test.
        std::string body;  // after the declaration
    };
    // Most rows send the full set of headers, so a template that picked up an element it shouldn't
    // have would be noticed.
    const std::string all = kFullHeaders;
    // The date block has three sources. The start, crsms, smsrx and faxrx notifications carry the
    // current time. A scan takes the device's X-WexDateFinCom, where 20050314093000 splits into
    // 2005, 03, 14, 09 and 30 and the seconds are dropped. With only ten digits, as in 2005031409,
    // all five parts stay empty instead of being filled in part. The unknown notification leaves
    // them empty even when that header is present.
    const Case cases[] = {
        {"start", "X-WexType: start\r\n" + all, "report",
         "<START_TX_NOTIFICATION>\r\n" + Element("JOB_ID", "X-WexJobId", "42") +
             Element("SPEED", "X-WexVitesse", "14400") + Element("RESULT", "X-WexResultat", "0") +
             Element("MESSAGE_ID", "Message-ID", "id&lt;1&gt;@dev") + kNow +
             "</START_TX_NOTIFICATION>"},
        {"crsms", "X-WexType: crsms\r\n" + all, "report",
         "<CRSMS_NOTIFICATION>\r\n" + Element("JOBID", "X-WexJobid", "42") +
             Element("NUMAPPEL", "X-WexNumTel", "0123456789") +
             Element("RESULTAT", "Status", "2.0.0") + Element("DUREE", "X-WexDuree", "00:01:05") +
             Element("NUMLIGNE", "X-WexLignes", "1") +
             Element("DATEFIN", "X-WexDateFinCom", "20050314093000") +
             Element("ADRMAIL", "X-WexAdrMail", "a@b.example") +
             Element("MESSAGE_ID", "Message-ID", "id&lt;1&gt;@dev") +
             Element("ACTION", "Action", "delivered") +
             Element("ORIGINAL_ENVELOPE_ID", "Original-Envelope-ID", "env&quot;1&apos;") +
             Element("T30_CODE", "X-WexCodeT30", "250") + kNow + "</CRSMS_NOTIFICATION> "},
        {"smsrx, markup and a CDATA end in the text", "X-WexType: smsrx\r\n" + all,
         "a]]>b <c> & \xE9",
         "<SMSRX_NOTIFICATION>\r\n" + Element("JOBID", "X-WexJobid", "42") +
             Element("NUMAPPEL", "X-WexNumTel", "0123456789") +
             Element("NUMCOR", "X-WexNumCor", "0987654321") +
             Element("MNEMOCOR", "X-WexNomCor", "Dupont &amp; Fils &lt;Paris&gt;") +
             Element("MODE", "X-WexMode", "3") + Element("VITESSE", "X-WexVitesse", "14400") +
             Element("DUREE", "X-WexDuree", "00:01:05") + Element("NUMLIGNE", "X-WexLignes", "1") +
             Element("NBPAGE", "X-WexPages", "4") +
             Element("DATEFIN", "X-WexDateFinCom", "20050314093000") +
             Element("ADRMAIL", "X-WexAdrMail", "a@b.example") +
             Element("MESSAGE_ID", "Message-ID", "id&lt;1&gt;@dev") +
             Element("ACTION", "Action", "delivered") + kNow +
             Element("TEXTE", "Texte", "<![CDATA[a]]]]><![CDATA[>b <c> & \xE9]]>") +
             "</SMSRX_NOTIFICATION>  "},
        {"faxrx", "X-WexType: faxrx\r\n" + all, "report",
         "<FAXRX_NOTIFICATION>\r\n" + Element("JOBID", "X-WexJobid", "42") +
             Element("NUMAPPEL", "X-WexNumTel", "0123456789") +
             Element("NUMCOR", "X-WexNumCor", "0987654321") +
             Element("MNEMOCOR", "X-WexNomCor", "Dupont &amp; Fils &lt;Paris&gt;") +
             Element("MODE", "X-WexMode", "3") + Element("VITESSE", "X-WexVitesse", "14400") +
             Element("NBPAGE", "X-WexPages", "4") + Element("NUMLIGNE", "X-WexLignes", "1") +
             Element("DUREE", "X-WexDuree", "00:01:05") +
             Element("DATEFIN", "X-WexDateFinCom", "20050314093000") +
             Element("RESULTAT", "X-WexResultat", "2.0.0") +
             Element("IDENTCOR", "X-WexIdentCor", "+33 1 23") +
             Element("MESSAGE_ID", "Message-ID", "id&lt;1&gt;@dev") +
             Element("ORIGINAL_ENVELOPE_ID", "Original-Envelope-ID", "env&quot;1&apos;") + kNow +
             Element("PJ", "Attached File", "") + "</FAXRX_NOTIFICATION>"},
        {"a type with a capital letter is unknown", "X-WexType: Start\r\n" + all, "report",
         "<UNKNOWN_NOTIFICATION>\r\n" + Element("TYPE", "X-WexType", "Start") + kNoDate +
             "</UNKNOWN_NOTIFICATION> "},
        {"no type at all", "", "report",
         "<UNKNOWN_NOTIFICATION>\r\n" + Element("TYPE", "X-WexType", "") + kNoDate +
             "</UNKNOWN_NOTIFICATION> "},
        {"scan dated by the device", "X-WexType: scan\r\nX-WexDateFinCom: 20050314093000\r\n",
         "report",
         "<FUNCTION_KEY_NOTIFICATION>\r\n\t<KEY_CODE Et=\"Touche\" Ct=\"A\" P1=\"[0,9]\" P2=\"\" "
         "P3=\"\" Lg=\"\" St=\"N+\"></KEY_CODE>\r\n" +
             DateBlock("2005", "03", "14", "09", "30") + "</FUNCTION_KEY_NOTIFICATION>"},
        {"scan without a date", "X-WexType: scan\r\n", "report",
         "<FUNCTION_KEY_NOTIFICATION>\r\n\t<KEY_CODE Et=\"Touche\" Ct=\"A\" P1=\"[0,9]\" P2=\"\" "
         "P3=\"\" Lg=\"\" St=\"N+\"></KEY_CODE>\r\n" +
             kNoDate + "</FUNCTION_KEY_NOTIFICATION>"},
        {"scan with a short date", "X-WexType: scan\r\nX-WexDateFinCom: 2005031409\r\n", "report",
         "<FUNCTION_KEY_NOTIFICATION>\r\n\t<KEY_CODE Et=\"Touche\" Ct=\"A\" P1=\"[0,9]\" P2=\"\" "
         "P3=\"\" Lg=\"\" St=\"N+\"></KEY_CODE>\r\n" +
             kNoDate + "</FUNCTION_KEY_NOTIFICATION>"},
    };
    for (const Case& c : cases) {
        // Only a golden that shows the current date masks it.
        const std::string xml = Convert(c.headers, c.text);
        // The expected body itself tells whether to mask. Masking the dated scan would turn its
        // 2005 into "#" and hide the very value that row is there to check.
        const bool now = c.body.find(">#</U_DATE") != std::string::npos;
        EXPECT_EQ(kDeclaration + c.body, now ? MaskDate(xml) : xml) << c.name;
    }
}

TEST(MailToXml, NumbersAndIdentifiersFromOddValues) {
    struct Case {
        const char* header;
        const char* element;
    };
    // A number is read from the leading digits, so "smtp; 550 refused" and "x3", which start with
    // a letter, both give 0. The value 99999999999 is beyond the 2147483647 of a 32-bit int and
    // comes out as -1. For a message id only the enclosing brackets go, so "<a<b>c>" keeps its
    // inner pair in escaped form, and an id without brackets is left alone. The ">" at the front
    // of the shorter patterns makes the match cover the whole value and not just its end.
    const Case cases[] = {
        {"Diagnostic-Code: smtp; 550 refused\r\n",
         "<T30_CODE Et=\"X-WexCodeT30\" Ct=\"R\" P1=\"\" "
         "P2=\"\" P3=\"\" Lg=\"\" St=\"\">0</T30_CODE>"},
        {"X-WexVitesse: 99999999999\r\n", ">-1</VITESSE>"},
        {"X-WexMode: x3\r\n", ">0</MODE>"},
        {"Message-ID: <a<b>c>\r\n", ">a&lt;b&gt;c</MESSAGE_ID>"},
        {"Message-ID: plain\r\n", ">plain</MESSAGE_ID>"},
    };
    for (const Case& c : cases) {
        const std::string xml = Convert(std::string("X-WexType: crfax\r\n") + c.header);
        // Searches for the one element of interest, so the current date elsewhere in the
        // notification needs no masking.
        EXPECT_NE(std::string::npos, xml.find(c.element)) << c.header << xml;
    }
}

TEST(MailToXml, TextOutsideLatinOneBecomesTheReplacementCharacter) {
    // 0x80 is the euro sign in the system code page, which Latin-1 lacks.
    const std::string xml = Convert("X-WexType: smsrx\r\n", "5 \x80 \xE9t\xE9");
    // Finding the declaration at position 0 shows that the conversion succeeded despite the lost
    // character, as a failure would return a "failed" text instead.
    EXPECT_EQ(0u, xml.find(kDeclaration));
    // The euro sign becomes a single "?", and the characters around it keep their places.
    EXPECT_NE(std::string::npos, xml.find("<![CDATA[5 ? \xE9t\xE9]]>")) << xml;
}
