// Fuzz target: a tag script's text from an untrusted file, cut into tags, each
// tag read into its name and parameters, written back and substituted; and the
// same file cut into its header, data and script sections.
//
// Besides the sanitizers' findings it checks these promises: no more tags than
// the text has bracket pairs, a tag written back reads as the same name, a
// substitution makes one tag per tag, and no more script sections than closing
// tags fit in the file.
#include <cstddef>
#include <cstdint>

#include "Dictionary.h"
#include "FuzzCheck.h"
#include "Script.h"
#include "ScriptFactory.h"
#include "ScriptItem.h"
#include "ScriptSequencer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes the file's characters; a text call stops at a zero.
    size_t length = 0;
    while (length < size && data[length]) ++length;
    CScriptMarker marker;
    marker.Assign(CString(reinterpret_cast<const char*>(data), static_cast<int>(length)));

    CScript script;
    int position = 0;
    CString tag;
    while (marker.GetNextMarker(position, tag) >= 0) script.Add(new CScriptItem(tag));
    CHECK(static_cast<size_t>(script.GetCount()) * 2 <= length);

    for (int i = 0; i < script.GetCount(); ++i) {
        CScriptItem* item = script.GetItem(i);
        CScriptItem again(item->GetData());
        CHECK(again.GetName() == item->GetName());
    }

    CDictionary values;
    values.Add("Name", "Other");
    values.Add("#20", " ");
    CScript replaced;
    script.Replace(&replaced, &values);
    CHECK(replaced.GetCount() == script.GetCount());
    script.FindKeyPosition("Name");
    script.FindValuePosition("Start");
    const CString written = script.Script();
    CHECK(written.GetLength() >= script.GetCount() * 4);

    // The whole input as a script file of the machine root.
    {
        CFile file;
        if (!file.Open("C:\\fuzz.tsc", CFile::modeCreate | CFile::modeWrite)) return 0;
        file.Write(data, static_cast<UINT>(size));
        file.Close();
    }
    CScriptManager manager;
    manager.GetFactory()->SetPath("C:\\fuzz.tsc");
    manager.Build();
    CHECK(static_cast<size_t>(manager.GetHeader()->GetCount()) * 2 <= size);
    CHECK(static_cast<size_t>(manager.GetData()->GetCount()) * 2 <= size);
    CHECK(static_cast<size_t>(manager.GetCount()) * 9 <= size);
    return 0;
}
