// CArchive: the stored bytes of values, strings and object graphs, byte for byte,
// and the errors of archives used the wrong way or fed bad bytes.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Joins the pieces in the order given, so an expected stream can be written as tags, class names
// and bodies side by side.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Takes the characters without the terminating null, since a class name in an archive is bounded
// by the length in front of it.
Bytes Ascii(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Writing leaves the file position at the end, so the position goes back to the start before the
// read; without that the vector would keep its zeros.
Bytes Contents(CMemFile& f) {
    Bytes bytes(static_cast<size_t>(f.GetLength()));
    f.SeekToBegin();
    f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// What a storing archive over a memory file writes.
Bytes Stored(const std::function<void(CArchive&)>& store, int bufSize = 4096) {
    CMemFile f;
    {
        // The archive buffers what it is given. Close pushes the buffer into f, and the inner
        // scope ends the archive before Contents looks at the file. A bufSize below the payload
        // makes the data cross the buffer's edge.
        CArchive ar(&f, CArchive::store, bufSize);
        store(ar);
        ar.Close();
    }
    return Contents(f);
}

// Loads from the bytes, with the archive's file in view.
void Load(const Bytes& bytes, const std::function<void(CArchive&)>& load) {
    // CMemFile attaches to a writable buffer and does not take a copy of it, so the const input is
    // duplicated first. The copy is declared before f and ar and therefore outlives both.
    Bytes copy = bytes;
    CMemFile f(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&f, CArchive::load);
    load(ar);
}

// Runs fn and returns the cause of the CArchiveException it throws. When nothing is thrown the
// test is marked as failed and -1 comes back; an exception of another type passes through to the
// caller.
int ArchiveCauseOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (CArchiveException* e) {
        // The cause is read before Delete, because Delete may free the exception object.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    ADD_FAILURE() << "no CArchiveException";
    return -1;
}

// ---- serial classes of the graph
class CFwItem : public CObject {
    // The class name and the schema from IMPLEMENT_SERIAL go into the stream. Renaming the class
    // or changing its schema breaks the expected bytes in kItemClass.
    DECLARE_SERIAL(CFwItem)
public:
    WORD m_id = 0;
    // The body is a bare WORD without tag or length, so an item with id 7 adds just 07 00 after
    // its class tag.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << m_id;
        else
            ar >> m_id;
    }
};
IMPLEMENT_SERIAL(CFwItem, CObject, 1)

class CFwHolder : public CObject {
    DECLARE_SERIAL(CFwHolder)
public:
    // The holder never deletes these pointers. Whoever loads a holder must take over the items,
    // and must delete an item only once when m_first and m_second are the same object.
    CFwItem* m_first = nullptr;
    CFwItem* m_second = nullptr;
    CFwItem* m_none = nullptr;
    // Storing and loading must name the members in the same order, because the stream holds only
    // tags and bodies and no member names.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << m_first << m_second << m_none;
        else
            ar >> m_first >> m_second >> m_none;
    }
};
// Schema 2 differs from the item's 1, so the expected bytes show that each class writes its own
// number.
IMPLEMENT_SERIAL(CFwHolder, CObject, 2)

// A class that reads older schemas of itself.
class CFwVersioned : public CObject {
    DECLARE_SERIAL(CFwVersioned)
public:
    UINT m_seenSchema = 0;
    // Holds the answer to a second GetObjectSchema call within one Serialize, which is expected to
    // be -1 because the schema is handed out once.
    UINT m_secondAsk = 0;
    void Serialize(CArchive& ar) override {
        // Nothing is written when storing, so a stored object of this class consists of its class
        // tag, schema and name alone.
        if (ar.IsLoading()) {
            m_seenSchema = ar.GetObjectSchema();
            m_secondAsk = ar.GetObjectSchema();
        }
    }
};
// The flag lets Serialize receive a stored schema other than 3 instead of the load failing with
// badSchema. It is masked out when storing, which leaves 03 00 in the stream.
IMPLEMENT_SERIAL(CFwVersioned, CObject, VERSIONABLE_SCHEMA | 3)

