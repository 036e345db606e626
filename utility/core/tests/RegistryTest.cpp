// CRegistry against the machine root's registry, in the build's text width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Registry.h"
#include "machine/Root.h"

namespace {

// CRegistry is driven through connecting, reading, writing, enumerating, deleting, watching,
// saving and securing keys, with its results of 1 or 0 checked together with GetErrorCode. OpenKey
// supplies a connected object with a created key, while StoredBytes, KeyExists and MakeKey call
// the registry API directly, so the class is not judged by its own answers. The order of calls
// matters: Connect comes before Open or Create, both of which move the object to another key, and
// binary reads depend on the sizes that Open or QueryInfo recorded.
const LPCTSTR kKey = _T("Software\\Basewerk Tests\\Registry");

// A connection of the current user with the test's key open for writing.
struct OpenKey {
    // The checks are EXPECT and not ASSERT because ASSERT returns from the function, which a
    // constructor does not allow. A failure here is reported and the test goes on.
    explicit OpenKey(LPCTSTR path = kKey) {
        EXPECT_EQ(reg.Connect(HKEY_CURRENT_USER, nullptr), 1);
        EXPECT_EQ(reg.Create(path), 1);
    }
    CRegistry reg;
};

}  // namespace

TEST(Registry, ConnectNamesTheRegistryAndTheComputer) {
    // The rows below rely on this name: a null machine reports it as LAB-PC, while a name passed
    // in is matched without regard to case and reported as it was spelled.
    plat::SetSetting("computername", "LAB-PC");
    struct Row {
        HKEY root;
        LPCTSTR machine;
        int result;
        DWORD error;
        LPCTSTR registry;
        LPCTSTR computer;
    };
    const Row rows[] = {
        {HKEY_LOCAL_MACHINE, nullptr, 1, 0, _T("HKEY_LOCAL_MACHINE"), _T("LAB-PC")},
        {HKEY_USERS, _T("lab-pc"), 1, 0, _T("HKEY_USERS"), _T("lab-pc")},
        {HKEY_CURRENT_USER, nullptr, 1, 0, _T("HKEY_CURRENT_USER"), _T("LAB-PC")},
        {HKEY_CLASSES_ROOT, nullptr, 1, 0, _T("HKEY_CLASSES_ROOT"), _T("LAB-PC")},
        // The current user and the classes cannot be reached on another computer.
        {HKEY_CURRENT_USER, _T("LAB-PC"), 0, ERROR_INVALID_HANDLE, _T(""), _T("")},
        {HKEY_CLASSES_ROOT, _T("OTHER"), 0, ERROR_INVALID_HANDLE, _T(""), _T("")},
        {HKEY_LOCAL_MACHINE, _T("OTHER"), 0, ERROR_BAD_NETPATH, _T(""), _T("")},
    };
    // A new object for each row keeps names and error codes of one row out of the next.
    for (const Row& row : rows) {
        CRegistry reg;
        EXPECT_EQ(reg.Connect(row.root, row.machine), row.result);
        EXPECT_EQ(reg.GetErrorCode(), row.error);
        CString registry, computer;
        reg.GetRegistryName(registry);
        reg.GetComputerNameW(computer);
        EXPECT_EQ(registry, row.registry);
        EXPECT_EQ(computer, row.computer);
        // Close succeeds even when Connect failed.
        EXPECT_EQ(reg.Close(), 1);
    }
}

