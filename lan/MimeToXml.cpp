/*
 * Builds an XML notification from a parsed mail: the mail's type picks a handler, the handler
 * lists its values in the order of its template's placeholders, and Fill merges the two. Small
 * helpers fetch the parameters and keep them as raw UTF-16 or as numbers; escaping is left to
 * Fill, which goes by the kind of each value. Each list must therefore agree with its template in
 * number and order. Errors travel up as Win32 codes, and the caller's output is assigned only once
 * the final conversion has succeeded.
 */
#include "MimeToXml.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "Strovel/Converters.h"
#include "Trace.h"
#include "XmlTemplates.h"

namespace {

// The mail's 8-bit text (the system code page) as UTF-16.
std::u16string Widen(const CString& text) {
    // Leaves early because MultiByteToWideChar treats a length of 0 as an error.
    if (text.IsEmpty()) return {};
    // This call only measures. As the length is passed explicitly, no final zero is counted, and n
    // is exactly the size the string needs.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), reinterpret_cast<LPWSTR>(wide.data()),
                        n);
    return wide;
}

// Replaces the five characters that have predefined XML entities, quotes included, so the result
// fits an attribute value as well as element text. The source is read once and the output never
// again, so a&b gives a&amp;b and the new ampersand is not escaped a second time.
std::u16string Escaped(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            case u'"':
                out += u"&quot;";
                break;
            case u'\'':
                out += u"&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The text unchanged inside its CDATA section: a "]]>" in it closes the section
// after "]]" and opens a new one before ">".
std::u16string InCData(const std::u16string& text) {
    // The outer CDATA marks are not added here; the template has to hold them around its
    // placeholder.
    std::u16string out;
    size_t from = 0;
    // In "a]]>b" the mark is found at 1: "a]]" is copied, the section is closed and reopened, and
    // the search goes on at 3, leaving ">b" for the append after the loop. Going on two units
    // further, not three, is what keeps the ">".
    for (size_t at; (at = text.find(u"]]>", from)) != std::u16string::npos; from = at + 2) {
        out.append(text, from, at + 2 - from);
        out += u"]]><![CDATA[";
    }
    out.append(text, from, std::u16string::npos);
    return out;
}

// Widens char by char, which is right for ASCII only; it is used for element names and printed
// numbers.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// An empty parameter is traced but is no error: the caller still makes a value of it, so the count
// of values stays that of the template.
CString Param(const CMimePmParser& parser, LPCSTR lpszHandler, eTypeParam eParam,
              LPCSTR lpszParam) {
    CString text = parser.GetParam(eParam);
    if (text.IsEmpty())
        NettroveTrace("CMimeToXml::%s() : GetParam(%s) returns empty string\n", lpszHandler,
                      lpszParam);
    return text;
}

// The encoding named here must be the one ConvertUTF16ToOutputFormat writes, or a reader would
// decode accented letters wrongly.
const char16_t kDeclaration[] =
    u"<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n";

}  // namespace

// Expands to two arguments, the enumerator and its spelling, so that traces can name the
// parameter.
#define NTF_PARAM(e) e, #e

DWORD CMimeToXml::Run(const CMimePmParser& parser, const Strovel::CStringB&,
                      Strovel::CStringB& xml) {
    const CString type = parser.GetParam(TP_X_KOVELTYPE);
    struct Handler {
        const char* type;
        const char* name;
        DWORD (*run)(const CMimePmParser&, Strovel::CStringB&);
    };
    static const Handler handlers[] = {
        {"start", "StartFaxTx", &StartFaxTx}, {"crfax", "EndFaxTx", &EndFaxTx},
        {"faxrx", "EndFaxRx", &EndFaxRx},     {"smsrx", "EndSmsRx", &EndSmsRx},
        {"crsms", "EndSmsTx", &EndSmsTx},     {"scan", "ScanTo", &CScanToDevice::SendNotification},
    };
    // Stays null for an empty or unlisted type. The comparison is exact, case included, and no
    // type is listed twice, so going through the whole table cannot change a match.
    const Handler* chosen = nullptr;
    for (const Handler& handler : handlers)
        if (std::strcmp(type, handler.type) == 0) chosen = &handler;
    const char* name = chosen ? chosen->name : "Unknown";
    // A type that is not listed still produces a notification through Unknown instead of an error.
    const DWORD dwError = chosen ? chosen->run(parser, xml) : Unknown(parser, xml);
    if (dwError != 0)
        NettroveTrace("CMimeToXml::Run() : %s() failed. GetLastError() = %d\n", name,
                      static_cast<int>(dwError));
    return dwError;
}

