// The interface's HTTP verbs: the one table that names them in traces and says
// which are carried out, and as which request.
#include <gtest/gtest.h>

#include <string>

#include "HttpVerb.h"
#include "Nettrove.h"
#include "webkell/HttpRequest.h"

TEST(HttpVerb, EachValueHasItsNameAndRequestKind) {
    constexpr int kNone = CHttpVerb::kNoRequestKind;
    struct Case {
        int verb;
        const char* name;
        int kind;  // kNone: not carried out
    };
    const Case cases[] = {
        {-1, "???", kNone},
        {TROVIX_HTTP_POST, "POST", CHttpRequest::verbPost},
        {TROVIX_HTTP_GET, "GET", CHttpRequest::verbGet},
        {TROVIX_HTTP_HEAD, "HEAD", kNone},
        {TROVIX_HTTP_PUT, "PUT", CHttpRequest::verbPut},
        {TROVIX_HTTP_LINK, "LINK", kNone},
        {TROVIX_HTTP_DELETE, "DELETE", kNone},
        {TROVIX_HTTP_UNLINK, "UNLINK", kNone},
        {7, "???", kNone},
        {0x7fffffff, "???", kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(c.name), HttpVerbName(c.verb)) << c.verb;
        EXPECT_EQ(c.kind != kNone, static_cast<bool>(IsHttpVerbCarriedOut(c.verb))) << c.verb;
        const CHttpVerb* verb = FindHttpVerb(c.verb);
        EXPECT_EQ(std::string(c.name) == "???", verb == nullptr) << c.verb;
        if (verb) {
            EXPECT_EQ(c.kind, verb->m_nRequestKind) << c.verb;
        }
    }
}
