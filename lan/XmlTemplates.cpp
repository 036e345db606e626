// The seven notification templates. A text element takes %s, a number element %d;
// the date block's line is a bare %s.
#include "XmlTemplates.h"

#include <windows.h>

#include "win32/resource_script.h"

// One child element: attribute values as the notification readers expect them.
#define NTF_ELEMENT(name, et, placeholder) \
    u"\t<" name u" Et=\"" et u"\" Ct=\"R\" P1=\"\" P2=\"\" P3=\"\" Lg=\"\" St=\"\">" placeholder \
    u"</" name u">\r\n"
// The arguments must be u"" literals, because the macro builds the line by joining adjacent
// literals. NTF_TEXT(u"TYPE", u"X-WexType") gives a TYPE element whose Et is X-WexType and whose
// content is %s.
#define NTF_TEXT(name, et) NTF_ELEMENT(name, et, u"%s")
// The value supplied for such an element must be an integer, since %d reads one.
#define NTF_NUMBER(name, et) NTF_ELEMENT(name, et, u"%d")
// No tag surrounds the placeholder, so any markup for the date has to come with the value.
#define NTF_DATE u"%s\r\n"

namespace {

// KEY_CODE is written out because its Ct, P1 and St values differ from the macro's. It has no
// placeholder, so the date is the one value this template takes.
const char16_t kFunctionKey[] =
    u"\uFEFF<FUNCTION_KEY_NOTIFICATION>\r\n"
    u"\t<KEY_CODE Et=\"Touche\" Ct=\"A\" P1=\"[0,9]\" P2=\"\" P3=\"\" Lg=\"\" "
    u"St=\"N+\"></KEY_CODE>\r\n" NTF_DATE u"</FUNCTION_KEY_NOTIFICATION>";

const char16_t kUnknown[] = u"\uFEFF<UNKNOWN_NOTIFICATION>\r\n" NTF_TEXT(u"TYPE", u"X-WexType")
    NTF_DATE u"</UNKNOWN_NOTIFICATION> ";

// Takes 17 values in the order of the elements; the 5th, 7th, 9th, 10th and 16th are numbers.
// Moving an element moves its placeholder, so the code that fills the template must change with
// it.
const char16_t kCrFax[] = u"\uFEFF<CRFAX_NOTIFICATION>\r\n" NTF_TEXT(u"JOBID", u"X-WexJobid")
    NTF_TEXT(u"NUMAPPEL", u"X-WexNumTel") NTF_TEXT(u"NUMCOR", u"X-WexNumCor")
        NTF_TEXT(u"MNEMOCOR", u"X-WexNomCor") NTF_NUMBER(u"MODE", u"X-WexMode")
            NTF_TEXT(u"RESULTAT", u"Status") NTF_NUMBER(u"VITESSE", u"X-WexVitesse")
                NTF_TEXT(u"DUREE", u"X-WexDuree") NTF_NUMBER(u"NUMLIGNE", u"X-WexLignes")
                    NTF_NUMBER(u"NBPAGE", u"X-WexPages") NTF_TEXT(u"DATEFIN", u"X-WexDateFinCom")
                        NTF_TEXT(u"ADRMAIL", u"X-WexAdrMail") NTF_TEXT(u"MESSAGE_ID", u"Message-ID")
                            NTF_TEXT(u"ACTION", u"Action")
                                NTF_TEXT(u"ORIGINAL_ENVELOPE_ID", u"Original-Envelope-ID")
                                    NTF_NUMBER(u"T30_CODE", u"X-WexCodeT30")
                                        NTF_DATE u"</CRFAX_NOTIFICATION>";

// Takes five values, the second and third being numbers. The tag JOB_ID and the field X-WexJobId
// are spelled differently from the JOBID and X-WexJobid of the other templates.
const char16_t kStartTx[] = u"\uFEFF<START_TX_NOTIFICATION>\r\n" NTF_TEXT(u"JOB_ID", u"X-WexJobId")
    NTF_NUMBER(u"SPEED", u"X-WexVitesse") NTF_NUMBER(u"RESULT", u"X-WexResultat")
        NTF_TEXT(u"MESSAGE_ID", u"Message-ID") NTF_DATE u"</START_TX_NOTIFICATION>";

// Takes 12 values, the 5th and 11th being numbers. It is the kCrFax list without NUMCOR, MNEMOCOR,
// MODE, VITESSE and NBPAGE.
const char16_t kCrSms[] = u"\uFEFF<CRSMS_NOTIFICATION>\r\n" NTF_TEXT(u"JOBID", u"X-WexJobid")
    NTF_TEXT(u"NUMAPPEL", u"X-WexNumTel") NTF_TEXT(u"RESULTAT", u"Status")
        NTF_TEXT(u"DUREE", u"X-WexDuree") NTF_NUMBER(u"NUMLIGNE", u"X-WexLignes")
            NTF_TEXT(u"DATEFIN", u"X-WexDateFinCom") NTF_TEXT(u"ADRMAIL", u"X-WexAdrMail")
                NTF_TEXT(u"MESSAGE_ID", u"Message-ID") NTF_TEXT(u"ACTION", u"Action")
                    NTF_TEXT(u"ORIGINAL_ENVELOPE_ID", u"Original-Envelope-ID")
                        NTF_NUMBER(u"T30_CODE", u"X-WexCodeT30") NTF_DATE u"</CRSMS_NOTIFICATION> ";

// Takes 15 values, the 5th, 6th, 8th and 9th being numbers. The date comes next to last, before
// the message text, which sits in a CDATA section so that "<" and "&" need no escaping.
const char16_t kSmsRx[] = u"\uFEFF<SMSRX_NOTIFICATION>\r\n" NTF_TEXT(u"JOBID", u"X-WexJobid")
    NTF_TEXT(u"NUMAPPEL", u"X-WexNumTel") NTF_TEXT(u"NUMCOR", u"X-WexNumCor")
        NTF_TEXT(u"MNEMOCOR", u"X-WexNomCor") NTF_NUMBER(u"MODE", u"X-WexMode")
            NTF_NUMBER(u"VITESSE", u"X-WexVitesse") NTF_TEXT(u"DUREE", u"X-WexDuree")
                NTF_NUMBER(u"NUMLIGNE", u"X-WexLignes") NTF_NUMBER(u"NBPAGE", u"X-WexPages")
                    NTF_TEXT(u"DATEFIN", u"X-WexDateFinCom") NTF_TEXT(u"ADRMAIL", u"X-WexAdrMail")
                        NTF_TEXT(u"MESSAGE_ID", u"Message-ID") NTF_TEXT(u"ACTION", u"Action")
                            NTF_DATE NTF_ELEMENT(u"TEXTE", u"Texte",
                                                 u"<![CDATA[%s]]>") u"</SMSRX_NOTIFICATION>  ";

// Takes 16 values, the 5th to 8th being numbers. NBPAGE precedes NUMLIGNE here, the reverse of
// kCrFax and kSmsRx; both are %d, so swapped values would format without an error. The attachment
// follows the date.
const char16_t kFaxRx[] = u"\uFEFF<FAXRX_NOTIFICATION>\r\n" NTF_TEXT(u"JOBID", u"X-WexJobid")
    NTF_TEXT(u"NUMAPPEL", u"X-WexNumTel") NTF_TEXT(u"NUMCOR", u"X-WexNumCor")
        NTF_TEXT(u"MNEMOCOR", u"X-WexNomCor") NTF_NUMBER(u"MODE", u"X-WexMode")
            NTF_NUMBER(u"VITESSE", u"X-WexVitesse") NTF_NUMBER(u"NBPAGE", u"X-WexPages")
                NTF_NUMBER(u"NUMLIGNE", u"X-WexLignes") NTF_TEXT(u"DUREE", u"X-WexDuree") NTF_TEXT(
                    u"DATEFIN", u"X-WexDateFinCom") NTF_TEXT(u"RESULTAT", u"X-WexResultat")
                    NTF_TEXT(u"IDENTCOR", u"X-WexIdentCor") NTF_TEXT(u"MESSAGE_ID", u"Message-ID")
                        NTF_TEXT(u"ORIGINAL_ENVELOPE_ID", u"Original-Envelope-ID")
                            NTF_DATE NTF_TEXT(u"PJ", u"Attached File") u"</FAXRX_NOTIFICATION>";

// The size is in bytes and includes the final zero. The text must be passed as an array: for a
// pointer, sizeof would give the pointer's size.
#define NTF_RESOURCE(id, text) \
    { u"XML_FILES", static_cast<WORD>(id), LANG_NEUTRAL, text, sizeof text }

// A new template needs an id in the header and a row here.
const plat::ResourceData kData[] = {
    NTF_RESOURCE(IDR_XML_FUNCTION_KEY, kFunctionKey),
    NTF_RESOURCE(IDR_XML_UNKNOWN, kUnknown),
    NTF_RESOURCE(IDR_XML_CRFAX, kCrFax),
    NTF_RESOURCE(IDR_XML_START_TX, kStartTx),
    NTF_RESOURCE(IDR_XML_CRSMS, kCrSms),
    NTF_RESOURCE(IDR_XML_SMSRX, kSmsRx),
    NTF_RESOURCE(IDR_XML_FAXRX, kFaxRx),
};

// Built during static initialization from a table of static lifetime.
const plat::ResourceRegistrar gRegistrar({kData, {}, nullptr});

}  // namespace

// Not for use from another source file's static initializers: the order between files is not
// fixed, and gRegistrar might not be built yet.
HMODULE NettroveResourceModule() { return gRegistrar.Module(); }
