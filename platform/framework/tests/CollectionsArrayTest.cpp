// CArray and the typed arrays: growth, insertion and removal, copies, and indexes
// out of range.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <functional>
#include <vector>

namespace {

// Shows the capacity the framework keeps in its protected members.
template <class TYPE, class ARG_TYPE>
class Probe : public CArray<TYPE, ARG_TYPE> {
public:
    // The base depends on the template parameters, so the member is found only through this.
    INT_PTR Capacity() const { return this->m_nMaxSize; }
};
using IntProbe = Probe<int, int>;

// An array without storage has a null data pointer and size 0, which gives an empty vector.
std::vector<int> Contents(const CArray<int, int>& a) {
    return std::vector<int>(a.GetData(), a.GetData() + a.GetSize());
}

// RemoveAll comes first so that earlier contents and storage do not carry over into the case.
void Fill(CArray<int, int>& a, std::initializer_list<int> values) {
    a.RemoveAll();
    for (int v : values) a.Add(v);
}

// The elements are added one by one because each Add can trigger its own growth step; a single
// SetSize would end with another capacity.
void AddN(IntProbe& a, int n) {
    for (int i = 0; i < n; ++i) a.Add(i);
}

// Returns true only for CInvalidArgException and false when nothing is thrown. Any other exception
// escapes and fails the test.
template <class F>
bool ThrowsInvalidArg(F&& f) {
    try {
        f();
    } catch (CInvalidArgException* e) {
        e->Delete();
        return true;
    }
    return false;
}

}  // namespace

