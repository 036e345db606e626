/*
 * Gives a CFile subclass its defaulted constructor and destructor, adding no behaviour to CFile.
 */
#include "SizerFile.h"

CSizerFile::CSizerFile() = default;

CSizerFile::~CSizerFile() = default;
