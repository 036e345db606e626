// A named persistent element: its XML form is one element named by the object
// name (localized) or the class name, with the attribute "Class".
#pragma once

#include "CustomObject.h"

class BASEWERK_API CElement : public CCustomObject {
    DECLARE_DYNCREATE(CElement)

public:
    CElement();
    CElement(const CElement& source);
    ~CElement() override;

    // True only for a localized element whose "Class" matches; the object name
    // then becomes the element's name.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;
};
