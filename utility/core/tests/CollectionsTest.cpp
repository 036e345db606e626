// The small collections: the pointer queue, callbacks, the flag word, the
// reference count, the name and number list and the separated-value rows.
#include <gtest/gtest.h>
#include <tchar.h>

#include <thread>
#include <type_traits>
#include <vector>

#include "BitField.h"
#include "CallBackEx.h"
#include "CollectionsTestSupport.h"
#include "DictionaryArray.h"
#include "Fifo.h"
#include "Memory.h"
#include "QuadListEx.h"

namespace {

// Containers own what they hold: none is copied member by member, which would
// leave two owners of one list.
static_assert(!std::is_copy_constructible_v<CDictionary> &&
              !std::is_copy_assignable_v<CDictionary>);
static_assert(!std::is_copy_constructible_v<CDictionaryArray>);
static_assert(!std::is_copy_constructible_v<CQuadListEx>);
static_assert(!std::is_copy_constructible_v<CCallBackArrayEx>);
static_assert(!std::is_copy_constructible_v<CFifo>);

// Add answers the position of the new entry, and a null pointer takes a place like any other: the
// three calls give 0, 1 and 2. Get answers null both for a queued null and for an empty queue, so
// a caller who queues nulls has to look at Count to tell the two apart.
TEST(WIDTH_SUITE(Fifo), QueuesPointersFirstInFirstOut) {
    int a = 0, b = 0;
    CFifo fifo;
    EXPECT_EQ(fifo.Get(), nullptr);
    EXPECT_EQ(fifo.Add(&a), 0);
    EXPECT_EQ(fifo.Add(nullptr), 1);
    EXPECT_EQ(fifo.Add(&b), 2);
    EXPECT_EQ(fifo.Count(), 3);
    EXPECT_EQ(fifo.Get(), &a);
    EXPECT_EQ(fifo.Get(), nullptr);  // the queued null
    EXPECT_EQ(fifo.Count(), 1);
    EXPECT_EQ(fifo.Get(), &b);
    EXPECT_EQ(fifo.Get(), nullptr);
    EXPECT_EQ(fifo.Count(), 0);

    fifo.Add(&a);
    fifo.Add(&b);
    // Free may only forget the pointers. Both point to locals of this test, so a queue that
    // deleted its entries here would free memory that never came from the heap.
    fifo.Free();
    EXPECT_EQ(fifo.Count(), 0);
    EXPECT_EQ(fifo.Get(), nullptr);
}

// A target that records what its callbacks were called with.
class Target : public CObject {
public:
    // Returns the preset answer, so that a test can see whether the caller of the callback passes
    // the result on or ignores it.
    bool Note(long a, unsigned int b) {
        calls.push_back({id, a, b});
        return answer;
    }
    struct Call {
        int id;
        long a;
        unsigned int b;
    };
    int id = 0;
    bool answer = true;
    // Shared by the targets of one test, so the calls of several targets land in one list in the
    // order they were made. The vector must outlive the targets.
    std::vector<Call>& calls;
    explicit Target(std::vector<Call>& sink) : calls(sink) {}
};

// The cast turns a pointer to a member of Target into the library's callback type. Calling through
// the result is defined only if the object registered with it really is a Target, so the two have
// to be passed as a pair.
TCallBackFunction Note() { return static_cast<TCallBackFunction>(&Target::Note); }

TEST(WIDTH_SUITE(CallBack), CallsTheTargetsMemberFunction) {
    std::vector<Target::Call> calls;
    Target first(calls), second(calls);
    first.id = 1;
    second.id = 2;
    second.answer = false;

    CCallBackEx callback(7, &first, Note());
    EXPECT_EQ(callback.GetHandle(), 7);
    EXPECT_TRUE(callback.Perform(-3, 4));
    CCallBackEx refusing(8, &second, Note());
    EXPECT_FALSE(refusing.Perform(5, 6));
    // Without a target and a function Perform answers false and calls nothing, which is why only
    // two calls are recorded below.
    CCallBackEx empty(9, nullptr, nullptr);
    EXPECT_FALSE(empty.Perform(0, 0));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].id, 1);
    EXPECT_EQ(calls[0].a, -3);
    EXPECT_EQ(calls[0].b, 4u);

    calls.clear();
    CCallBackArrayEx array;
    EXPECT_EQ(array.Add(10, &second, Note()), 0);
    // The test never deletes this object: the array takes it over, unlike the other form of Add,
    // which is given the parts of a callback.
    EXPECT_EQ(array.Add(new CCallBackEx(20, &first, Note())), 1);
    EXPECT_EQ(array.Add(10, &first, Note()), 2);
    // Handles need not be unique. 10 stands at 0 and at 2, and Find answers the first; a handle
    // that is not there gives -1.
    EXPECT_EQ(array.Find(10), 0);
    EXPECT_EQ(array.Find(20), 1);
    EXPECT_EQ(array.Find(30), -1);
    EXPECT_EQ(array.GetCallback(1)->GetHandle(), 20);

    // Every callback in order, whatever the earlier ones answered.
    EXPECT_TRUE(array.PerformAll(11, 12));
    // The ids come out as 2, 1, 1 because entry 0 belongs to second and the other two to first.
    // The false answer of second neither ends the round nor shows in the result.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].id, 2);
    EXPECT_EQ(calls[1].id, 1);
    EXPECT_EQ(calls[2].id, 1);

    array.DeleteAt(0);
    EXPECT_EQ(array.GetCount(), 2);
    // The later entries move down: 20 goes from 1 to 0, and the remaining 10 from 2 to 1.
    EXPECT_EQ(array.Find(10), 1);
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);
    array.Add(1, &first, Note());
    array.DeleteAll();
    EXPECT_EQ(array.GetCount(), 0);
    // An empty array answers true, whereas a single callback without a target answers false.
    EXPECT_TRUE(array.PerformAll(0, 0));
}