TEST(WIDTH_SUITE(CArray), GrowsByTheFrameworksRule) {
    // The first allocation takes the larger of the size and nGrowBy. Later the capacity rises by
    // nGrowBy or, when that is 0, by size/8 held between 4 and 1024, and at least to the new size.
    // So adding one at a time gives 1, 5, 9.
    struct Case {
        const char* name;
        std::function<void(IntProbe&)> steps;
        INT_PTR size;
        INT_PTR capacity;
    } cases[] = {
        {"first add allocates one", [](IntProbe& a) { AddN(a, 1); }, 1, 1},
        {"then at least four more", [](IntProbe& a) { AddN(a, 2); }, 2, 5},
        {"fills the four", [](IntProbe& a) { AddN(a, 5); }, 5, 5},
        {"and grows by four again", [](IntProbe& a) { AddN(a, 6); }, 6, 9},
        {"size/8 once it passes four",
         [](IntProbe& a) {
             // 800/8 is 100, so the full array grows from 800 to 900.
             a.SetSize(800);
             a.Add(1);
         },
         801, 900},
        {"at most 1024",
         [](IntProbe& a) {
             // 16000/8 would be 2000 but is held to 1024, which gives 17024.
             a.SetSize(16000);
             a.Add(1);
         },
         16001, 17024},
        {"a jump beyond the step takes the new size",
         [](IntProbe& a) {
             // The step from 2 is only 4, which would reach 6, so the requested 100 is taken as it
             // is.
             a.SetSize(2);
             a.SetSize(100);
         },
         100, 100},
        {"first allocation takes nGrowBy when larger", [](IntProbe& a) { a.SetSize(10, 32); }, 10,
         32},
        {"nGrowBy is kept for later growth",
         [](IntProbe& a) {
             // The second call passes no nGrowBy and keeps the 32, so the capacity goes from 32 to
             // 64.
             a.SetSize(10, 32);
             a.SetSize(33);
         },
         33, 64},
        {"nGrowBy 0 is the default rule again",
         [](IntProbe& a) {
             a.SetSize(10, 32);
             // Sets the step back to 0 and also fills the storage, so that the next Add has to
             // grow: 32/8 is 4, giving 36.
             a.SetSize(32, 0);
             a.Add(1);
         },
         33, 36},
        {"shrinking keeps the storage",
         [](IntProbe& a) {
             a.SetSize(10);
             a.SetSize(3);
         },
         3, 10},
        {"FreeExtra trims to the size",
         [](IntProbe& a) {
             // Six single adds leave a capacity of 9, so there are three spare places to trim.
             AddN(a, 6);
             a.FreeExtra();
         },
         6, 6},
        {"SetSize(0) frees everything",
         [](IntProbe& a) {
             a.SetSize(10);
             a.SetSize(0);
         },
         0, 0},
        {"RemoveAll frees everything",
         [](IntProbe& a) {
             AddN(a, 3);
             a.RemoveAll();
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capacity depends on the whole history of an array, so each case begins with a new
        // one.
        IntProbe a;
        c.steps(a);
        EXPECT_EQ(a.GetSize(), c.size);
        EXPECT_EQ(a.GetCount(), c.size);
        // For an empty array the upper bound is -1.
        EXPECT_EQ(a.GetUpperBound(), c.size - 1);
        EXPECT_EQ(a.IsEmpty() != FALSE, c.size == 0);
        EXPECT_EQ(a.Capacity(), c.capacity);
        // The data pointer is null exactly when nothing is allocated, not whenever the size is 0
        // by chance of removal.
        EXPECT_EQ(a.GetData() == nullptr, c.capacity == 0);
    }
}

TEST(WIDTH_SUITE(CArray), NewElementsStartEmptyAndSurviveGrowth) {
    CArray<int, int> numbers;
    numbers.SetSize(3);
    numbers[1] = 7;
    // The growth from 3 to 2000 has to carry over the old values and zero the new ones, up to the
    // last index.
    numbers.SetSize(2000);
    EXPECT_EQ(numbers[0], 0);
    EXPECT_EQ(numbers[1], 7);
    EXPECT_EQ(numbers[1999], 0);

    CStringArray texts;
    texts.SetSize(2);
    texts[0] = _T("first");
    // Two elements plus 100 adds make index 101 the last. Repeated growth must carry the strings
    // along intact.
    for (int i = 0; i < 100; ++i) texts.Add(_T("more"));
    EXPECT_EQ(texts[0], _T("first"));
    EXPECT_TRUE(texts[1].IsEmpty());
    EXPECT_EQ(texts[101], _T("more"));
    texts.SetSize(1);
    EXPECT_EQ(texts.GetSize(), 1);
    EXPECT_EQ(texts.GetAt(0), _T("first"));
}

TEST(WIDTH_SUITE(CArray), InsertsRemovesAppendsAndCopies) {
    struct Case {
        const char* name;
        // The first array arrives as 1 to 5 and the second as 7, 8. Append returns the index of
        // the first appended element, here the old size 5.
        std::function<void(CArray<int, int>&, CArray<int, int>&)> op;
        // Places skipped by an insert or set beyond the end become zeros: InsertAt(7, 9, 2) on
        // five elements pads indexes 5 and 6. Inserting an array into itself uses its contents
        // from before the insert.
        std::vector<int> expected;
    } cases[] = {
        {"InsertAt front", [](auto& a, auto&) { a.InsertAt(0, 9); }, {9, 1, 2, 3, 4, 5}},
        {"InsertAt middle, three copies",
         [](auto& a, auto&) { a.InsertAt(2, 9, 3); },
         {1, 2, 9, 9, 9, 3, 4, 5}},
        {"InsertAt the end", [](auto& a, auto&) { a.InsertAt(5, 9); }, {1, 2, 3, 4, 5, 9}},
        {"InsertAt beyond the end pads with zeros",
         [](auto& a, auto&) { a.InsertAt(7, 9, 2); },
         {1, 2, 3, 4, 5, 0, 0, 9, 9}},
        {"InsertAt of its own element",
         [](auto& a, auto&) { a.InsertAt(0, a[4], 2); },
         {5, 5, 1, 2, 3, 4, 5}},
        {"InsertAt an array", [](auto& a, auto& b) { a.InsertAt(1, &b); }, {1, 7, 8, 2, 3, 4, 5}},
        {"InsertAt an array beyond the end",
         [](auto& a, auto& b) { a.InsertAt(6, &b); },
         {1, 2, 3, 4, 5, 0, 7, 8}},
        {"InsertAt itself",
         [](auto& a, auto&) { a.InsertAt(1, &a); },
         {1, 1, 2, 3, 4, 5, 2, 3, 4, 5}},
        {"RemoveAt one", [](auto& a, auto&) { a.RemoveAt(0); }, {2, 3, 4, 5}},
        {"RemoveAt a range", [](auto& a, auto&) { a.RemoveAt(1, 3); }, {1, 5}},
        {"RemoveAt the tail", [](auto& a, auto&) { a.RemoveAt(3, 2); }, {1, 2, 3}},
        {"RemoveAt everything", [](auto& a, auto&) { a.RemoveAt(0, 5); }, {}},
        {"RemoveAt nothing at the end", [](auto& a, auto&) { a.RemoveAt(5, 0); }, {1, 2, 3, 4, 5}},
        {"Append", [](auto& a, auto& b) { EXPECT_EQ(a.Append(b), 5); }, {1, 2, 3, 4, 5, 7, 8}},
        {"Append itself",
         [](auto& a, auto&) { EXPECT_EQ(a.Append(a), 5); },
         {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
        {"Copy", [](auto& a, auto& b) { a.Copy(b); }, {7, 8}},
        {"Copy itself", [](auto& a, auto&) { a.Copy(a); }, {1, 2, 3, 4, 5}},
        {"SetAtGrow inside", [](auto& a, auto&) { a.SetAtGrow(1, 9); }, {1, 9, 3, 4, 5}},
        {"SetAtGrow beyond", [](auto& a, auto&) { a.SetAtGrow(7, 9); }, {1, 2, 3, 4, 5, 0, 0, 9}},
        {"Add returns the index",
         [](auto& a, auto&) { EXPECT_EQ(a.Add(6), 5); },
         {1, 2, 3, 4, 5, 6}},
        {"SetAt and ElementAt",
         [](auto& a, auto&) {
             a.SetAt(0, 8);
             a.ElementAt(4) += 10;
         },
         {8, 2, 3, 4, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArray<int, int> a, b;
        Fill(a, {1, 2, 3, 4, 5});
        Fill(b, {7, 8});
        c.op(a, b);
        EXPECT_EQ(Contents(a), c.expected);
        // The second array is only a source and must come out unchanged in each case, also where
        // it is not used.
        EXPECT_EQ(Contents(b), (std::vector<int>{7, 8}));
    }
}

TEST(WIDTH_SUITE(CArray), AddsItsOwnElementWhileGrowing) {
    CStringArray a;
    a.Add(_T("one"));
    a.Add(_T("two"));
    a.FreeExtra();  // the next Add must move the elements
    // a[0] is a reference into the storage that this Add replaces, so the value must be taken
    // before the old storage goes away.
    a.Add(a[0]);
    // The size goes from 3 to 6, and the skipped indexes 3 and 4 become empty strings.
    a.SetAtGrow(5, a[1]);
    ASSERT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[2], _T("one"));
    EXPECT_EQ(a[5], _T("two"));
    EXPECT_TRUE(a[4].IsEmpty());
}

TEST(WIDTH_SUITE(CArray), RefusesIndexesOutOfRange) {
    // RemoveAt(2, 2) starts at a valid index but runs past the end. With INTPTR_MAX the sum of
    // index and count overflows, so a range check that simply adds them would not do.
    struct Case {
        const char* name;
        std::function<void(CArray<int, int>&)> op;
    } cases[] = {
        {"GetAt(-1)", [](auto& a) { (void)a.GetAt(-1); }},
        {"GetAt(size)", [](auto& a) { (void)a.GetAt(3); }},
        {"const operator[](size)",
         [](auto& a) { (void)static_cast<const CArray<int, int>&>(a)[3]; }},
        {"operator[](-1)", [](auto& a) { a[-1] = 1; }},
        {"ElementAt(size)", [](auto& a) { a.ElementAt(3) = 1; }},
        {"SetAt(size)", [](auto& a) { a.SetAt(3, 1); }},
        {"SetAtGrow(-1)", [](auto& a) { a.SetAtGrow(-1, 1); }},
        {"SetSize(-1)", [](auto& a) { a.SetSize(-1); }},
        {"InsertAt(-1)", [](auto& a) { a.InsertAt(-1, 1); }},
        {"InsertAt of no elements", [](auto& a) { a.InsertAt(0, 1, 0); }},
        {"InsertAt of a null array",
         [](auto& a) { a.InsertAt(0, static_cast<CArray<int, int>*>(nullptr)); }},
        {"RemoveAt(-1)", [](auto& a) { a.RemoveAt(-1); }},
        {"RemoveAt(size)", [](auto& a) { a.RemoveAt(3); }},
        {"RemoveAt past the end", [](auto& a) { a.RemoveAt(2, 2); }},
        {"RemoveAt a negative count", [](auto& a) { a.RemoveAt(0, -1); }},
        {"RemoveAt a huge count", [](auto& a) { a.RemoveAt(1, INTPTR_MAX); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArray<int, int> a;
        Fill(a, {1, 2, 3});
        EXPECT_TRUE(ThrowsInvalidArg([&] { c.op(a); }));
        // A refused call must leave the contents as they were, so the arguments have to be checked
        // before anything moves.
        EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));
    }
    CArray<int, int> empty;
    EXPECT_TRUE(ThrowsInvalidArg([&] { (void)empty.GetAt(0); }));
}

TEST(WIDTH_SUITE(CArray), TypedArraysKnowTheirClasses) {
    struct Case {
        // Each entry holds a new object that the loop deletes through the CObject pointer, whose
        // destructor is virtual.
        CObject* array;
        const char* name;
        bool serializable;
    } cases[] = {
        {new CPtrArray, "CPtrArray", false},      {new CObArray, "CObArray", true},
        {new CByteArray, "CByteArray", true},     {new CWordArray, "CWordArray", true},
        {new CDWordArray, "CDWordArray", true},   {new CUIntArray, "CUIntArray", false},
        {new CStringArray, "CStringArray", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.array->GetRuntimeClass()->m_lpszClassName, c.name);
        EXPECT_TRUE(c.array->IsKindOf(RUNTIME_CLASS(CObject)));
        EXPECT_EQ(c.array->IsSerializable() != FALSE, c.serializable);
        if (c.serializable) {
            // Creates the object from the class name alone, the same kind of lookup a load from an
            // archive needs, and therefore asked only of the serializable classes.
            CObject* made = CRuntimeClass::CreateObject(c.name);
            ASSERT_NE(made, nullptr);
            EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, c.name);
            delete made;
        }
        delete c.array;
    }

    CByteArray bytes;
    // The new bytes start as zero, which the check of the first one relies on.
    bytes.SetSize(4);
    bytes[3] = 0xFF;
    EXPECT_EQ(bytes.GetData()[0], 0);
    EXPECT_EQ(bytes.GetData()[3], 0xFF);

    CPtrArray pointers;
    int x = 0;
    pointers.Add(&x);
    // The explicit count selects the overload that inserts an element; a bare nullptr would also
    // fit the one that takes another array.
    pointers.InsertAt(0, nullptr, 1);
    EXPECT_EQ(pointers[0], nullptr);
    EXPECT_EQ(pointers[1], &x);
}
