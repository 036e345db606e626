#include "MimePmParser.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <Strovel/Converters.h>

#include "MimeMailRoot.h"

namespace {

// The header each parameter is read from; none for TP_NOT_USED, TP_TEXTE and the
// end marker.
const char* const kHeaderNames[TP_END_NOT_USED] = {
    nullptr,
    "From",
    "To",
    "Cc",
    "Subject",
    "Date",
    "Original-Envelope-ID",
    "Action",
    "Status",
    nullptr,
    "Diagnostic-Code",
    "Bcc",
    "Content-Transfer-Encoding",
    "Content-Disposition",
    "Content-Description",
    "content-location",
    "Content-ID",
    "lines",
    "Message-ID",
    "MIME-Version",
    "In-Reply-To",
    "X-WexType",
    "X-WexIEEE",
    "X-WexNumCor",
    "X-WexNomCor",
    "X-WexNumEmi",
    "X-WexNomEmi",
    "X-WexLigne",
    "X-WexDuree",
    "X-WexMode",
    "X-WexResolution",
    "X-WexContraste",
    "X-WexVitesse",
    "X-WexECM",
    "X-WexPages",
    "X-WexResultat",
    "X-WexJobid",
    "X-WexListeDif",
    "X-WexPJ",
    "X-WexHeureProg",
    "X-WexPageGarde",
    "X-WexCouleur",
    "X-WexAdrMail",
    "X-WexDateFinCom",
    "X-WexIdentCor",
    "Final-Recipient",
};

// The texts of the message types 1 to 18.
const char* const kMessageTexts[TM_FAX_LAN] = {
    nullptr,  "logiciel", "annuaire", "fax",  "fax",     "sms",   "chargeur",
    "faxrx",  "exprx",    "smsrx",    "mail", "crfax",   "crsms", "faxope",
    "smsope", "guide",    "trombone", "etat", "docscan",
};

// The order in which a text is matched to a message type: "fax" reads as TM_FAX,
// never TM_FAX_2.
const eTypeMessage kMatchOrder[] = {
    TM_GUIDE, TM_SMSOPE,   TM_FAXOPE,   TM_CRSMS,    TM_CRFAX, TM_MAIL,
    TM_SMSRX, TM_FAXRX,    TM_EXPRX,    TM_CHARGEUR, TM_SMS,   TM_FAX,
    TM_FAX_2, TM_ANNUAIRE, TM_LOGICIEL, TM_DOCSCAN,  TM_ETAT,  TM_TROMBONE,
};

const char kNumTelTag[] = "X-WexNumTel; ";

// A decimal number as atoi reads it, held to the range of an int: a device's
// number too large for one must not overflow.
int Number(const char* text) {
    const long long n = std::strtoll(text, nullptr, 10);
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

// An empty string may hold no buffer at all: its text is then "".
const char* Text(const Strovel::CStringA& text) {
    const char* chars = text;
    return chars ? chars : "";
}

bool InRange(int n) { return n > TP_NOT_USED && n < TP_END_NOT_USED; }

// A run of exactly `width` decimal digits at `text`, or -1: a field that does not
// read as a number is never used.
int Digits(const char* text, int width) {
    int n = 0;
    for (int i = 0; i < width; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// The seconds of an "HHMMSS" value, or -1 when a field is not a number.
long long SixCharSeconds(const char* text) {
    int h = Digits(text, 2), m = Digits(text + 2, 2), s = Digits(text + 4, 2);
    if (h < 0 || m < 0 || s < 0) return -1;
    return h * 3600LL + m * 60 + s;
}

// The local time of a "YYYYMMDDhhmmss" value. False, leaving `time` alone, for a
// field that is not a number or a time the framework's CTime does not take (it
// would throw).
bool FourteenCharTime(const char* text, CTime& time) {
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    int f[6];
    for (int i = 0, at = 0; i < 6; at += widths[i], ++i) {
        f[i] = Digits(text + at, widths[i]);
        if (f[i] < 0) return false;
    }
    if (f[0] < 1900 || f[0] > 3000 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 ||
        f[4] > 59 || f[5] > 59)
        return false;
    try {
        time = CTime(f[0], f[1], f[2], f[3], f[4], f[5], -1);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

// Appends every text between `start` (its end) and the next at sign of `value`.
void ListBetween(const char* value, const char* start, CMimeTextList& list) {
    const size_t startLength = std::strlen(start);
    for (const char* at = std::strstr(value, start); at; at = std::strstr(at, start)) {
        at += startLength;
        const char* end = std::strchr(at, '@');
        if (!end) return;
        Strovel::CStringA text;
        text.Copy(at, static_cast<DWORD>(end - at));
        list.AddTail(text);
        at = end + 1;
    }
}

}  // namespace

CMimePmParser::CMimePmParser() : m_bHeld(), m_eTypeMessage(TM_UNKNOWN) {}

CMimePmParser::~CMimePmParser() = default;

const Strovel::CStringA* CMimePmParser::Find(eTypeParam eParam) const {
    if (eParam < 0 || eParam >= TP_END_NOT_USED || !m_bHeld[eParam]) return nullptr;
    return &m_values[eParam];
}

void CMimePmParser::Store(eTypeParam eParam, const Strovel::CStringA& value) {
    m_values[eParam] = value;
    m_bHeld[eParam] = true;
}

bool CMimePmParser::Run(const Strovel::CStringB& mail) {
    CMimeMailRoot root;
    // A mail beyond what an int counts is not one a device sends.
    if (mail.StrLen() > INT_MAX ||
        root.Load(static_cast<const BYTE*>(mail), static_cast<int>(mail.StrLen())) <= 0)
        return false;

    if (const CMimeHeaderLine* type = root.FindField("X-WexType")) {
        m_eTypeMessage = GetTypeMessageFromString(Text(type->GetValue()));
    } else {
        const CMimeHeaderLine* to = root.FindField("To");
        const char* value = to ? Text(to->GetValue()) : "";
        if (std::strstr(value, "<FAX="))
            m_eTypeMessage = TM_FAX_LAN;
        else if (std::strstr(value, "<VORAN="))
            m_eTypeMessage = TM_VORAN;
    }

    PutHeaderInMap(root);

    CBodyList leaves;
    root.GetBodyPartList(leaves);
    bool bResult = true;
    for (CMimeBody* part : leaves) {
        PutHeaderInMap(*part);
        Strovel::CStringA fileName = part->GetFilename();
        if (fileName.IsEmpty()) fileName = part->GetName();
        if (part->GetMediaType() != MT_TEXT) {
            if (!fileName.IsEmpty() && !ExtractPj(*part)) bResult = false;
            continue;
        }
        // The content is followed by a zero byte; a zero byte inside it ends the text.
        const BYTE* content = part->GetContentData();
        Strovel::CStringA text(content ? reinterpret_cast<const char*>(content) : "");
        if (m_eTypeMessage == TM_SMSRX || m_eTypeMessage == TM_MAIL || m_eTypeMessage == TM_SMSOPE)
            Store(TP_TEXTE, text);
        else if (m_eTypeMessage == TM_ETAT && !fileName.IsEmpty() && !text.IsEmpty() &&
                 !ExtractPj(*part))
            bResult = false;
    }
    return bResult;
}

void CMimePmParser::PutHeaderInMap(const CMimeHeaderBlock& header) {
    for (int i = 0; i < header.GetFieldCount(); ++i)
        PutInMapTableParam(Text(header.GetField(i).GetName()), header.GetField(i).GetValue());
}

eTypeParam CMimePmParser::PutInMapTableParam(const char* name, const Strovel::CStringA& value) {
    int key = TP_NOT_USED;
    if (!name || !*name) return TP_NOT_USED;
    for (int i = 1; i < TP_END_NOT_USED && !key; ++i)
        if (kHeaderNames[i] && Strovel::CStringA(kHeaderNames[i]).CompareNoCase(name)) key = i;
    if (!key) return TP_NOT_USED;
    if (key != TP_X_NUMTEL) {
        Store(static_cast<eTypeParam>(key), value);
        return static_cast<eTypeParam>(key);
    }
    const char* tag = value.Find(kNumTelTag);
    if (!tag) return TP_NOT_USED;
    Strovel::CStringA number(tag + sizeof(kNumTelTag) - 1);
    number.TrimLeft(" \t\r\n");
    number.TrimLeft(";");
    Store(TP_X_NUMTEL, number);
    return TP_X_NUMTEL;
}

bool CMimePmParser::ExtractPj(const CMimeBody& part) {
    Strovel::CStringW path;
    if (!CreateTempFile(path, u"PJ")) return false;
    // The file exists from here on: it is reported even when the write fails, so
    // that the caller can remove it.
    m_attachments.AddTail(path);
    Strovel::CStringA narrow;
    Strovel::UTF16ToMBCS(path, narrow);
    Store(TP_X_PJ, narrow);
    return part.WriteContentToFile(static_cast<const WCHAR*>(path));
}

int CMimePmParser::CreateTempFile(Strovel::CStringW& path, const WCHAR* prefix) {
    if (!path.IsEmpty()) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 0;
        CloseHandle(file);
        return 1;
    }
    std::vector<WCHAR> folder(MAX_PATH);
    DWORD nLength = GetTempPathW(MAX_PATH, folder.data());
    if (nLength >= MAX_PATH) {
        // The folder's name is longer than the usual buffer: ask again with the
        // length the system gave.
        folder.assign(nLength + 1, 0);
        nLength = GetTempPathW(nLength + 1, folder.data());
    }
    if (nLength == 0 || nLength >= folder.size()) return 0;
    // The name is the folder, a separator, three characters of the prefix, four hex
    // digits, ".TMP" and its end: room for all of it whatever the folder's length.
    std::vector<WCHAR> name(nLength + 16);
    if (GetTempFileNameW(folder.data(), prefix, 0, name.data()) == 0) return 0;
    path = name.data();
    return 1;
}

CString CMimePmParser::GetParam(eTypeParam eParam) const {
    const Strovel::CStringA* value = Find(eParam);
    return value ? CString(Text(*value)) : CString();
}

bool CMimePmParser::GetParam(eTypeParam eParam, Strovel::CStringA& value) const {
    const Strovel::CStringA* held = Find(eParam);
    if (!held) {
        value.Empty();
        return false;
    }
    value = *held;
    return true;
}

bool CMimePmParser::GetParam(eTypeParam eParam, int& nValue) const {
    nValue = -1;
    const Strovel::CStringA* value = Find(eParam);
    if (!value) return false;
    if (eParam == TP_DIAG) {
        const char* semicolon = value->ReverseFind(';');
        if (!semicolon) return false;
        nValue = Number(semicolon + 1);
        return true;
    }
    nValue = Number(Text(*value));
    return true;
}

bool CMimePmParser::GetParam(eTypeParam eParam, CTimeSpan& span) const {
    span = 0;
    const Strovel::CStringA* value = Find(eParam);
    if (!value || value->IsEmpty()) return false;
    if (value->StrLen() == 6) {
        long long seconds = SixCharSeconds(*value);
        if (seconds < 0) return false;
        span = seconds;
        return true;
    }
    span = std::strtoll(Text(*value), nullptr, 10);
    return true;
}

bool CMimePmParser::GetParam(eTypeParam eParam, CTime& time) const {
    time = 0;
    const Strovel::CStringA* value = Find(eParam);
    if (!value || value->StrLen() != 14) return false;
    if (FourteenCharTime(*value, time)) return true;
    time = 0;
    return false;
}

bool CMimePmParser::GetParam(eTypeParam eParam, CMimeTextList& list) const {
    if (eParam != TP_TO || !Find(TP_TO)) return false;
    GetTo(list);
    return true;
}

CTimeSpan CMimePmParser::GetDuration(eTypeParam eParam) const {
    const Strovel::CStringA* value = Find(eParam);
    if (!value || value->StrLen() != 6) return 0;
    long long seconds = SixCharSeconds(*value);
    return seconds < 0 ? 0 : seconds;
}

CTime CMimePmParser::GetDate(eTypeParam eParam) const {
    CTime time;
    GetParam(eParam, time);
    return time;
}

void CMimePmParser::GetTo(CMimeTextList& list) const {
    if (const Strovel::CStringA* to = Find(TP_TO)) ListBetween(Text(*to), "=", list);
}

void CMimePmParser::GetFaxLanTo(CMimeTextList& list) const {
    if (const Strovel::CStringA* to = Find(TP_TO)) ListBetween(Text(*to), "FAX=", list);
}

int CMimePmParser::GetNumber(eTypeParam eParam) const {
    const Strovel::CStringA* value = Find(eParam);
    const char* semicolon = value ? value->ReverseFind(';') : nullptr;
    return semicolon ? Number(semicolon + 1) : -1;
}

CString CMimePmParser::GetDomain(eTypeParam eParam) const {
    const Strovel::CStringA* value = Find(eParam);
    if (!value) return CString();
    const char* at = value->ReverseFind('@');
    const char* close = value->ReverseFind('>');
    if (!at || !close || close < at) return CString();
    return CString(at + 1, static_cast<int>(close - at - 1));
}

void CMimePmParser::GetParams(CMimeParamMap& params) const {
    for (int i = 0; i < TP_END_NOT_USED; ++i)
        if (m_bHeld[i]) params.SetAt(i, m_values[i]);
}

int CMimePmParser::SetParam(eTypeParam eParam, const Strovel::CStringA& text) {
    if (!InRange(eParam) || m_bHeld[eParam]) return 0;
    Store(eParam, text);
    return 1;
}

CString CMimePmParser::GetTypeMessageFromEnum(eTypeMessage eType) const {
    if (eType <= TM_UNKNOWN || eType >= TM_FAX_LAN) return CString();
    return CString(kMessageTexts[eType]);
}

eTypeMessage CMimePmParser::GetTypeMessageFromString(const char* text) const {
    if (!text) return TM_UNKNOWN;
    const Strovel::CStringA wanted(text);
    for (eTypeMessage type : kMatchOrder)
        if (wanted.CompareNoCase(kMessageTexts[type])) return type;
    return TM_UNKNOWN;
}
