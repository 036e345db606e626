/*
 * Adds a serialisable CShape subclass whose constructor sets six sides.
 */
#include "ModuleShapes.h"

class CCube : public CShape {
    DECLARE_SERIAL(CCube)
public:
    CCube() { m_nSides = 6; }
};

IMPLEMENT_SERIAL(CCube, CShape, VERSIONABLE_SCHEMA | 2)