DWORD CMimeToXml::StartFaxTx(const CMimePmParser& parser, Strovel::CStringB& xml) {
    const char* h = "StartFaxTx";
    // The elements of a braced list are evaluated from left to right, so traces of empty
    // parameters also come out in this order.
    return Fill(
        h, IDR_XML_START_TX,
        {Text(parser, h, NTF_PARAM(TP_X_JOB_ID)), Number(parser, h, NTF_PARAM(TP_X_VITESSE)),
         Number(parser, h, NTF_PARAM(TP_X_RESULTAT)), MessageId(parser, h), CurrentDate()},
        xml);
}

DWORD CMimeToXml::EndFaxTx(const CMimePmParser& parser, Strovel::CStringB& xml) {
    const char* h = "EndFaxTx";
    // A change to this list needs the same change in the template. A wrong count fails in Fill
    // with ERROR_INVALID_DATA, but two exchanged values go unnoticed.
    return Fill(h, IDR_XML_CRFAX,
                {Text(parser, h, NTF_PARAM(TP_X_JOB_ID)), Text(parser, h, NTF_PARAM(TP_X_NUMTEL)),
                 Text(parser, h, NTF_PARAM(TP_X_NUMCOR)), Text(parser, h, NTF_PARAM(TP_X_NOMCOR)),
                 Number(parser, h, NTF_PARAM(TP_X_MODE)), Text(parser, h, NTF_PARAM(TP_STATUS)),
                 Number(parser, h, NTF_PARAM(TP_X_VITESSE)), Text(parser, h, NTF_PARAM(TP_X_DUREE)),
                 Number(parser, h, NTF_PARAM(TP_X_LIGNE)), Number(parser, h, NTF_PARAM(TP_X_PAGES)),
                 Text(parser, h, NTF_PARAM(TP_X_DATEFINCOM)),
                 Text(parser, h, NTF_PARAM(TP_X_ADRMAIL)), MessageId(parser, h),
                 Text(parser, h, NTF_PARAM(TP_ACTION)), Text(parser, h, NTF_PARAM(TP_ENVELOPE_ID)),
                 Number(parser, h, NTF_PARAM(TP_DIAG)), CurrentDate()},
                xml);
}

DWORD CMimeToXml::EndFaxRx(const CMimePmParser& parser, Strovel::CStringB& xml) {
    const char* h = "EndFaxRx";
    // The pages come before the line here and after it in EndFaxTx, so a list cannot be carried
    // over from one handler to the other.
    return Fill(
        h, IDR_XML_FAXRX,
        {Text(parser, h, NTF_PARAM(TP_X_JOB_ID)), Text(parser, h, NTF_PARAM(TP_X_NUMTEL)),
         Text(parser, h, NTF_PARAM(TP_X_NUMCOR)), Text(parser, h, NTF_PARAM(TP_X_NOMCOR)),
         Number(parser, h, NTF_PARAM(TP_X_MODE)), Number(parser, h, NTF_PARAM(TP_X_VITESSE)),
         Number(parser, h, NTF_PARAM(TP_X_PAGES)), Number(parser, h, NTF_PARAM(TP_X_LIGNE)),
         Text(parser, h, NTF_PARAM(TP_X_DUREE)), Text(parser, h, NTF_PARAM(TP_X_DATEFINCOM)),
         Text(parser, h, NTF_PARAM(TP_STATUS)), Text(parser, h, NTF_PARAM(TP_X_IDENTCOR)),
         MessageId(parser, h), Text(parser, h, NTF_PARAM(TP_ENVELOPE_ID)), CurrentDate(),
         Text(parser, h, NTF_PARAM(TP_X_PJ))},
        xml);
}