// A chain of objects, each holding the next.
class CFwChain : public CObject {
    DECLARE_SERIAL(CFwChain)
public:
    CFwChain* m_next = nullptr;
    // Each link owns the next, so deleting the head deletes the whole chain, one nested destructor
    // call per link.
    ~CFwChain() override { delete m_next; }
    // Inserting or extracting m_next runs Serialize of the next link before this call returns. A
    // chain of n links therefore nests n calls deep, which is what the nesting test relies on.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << m_next;
        else
            ar >> m_next;
    }
};
IMPLEMENT_SERIAL(CFwChain, CObject, 1)

const Bytes kItemClass = Concat({{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Ascii("CFwItem")});
// A class met for the first time is written as the tag 0xFFFF, the schema as a WORD, the name
// length as a WORD, then the name. Here that is schema 2 and the nine letters of CFwHolder.
const Bytes kHolderClass = Concat({{0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Ascii("CFwHolder")});

}  // namespace

TEST(WIDTH_SUITE(Archive), ValuesAreStoredLittleEndianByteForByte) {
    // Counts below 0xFFFF take one WORD. Larger ones are written as the WORD 0xFFFF followed by a
    // DWORD, so 0x10000 becomes FF FF and then 00 00 01 00.
    const Bytes golden = {
        0x12,                                            // BYTE
        0x56, 0x34,                                      // WORD
        0xFE, 0xFF, 0xFF, 0xFF,                          // LONG -2
        0xEF, 0xCD, 0xAB, 0x89,                          // DWORD
        0x07, 0x00, 0x00, 0x00,                          // int, as LONG
        0xFD, 0xFF,                                      // short -3
        0x41,                                            // char
        0x01,                                            // bool
        0x00, 0x00, 0xC0, 0x3F,                          // float 1.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // double -2
        0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // LONGLONG -5
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // ULONGLONG
        0xAC, 0x20,                                      // WCHAR
        0x05, 0x00,                                      // WriteCount 5
        0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00,              // WriteCount 0x10000
    };
    // The casts choose the insertion operator and so the number of bytes. The plain 7 is an int
    // and takes four bytes.
    EXPECT_EQ(Stored([](CArchive& ar) {
                  ar << BYTE(0x12) << WORD(0x3456) << LONG(-2) << DWORD(0x89ABCDEF) << 7
                     << short(-3) << 'A' << true << 1.5f << -2.0 << LONGLONG(-5)
                     << ULONGLONG(0x0102030405060708) << WCHAR(0x20AC);
                  ar.WriteCount(5);
                  ar.WriteCount(0x10000);
              }),
              golden);
    Load(golden, [](CArchive& ar) {
        EXPECT_TRUE(ar.IsLoading());
        BYTE by;
        WORD w;
        LONG l;
        DWORD dw;
        int i;
        short s;
        char ch;
        bool b;
        float f;
        double d;
        LONGLONG ll;
        ULONGLONG ull;
        WCHAR wc;
        // The stream carries no type marks, so the variables must be read in the stored order and
        // with the stored widths; one wrong width would shift all later values.
        ar >> by >> w >> l >> dw >> i >> s >> ch >> b >> f >> d >> ll >> ull >> wc;
        EXPECT_EQ(by, 0x12);
        EXPECT_EQ(w, 0x3456);
        EXPECT_EQ(l, -2);
        EXPECT_EQ(dw, 0x89ABCDEFu);
        EXPECT_EQ(i, 7);
        EXPECT_EQ(s, -3);
        EXPECT_EQ(ch, 'A');
        EXPECT_TRUE(b);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, -2.0);
        EXPECT_EQ(ll, -5);
        EXPECT_EQ(ull, 0x0102030405060708u);
        EXPECT_EQ(wc, 0x20AC);
        EXPECT_EQ(ar.ReadCount(), 5u);
        EXPECT_EQ(ar.ReadCount(), 0x10000u);
        // Read returns what there is; a value past the end throws.
        BYTE rest[4];
        // The two counts were the last bytes of the stream, so Read has nothing left and reports 0
        // rather than throwing.
        EXPECT_EQ(ar.Read(rest, 4), 0u);
        EXPECT_EQ(ArchiveCauseOf([&] { ar >> by; }), CArchiveException::endOfFile);
    });
    // Half a value at the end.
    Load({0x01, 0x02, 0x03}, [](CArchive& ar) {
        DWORD dw;
        // A DWORD needs four bytes and only three are there, so the extraction must throw instead
        // of giving a partly filled value.
        EXPECT_EQ(ArchiveCauseOf([&] { ar >> dw; }), CArchiveException::endOfFile);
    });
}

