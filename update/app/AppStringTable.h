// The program's string table: one per process, made on first use from the files
// beside the program's common data ("<name>.bin", else "<name>.StringTable"), in
// the program's configured language with English as the fall-back.
#pragma once

#include <afx.h>

#include <memory>

#include "SplitPath.h"
#include "StringTable.h"

// The table itself: the configuration's string table, nothing added.
class CFlashwickStringTable : public CStringTable {
public:
    using CStringTable::CStringTable;
};

class CAppStringTable {
public:
    static CAppStringTable* Instance();
    // Drops the table; the next Instance makes it again.
    static void Release();

    // The key's text in the language, else in English, with each backslash-n as a
    // line break; "STRING ENTRY NOT AVAILABLE" for a key without text, "STRING
    // TABLE NOT AVAILABLE" when no table file was found.
    CString GetString(LPCTSTR key);

    CAppStringTable(const CAppStringTable&) = delete;
    CAppStringTable& operator=(const CAppStringTable&) = delete;
    ~CAppStringTable();

private:
    CAppStringTable();
    void Load();

    CSplitPath m_ProgramPath;
    TLocalizeLanguage m_Language;
    std::unique_ptr<CFlashwickStringTable> m_pTable;
};
