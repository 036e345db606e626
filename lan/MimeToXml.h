// Turns a parsed device mail into one XML notification: the template of its
// "X-WexType" filled with the mail's parameters and a date block, as ISO-8859-1.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

#include "MimePmParser.h"
#include "Strovel/StringB.h"
#include "Strovel/StringW.h"

class CMimeToXml {
public:
    // A Win32 code; the text goes to xml only on success.
    static DWORD Run(const CMimePmParser& parser, const Strovel::CStringB& mail,
                     Strovel::CStringB& xml);

    static DWORD StartFaxTx(const CMimePmParser& parser, Strovel::CStringB& xml);
    static DWORD EndFaxTx(const CMimePmParser& parser, Strovel::CStringB& xml);
    static DWORD EndFaxRx(const CMimePmParser& parser, Strovel::CStringB& xml);
    static DWORD EndSmsTx(const CMimePmParser& parser, Strovel::CStringB& xml);
    static DWORD EndSmsRx(const CMimePmParser& parser, Strovel::CStringB& xml);
    static DWORD Unknown(const CMimePmParser& parser, Strovel::CStringB& xml);

    // The template's text after its byte-order mark, up to its final zero; null
    // when the resource is missing.
    static const WCHAR* LoadXmlFile(UINT nId);
    static DWORD ConvertUTF16ToOutputFormat(const Strovel::CStringW& text, Strovel::CStringB& out);

    // What one placeholder of a template receives.
    struct CValue {
        enum Kind { Text, CData, Number, Block } kind;
        std::u16string text;  // Text, CData (not yet escaped) and Block
        int number = 0;
    };
    // The parameter's text, traced by the handler when empty.
    static CValue Text(const CMimePmParser& parser, LPCSTR lpszHandler, eTypeParam eParam,
                       LPCSTR lpszParam);
    static CValue CDataText(const CMimePmParser& parser, LPCSTR lpszHandler, eTypeParam eParam,
                            LPCSTR lpszParam);
    // The parameter's leading unsigned decimal number, 0 without one.
    static CValue Number(const CMimePmParser& parser, LPCSTR lpszHandler, eTypeParam eParam,
                         LPCSTR lpszParam);
    // TP_MESSAGE_ID without its enclosing angle brackets.
    static CValue MessageId(const CMimePmParser& parser, LPCSTR lpszHandler);
    // The date block of these date parts (year, month, day, hour, minute), or the
    // empty one for null.
    static CValue DateBlock(const int* pParts);
    static CValue CurrentDate();
    // Loads the template, fills its placeholders in order, prefixes the
    // declaration and converts; 31 when the template cannot be had.
    static DWORD Fill(LPCSTR lpszHandler, UINT nId, const std::vector<CValue>& values,
                      Strovel::CStringB& xml);
};

// The scan notification: a function-key report dated by the device.
class CScanToDevice {
public:
    static DWORD SendNotification(const CMimePmParser& parser, Strovel::CStringB& xml);
};