TEST(WIDTH_SUITE(Archive), StringsCarryTheirLengthPrefix) {
    // Lengths below 255 take one byte. From 255 to 0xFFFD the byte FF and a WORD follow, and from
    // 0xFFFE on FF, FF FF and a DWORD. The WORD 0xFFFE is not free for a length, because FF FE FF
    // marks a wide string, whose length then follows by the same rule: 300 is FF 2C 01.
    struct Case {
        const char* what;
        std::function<void(CArchive&)> store;
        Bytes prefix;
        // The prefix counts characters while this counts bytes, so 300 wide characters give 600.
        size_t payload;  // bytes after the prefix
    } cases[] = {
        {"empty", [](CArchive& ar) { ar << CStringA(); }, {0x00}, 0},
        {"short", [](CArchive& ar) { ar << CStringA("abc"); }, {0x03}, 3},
        {"254", [](CArchive& ar) { ar << CStringA('x', 254); }, {0xFE}, 254},
        {"255", [](CArchive& ar) { ar << CStringA('x', 255); }, {0xFF, 0xFF, 0x00}, 255},
        {"0xFFFD", [](CArchive& ar) { ar << CStringA('x', 0xFFFD); }, {0xFF, 0xFD, 0xFF}, 0xFFFD},
        {"0xFFFE",
         [](CArchive& ar) { ar << CStringA('x', 0xFFFE); },
         {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00},
         0xFFFE},
        {"wide short",
         [](CArchive& ar) { ar << CStringW(u"h\u00e9"); },
         {0xFF, 0xFE, 0xFF, 0x02},
         4},
        {"wide 300",
         [](CArchive& ar) { ar << CStringW(u'w', 300); },
         {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01},
         600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A buffer of 128 bytes is smaller than the longer payloads, so those strings cannot pass
        // through it in one piece.
        Bytes bytes = Stored(c.store, 128);
        // The size is asserted first so that the iterator range on the next line stays inside the
        // vector.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.payload);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix);
    }
    EXPECT_EQ(Stored([](CArchive& ar) { ar << CStringW(u"h\u00e9"); }),
              (Bytes{0xFF, 0xFE, 0xFF, 0x02, 'h', 0x00, 0xE9, 0x00}));
    // Text pointers are strings too.
    EXPECT_EQ(Stored([](CArchive& ar) { ar << "ab" << u"c"; }),
              (Bytes{0x02, 'a', 'b', 0xFF, 0xFE, 0xFF, 0x01, 'c', 0x00}));

    // Round trips, and each width reads the other through the ANSI code page.
    Bytes both = Stored([](CArchive& ar) {
        // 70000 is above 0xFFFE and so uses the DWORD length. The second and third strings are
        // read back in the opposite width, which relies on an ANSI code page where 0xE9 is U+00E9,
        // as in 1252.
        ar << CStringA('y', 70000) << CStringW(u"caf\u00e9") << CStringA("caf\xE9") << CString();
    });
    Load(both, [](CArchive& ar) {
        CStringA longText, narrowFromWide;
        CStringW wideFromNarrow;
        // Starts with text so that loading an empty string has to clear the target, not just leave
        // it alone.
        CString empty(_T("was here"));
        ar >> longText >> narrowFromWide >> wideFromNarrow >> empty;
        EXPECT_TRUE(longText == CStringA('y', 70000));
        EXPECT_TRUE(narrowFromWide == CStringA("caf\xE9"));
        EXPECT_TRUE(wideFromNarrow == CStringW(u"caf\u00e9"));
        EXPECT_TRUE(empty.IsEmpty());
    });

    // A length beyond the data, small or wild, ends at the end of the file.
    for (const Bytes& bad :
         {Bytes{0x0A, 'a', 'b'}, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
          Bytes{0xFF, 0xFE, 0xFF, 0x03, 'a', 0}}) {
        // The inputs claim 10 characters with two present, 0x7FFFFFFF with one present, and three
        // wide characters with one present. Even the huge claim must end as endOfFile and not as a
        // failed allocation.
        Load(bad, [](CArchive& ar) {
            CString s;
            EXPECT_EQ(ArchiveCauseOf([&] { ar >> s; }), CArchiveException::endOfFile);
        });
    }
}

TEST(WIDTH_SUITE(Archive), TextLinesInTheBuildsCharacters) {
    // WriteString adds neither a length nor a terminator. The nine characters take 18 bytes in a
    // UNICODE build and 9 otherwise.
    Bytes bytes = Stored([](CArchive& ar) { ar.WriteString(_T("ab\r\ncd\nef")); });
#ifdef UNICODE
    EXPECT_EQ(bytes,
              (Bytes{'a', 0, 'b', 0, '\r', 0, '\n', 0, 'c', 0, 'd', 0, '\n', 0, 'e', 0, 'f', 0}));
#else
    EXPECT_EQ(bytes, Ascii("ab\r\ncd\nef"));
#endif
    // Both \r\n and a lone \n end a line and are dropped. The last line has no line end and still
    // counts as read; only the call after it returns FALSE.
    Load(bytes, [](CArchive& ar) {
        CString line;
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_TRUE(line == _T("ab"));
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_TRUE(line == _T("cd"));
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_TRUE(line == _T("ef"));
        EXPECT_FALSE(ar.ReadString(line));
    });
    Load(bytes, [](CArchive& ar) {
        TCHAR buf[4];
        ASSERT_NE(ar.ReadString(buf, 4), nullptr);
        EXPECT_TRUE(CString(buf) == _T("ab"));
        // The limit includes the terminating null, so 2 leaves room for one character. The line is
        // not lost: the next call goes on with the remaining d.
        ASSERT_NE(ar.ReadString(buf, 2), nullptr);
        EXPECT_TRUE(CString(buf) == _T("c"));
        ASSERT_NE(ar.ReadString(buf, 4), nullptr);
        EXPECT_TRUE(CString(buf) == _T("d"));
        ASSERT_NE(ar.ReadString(buf, 4), nullptr);
        EXPECT_TRUE(CString(buf) == _T("ef"));
        EXPECT_EQ(ar.ReadString(buf, 4), nullptr);
    });
}

TEST(WIDTH_SUITE(Archive), ObjectGraphKeepsSharedObjectsAndNulls) {
    CFwItem item, other;
    item.m_id = 7;
    other.m_id = 9;
    CFwHolder holder;
    holder.m_first = &item;
    holder.m_second = &item;  // the same object twice
    // Classes and objects share one sequence of indexes that starts at 1, with 0 kept for null. An
    // object seen before is written as its index, and a known class as its index with bit 0x8000
    // set, so class 3 becomes 0x8003, stored as 03 80.
    const Bytes golden = Concat({
        kHolderClass,  // class index 1, the holder is object 2
        kItemClass,    // class index 3, the item is object 4
        {0x07, 0x00},  // the item's id
        {0x04, 0x00},  // the item again, by its index
        {0x00, 0x00},  // null
        {0x03, 0x80},  // a second CFwItem: class by its index; object 5
        {0x09, 0x00},
        {0x02, 0x00},  // the holder again
    });
    EXPECT_EQ(Stored([&](CArchive& ar) { ar << &holder << &other << &holder; }), golden);

    Load(golden, [](CArchive& ar) {
        CFwHolder* h = nullptr;
        // Extracting into a CObject pointer accepts any serial class, so the type is checked
        // afterwards with IsKindOf.
        CObject* o = nullptr;
        CFwHolder* again = nullptr;
        ar >> h >> o >> again;
        // Ownership is taken as soon as the load is done, so a failing assertion below still frees
        // the objects. The pointer again is the same as h and gets no owner of its own.
        std::unique_ptr<CFwHolder> ownHolder(h);
        std::unique_ptr<CObject> ownOther(o);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(again, h);
        ASSERT_NE(h->m_first, nullptr);
        // m_second points to this same item, so a single owner is made for both.
        std::unique_ptr<CFwItem> ownItem(h->m_first);
        EXPECT_EQ(h->m_second, h->m_first);
        EXPECT_EQ(h->m_none, nullptr);
        EXPECT_EQ(h->m_first->m_id, 7);
        ASSERT_TRUE(o && o->IsKindOf(RUNTIME_CLASS(CFwItem)));
        EXPECT_EQ(static_cast<CFwItem*>(o)->m_id, 9);
    });
}

TEST(WIDTH_SUITE(Archive), LargeIndicesUseTheBigTags) {
    // Objects counted without being written push the indices up.
    const DWORD kMapped = 0x7FFD;
    // With 0x7FFD objects mapped, the first class gets index 0x7FFE and the first item 0x7FFF,
    // which puts the test right at the limit of the short form.
    std::vector<std::unique_ptr<CFwItem>> filler;
    for (DWORD i = 0; i < kMapped; ++i) filler.push_back(std::make_unique<CFwItem>());
    CFwItem a, b;
    CFwHolder h1, h2;
    // An object index from 0x7FFF up is written as the WORD 0x7FFF and a DWORD. A class index
    // keeps the short form up to 0x7FFE, giving 0xFFFE; class 0x8001 needs the big form, where bit
    // 31 marks a class: 0x80008001, stored as 01 80 00 80.
    const Bytes golden = Concat({
        kItemClass,                            // class 0x7FFE, a is object 0x7FFF
        {0x00, 0x00},                          // a's id
        {0xFE, 0xFF},                          // class 0x7FFE by index; b is object 0x8000
        {0x00, 0x00},                          // b's id
        {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00},  // a again: 0x7FFF
        {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00},  // b again: 0x8000
        kHolderClass,                          // class 0x8001, h1 is object 0x8002
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // three nulls
        {0xFF, 0x7F, 0x01, 0x80, 0x00, 0x80},  // class 0x8001 by a big class tag
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    });
    Bytes bytes = Stored([&](CArchive& ar) {
        for (const auto& f : filler) ar.MapObject(f.get());
        ar << &a << &b << &a << &b << &h1 << &h2;
    });
    EXPECT_EQ(bytes, golden);
    Load(golden, [&](CArchive& ar) {
        // The loading side must count the same number of objects before its first extraction, or
        // each index in the stream would point to the wrong entry.
        for (const auto& f : filler) ar.MapObject(f.get());
        CObject* got[6] = {};
        for (CObject*& p : got) ar >> p;
        // Six pointers come back but only four objects: entries 2 and 3 repeat 0 and 1 and must
        // not be deleted twice.
        std::unique_ptr<CObject> own[4] = {
            std::unique_ptr<CObject>(got[0]), std::unique_ptr<CObject>(got[1]),
            std::unique_ptr<CObject>(got[4]), std::unique_ptr<CObject>(got[5])};
        EXPECT_EQ(got[2], got[0]);
        EXPECT_EQ(got[3], got[1]);
        EXPECT_NE(got[0], got[1]);
        EXPECT_TRUE(got[4]->IsKindOf(RUNTIME_CLASS(CFwHolder)));
        EXPECT_TRUE(got[5]->IsKindOf(RUNTIME_CLASS(CFwHolder)));
        EXPECT_NE(got[4], got[5]);
    });
}

TEST(WIDTH_SUITE(Archive), SchemasAreCheckedOrHandedToTheClass) {
    // CFwItem has schema 1 and is not versionable.
    Bytes schema5 = Concat({{0xFF, 0xFF, 0x05, 0x00, 0x07, 0x00}, Ascii("CFwItem"), {7, 0}});
    Load(schema5, [](CArchive& ar) {
        CObject* p = nullptr;
        // The stream says schema 5 while the class says 1, and without the versionable flag any
        // difference is refused.
        EXPECT_EQ(ArchiveCauseOf([&] { ar >> p; }), CArchiveException::badSchema);
    });
    // A versionable class gets the stored schema, once.
    Bytes versioned = Concat({{0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00}, Ascii("CFwVersioned")});
    Load(versioned, [](CArchive& ar) {
        CObject* p = nullptr;
        // The class itself is at schema 3, yet the stored 1 is accepted and passed on to
        // Serialize.
        ar >> p;
        std::unique_ptr<CObject> own(p);
        ASSERT_TRUE(p && p->IsKindOf(RUNTIME_CLASS(CFwVersioned)));
        EXPECT_EQ(static_cast<CFwVersioned*>(p)->m_seenSchema, 1u);
        EXPECT_EQ(static_cast<CFwVersioned*>(p)->m_secondAsk, static_cast<UINT>(-1));
    });
    // Stored, a versionable class writes its schema without the flag.
    CFwVersioned v;
    EXPECT_EQ(Stored([&](CArchive& ar) { ar << &v; }),
              Concat({{0xFF, 0xFF, 0x03, 0x00, 0x0C, 0x00}, Ascii("CFwVersioned")}));
}

TEST(WIDTH_SUITE(Archive), BadTagsAndMisuseThrow) {
    // The length 0x00FF with a single letter after it counts as badClass, not endOfFile. The
    // wrong-class case holds a valid CFwItem but is read into a CFwHolder pointer. The cut-short
    // case has one byte where a null tag needs two.
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    } cases[] = {
        {"unknown class", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Ascii("CNoSuch")}),
         CArchiveException::badClass},
        {"class name too long",
         {0xFF, 0xFF, 0x01, 0x00, 0xFF, 0x00, 'C'},
         CArchiveException::badClass},
        {"object index never seen", {0x09, 0x00}, CArchiveException::badIndex},
        {"class index never seen", {0x09, 0x80}, CArchiveException::badIndex},
        {"big index never seen", {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, CArchiveException::badIndex},
        {"a class index used as an object", Concat({kItemClass, {0, 0}, {0x01, 0x00}}),
         CArchiveException::badIndex},
        {"wrong class asked for", Concat({kItemClass, {7, 0}}), CArchiveException::badClass},
        {"cut short", Concat({kHolderClass, {0x00}}), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.bytes, [&](CArchive& ar) {
            EXPECT_EQ(ArchiveCauseOf([&] {
                          // The first object of a case may load; the second is the bad one.
                          CFwHolder* p = nullptr;
                          CObject* q = nullptr;
                          // Only this case needs two extractions. The item takes indexes 1 for its
                          // class and 2 for itself, so the tag 1 that follows names a class where
                          // an object is wanted. It is read as a CObject because an item would not
                          // pass as a CFwHolder.
                          if (std::string(c.what) == "a class index used as an object") {
                              ar >> q;
                              std::unique_ptr<CObject> own(q);
                              ar >> q;
                          } else {
                              ar >> p;
                              delete p;
                          }
                      }),
                      c.cause);
        });
    }

    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        EXPECT_TRUE(ar.IsStoring());
        EXPECT_EQ(ar.GetFile(), &f);
        BYTE by;
        EXPECT_EQ(ArchiveCauseOf([&] { ar >> by; }), CArchiveException::writeOnly);
        // The refused extraction leaves the archive usable, and storing goes on.
        ar << BYTE(1);
    }
    CArchive ar(&f, CArchive::load);
    // The direction is checked before any data is touched, so it does not matter that f stands at
    // its end here.
    EXPECT_EQ(ArchiveCauseOf([&] { ar << BYTE(1); }), CArchiveException::readOnly);
    CFwItem item;
    EXPECT_EQ(ArchiveCauseOf([&] { ar << &item; }), CArchiveException::readOnly);
}

