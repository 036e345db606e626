// The collections through a CArchive: the bytes the typed arrays store, round trips
// of lists, maps and arrays of objects, and damaged counts.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Runs write on a storing archive over a memory file and returns the bytes it produced. If write
// throws, the exception reaches the caller and no bytes are returned.
Bytes Store(const std::function<void(CArchive&)>& write) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // The archive buffers its output, so it has to be closed before the file's length is
        // taken; otherwise the last bytes could be missing.
        ar.Close();
    }
    Bytes out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    // Skips the read when nothing was written, since an empty vector has no storage to read into.
    if (!out.empty()) file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// The bytes are taken by value because CMemFile wants a writable buffer and works on it directly
// without copying. The parameter outlives both the file and the archive, which are destroyed
// first.
void Load(Bytes bytes, const std::function<void(CArchive&)>& read) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}

// An ordered copy of the pairs, so two maps with the same contents compare equal whatever their
// hash order.
std::map<CString, CString> Pairs(const CMapStringToString& m) {
    std::map<CString, CString> out;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        CString key, value;
        m.GetNextAssoc(pos, key, value);
        out[key] = value;
    }
    return out;
}

}  // namespace

TEST(WIDTH_SUITE(CollectionSerialize), NumberArraysStoreCountAndLittleEndianValues) {
    // Each expected row is the two-byte count, low byte first, followed by the elements at their
    // own width. The word 0x1234 after a count of 1 gives 01 00 34 12.
    struct Case {
        const char* name;
        std::function<void(CArchive&)> write;
        Bytes expected;
    } cases[] = {
        {"bytes",
         [](CArchive& ar) {
             CByteArray a;
             a.Add(1);
             a.Add(2);
             a.Add(0xFF);
             a.Serialize(ar);
         },
         {0x03, 0x00, 0x01, 0x02, 0xFF}},
        {"words",
         [](CArchive& ar) {
             CWordArray a;
             a.Add(0x1234);
             a.Serialize(ar);
         },
         {0x01, 0x00, 0x34, 0x12}},
        {"double words",
         [](CArchive& ar) {
             CDWordArray a;
             a.Add(0x12345678);
             a.Add(1);
             a.Serialize(ar);
         },
         {0x02, 0x00, 0x78, 0x56, 0x34, 0x12, 0x01, 0x00, 0x00, 0x00}},
        {"empty", [](CArchive& ar) { CByteArray().Serialize(ar); }, {0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Store(c.write), c.expected);
    }
}

// A count below 0xFFFF takes two bytes. 0xFFFF itself marks a longer form, so that count and
// larger ones are written as FF FF followed by four bytes: 0x12345 becomes FF FF 45 23 01 00.
TEST(WIDTH_SUITE(CollectionSerialize), LargeCountsTakeTheLongerForms) {
    struct Case {
        INT_PTR count;
        Bytes prefix;
    } cases[] = {
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CByteArray a;
        a.SetSize(c.count);
        // Sets the last element alone. SetSize zeroes the others, so the loaded array can be
        // checked at both ends: 0x5A at the end and 0 at the start.
        a[c.count - 1] = 0x5A;
        Bytes stored = Store([&](CArchive& ar) { a.Serialize(ar); });
        // Each element is one byte, so the total is the prefix plus the count; 0xFFFF elements
        // take 6 + 65535 = 65541 bytes. The size must be right before the prefix is cut out below.
        ASSERT_EQ(stored.size(), c.prefix.size() + static_cast<size_t>(c.count));
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + c.prefix.size()), c.prefix);
        CByteArray back;
        back.Add(7);  // replaced by what is loaded
        Load(stored, [&](CArchive& ar) { back.Serialize(ar); });
        ASSERT_EQ(back.GetSize(), c.count);
        EXPECT_EQ(back[c.count - 1], 0x5A);
        EXPECT_EQ(back[0], 0);
    }
}