// One call of TestBit. Bit numbers wrap at 32: for the word 5 (binary 101), bit 33 is tested as
// bit 1 and is clear, and bit 32 as bit 0 and is set.
struct BitCase {
    unsigned long bits;
    unsigned char bit;
    bool set;
};

TEST(WIDTH_SUITE(BitField), TestsMasksAndStoresItsWord) {
    // clang-format off
    const BitCase cases[] = {
        {5, 0, true}, {5, 1, false}, {5, 2, true}, {5, 33, false}, {5, 32, true},
        {0x80000000ul, 31, true}, {0x80000000ul, 63, true}, {0, 255, false},
    };
    // clang-format on
    for (const BitCase& c : cases) EXPECT_EQ(CBitField(c.bits).TestBit(c.bit), c.set) << int(c.bit);

    CBitField five(5);
    // The mask is applied before the shift: 5 & 4 is 4, and 4 >> 2 is 1. Shifting first would give
    // 1 & 4, which is 0.
    EXPECT_EQ(five.MaskAndShr(4, 2), 1ul);
    EXPECT_EQ(five.MaskAndShr(0xFF, 32), 5ul);  // shift modulo 32
    EXPECT_EQ(CBitField().GetData(), 0ul);
    five.SetData(0x12345678);
    EXPECT_EQ(five.GetData(), 0x12345678ul);

    // Four bytes with the lowest first, whatever the size of unsigned long on the building
    // platform.
    const Bytes stored = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { five.Serialize(ar); }), stored);
    CBitField loaded;
    EXPECT_EQ(LoadBytes(stored, [&](CArchive& ar) { loaded.Serialize(ar); }), 0);
    EXPECT_EQ(loaded.GetData(), 0x12345678ul);
    // Two bytes are too few for the word, so loading has to report a failure. What the word holds
    // afterwards is not checked; Reset then puts it to zero.
    EXPECT_NE(LoadBytes(Bytes{0x01, 0x02}, [&](CArchive& ar) { loaded.Serialize(ar); }), 0);
    loaded.Reset();
    EXPECT_EQ(loaded.GetData(), 0ul);
}

// Tells its test when it is deleted.
class Counted : public CMemory {
public:
    // The flag lives outside the object because it is read after the object is gone.
    explicit Counted(bool& deleted) : m_deleted(deleted) {}
    ~Counted() override { m_deleted = true; }

private:
    bool& m_deleted;
};

TEST(WIDTH_SUITE(Memory), DeletesItselfAtTheLastRelease) {
    bool deleted = false;
    auto* object = new Counted(deleted);
    // A new object already counts one reference, that of its creator. AddRef and Release answer
    // the new count, so 0 from Release means that the pointer must not be used again.
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_TRUE(deleted);
}

