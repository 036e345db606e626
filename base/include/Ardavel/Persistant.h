// The base of objects that load and save themselves through a stream, and so
// through a file.
#pragma once

#include "Ardavel/DataString.h"
#include "Ardavel/Stream.h"

class ARDAVEL_API _Persistant : public _Object {
public:
    _Persistant() = default;
    _Persistant(const _Persistant&) = default;
    _Persistant& operator=(const _Persistant&) = default;
    ~_Persistant() override;

    // Both answer false here: a derived class says what it keeps.
    virtual bool _loadFromStream(_Stream* stream);
    virtual bool _saveToStream(_Stream* stream);
    virtual _DataString _toString();

    // False when no file is at the path; otherwise what `_loadFromStream` answers
    // over the file opened for reading. The stream's failures pass to the caller.
    bool _loadFromFile(const WCHAR* path);
    // Creates (or truncates) the file and answers what `_saveToStream` answers.
    bool _saveToFile(const WCHAR* path);
    bool _deepCopy(const _Object* object);
    bool _isEqual(const _Object* object);
};
