// Serialisable classes of the test's two libraries: CShape lives in fwtest_shapes,
// CCube (a CShape) in fwtest_solids. The test reaches them only by class name.
#pragma once

#include <afx.h>

#define FWTEST_API __attribute__((visibility("default")))

class FWTEST_API CShape : public CObject {
    DECLARE_SERIAL(CShape)
public:
    CShape();
    ~CShape() override;
    int m_nSides = 0;
};

// How many CShape objects are alive, for checking creation and deletion.
extern "C" FWTEST_API int FwTestLiveShapes();
