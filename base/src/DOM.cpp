/*
 * Gives the wide string's markup tests a form that accepts a null pointer: each test answers false
 * for null and otherwise returns the result of the string's own method, so callers need no check
 * first.
 */
#include "Ardavel/DOM.h"

bool DOM::isDOMComment(const _WideString* text) { return text && text->isDOMComment(); }

bool DOM::isDOMDocumentType(const _WideString* text) { return text && text->isDOMDocumentType(); }

bool DOM::isDOMCDATASection(const _WideString* text) { return text && text->isDOMCDATASection(); }

bool DOM::isDOMProcessingInstruction(const _WideString* text) {
    return text && text->isDOMProcessingInstruction();
}

bool DOM::isDOMTag(const _WideString* text) { return text && text->isDOMTag(); }

bool DOM::isDOMElement(const _WideString* text, _WideString::TagStatus status) {
    return text && text->isDOMElement(status);
}

_WideString DOM::getDescripton() { return _WideString(u"Document Object Model Core 3.0"); }
