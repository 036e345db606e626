/*
 * Defines an empty constructor and a destructor that deletes the held object.
 */
#include "ResourceCompiler.h"

CResourceCompiler::CResourceCompiler(LPCTSTR, LPCTSTR) {}

CResourceCompiler::~CResourceCompiler() = default;