// Threads that take and drop references at once: exactly the last release
// deletes, once.
TEST(WIDTH_SUITE(Memory), CountsAcrossThreads) {
    bool deleted = false;
    auto* object = new Counted(deleted);
    const int threads = 4, rounds = 10000;
    // The references of the workers are taken before any of them starts, which brings the count to
    // 5. Each worker makes 10000 balanced pairs and then drops its own reference, leaving the
    // creator's 1 after the joins.
    for (int t = 0; t < threads; ++t) object->AddRef();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([object] {
            for (int i = 0; i < rounds; ++i) {
                object->AddRef();
                object->Release();
            }
            object->Release();
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_TRUE(deleted);
}

class WIDTH_SUITE(CollectionFiles) : public testing::Test {
protected:
    // Runs after a failed ASSERT as well, so the next test on this path doesn't find the file of
    // the last one.
    void TearDown() override { ::DeleteFile(kPath); }
    static constexpr LPCTSTR kPath = _T("c:\\collection.txt");
};

TEST_F(WIDTH_SUITE(CollectionFiles), QuadListKeepsNameAndNumberPairs) {
    CQuadListItemEx joe(_T("Joe"), _T("123"));
    EXPECT_TEXT(joe.StringStream(), _T("Joe\t;123\r\n"));
    CQuadListItemEx empty;
    EXPECT_TEXT(empty.StringStream(), _T("\t;\r\n"));

    CQuadListEx list;
    EXPECT_EQ(list.Add(_T("Joe"), _T("123")), 0);
    EXPECT_EQ(list.Add(new CQuadListItemEx(_T("Ann"), _T("9"))), 1);
    EXPECT_TEXT(list.StringStream(), _T("Joe\t;123\r\nAnn\t;9\r\n"));
    list.SaveToFile(kPath);
    // One byte for each character in both text widths, and a single 0 after the last line. The
    // loading below must not take that 0 for a third item.
    EXPECT_EQ(ReadBytes(kPath), (Bytes{'J', 'o', 'e', '\t', ';', '1', '2', '3', '\r', '\n', 'A',
                                       'n', 'n', '\t', ';', '9', '\r', '\n', 0}));

    CQuadListEx loaded;
    loaded.LoadFromFile(kPath);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_TEXT(loaded.GetQuadListItemEx(0)->GetName(), _T("Joe"));
    EXPECT_TEXT(loaded.GetQuadListItemEx(0)->GetNumber(), _T("123"));
    EXPECT_TEXT(loaded.GetQuadListItemEx(1)->GetName(), _T("Ann"));

    loaded.LoadFromFile(_T("c:\\missing.txt"));
    // A file that can't be opened leaves the list as it was.
    EXPECT_EQ(loaded.GetCount(), 2);
}

struct CsvCase {
    const char* what;
    std::string text;
    std::vector<std::vector<LPCTSTR>> rows;  // each row's values, keyed "0", "1", ...
};

// A line counts only once its line end is read, so "c,d" at the end of the second case gives no
// row, and an empty line gives none either. A separator before the line end opens one more field:
// "a,,b," has four, the last one empty.
TEST_F(WIDTH_SUITE(CollectionFiles), DictionaryArrayReadsSeparatedRows) {
    // clang-format off
    const CsvCase cases[] = {
        {"two rows", "a,b\r\nc,d\r\n", {{_T("a"), _T("b")}, {_T("c"), _T("d")}}},
        {"open last line", "a,b\r\nc,d", {{_T("a"), _T("b")}}},
        {"empty line", "\r\na\r\n", {{_T("a")}}},
        {"empty fields", "a,,b,\r\n", {{_T("a"), _T(""), _T("b"), _T("")}}},
        {"stripped quotes", "\"x\",\"y\"\r\n", {{_T("x"), _T("y")}}},
    };
    // clang-format on
    CDictionary strip;
    // The entry named "quote" gives the loader the character to strip from the values.
    strip.Add(_T("quote"), _T("\""));
    for (const CsvCase& c : cases) {
        WriteBytes(kPath, Bytes(c.text.begin(), c.text.end()));
        CDictionaryArray rows;
        rows.LoadFromCSV(kPath, nullptr, nullptr, &strip, _T(','));
        ASSERT_EQ(rows.GetCount(), static_cast<int>(c.rows.size())) << c.what;
        for (size_t r = 0; r < c.rows.size(); ++r) {
            CDictionary* row = rows.GetDictionary(static_cast<int>(r));
            // Has to be an ASSERT: with a wrong count the loop below would ask for keys the row
            // doesn't have.
            ASSERT_EQ(row->GetCount(), static_cast<int>(c.rows[r].size())) << c.what;
            for (size_t f = 0; f < c.rows[r].size(); ++f) {
                CString key;
                key.Format(_T("%d"), static_cast<int>(f));
                EXPECT_TEXT(row->ValueOf(key), c.rows[r][f]) << c.what;
            }
        }
    }
    CDictionaryArray none;
    none.LoadFromCSV(_T("c:\\missing.csv"), nullptr, nullptr, nullptr, _T(','));
    EXPECT_EQ(none.GetCount(), 0);
    none.Add(new CDictionary);
    none.DeleteAt(0);
    EXPECT_EQ(none.GetCount(), 0);
}

}  // namespace
