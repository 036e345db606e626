// What the XML tests share: documents made as the callers make them, and text out
// of BSTRs.
#pragma once

#include <comdef.h>
#include <gtest/gtest.h>
#include <msxml4.h>
#include <windows.h>

#include <string>

#include "machine/Paths.h"

namespace xmltest {

using namespace MSXML2;

// The length comes from the BSTR itself, so embedded null characters survive; a null BSTR has
// length 0 and gives an empty string.
inline std::u16string Text(BSTR s) { return std::u16string(s ? s : u"", SysStringLen(s)); }

// Takes a BSTR out-parameter's value and frees it.
inline std::u16string Take(BSTR s) {
    std::u16string t = Text(s);
    SysFreeString(s);
    return t;
}

inline IXMLDOMDocument2Ptr NewDocument() {
    CLSID clsid;
    EXPECT_EQ(S_OK, CLSIDFromProgID(u"Msxml2.FreeThreadedDOMDocument.4.0", &clsid));
    IUnknown* unknown = nullptr;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                     reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(S_OK, OleRun(unknown));
    IXMLDOMDocument2Ptr doc;
    EXPECT_EQ(S_OK, unknown->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&doc)));
    // QueryInterface took its own reference, so the one from CoCreateInstance is given up here and
    // doc alone keeps the object.
    unknown->Release();
    // Must come before loadXML, since whitespace-only text is dropped while parsing by default.
    doc->put_preserveWhiteSpace(VARIANT_TRUE);
    return doc;
}

inline bool LoadXml(IXMLDOMDocument2* doc, const char16_t* text) {
    // Starts false, so a load that writes nothing counts as failed.
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(_bstr_t(text), &ok);
    return ok != VARIANT_FALSE;
}

inline std::u16string NameOf(IXMLDOMNode* node) {
    BSTR name = nullptr;
    node->get_nodeName(&name);
    return Take(name);
}

// Widens char by char, so name must be ASCII.
inline std::string HostFile(const std::string& name) {
    return plat::WindowsToHostPath(u"C:\\" + std::u16string(name.begin(), name.end()));
}

}  // namespace xmltest
