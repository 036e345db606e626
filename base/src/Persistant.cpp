/*
 * Loads and saves through a file by opening a file stream and handing it to the matching stream
 * method, which in this class does nothing and returns false.
 */
#include "Ardavel/Persistant.h"

#include "Ardavel/FileUtility.h"

_Persistant::~_Persistant() = default;

bool _Persistant::_loadFromStream(_Stream*) { return false; }
bool _Persistant::_saveToStream(_Stream*) { return false; }
_DataString _Persistant::_toString() { return _DataString(); }

bool _Persistant::_loadFromFile(const WCHAR* path) {
    // A missing file gives false; one that exists but cannot be opened makes the stream's
    // constructor throw.
    if (!_FileUtility::fileExists(path)) return false;
    _FileStream stream(path, DWORD(_FileUtility::accessRead) | _FileUtility::shareCompatible);
    return _loadFromStream(&stream);
}

bool _Persistant::_saveToFile(const WCHAR* path) {
    _FileStream stream(path, _FileStream::createMode);
    return _saveToStream(&stream);
}

bool _Persistant::_deepCopy(const _Object*) { return true; }
bool _Persistant::_isEqual(const _Object*) { return true; }
