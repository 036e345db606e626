/*
 * Answers questions about an HTTP verb number from one fixed table, whose rows must stay in the
 * order of the TROVIX_HTTP_* values. The name and the carried-out test share one range-checked
 * lookup, so a number outside the table is harmless to both.
 */
#include "HttpVerb.h"

#include <iterator>

#include "webkell/HttpRequest.h"

namespace {

// Indexed by the interface's value (TROVIX_HTTP_*).
const CHttpVerb kVerbs[] = {
    {"POST", CHttpRequest::verbPost},      {"GET", CHttpRequest::verbGet},
    {"HEAD", CHttpVerb::kNoRequestKind},   {"PUT", CHttpRequest::verbPut},
    {"LINK", CHttpVerb::kNoRequestKind},   {"DELETE", CHttpVerb::kNoRequestKind},
    {"UNLINK", CHttpVerb::kNoRequestKind},
};

}  // namespace

const CHttpVerb* FindHttpVerb(int nVerb) {
    if (nVerb < 0 || nVerb >= static_cast<int>(std::size(kVerbs))) return nullptr;
    return &kVerbs[nVerb];
}

LPCSTR HttpVerbName(int nVerb) {
    const CHttpVerb* pVerb = FindHttpVerb(nVerb);
    return pVerb ? pVerb->m_lpszName : "???";
}

BOOL IsHttpVerbCarriedOut(int nVerb) {
    const CHttpVerb* pVerb = FindHttpVerb(nVerb);
    // HEAD, value 2, has a row and so a name, yet gives FALSE here.
    return pVerb && pVerb->m_nRequestKind != CHttpVerb::kNoRequestKind;
}
