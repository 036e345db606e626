// The interface's HTTP verbs (HttpOpenURL's values): the name trace lines give
// each, and the request kind it is carried out as. One table for both.
#pragma once

#include <afx.h>

struct CHttpVerb {
    // No request kind: the verb is named but not carried out.
    static constexpr int kNoRequestKind = -1;

    LPCSTR m_lpszName;
    int m_nRequestKind;
};

// The verb of the value; null outside the table.
const CHttpVerb* FindHttpVerb(int nVerb);
// Its name; "???" outside the table.
LPCSTR HttpVerbName(int nVerb);
// Whether a request is made for it.
BOOL IsHttpVerbCarriedOut(int nVerb);