DWORD CMimeToXml::EndSmsTx(const CMimePmParser& parser, Strovel::CStringB& xml) {
    const char* h = "EndSmsTx";
    // Twelve values, so the template must have twelve %s or %d placeholders; a %% takes none.
    return Fill(
        h, IDR_XML_CRSMS,
        {Text(parser, h, NTF_PARAM(TP_X_JOB_ID)), Text(parser, h, NTF_PARAM(TP_X_NUMTEL)),
         Text(parser, h, NTF_PARAM(TP_STATUS)), Text(parser, h, NTF_PARAM(TP_X_DUREE)),
         Number(parser, h, NTF_PARAM(TP_X_LIGNE)), Text(parser, h, NTF_PARAM(TP_X_DATEFINCOM)),
         Text(parser, h, NTF_PARAM(TP_X_ADRMAIL)), MessageId(parser, h),
         Text(parser, h, NTF_PARAM(TP_ACTION)), Text(parser, h, NTF_PARAM(TP_ENVELOPE_ID)),
         Number(parser, h, NTF_PARAM(TP_DIAG)), CurrentDate()},
        xml);
}

DWORD CMimeToXml::EndSmsRx(const CMimePmParser& parser, Strovel::CStringB& xml) {
    const char* h = "EndSmsRx";
    // The message text comes last and as CDATA, so the last placeholder must stand inside a CDATA
    // section.
    return Fill(
        h, IDR_XML_SMSRX,
        {Text(parser, h, NTF_PARAM(TP_X_JOB_ID)), Text(parser, h, NTF_PARAM(TP_X_NUMTEL)),
         Text(parser, h, NTF_PARAM(TP_X_NUMCOR)), Text(parser, h, NTF_PARAM(TP_X_NOMCOR)),
         Number(parser, h, NTF_PARAM(TP_X_MODE)), Number(parser, h, NTF_PARAM(TP_X_VITESSE)),
         Text(parser, h, NTF_PARAM(TP_X_DUREE)), Number(parser, h, NTF_PARAM(TP_X_LIGNE)),
         Number(parser, h, NTF_PARAM(TP_X_PAGES)), Text(parser, h, NTF_PARAM(TP_X_DATEFINCOM)),
         Text(parser, h, NTF_PARAM(TP_X_ADRMAIL)), MessageId(parser, h),
         Text(parser, h, NTF_PARAM(TP_ACTION)), CurrentDate(),
         CDataText(parser, h, NTF_PARAM(TP_TEXTE))},
        xml);
}

DWORD CMimeToXml::Unknown(const CMimePmParser& parser, Strovel::CStringB& xml) {
    const char* h = "Unknown";
    // The unmatched type is passed on in the report, and the date block is left without values.
    return Fill(h, IDR_XML_UNKNOWN,
                {Text(parser, h, NTF_PARAM(TP_X_KOVELTYPE)), DateBlock(nullptr)}, xml);
}

DWORD CScanToDevice::SendNotification(const CMimePmParser& parser, Strovel::CStringB& xml) {
    // The date comes from the mail, not from this PC's clock. When it is missing or unreadable,
    // pParts stays null and the notification goes out with empty date fields.
    const CString date = parser.GetParam(TP_X_DATEFINCOM);
    // All six fields must be read, though DateBlock uses five: 20010203040506 gives 2001, 2, 3, 4,
    // 5 and 6, and the 6 is dropped. The shorter 20010203 gives three fields and counts as
    // unreadable.
    int parts[6] = {};
    const int* pParts = nullptr;
    if (date.IsEmpty()) {
        NettroveTrace(
            "CMimeToXml::SendNotification() : GetParam(TP_X_DATEFINCOM) returns empty string\n");
    } else if (std::sscanf(date, "%04d%02d%02d%02d%02d%02d", &parts[0], &parts[1], &parts[2],
                           &parts[3], &parts[4], &parts[5]) != 6) {
        NettroveTrace("CMimeToXml::SendNotification() : _stscanf() failed\n");
    } else {
        pParts = parts;
    }
    return CMimeToXml::Fill("SendNotification", IDR_XML_FUNCTION_KEY,
                            {CMimeToXml::DateBlock(pParts)}, xml);
}