TEST(WIDTH_SUITE(Archive), OverARealFileTheUnreadPartIsGivenBack) {
    ::CreateDirectory(_T("C:\\fwfiles"), nullptr);
    const TCHAR* name = _T("C:\\fwfiles\\archive.dat");
    {
        // The archive is declared after the file and so is destroyed first, while the file is
        // still open to receive the flush.
        CFile f(name, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        ar << DWORD(1) << DWORD(2) << DWORD(3);
        // The destructor flushes.
    }
    CFile f(name, CFile::modeRead);
    EXPECT_EQ(f.GetLength(), 12u);
    {
        CArchive ar(&f, CArchive::load);
        EXPECT_TRUE(ar.m_strFileName.CompareNoCase(name) == 0);
        DWORD dw = 0;
        ar >> dw;
        EXPECT_EQ(dw, 1u);
        // Loading fills the buffer ahead of what was asked for. Close moves the file back over the
        // unread part, so after one DWORD of the twelve bytes the position is 4 and the next
        // archive starts with the value 2.
        ar.Close();
    }
    EXPECT_EQ(f.GetPosition(), 4u);
    CArchive ar(&f, CArchive::load);
    DWORD dw = 0;
    ar >> dw;
    EXPECT_EQ(dw, 2u);
    // Abort ends the archive without throwing.
    ar.Abort();
}

TEST(WIDTH_SUITE(Archive), NestingIsBounded) {
    const Bytes chainClass = Concat({{0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00}, Ascii("CFwChain")});
    // Each further link names the class by its index 1; a null ends the chain.
    auto chain = [&](int links) {
        // The class description already stands for the first link, so the loop starts at 1. For
        // two links the bytes after the name are 01 80 and then 00 00.
        Bytes bytes = chainClass;
        for (int i = 1; i < links; ++i) bytes.insert(bytes.end(), {0x01, 0x80});
        bytes.insert(bytes.end(), {0x00, 0x00});
        return bytes;
    };
    // A depth of 1000 must load. Together with the refusal at 5000 this only brackets the limit;
    // the exact number is not fixed here.
    Load(chain(1000), [](CArchive& ar) {
        CFwChain* head = nullptr;
        ar >> head;
        std::unique_ptr<CFwChain> own(head);
        int n = 0;
        for (CFwChain* p = head; p; p = p->m_next) ++n;
        EXPECT_EQ(n, 1000);
    });
    Load(chain(5000), [](CArchive& ar) {
        CFwChain* head = nullptr;
        // Each link uses stack for its nested Serialize, so a file could otherwise exhaust the
        // stack. The depth limit is reported as badIndex.
        EXPECT_EQ(ArchiveCauseOf([&] { ar >> head; }), CArchiveException::badIndex);
        // The outermost extraction never finishes, so head keeps its null.
        EXPECT_EQ(head, nullptr);
    });
}
