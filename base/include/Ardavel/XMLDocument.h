// `DOM::_XMLDocument`: the root of an XML object model. It owns the top-level nodes,
// creates every node of its tree and supplies the indentation unit, quote and line end
// that the nodes use when they write themselves out as text.
#pragma once

#include "Ardavel/XMLNode.h"

class ARDAVEL_API DOM::_XMLDocument : public DOM::_XMLNode {
public:
    _XMLDocument();
    ~_XMLDocument() override;

    // Every processing instruction on its own line, then the root element; other
    // top-level nodes are not written. An empty document gives the empty text.
    _WideString toString(int depth) const override;

    // Destroys every top-level node and releases the list's slots.
    void resetDocument();

    // A new node of this document with that parent (which may be null); the caller puts it
    // in the tree.
    _XMLElement* createElement(_XMLNode* parent);
    _XMLText* createText(_XMLNode* parent);
    _XMLComment* createComment(_XMLNode* parent);
    _XMLCDATASection* createCDATASection(_XMLNode* parent);
    _XMLProcessingInstruction* createProcessingInstruction(_XMLNode* parent);
    _XMLAttribute* createAttribute(_XMLNode* parent);

    // A new top-level element with that name and node value.
    _XMLElement* addElement(const WCHAR* name, const WCHAR* value);
    _XMLProcessingInstruction* addProcessingInstruction();

    // The first top-level element, or null.
    _XMLElement* getRoot() const;
    bool hasRoot() const { return getRoot() != nullptr; }

    _WideString lineQuote() const { return lineQuoteText; }
    _WideString lineSpace() const { return lineSpaceText; }
    _WideString lineTermination() const { return lineTerminationText; }
    _WideString get_lineQuote() const { return lineQuoteText; }
    _WideString get_lineSpace() const { return lineSpaceText; }
    _WideString get_lineTermination() const { return lineTerminationText; }
    void set_lineQuote(const WCHAR* text) { lineQuoteText = text; }
    void set_lineSpace(const WCHAR* text) { lineSpaceText = text; }
    void set_lineTermination(const WCHAR* text) { lineTerminationText = text; }

    _Container* get_childNodes() const { return childNodes; }
    // The document takes the list (and destroys the one it had); null gives an empty list.
    void set_childNodes(_Container* container);

private:
    // Takes ownership of a top-level node.
    void addChildNode(_XMLNode* node);

    _Container* childNodes;
    _WideString lineQuoteText;
    _WideString lineSpaceText;
    _WideString lineTerminationText;
};