CMimeToXml::CValue CMimeToXml::Text(const CMimePmParser& parser, LPCSTR lpszHandler,
                                    eTypeParam eParam, LPCSTR lpszParam) {
    return {CValue::Text, Widen(Param(parser, lpszHandler, eParam, lpszParam))};
}

CMimeToXml::CValue CMimeToXml::CDataText(const CMimePmParser& parser, LPCSTR lpszHandler,
                                         eTypeParam eParam, LPCSTR lpszParam) {
    return {CValue::CData, Widen(Param(parser, lpszHandler, eParam, lpszParam))};
}

CMimeToXml::CValue CMimeToXml::Number(const CMimePmParser& parser, LPCSTR lpszHandler,
                                      eTypeParam eParam, LPCSTR lpszParam) {
    const CString text = Param(parser, lpszHandler, eParam, lpszParam);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // Read as the system's unsigned 32-bit number, which stops growing at its top.
    unsigned long long n = 0;
    // Stops at the first character that is not a digit, so "14400 bps" gives 14400 and a text that
    // starts with a letter gives 0.
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + static_cast<unsigned>(*p - '0');
        // Capping after each digit keeps n within 32 bits before the next multiplication, so no
        // run of digits can overflow the 64-bit variable.
        if (n > 0xFFFFFFFFull) n = 0xFFFFFFFFull;
    }
    CValue value{CValue::Number, {}};
    // The 32 bits are kept and read as signed, as %d would show them: 4294967295 is written as -1.
    value.number = static_cast<int>(static_cast<uint32_t>(n));
    return value;
}

CMimeToXml::CValue CMimeToXml::MessageId(const CMimePmParser& parser, LPCSTR lpszHandler) {
    const CString text = Param(parser, lpszHandler, NTF_PARAM(TP_MESSAGE_ID));
    // All angle brackets at the two ends go, not just one pair. The bounds cannot cross, so a pair
    // with nothing between gives an empty text.
    int first = 0;
    int last = text.GetLength();
    while (first < last && text[first] == '<') ++first;
    while (last > first && text[last - 1] == '>') --last;
    return {CValue::Text, Widen(text.Mid(first, last - first))};
}

// The result is finished XML, hence the kind Block, which Fill inserts without escaping. Only
// fixed names and labels and printed numbers go into it.
CMimeToXml::CValue CMimeToXml::DateBlock(const int* pParts) {
    static const char* const names[] = {"U_DATEAA", "U_DATEMM", "U_DATEJJ", "U_DATEHH", "U_DATEMn"};
    static const char16_t* const labels[] = {u"Ann\u00e9e", u"Mois", u"Jour", u"Heure", u"Minute"};
    std::u16string block = u"\t<DATE Et=\"DATE\">";
    for (int i = 0; i < 5; ++i) {
        char number[16] = "";
        // A non-null pParts must have at least five elements. For null, number stays empty and all
        // five elements are still written, without content. The year is padded to four digits and
        // the rest to two, so 2 gives 02.
        if (pParts) std::snprintf(number, sizeof number, i == 0 ? "%04d" : "%02d", pParts[i]);
        const std::u16string name = Ascii(names[i]);
        block += u"\r\n\t\t<" + name + u" Et=\"" + labels[i] +
                 u"\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" St=\"\">" + Ascii(number) + u"</" +
                 name + u">";
    }
    block += u"\r\n\t</DATE>";
    return {CValue::Block, block};
}

CMimeToXml::CValue CMimeToXml::CurrentDate() {
    SYSTEMTIME now{};
    // A single reading of the clock serves all parts, so they cannot come from two different
    // minutes.
    GetLocalTime(&now);
    const int parts[5] = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute};
    return DateBlock(parts);
}

