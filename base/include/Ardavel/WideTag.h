// `_WideTag`: one token of the tag tokenizer, a piece of markup ("<" .. ">") or a run of
// text between two pieces of markup.
#pragma once

#include "Ardavel/WideString.h"

class _Stream;

class ARDAVEL_API _WideTag : public _Object {
public:
    _WideTag() = default;
    _WideTag(const WCHAR* text, bool isTag);
    // Keeps every unit of the token, including any zero unit inside it.
    _WideTag(const _WideString& text, bool isTag);
    _WideTag(const _WideTag& other) = default;
    _WideTag& operator=(const _WideTag& other) = default;
    ~_WideTag() override;

    // Tokens are not persisted; both answer true so that callers walking a list of
    // persistent objects carry on.
    virtual bool loadFromStream(_Stream* stream);
    virtual bool saveToStream(_Stream* stream);
    virtual _DataString toString();

    _WideString get_wideString() const { return wideString; }
    void set_wideString(const WCHAR* text) { wideString = text; }
    bool get_tag() const { return tag; }
    bool isTag() const { return tag; }
    void set_tag(bool flag) { tag = flag; }

private:
    bool tag = false;
    _WideString wideString;
};
