// The device-mail parser: turns one mail that a device sent (fax and SMS reports,
// received faxes and SMS, status and scan notices) into typed parameters, a message
// type, the text of a message and the attachments, written to files of the user's
// temporary folder. A parser serves one mail: construct, Run, read, destroy.
#pragma once

#include <framework/CollList.h>
#include <framework/CollMap.h>
#include <framework/Object.h>
#include <framework/String.h>
#include <framework/Time.h>

#include <Strovel/StringA.h>
#include <Strovel/StringB.h>
#include <Strovel/StringW.h>

#include "MimletApi.h"

class CMimeBody;
class CMimeHeaderBlock;

// The parameters of a device mail, and the header each is read from.
enum eTypeParam : int32_t {
    TP_NOT_USED = 0,
    TP_FROM = 1,
    TP_TO = 2,
    TP_CC = 3,
    TP_SUBJECT = 4,
    TP_DATE = 5,
    TP_ENVELOPE_ID = 6,
    TP_ACTION = 7,
    TP_STATUS = 8,
    TP_TEXTE = 9,  // no header: the text of an SMS or mail message
    TP_DIAG = 10,
    TP_BCC = 11,
    TP_ENCODING = 12,
    TP_DISPOSITION = 13,
    TP_DESCRIPTION = 14,
    TP_LOCATION = 15,
    TP_CONTENT_ID = 16,
    TP_LINES = 17,
    TP_MESSAGE_ID = 18,
    TP_MIME_VERSION = 19,
    TP_IN_REPLY_TO = 20,
    TP_X_KOVELTYPE = 21,
    TP_X_IEEE = 22,
    TP_X_NUMCOR = 23,
    TP_X_NOMCOR = 24,
    TP_X_NUMEMI = 25,
    TP_X_NOMEMI = 26,
    TP_X_LIGNE = 27,
    TP_X_DUREE = 28,
    TP_X_MODE = 29,
    TP_X_RESOLUTION = 30,
    TP_X_CONTRASTE = 31,
    TP_X_VITESSE = 32,
    TP_X_ECM = 33,
    TP_X_PAGES = 34,
    TP_X_RESULTAT = 35,
    TP_X_JOB_ID = 36,
    TP_X_LISTEDIF = 37,
    TP_X_PJ = 38,  // also the path of the last attachment written
    TP_X_HEURE = 39,
    TP_X_PDG = 40,
    TP_X_COULEUR = 41,
    TP_X_ADRMAIL = 42,
    TP_X_DATEFINCOM = 43,
    TP_X_IDENTCOR = 44,
    TP_X_NUMTEL = 45,  // "Final-Recipient", the text after "X-WexNumTel; "
    TP_END_NOT_USED = 46
};

// What a device mail reports.
enum eTypeMessage : int32_t {
    TM_UNKNOWN = 0,
    TM_LOGICIEL = 1,
    TM_ANNUAIRE = 2,
    TM_FAX = 3,
    TM_FAX_2 = 4,  // "fax" as well: reading "fax" always gives TM_FAX
    TM_SMS = 5,
    TM_CHARGEUR = 6,
    TM_FAXRX = 7,
    TM_EXPRX = 8,
    TM_SMSRX = 9,
    TM_MAIL = 10,
    TM_CRFAX = 11,
    TM_CRSMS = 12,
    TM_FAXOPE = 13,
    TM_SMSOPE = 14,
    TM_GUIDE = 15,
    TM_TROMBONE = 16,
    TM_ETAT = 17,
    TM_DOCSCAN = 18,
    TM_FAX_LAN = 19,  // no "X-WexType", a "To" address beginning "<FAX="
    TM_VORAN = 20     // no "X-WexType", a "To" address beginning "<VORAN="
};

typedef CList<Strovel::CStringA, const Strovel::CStringA&> CMimeTextList;
typedef CList<Strovel::CStringW, const Strovel::CStringW&> CMimePathList;
typedef CMap<int, int, Strovel::CStringA, const Strovel::CStringA&> CMimeParamMap;

class MIMLET_API CMimePmParser : public CObject {
public:
    CMimePmParser();
    ~CMimePmParser() override;

    // Loads the whole mail first, so a mail that does not load stores nothing.
    // False also when an attachment could not be written in full, whatever the
    // later attachments do.
    bool Run(const Strovel::CStringB& mail);

    eTypeMessage GetMessageType() const { return m_eTypeMessage; }

    CString GetParam(eTypeParam eParam) const;
    bool GetParam(eTypeParam eParam, Strovel::CStringA& value) const;
    bool GetParam(eTypeParam eParam, int& nValue) const;
    bool GetParam(eTypeParam eParam, CTimeSpan& span) const;
    bool GetParam(eTypeParam eParam, CTime& time) const;
    bool GetParam(eTypeParam eParam, CMimeTextList& list) const;
    CTimeSpan GetDuration(eTypeParam eParam) const;
    CTime GetDate(eTypeParam eParam) const;
    void GetTo(CMimeTextList& list) const;
    void GetFaxLanTo(CMimeTextList& list) const;
    int GetNumber(eTypeParam eParam) const;
    int GetDiagnosticCode() const { return GetNumber(TP_DIAG); }
    CString GetDomain(eTypeParam eParam) const;
    void GetParams(CMimeParamMap& params) const;
    int SetParam(eTypeParam eParam, const Strovel::CStringA& text);

    // Every attachment file written by Run, in order (TP_X_PJ keeps only the
    // last): the caller owns and deletes them.
    const CMimePathList& GetAttachments() const { return m_attachments; }

    CString GetTypeMessageFromEnum(eTypeMessage eType) const;
    eTypeMessage GetTypeMessageFromString(const char* text) const;

private:
    CMimePmParser(const CMimePmParser&) = delete;
    CMimePmParser& operator=(const CMimePmParser&) = delete;

    void PutHeaderInMap(const CMimeHeaderBlock& header);
    eTypeParam PutInMapTableParam(const char* name, const Strovel::CStringA& value);
    bool ExtractPj(const CMimeBody& part);
    int CreateTempFile(Strovel::CStringW& path, const WCHAR* prefix);
    const Strovel::CStringA* Find(eTypeParam eParam) const;
    void Store(eTypeParam eParam, const Strovel::CStringA& value);

    // One value per key; m_bHeld tells an empty value from none.
    Strovel::CStringA m_values[TP_END_NOT_USED];
    bool m_bHeld[TP_END_NOT_USED];
    CMimePathList m_attachments;
    eTypeMessage m_eTypeMessage;
};
