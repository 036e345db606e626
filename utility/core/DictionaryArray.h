// A list of owned dictionaries, read from separated-value rows.
#pragma once

#include "Dictionary.h"

class BASEWERK_API CDictionaryArray : public CPtrArray {
public:
    CDictionaryArray();
    ~CDictionaryArray() override;

    void Clear();
    void DeleteAt(int index);
    int GetCount();
    CDictionary* GetDictionary(int index);
    // Stores the pointer; deletes nothing.
    void SetDictionary(int index, CDictionary* dictionary);
    // One dictionary per line ending in "\r\n", its fields keyed "0", "1", ...;
    // every character that starts a value of strip is removed first. The first two
    // dictionaries are not read.
    void LoadFromCSV(LPCTSTR path, CDictionary* first, CDictionary* second, CDictionary* strip,
                     TCHAR separator);
    // Kept for callers; no file form of its own.
    void LoadFromFile(LPCTSTR path);
    void SaveToFile(LPCTSTR path);
};
