// XSLT through the XML 4.0 classes: a node transformed to text, the template and
// its processor writing text or a document, style-sheet parameters, and style
// sheets that try to write files or reach the network.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>

#include "XmlTestSupport.h"

using namespace MSXML2;
using namespace xmltest;

namespace {

// Writes the parameter, a colon, then the n attributes run together: over kInput the default gives
// "hello:12". The inner quotes in select make hello a string literal; without them it would be a
// path to elements of that name.
const char16_t* const kGreeting =
    u"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    u"<xsl:output method='text'/>"
    u"<xsl:param name='greeting' select=\"'hello'\"/>"
    u"<xsl:template match='/'>"
    u"<xsl:value-of select='$greeting'/>:<xsl:for-each select='//i'>"
    u"<xsl:value-of select='@n'/></xsl:for-each>"
    u"</xsl:template></xsl:stylesheet>";

const char16_t* const kInput = u"<r><i n='1'/><i n='2'/></r>";

// A parse failure is recorded with the text that caused it, but the document is still returned and
// the test goes on.
IXMLDOMDocument2Ptr Loaded(const std::u16string& text) {
    IXMLDOMDocument2Ptr doc = NewDocument();
    EXPECT_TRUE(LoadXml(doc, text.c_str())) << std::string(text.begin(), text.end());
    return doc;
}

IXSLTemplatePtr NewTemplate() {
    IXSLTemplatePtr made;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_XSLTemplate40, nullptr, CLSCTX_ALL, IID_IXSLTemplate,
                                     reinterpret_cast<void**>(&made)));
    return made;
}

// A processor over the style sheet, its input set as the callers set it (the
// document as a plain object).
IXSLProcessorPtr ProcessorFor(const std::u16string& sheet, IXMLDOMDocument2* input) {
    IXSLTemplatePtr templ = NewTemplate();
    IXMLDOMDocument2Ptr style = Loaded(sheet);
    IXSLProcessorPtr processor;
    EXPECT_EQ(S_OK, templ->putref_stylesheet(style));
    EXPECT_EQ(S_OK, templ->createProcessor(&processor));
    if (processor) {
        // The cast picks the VARIANT constructor that stores VT_UNKNOWN and adds a reference, so
        // the variant's cleanup leaves the caller's own reference intact.
        EXPECT_EQ(S_OK, processor->put_input(_variant_t(static_cast<IUnknown*>(input))));
    }
    return processor;
}

std::u16string TextOutput(IXSLProcessor* processor) {
    _variant_t output;
    EXPECT_EQ(S_OK, processor->get_output(&output));
    EXPECT_EQ(VT_BSTR, output.vt);
    // Text copies and leaves the BSTR alone, because the variant frees it on return; Take here
    // would free it twice.
    return output.vt == VT_BSTR ? Text(output.bstrVal) : u"";
}

TEST(XmlTransform, NodeToText) {
    IXMLDOMDocument2Ptr input = Loaded(kInput);
    IXMLDOMDocument2Ptr style = Loaded(kGreeting);
    IXMLDOMElementPtr sheetRoot;
    // The style sheet is passed as its root element here, while other tests pass the whole
    // document.
    ASSERT_EQ(S_OK, style->get_documentElement(&sheetRoot));
    BSTR out = nullptr;
    ASSERT_EQ(S_OK, input->transformNode(sheetRoot, &out));
    EXPECT_EQ(u"hello:12", Take(out));

    // A node below the root is transformed as a document of its own.
    IXMLDOMNodePtr second;
    ASSERT_EQ(S_OK, input->selectSingleNode(_bstr_t(u"//i[@n='2']"), &second));
    ASSERT_EQ(S_OK, second->transformNode(sheetRoot, &out));
    // Only the second i is in view, so //i finds one node and the text ends in 2 rather than 12.
    EXPECT_EQ(u"hello:2", Take(out));

    IXMLDOMDocument2Ptr notSheet = Loaded(u"<plain/>");
    // Take has already freed the last string, so the pointer is cleared; otherwise a failing call
    // that leaves it untouched would make the SysFreeString below free it again.
    out = nullptr;
    EXPECT_TRUE(FAILED(input->transformNode(notSheet, &out)));
    SysFreeString(out);
}

