/*
 * Keeps a count of live CShape objects, derived ones included.
 */
#include "ModuleShapes.h"

namespace {
int g_liveShapes = 0;
}

IMPLEMENT_SERIAL(CShape, CObject, 1)

CShape::CShape() { ++g_liveShapes; }
CShape::~CShape() { --g_liveShapes; }

extern "C" int FwTestLiveShapes() { return g_liveShapes; }