TEST(WIDTH_SUITE(CollectionSerialize), RoundTripsStringsListsAndMaps) {
    CStringArray strings;
    strings.Add(_T("first"));
    strings.Add(_T(""));
    // 300 characters are more than a single length byte can express, so this string needs a longer
    // length form, while the empty one checks the shortest.
    strings.Add(CString(_T('x'), 300));
    CStringList list;
    list.AddTail(_T("b"));
    list.AddHead(_T("a"));
    CMapStringToString map;
    map[_T("Key")] = _T("1");
    map[_T("key")] = _T("2");
    map[_T("")] = _T("empty");
    CMapWordToOb owners;  // values are objects, stored by class
    CStringList* owned = new CStringList;
    owned->AddTail(_T("inside"));
    owners.SetAt(42, owned);
    owners.SetAt(43, owned);  // the same object twice
    // A null value must survive as a pair whose object is null, and not be dropped.
    owners.SetAt(44, nullptr);

    // Four collections share one archive, which carries no names or separators between them.
    // Loading has to read them back in exactly this order.
    Bytes stored = Store([&](CArchive& ar) {
        strings.Serialize(ar);
        list.Serialize(ar);
        map.Serialize(ar);
        owners.Serialize(ar);
    });

    CStringArray strings2;
    CStringList list2;
    CMapStringToString map2;
    CMapWordToOb owners2;
    Load(stored, [&](CArchive& ar) {
        strings2.Serialize(ar);
        list2.Serialize(ar);
        map2.Serialize(ar);
        owners2.Serialize(ar);
    });
    ASSERT_EQ(strings2.GetSize(), 3);
    for (INT_PTR i = 0; i < 3; ++i) EXPECT_EQ(strings2[i], strings[i]);
    ASSERT_EQ(list2.GetCount(), 2);
    EXPECT_EQ(list2.GetHead(), _T("a"));
    EXPECT_EQ(list2.GetTail(), _T("b"));
    EXPECT_EQ(Pairs(map2), Pairs(map));

    // none starts out non-null, so finding it null later shows that Lookup wrote the stored null.
    CObject *a = nullptr, *b = nullptr, *none = owned;
    ASSERT_TRUE(owners2.Lookup(42, a));
    ASSERT_TRUE(owners2.Lookup(43, b));
    ASSERT_TRUE(owners2.Lookup(44, none));
    EXPECT_EQ(none, nullptr);
    ASSERT_NE(a, nullptr);
    // The archive recognises an object it has already written and stores a reference to it, so
    // both keys lead to one loaded object and not to two copies.
    EXPECT_EQ(a, b);
    // The object is created from the class recorded in the archive. Its type is checked before the
    // cast, which would not notice a wrong one.
    ASSERT_TRUE(a->IsKindOf(RUNTIME_CLASS(CStringList)));
    EXPECT_EQ(static_cast<CStringList*>(a)->GetHead(), _T("inside"));
    // The maps do not own their objects. a and b are the same pointer, so it is deleted once; the
    // original is separate and is deleted too.
    delete a;
    delete owned;
}

TEST(WIDTH_SUITE(CollectionSerialize), ArraysOfObjectsAndCollectionsAsObjects) {
    CObArray objects;
    CByteArray* bytes = new CByteArray;
    bytes->Add(9);
    objects.Add(bytes);
    objects.Add(nullptr);
    objects.Add(bytes);

    // Writing the array through the object operator records its class along with its contents,
    // unlike a direct Serialize call. That lets the load start from a plain CObject pointer and
    // create the right class itself.
    Bytes stored = Store([&](CArchive& ar) { ar << &objects; });
    CObject* loaded = nullptr;
    Load(stored, [&](CArchive& ar) { ar >> loaded; });
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsKindOf(RUNTIME_CLASS(CObArray)));
    CObArray* back = static_cast<CObArray*>(loaded);
    ASSERT_EQ(back->GetSize(), 3);
    EXPECT_EQ(back->GetAt(1), nullptr);
    // The shared element comes back as one object at indexes 0 and 2, with the null kept between
    // them.
    EXPECT_EQ(back->GetAt(0), back->GetAt(2));
    ASSERT_TRUE(back->GetAt(0)->IsKindOf(RUNTIME_CLASS(CByteArray)));
    EXPECT_EQ(static_cast<CByteArray*>(back->GetAt(0))->GetAt(0), 9);
    // Elements 0 and 2 are the same object, so one delete covers both. It must come before the
    // array is deleted, because the array gives up its pointers without freeing what they point
    // to.
    delete back->GetAt(0);
    delete back;
    delete bytes;
}

// The count uses the longest form: FF FF, then four more FF bytes, then eight bytes low byte
// first, whose top byte 0x40 makes 2^62. Three bytes remain for the elements, so each reader must
// run out of data.
TEST(WIDTH_SUITE(CollectionSerialize), DamagedCountsEndAtTheArchivesEnd) {
    // A count of 2^62 followed by a few bytes.
    const Bytes damaged = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x40, 0x01, 0x61, 0x01};
    struct Case {
        const char* name;
        std::function<void(CArchive&)> read;
    } cases[] = {
        {"byte array", [](CArchive& ar) { CByteArray().Serialize(ar); }},
        {"dword array", [](CArchive& ar) { CDWordArray().Serialize(ar); }},
        {"string array", [](CArchive& ar) { CStringArray().Serialize(ar); }},
        {"string list", [](CArchive& ar) { CStringList().Serialize(ar); }},
        {"string map", [](CArchive& ar) { CMapStringToString().Serialize(ar); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays at -1 if no exception arrives, which fails the comparison below.
        int cause = -1;
        try {
            // Archive exceptions are the ones caught here. A failed allocation, thrown as another
            // type, would escape and fail the test, so it cannot pass for reaching the end of the
            // data.
            Load(damaged, c.read);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, CArchiveException::endOfFile);
    }
}

TEST(WIDTH_SUITE(CollectionSerialize), ElementsThatAreNotBytesNeedTheirOwnSerializeElements) {
    // A std::string manages its own storage, so writing its raw bytes would save addresses and not
    // the text. The default element serializer is expected to refuse such a type.
    CArray<std::string, const std::string&> texts;
    texts.Add("a");
    bool refused = false;
    try {
        // The exception passes out through Store, whose archive and file are cleaned up on the
        // way, and the returned bytes are not needed.
        Store([&](CArchive& ar) { texts.Serialize(ar); });
    } catch (CNotSupportedException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}