TEST(XmlTransform, ProcessorToTextWithParameters) {
    IXMLDOMDocument2Ptr input = Loaded(kInput);
    IXSLProcessorPtr processor = ProcessorFor(kGreeting, input);
    ASSERT_TRUE(processor);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, processor->transform(&done));
    EXPECT_EQ(VARIANT_TRUE, done);
    EXPECT_EQ(u"hello:12", TextOutput(processor));

    struct Case {
        _variant_t value;
        const char16_t* expected;
    };
    // Each value must arrive as data, not as an XPath expression. The first holds both kinds of
    // quote, which no single XPath 1.0 literal can, and the last looks like a variable reference
    // but has to come out as written. The numbers fix the text form of fractions, large and small
    // exponents, NaN and infinity; the boolean comes out as a word. The 12 after the colon is the
    // unchanged input.
    const Case cases[] = {
        {_variant_t(u"it's \"quoted\""), u"it's \"quoted\":12"},
        {_variant_t(42L), u"42:12"},
        {_variant_t(2.5), u"2.5:12"},
        {_variant_t(-1e20), u"-1e+20:12"},
        {_variant_t(1e-7), u"1e-07:12"},
        {_variant_t(std::nan("")), u"NaN:12"},
        {_variant_t(HUGE_VAL), u"Infinity:12"},
        {_variant_t(true), u"true:12"},
        {_variant_t(u"$greeting"), u"$greeting:12"},
    };
    // One processor serves all cases, so this also checks that adding a parameter again replaces
    // its value and that a finished processor can transform again.
    for (const Case& c : cases) {
        EXPECT_EQ(S_OK, processor->addParameter(_bstr_t(u"greeting"), c.value, _bstr_t(u"")));
        ASSERT_EQ(S_OK, processor->transform(&done));
        EXPECT_EQ(c.expected, TextOutput(processor));
    }
    // A name with spaces is not a valid XML name, so it is refused when added rather than at the
    // transform.
    EXPECT_EQ(E_INVALIDARG,
              processor->addParameter(_bstr_t(u"not a name"), _variant_t(u"x"), _bstr_t(u"")));
    EXPECT_EQ(S_OK, processor->reset());
    // The input is not set again, so this also relies on reset keeping it.
    ASSERT_EQ(S_OK, processor->transform(&done));
    EXPECT_EQ(u"hello:12", TextOutput(processor)) << "reset forgets the parameters";
}

TEST(XmlTransform, ProcessorIntoADocument) {
    IXMLDOMDocument2Ptr input = Loaded(kInput);
    IXSLProcessorPtr processor = ProcessorFor(
        u"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        u"<xsl:template match='/r'><list><xsl:for-each select='i'>"
        u"<item><xsl:value-of select='@n'/></item></xsl:for-each></list></xsl:template>"
        u"</xsl:stylesheet>",
        input);
    ASSERT_TRUE(processor);
    // Starts with content of its own, so the checks below show that the result replaces the old
    // root instead of joining it.
    IXMLDOMDocument2Ptr output = Loaded(u"<old/>");
    ASSERT_EQ(S_OK, processor->put_output(_variant_t(static_cast<IUnknown*>(output))));
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, processor->transform(&done));
    EXPECT_EQ(VARIANT_TRUE, done);
    IXMLDOMElementPtr root;
    ASSERT_EQ(S_OK, output->get_documentElement(&root));
    BSTR xml = nullptr;
    root->get_xml(&xml);
    EXPECT_EQ(u"<list><item>1</item><item>2</item></list>", Take(xml));
    IXMLDOMNodeListPtr items;
    // Querying through output, not through the root fetched above, shows that the new nodes can be
    // found from the document itself.
    ASSERT_EQ(S_OK, output->selectNodes(_bstr_t(u"/list/item"), &items));
    long n = 0;
    items->get_length(&n);
    EXPECT_EQ(2, n) << "the result is a document of the output's own";

    _variant_t given;
    ASSERT_EQ(S_OK, processor->get_output(&given));
    // With an output object set, get_output hands back an object and not the text as a BSTR.
    EXPECT_EQ(VT_UNKNOWN, given.vt);
    // The root is an element: it is passed as VT_UNKNOWN just like the document above, so the
    // refusal depends on what the object is, not on the variant's type.
    EXPECT_EQ(E_INVALIDARG, processor->put_output(_variant_t(root.GetInterfacePtr())))
        << "only a document takes the result";
}

