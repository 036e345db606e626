/*
 * Pairs a piece of text with a flag telling markup from plain text, both fixed when the object is
 * built.
 */
#include "Ardavel/WideTag.h"

#include "Ardavel/DataString.h"

_WideTag::_WideTag(const WCHAR* text, bool isTag) : tag(isTag), wideString(text) {}

_WideTag::_WideTag(const _WideString& text, bool isTag) : tag(isTag), wideString(text) {}

_WideTag::~_WideTag() = default;

bool _WideTag::loadFromStream(_Stream*) { return true; }

bool _WideTag::saveToStream(_Stream*) { return true; }

_DataString _WideTag::toString() { return _DataString(); }