TEST(Registry, OpenReadAndClose) {
    {
        // The block ends the writing connection before the second half of the test reads the
        // values through a new one.
        OpenKey key;
        EXPECT_EQ(key.reg.SetValue(_T("Text"), CString(_T("Photo printer"))), 1);
        EXPECT_EQ(key.reg.SetDoubleWordValue(_T("Number"), 0x01020304), 1);
        // Create replaces the opened key.
        CRegistry::CreationDisposition disposition = CRegistry::dispositionOpenedExistingKey;
        // The path is given in full from the root although its parent is the open key: Create does
        // not resolve it against the open key.
        ASSERT_EQ(key.reg.Create(_T("Software\\Basewerk Tests\\Registry\\Sub"), _T("Class"),
                                 CRegistry::optionsNonVolatile, CRegistry::permissionAllAccess,
                                 nullptr, &disposition),
                  1);
        // The variable started with the opposite value, so this also shows that Create filled it
        // in.
        EXPECT_EQ(disposition, CRegistry::dispositionCreatedNewKey);
        CString name;
        key.reg.GetKeyName(name);
        EXPECT_EQ(name, _T("Software\\Basewerk Tests\\Registry\\Sub"));
    }

    CRegistry reg;
    // Nothing connected: the key cannot be opened, and closing is harmless.
    EXPECT_EQ(reg.Open(kKey, CRegistry::permissionRead), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(reg.Close(), 1);

    ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
    EXPECT_EQ(reg.Open(_T("Software\\Basewerk Tests\\Missing"), CRegistry::permissionRead), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(reg.Open(kKey, CRegistry::permissionRead), 1);
    CString name;
    reg.GetKeyName(name);
    EXPECT_EQ(name, kKey);
    // Open asks for the key's information.
    EXPECT_EQ(reg.GetNumberOfSubkeys(), 1u);

    CString text;
    DWORD number = 0;
    EXPECT_EQ(reg.GetStringValue(_T("Text"), text), 1);
    EXPECT_EQ(text, _T("Photo printer"));
    EXPECT_EQ(reg.GetValue(_T("Number"), number), 1);
    EXPECT_EQ(number, 0x01020304u);
    // Old content is put in first, so the check for empty below shows that a failed read clears
    // its output.
    text = _T("old");
    EXPECT_EQ(reg.GetValue(_T("Missing"), text), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(text.IsEmpty());
    // A key opened for reading refuses writes.
    EXPECT_EQ(reg.SetValue(_T("Number"), DWORD{7}), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    CString sub, cls;
    EXPECT_EQ(reg.EnumerateKeys(0, sub, cls), 1);
    EXPECT_EQ(sub, _T("Sub"));
    EXPECT_EQ(cls, _T("Class"));
    // Indexes start at 0 and there is one subkey, so index 1 is already past the end.
    EXPECT_EQ(reg.EnumerateKeys(1, sub, cls), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

    CRegistry::KeyValueTypes type = CRegistry::typeBinary;
    BYTE data[4] = {};
    // Going in, size is the room in the buffer; coming out, it is the number of bytes stored.
    DWORD size = sizeof data;
    EXPECT_EQ(reg.QueryValue(_T("Number"), type, data, size), 1);
    EXPECT_EQ(type, CRegistry::typeDoubleWord);
    EXPECT_EQ(size, 4u);
    // The number is stored with its low byte first, so 0x01020304 begins with 4.
    EXPECT_EQ(data[0], 4);

    // Close forgets everything.
    EXPECT_EQ(reg.Close(), 1);
    reg.GetKeyName(name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(reg.GetNumberOfSubkeys(), 0u);
    EXPECT_EQ(reg.GetStringValue(_T("Text"), text), 0);
}

TEST(Registry, NullNamesAreRefused) {
    OpenKey key;
    CString text = _T("x");
    DWORD number = 0;
    CRegistry::KeyValueTypes type = CRegistry::typeString;
    BYTE byte = 0;
    DWORD size = 1;
    // A braced list is evaluated from left to right, so the error code checked afterwards is the
    // one left by the last call, Create with a null path.
    const int results[] = {
        key.reg.GetStringValue(nullptr, text),
        key.reg.GetDoubleWordValue(nullptr, number),
        key.reg.QueryValue(nullptr, type, &byte, size),
        key.reg.SetStringValue(nullptr, text),
        key.reg.SetDoubleWordValue(nullptr, 1),
        key.reg.SetValue(_T("v"), CRegistry::typeBinary, nullptr, 0),
        key.reg.Create(nullptr),
    };
    for (int result : results) EXPECT_EQ(result, 0);
    EXPECT_EQ(key.reg.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The text held x before, so a refused read empties its output just as a failed one does.
    EXPECT_TRUE(text.IsEmpty());
}

TEST(Registry, StringValuesAreBoundedBy2048Bytes) {
    OpenKey key;
    // The longest text that fits with its terminator, and one character more.
    const int longest = 2048 / static_cast<int>(sizeof(TCHAR)) - 1;
    // With a TCHAR of two bytes longest is 2048 / 2 - 1 = 1023: 2046 bytes of text and 2 for the
    // terminator. One character more makes 2050. With one byte per TCHAR longest is 2047.
    CString fits(_T('a'), longest);
    CString tooLong(_T('b'), longest + 1);
    ASSERT_EQ(key.reg.SetStringValue(_T("Fits"), fits), 1);
    // The bound applies to reading: the longer text is stored without complaint and fails when it
    // is fetched.
    ASSERT_EQ(key.reg.SetStringValue(_T("TooLong"), tooLong), 1);
    CString text;
    EXPECT_EQ(key.reg.GetStringValue(_T("Fits"), text), 1);
    EXPECT_EQ(text, fits);
    text = _T("old");
    EXPECT_EQ(key.reg.GetStringValue(_T("TooLong"), text), 0);
    EXPECT_EQ(key.reg.GetErrorCode(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_TRUE(text.IsEmpty());

    // A value that fills the whole buffer without a terminator still reads as a
    // text of its own characters, and no further.
    std::vector<BYTE> full(2048, 'c');
    // In a wide build the odd bytes are the high halves of the characters. Clearing them makes
    // every pair one 'c'.
    if (sizeof(TCHAR) == 2)
        for (size_t i = 1; i < full.size(); i += 2) full[i] = 0;
    ASSERT_EQ(key.reg.SetValue(_T("Unterminated"), CRegistry::typeString, full.data(), 2048), 1);
    EXPECT_EQ(key.reg.GetStringValue(_T("Unterminated"), text), 1);
    // That is 1024 characters in a wide build, one more than longest, because no terminator takes
    // up room in the buffer.
    EXPECT_EQ(text, CString(_T('c'), 2048 / static_cast<int>(sizeof(TCHAR))));
}

namespace {

// A key apart from kKey, because the test that uses it counts the values and expects exactly its
// own.
const LPCTSTR kTypedKey = _T("Software\\Basewerk Tests\\Typed");

// The stored bytes of a value, read past the class.
std::vector<BYTE> StoredBytes(LPCTSTR name, DWORD& type) {
    HKEY key = nullptr;
    EXPECT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, kTypedKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    // 64 bytes are enough for the rows of the test; the longest, Pair, takes 12 in a wide build. A
    // larger value would make the query fail.
    std::vector<BYTE> bytes(64, 0);
    DWORD size = static_cast<DWORD>(bytes.size());
    EXPECT_EQ(::RegQueryValueEx(key, name, nullptr, &type, bytes.data(), &size), ERROR_SUCCESS);
    ::RegCloseKey(key);
    // The query has replaced the capacity in size with the stored length, so the unused tail is
    // cut off.
    bytes.resize(size);
    return bytes;
}

// The text's characters in the build's width, each terminator included.
std::vector<BYTE> Chars(const std::basic_string<TCHAR>& text) {
    // The length comes from size() and not from a terminator, so zeros inside the text are kept
    // and the string's own closing zero is left out.
    const BYTE* begin = reinterpret_cast<const BYTE*>(text.data());
    return std::vector<BYTE>(begin, begin + text.size() * sizeof(TCHAR));
}

bool KeyExists(const CString& path) {
    HKEY key = nullptr;
    // Any failure to open counts as absent, not just a missing key.
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// RegCreateKeyEx also creates the missing keys along the path, so one call builds a whole branch.
// A failed ASSERT leaves this function but not the test that called it.
void MakeKey(const CString& path) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                               &key, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
}

}  // namespace

TEST(Registry, TypedValuesRoundTrip) {
    using S = std::basic_string<TCHAR>;
    struct Row {
        LPCTSTR name;
        std::vector<CString> texts;  // a multi-string value when bytes is empty
        std::vector<BYTE> bytes;
        DWORD type;
        std::vector<BYTE> stored;
    };
    // The lengths are passed explicitly because a literal would otherwise end at its first zero.
    // Pair is a, 0, b, c, 0, 0: each text with its terminator and one more for the list. A list
    // without texts is stored as a single zero.
    const Row rows[] = {
        {_T("Pair"), {_T("a"), _T("bc")}, {}, REG_MULTI_SZ, Chars(S(_T("a\0bc\0\0"), 6))},
        {_T("NoTexts"), {}, {}, REG_MULTI_SZ, Chars(S(1, 0))},
        {_T("Bytes"), {}, {1, 0, 2, 255}, REG_BINARY, {1, 0, 2, 255}},
    };
    {
        OpenKey key(kTypedKey);
        for (const Row& row : rows) {
            // The row's type decides which overload of SetValue is used, for a byte array or for a
            // string array.
            if (row.type == REG_BINARY) {
                CByteArray bytes;
                for (BYTE b : row.bytes) bytes.Add(b);
                EXPECT_EQ(key.reg.SetValue(row.name, bytes), 1);
            } else {
                CStringArray texts;
                for (const CString& text : row.texts) texts.Add(text);
                EXPECT_EQ(key.reg.SetValue(row.name, texts), 1);
            }
            DWORD type = 0;
            // Comparing the raw bytes catches an error that writing and reading in the class might
            // share and so hide. The pointer difference prints the index of the row.
            EXPECT_EQ(StoredBytes(row.name, type), row.stored) << (&row - rows);
            EXPECT_EQ(type, row.type);
        }
        // Create asks for no key information: the reads have no room yet.
        CByteArray bytes;
        EXPECT_EQ(key.reg.GetBinaryValue(_T("Bytes"), bytes), 0);
        EXPECT_EQ(key.reg.GetErrorCode(), static_cast<DWORD>(ERROR_MORE_DATA));
        // A multi-string stored without its terminators ends with its bytes.
        const std::vector<BYTE> open = Chars(S(_T("ab\0cd"), 5));
        EXPECT_EQ(key.reg.SetValue(_T("Open"), CRegistry::typeMultipleString, open.data(),
                                   static_cast<DWORD>(open.size())),
                  1);
    }

    CRegistry reg;
    ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
    // Open, unlike Create, records the key's information, which gives the reads below their room.
    ASSERT_EQ(reg.Open(kTypedKey, CRegistry::permissionAllAccess), 1);
    for (const Row& row : rows) {
        if (row.type == REG_BINARY) {
            CByteArray bytes;
            // The arrays start with an element of their own, so a read that appended instead of
            // replacing would be noticed.
            bytes.Add(9);
            EXPECT_EQ(reg.GetValue(row.name, bytes), 1);
            EXPECT_EQ(std::vector<BYTE>(bytes.GetData(), bytes.GetData() + bytes.GetSize()),
                      row.bytes);
        } else {
            CStringArray texts;
            texts.Add(_T("old"));
            EXPECT_EQ(reg.GetValue(row.name, texts), 1);
            // The sizes must agree before the loop indexes the array, hence ASSERT.
            ASSERT_EQ(texts.GetSize(), static_cast<INT_PTR>(row.texts.size())) << (&row - rows);
            for (size_t i = 0; i < row.texts.size(); ++i)
                EXPECT_EQ(texts[static_cast<INT_PTR>(i)], row.texts[i]);
        }
    }
    CStringArray texts;
    EXPECT_EQ(reg.GetStringArrayValue(_T("Open"), texts), 1);
    ASSERT_EQ(texts.GetSize(), 2);
    EXPECT_EQ(texts[0], _T("ab"));
    EXPECT_EQ(texts[1], _T("cd"));

    // A value grown past what Open recorded no longer fits.
    CByteArray big;
    for (int i = 0; i < 200; ++i) big.Add(static_cast<BYTE>(i));
    // 200 bytes are more than any value the key held when it was opened.
    ASSERT_EQ(reg.SetBinaryValue(_T("Bytes"), big), 1);
    EXPECT_EQ(reg.GetBinaryValue(_T("Bytes"), big), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_MORE_DATA));
    // QueryInfo records the sizes anew, and the same read that has just failed then succeeds.
    EXPECT_EQ(reg.QueryInfo(), 1);
    EXPECT_EQ(reg.GetBinaryValue(_T("Bytes"), big), 1);
    EXPECT_EQ(big.GetSize(), 200);

    // Missing names are refused by the new reads and writes too.
    const int refused[] = {reg.GetBinaryValue(nullptr, big), reg.SetBinaryValue(nullptr, big),
                           reg.GetStringArrayValue(nullptr, texts),
                           reg.SetStringArrayValue(nullptr, texts), reg.DeleteKey(nullptr)};
    for (int result : refused) EXPECT_EQ(result, 0);
    // DeleteKey is the last entry of the list, so this is its error code.
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The values in order of enumeration, then one gone.
    EXPECT_EQ(reg.QueryInfo(), 1);
    const DWORD values = reg.GetNumberOfValues();
    // The four are Pair, NoTexts, Bytes and Open.
    EXPECT_EQ(values, 4u);
    CString name;
    CRegistry::KeyValueTypes type = CRegistry::typeNone;
    DWORD size = 0;
    std::vector<CString> names;
    // The null buffer asks for names and types without data. The loop ends at the first call that
    // returns 0, and the error code checked next tells the end of the list from a real failure.
    for (DWORD i = 0; reg.EnumerateValues(i, name, type, nullptr, size); ++i) names.push_back(name);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(names.size(), values);
    EXPECT_EQ(reg.DeleteValue(_T("Open")), 1);
    EXPECT_EQ(reg.DeleteValue(_T("Open")), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(reg.Flush(), 1);
    // Queried again so that the count takes in the deletion: 4 - 1 = 3.
    EXPECT_EQ(reg.QueryInfo(), 1);
    EXPECT_EQ(reg.GetNumberOfValues(), 3u);
}

TEST(Registry, DeleteKeyOpensTheParentOfAPath) {
    CRegistry reg;
    ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
    // One call creates A, B and C together; the class Kind read back below is that of C, the key
    // left open.
    ASSERT_EQ(reg.Create(_T("Software\\Basewerk Tests\\A\\B\\C"), _T("Kind")), 1);
    EXPECT_EQ(reg.QueryInfo(), 1);
    CString text;
    reg.GetClassNameW(text);
    EXPECT_EQ(text, _T("Kind"));
    // The path is split at its last backslash: the part before it is opened and C is deleted
    // there. The object therefore ends up on B, as the key name shows.
    EXPECT_EQ(reg.DeleteKey(_T("Software\\Basewerk Tests\\A\\B\\C")), 1);
    reg.GetKeyName(text);
    EXPECT_EQ(text, _T("Software\\Basewerk Tests\\A\\B"));
    EXPECT_FALSE(KeyExists(_T("Software\\Basewerk Tests\\A\\B\\C")));
    // A parent that cannot be opened leaves the key name as it was.
    EXPECT_EQ(reg.DeleteKey(_T("Software\\Missing\\C")), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    reg.GetKeyName(text);
    EXPECT_EQ(text, _T("Software\\Basewerk Tests\\A\\B"));
    // A key with subkeys stays; a plain name is taken in the opened key.
    EXPECT_EQ(reg.Open(_T("Software\\Basewerk Tests")), 1);
    // A still contains B, so the deletion is refused.
    EXPECT_EQ(reg.DeleteKey(_T("A")), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(reg.DeleteKey(_T("Software\\Basewerk Tests\\A\\B")), 1);
    // Deleting B by its path has left A as the open key, so the parent must be opened again before
    // the plain name A can be found in it.
    EXPECT_EQ(reg.Open(_T("Software\\Basewerk Tests")), 1);
    EXPECT_EQ(reg.DeleteKey(_T("A")), 1);
    EXPECT_FALSE(KeyExists(_T("Software\\Basewerk Tests\\A")));
}

TEST(Registry, DeleteKeyAndAllSubkeyRemovesTreesAndStopsAtSurvivors) {
    const CString tree = _T("Software\\Basewerk Tests\\Tree");
    // The three leaves bring their parents with them, giving a tree with branches of different
    // depth: One with Two, Three and Four below it, and Five.
    for (LPCTSTR leaf : {_T("\\One\\Two\\Three"), _T("\\One\\Four"), _T("\\Five")})
        MakeKey(tree + leaf);
    CRegistry::DeleteKeyAndAllSubkey(HKEY_CURRENT_USER, tree);
    EXPECT_FALSE(KeyExists(tree));
    EXPECT_TRUE(KeyExists(_T("Software\\Basewerk Tests")));

    // A subkey whose path is longer than the limit cannot be deleted; the keys
    // above it stay, and the deletion comes to an end.
    const CString segment(_T('s'), 60);
    CString deep = tree;
    while (deep.GetLength() <= 259) deep += _T("\\") + segment;
    MakeKey(deep);
    CRegistry::DeleteKeyAndAllSubkey(HKEY_CURRENT_USER, tree);
    EXPECT_TRUE(KeyExists(deep));
    // Naming the long path directly makes no difference; it is refused as the starting key too.
    CRegistry::DeleteKeyAndAllSubkey(HKEY_CURRENT_USER, deep);
    EXPECT_TRUE(KeyExists(deep));

    // Top-level keys and missing paths are left alone.
    CRegistry::DeleteKeyAndAllSubkey(HKEY_CURRENT_USER, _T("Software"));
    CRegistry::DeleteKeyAndAllSubkey(HKEY_CURRENT_USER, _T("Software\\Missing"));
    CRegistry::DeleteKeyAndAllSubkey(HKEY_CURRENT_USER, nullptr);
    // This key lies below Software, so its survival shows that the call for Software removed
    // nothing beneath it.
    EXPECT_TRUE(KeyExists(_T("Software\\Basewerk Tests")));
}

TEST(Registry, NotifyChangeSetsTheEventOnAChangeBelowTheKey) {
    MakeKey(_T("Software\\Basewerk Tests\\Watched\\Child"));
    CRegistry watcher;
    ASSERT_EQ(watcher.Connect(HKEY_CURRENT_USER), 1);
    ASSERT_EQ(watcher.Open(_T("Software\\Basewerk Tests\\Watched"), CRegistry::permissionNotify),
              1);
    // A manual-reset event, not set at first: once signalled it stays so, even if the change
    // arrives before the wait begins.
    HANDLE event = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(watcher.NotifyChange(nullptr, CRegistry::changeValue), 0);
    EXPECT_EQ(watcher.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The watch has to be in place before the write, since earlier changes are not reported. It
    // covers the subtree, because the value is written in Child, and it is asynchronous, because a
    // blocking call would wait for a write that comes later in this same thread.
    ASSERT_EQ(watcher.NotifyChange(event, CRegistry::changeValue, TRUE, TRUE), 1);

    CRegistry writer;
    ASSERT_EQ(writer.Connect(HKEY_CURRENT_USER), 1);
    ASSERT_EQ(writer.Open(_T("Software\\Basewerk Tests\\Watched\\Child")), 1);
    ASSERT_EQ(writer.SetDoubleWordValue(_T("Count"), 3), 1);
    // The limit of ten seconds turns a lost notification into a failure instead of a hang.
    EXPECT_EQ(::WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
    ::CloseHandle(event);
}

TEST(Registry, SaveAndRestoreAKeyTree) {
    {
        OpenKey source(_T("Software\\Basewerk Tests\\Saved"));
        ASSERT_EQ(source.reg.SetStringValue(_T("Text"), _T("glossy")), 1);
        // Create moves the object to Sub, so Number is written there and not beside Text.
        ASSERT_EQ(source.reg.Create(_T("Software\\Basewerk Tests\\Saved\\Sub")), 1);
        ASSERT_EQ(source.reg.SetDoubleWordValue(_T("Number"), 9), 1);
        // Save writes the open key and what is below it, so the object has to return from Sub
        // first.
        ASSERT_EQ(source.reg.Open(_T("Software\\Basewerk Tests\\Saved")), 1);
        EXPECT_EQ(source.reg.Save(_T("C:\\saved.hiv")), 1);
        // An existing file is not overwritten. For the same reason the first Save needs the file
        // to be absent when the test starts.
        EXPECT_EQ(source.reg.Save(_T("C:\\saved.hiv")), 0);
        EXPECT_EQ(source.reg.GetErrorCode(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    OpenKey target(_T("Software\\Basewerk Tests\\Restored"));
    // Restore replaces the content of the key instead of merging into it, and the loss of this
    // value proves it.
    ASSERT_EQ(target.reg.SetStringValue(_T("Stale"), _T("x")), 1);
    ASSERT_EQ(target.reg.Restore(_T("C:\\saved.hiv")), 1);
    CString text;
    EXPECT_EQ(target.reg.GetStringValue(_T("Stale"), text), 0);
    EXPECT_EQ(target.reg.GetStringValue(_T("Text"), text), 1);
    EXPECT_EQ(text, _T("glossy"));
    // Sub was not created under Restored, so it can only have come from the file.
    ASSERT_EQ(target.reg.Open(_T("Software\\Basewerk Tests\\Restored\\Sub")), 1);
    DWORD number = 0;
    EXPECT_EQ(target.reg.GetDoubleWordValue(_T("Number"), number), 1);
    EXPECT_EQ(number, 9u);
    EXPECT_EQ(target.reg.Restore(_T("C:\\missing.hiv")), 0);
    EXPECT_EQ(target.reg.GetErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The same file as a hive of the machine, replaced, then unloaded.
    CRegistry machine;
    // Hives are loaded directly below the machine or the users root, not below the current user.
    ASSERT_EQ(machine.Connect(HKEY_LOCAL_MACHINE), 1);
    EXPECT_EQ(machine.Load(_T("Hive"), nullptr), 0);
    EXPECT_EQ(machine.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(machine.Load(_T("Hive"), _T("C:\\saved.hiv")), 1);
    ASSERT_EQ(machine.Open(_T("Hive")), 1);
    EXPECT_EQ(machine.GetStringValue(_T("Text"), text), 1);
    EXPECT_EQ(text, _T("glossy"));
    // The changed text tells the loaded hive from the file it came from, which still says glossy.
    ASSERT_EQ(machine.SetStringValue(_T("Text"), _T("matte")), 1);
    // A null path goes back to the root. Replace and UnLoad name Hive from there, and a hive
    // cannot be unloaded while a key inside it is open.
    ASSERT_EQ(machine.Open(nullptr), 1);
    EXPECT_EQ(machine.Replace(_T("Hive"), _T("C:\\saved.hiv"), nullptr), 0);
    EXPECT_EQ(machine.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The second file is the one that takes over and the third receives the present content, so
    // matte.hiv holds the changed text.
    ASSERT_EQ(machine.Replace(_T("Hive"), _T("C:\\saved.hiv"), _T("C:\\matte.hiv")), 1);
    ASSERT_EQ(machine.UnLoad(_T("Hive")), 1);
    EXPECT_EQ(machine.Open(_T("Hive")), 0);
    // Loading the backup under another name shows that it is a complete hive of its own.
    ASSERT_EQ(machine.Load(_T("Matte"), _T("C:\\matte.hiv")), 1);
    ASSERT_EQ(machine.Open(_T("Matte")), 1);
    EXPECT_EQ(machine.GetStringValue(_T("Text"), text), 1);
    EXPECT_EQ(text, _T("matte"));
}

TEST(Registry, SecurityIsKeptWithTheKey) {
    OpenKey key(_T("Software\\Basewerk Tests\\Secured"));
    BYTE got[64] = {};
    DWORD size = sizeof got;
    EXPECT_EQ(key.reg.GetSecurity(DACL_SECURITY_INFORMATION, nullptr, size), 0);
    EXPECT_EQ(key.reg.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(key.reg.SetSecurity(DACL_SECURITY_INFORMATION, nullptr), 0);
    EXPECT_EQ(key.reg.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    // The access list is marked present and defaulted, but the list itself is null.
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&sd, TRUE, nullptr, TRUE));
    ASSERT_EQ(key.reg.SetSecurity(DACL_SECURITY_INFORMATION, &sd), 1);
    ASSERT_EQ(key.reg.GetSecurity(DACL_SECURITY_INFORMATION, got, size), 1);
    // A self-relative descriptor has a header of 1 + 1 + 2 bytes and four offsets of 4 bytes, 20
    // in all. With no owner, group or list stored, nothing follows it.
    EXPECT_EQ(size, 20u);
    // The control word lies in bytes 2 and 3, low byte first. 0x8000 marks the self-relative form,
    // and with the two list flags, 4 and 8, the word is 0x800C.
    EXPECT_EQ(got[2] | got[3] << 8, 0x8000 | SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    // The last call left 20 in size. Two bytes cannot hold the descriptor, so the read must fail.
    size = 2;
    EXPECT_EQ(key.reg.GetSecurity(DACL_SECURITY_INFORMATION, got, size), 0);
    EXPECT_EQ(key.reg.GetErrorCode(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}