TEST(XmlTransform, WritingFilesIsRefused) {
    const std::string target = HostFile("written.txt");
    const std::u16string href(target.begin(), target.end());
    // Two ways to ask for a second output file: the EXSLT document extension element, and the
    // xsl:document instruction with version 1.1. Both name the same target, and both put "done"
    // after it, so a transform that merely skipped the instruction would succeed and fail this
    // test.
    const std::u16string sheets[] = {
        u"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
        u" xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
        u"<xsl:template match='/'><exsl:document href='" +
            href + u"' method='text'>leaked</exsl:document>done</xsl:template></xsl:stylesheet>",
        u"<xsl:stylesheet version='1.1' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        u"<xsl:template match='/'><xsl:document href='" +
            href + u"' method='text'>leaked</xsl:document>done</xsl:template></xsl:stylesheet>",
    };
    IXMLDOMDocument2Ptr input = Loaded(kInput);
    for (const std::u16string& sheet : sheets) {
        IXSLProcessorPtr processor = ProcessorFor(sheet, input);
        if (processor) {
            // Starts true, so the check below proves that a failed transform writes false.
            VARIANT_BOOL done = VARIANT_TRUE;
            EXPECT_TRUE(FAILED(processor->transform(&done)));
            EXPECT_EQ(VARIANT_FALSE, done);
        }
        // The same sheet goes through transformNode as well, since a refusal on the processor's
        // path says nothing about this one.
        IXMLDOMDocument2Ptr style = Loaded(sheet);
        BSTR out = nullptr;
        EXPECT_TRUE(FAILED(input->transformNode(style, &out)));
        SysFreeString(out);
        // Checked after each sheet, because an error code alone would not show that nothing was
        // written first.
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

// A listening loopback socket: every attempt to reach it is left in its queue.
class Listener {
public:
    Listener() {
        // Non-blocking, so that accept in Reached returns at once when nobody has connected.
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname then reads back
        // which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0) close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return port_; }
    // Takes one waiting connection off the queue per call. An empty queue is the only answer that
    // counts as not reached; any other accept error returns true, so a broken listener cannot let
    // the test pass.
    bool Reached() {
        int peer = accept(fd_, nullptr, nullptr);
        if (peer < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        close(peer);
        return true;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(XmlTransform, TheNetworkIsNotReached) {
    Listener listener;
    ASSERT_NE(0, listener.Port());
    const std::string port = std::to_string(listener.Port());
    const std::u16string url = u"http://127.0.0.1:" + std::u16string(port.begin(), port.end());
    const std::u16string head =
        u"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";
    // Import and include are fetched while the sheet is being compiled, document() only while it
    // runs, so the three cover both stages.
    const std::u16string sheets[] = {
        head + u"<xsl:import href='" + url + u"/a.xsl'/></xsl:stylesheet>",
        head + u"<xsl:include href='" + url + u"/b.xsl'/></xsl:stylesheet>",
        head + u"<xsl:template match='/'><xsl:copy-of select=\"document('" + url +
            u"/c.xml')\"/></xsl:template></xsl:stylesheet>",
    };
    IXMLDOMDocument2Ptr input = Loaded(kInput);
    for (const std::u16string& sheet : sheets) {
        IXMLDOMDocument2Ptr style = Loaded(sheet);
        IXSLTemplatePtr templ = NewTemplate();
        IXSLProcessorPtr processor;
        // Results are not checked here: a sheet may be refused at any step or run without the
        // remote part, and only the listener decides.
        if (SUCCEEDED(templ->putref_stylesheet(style)) &&
            SUCCEEDED(templ->createProcessor(&processor))) {
            processor->put_input(_variant_t(static_cast<IUnknown*>(input.GetInterfacePtr())));
            VARIANT_BOOL done = VARIANT_FALSE;
            processor->transform(&done);
        }
        BSTR out = nullptr;
        // Runs even when the processor could not be made, so each sheet is tried by both routes
        // before the queue is examined.
        input->transformNode(style, &out);
        SysFreeString(out);
        EXPECT_FALSE(listener.Reached()) << std::string(sheet.begin(), sheet.end());
    }
}

}  // namespace
