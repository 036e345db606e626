// What a device can scan with: its modes, X and Y resolutions and whether it scans
// both sides. Element "ScanCapabilities" inside each "deviceInfo"; no archive form.
#pragma once

#include "Element.h"

class BASEWERK_API ScanCapabilities : public CElement {
    DECLARE_DYNCREATE(ScanCapabilities)

public:
    typedef CArray<int, int> IntArray;

    ScanCapabilities();
    ScanCapabilities(const ScanCapabilities& source);
    ScanCapabilities& operator=(const ScanCapabilities& source);
    ~ScanCapabilities() override;

    virtual const IntArray& GetModes() const { return m_Modes; }
    virtual const IntArray& GetXResolutions() const { return m_XResolutions; }
    virtual const IntArray& GetYResolutions() const { return m_YResolutions; }
    // Each appends the value unless the array already holds it.
    virtual void AddMode(int mode);
    virtual void AddXResolution(int resolution);
    virtual void AddYResolution(int resolution);
    virtual bool CanDoDuplex() const { return m_bCanDoDuplex; }
    virtual void SetCanDoDuplex(bool canDo) { m_bCanDoDuplex = canDo; }

    // Appends what the lists hold (duplicates kept, nothing emptied first); true
    // only when all three lists were there.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // A new detached element "ScanCapabilities"; the caller appends it.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;
    void Serialize(CArchive& ar) override;

protected:
    static void readList(IntArray& values, CXMLNodeAbstract* element);
    static void writeList(const IntArray& values, CXMLNodeAbstract* element);

private:
    static void AddUnique(IntArray& values, int value);

    IntArray m_Modes;
    IntArray m_XResolutions;
    IntArray m_YResolutions;
    bool m_bCanDoDuplex = false;
};