const WCHAR* CMimeToXml::LoadXmlFile(UINT nId) {
    // The returned pointer leads into the module's own resource data: it must not be freed and is
    // valid only while that module stays loaded.
    HMODULE module = NettroveResourceModule();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(nId), "XML_FILES");
    if (!found) {
        NettroveTrace("CMimeToXml::LoadXmlFile() : FindResource() failed. GetLastError() = %d\n",
                      static_cast<int>(GetLastError()));
        return nullptr;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const auto* text = static_cast<const WCHAR*>(loaded ? LockResource(loaded) : nullptr);
    // The size bounds the test of the last unit. That final zero is what lets Fill walk the
    // template without a length.
    const DWORD size = SizeofResource(module, found);
    // A template is a zero-terminated UTF-16 text; anything else is not one.
    if (!text || size < 2 * sizeof(WCHAR) || size % sizeof(WCHAR) != 0 ||
        text[size / sizeof(WCHAR) - 1] != 0) {
        NettroveTrace("CMimeToXml::LoadXmlFile() : LoadResource() failed. GetLastError() = %d\n",
                      static_cast<int>(GetLastError()));
        return nullptr;
    }
    // The mark is skipped because Fill puts the declaration in front, and it would end up as a
    // stray character inside the document.
    return text[0] == 0xFEFF ? text + 1 : text;
}

DWORD CMimeToXml::ConvertUTF16ToOutputFormat(const Strovel::CStringW& text,
                                             Strovel::CStringB& out) {
    return Strovel::UTF16ToISO_8859_1(text, out);
}

DWORD CMimeToXml::Fill(LPCSTR lpszHandler, UINT nId, const std::vector<CValue>& values,
                       Strovel::CStringB& xml) {
    const WCHAR* format = LoadXmlFile(nId);
    if (!format) {
        NettroveTrace("CMimeToXml::LoadXmlFile() : Unable to load resource\n");
        NettroveTrace("CMimeToXml::%s() : Unable to load resource\n", lpszHandler);
        // The caller gets this fixed code; the system's own error for a missing resource appears
        // only in the trace.
        return ERROR_GEN_FAILURE;
    }
    std::u16string text = kDeclaration;
    size_t next = 0;
    // The template is scanned while the output grows in a separate string, so a % inside an
    // inserted value is never taken for a placeholder.
    for (const WCHAR* p = format; *p; ++p) {
        // Only %s, %d and %% have a meaning; a % before anything else is copied as it stands.
        // Reading p[1] stays in bounds because p[0] is then a %, not the final zero.
        if (p[0] != u'%' || (p[1] != u's' && p[1] != u'd' && p[1] != u'%')) {
            text += *p;
            continue;
        }
        ++p;
        if (*p == u'%') {
            text += u'%';
            continue;
        }
        if (next >= values.size()) return ERROR_INVALID_DATA;
        // Both %s and %d take the next value; its kind, not the letter, decides how it is written.
        const CValue& value = values[next++];
        switch (value.kind) {
            case CValue::Text:
                text += Escaped(value.text);
                break;
            case CValue::CData:
                text += InCData(value.text);
                break;
            case CValue::Block:
                // Already XML: escaping would turn its tags into plain text.
                text += value.text;
                break;
            case CValue::Number:
                text += Ascii(std::to_string(value.number).c_str());
                break;
        }
    }
    // Left-over values mean that the handler and the template disagree, so no text is given out,
    // just as when the values run short.
    if (next != values.size()) return ERROR_INVALID_DATA;
    Strovel::CStringB bytes;
    const DWORD dwError = ConvertUTF16ToOutputFormat(
        Strovel::CStringW(reinterpret_cast<const WCHAR*>(text.c_str())), bytes);
    if (dwError != 0) {
        NettroveTrace(
            "CMimeToXml::%s() : ConvertUTF16ToOutputFormat() failed. GetLastError() = %d\n",
            lpszHandler, static_cast<int>(dwError));
        return dwError;
    }
    xml = bytes;
    return 0;
}
