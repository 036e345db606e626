// CList and the typed lists: walking both ways, editing while walking, searching,
// and the calls that need elements.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <functional>
#include <vector>

namespace {

using IntList = CList<int, int>;

// GetNext hands back the element at pos and moves pos on, so the loop ends when pos turns null
// after the tail. An empty list has a null head position and gives an empty vector.
std::vector<int> Forward(const IntList& l) {
    std::vector<int> out;
    for (POSITION pos = l.GetHeadPosition(); pos;) out.push_back(l.GetNext(pos));
    return out;
}

// Starts at the tail and puts each value at the front of the result, so the vector reads head to
// tail and can be compared with the same expected values as Forward. A wrong backward link shows
// up here even when Forward is right.
std::vector<int> Backward(const IntList& l) {
    std::vector<int> out;
    for (POSITION pos = l.GetTailPosition(); pos;) out.insert(out.begin(), l.GetPrev(pos));
    return out;
}

// Appends to whatever the list already holds, so the values end up in the order they are written.
void Fill(IntList& l, std::initializer_list<int> values) {
    for (int v : values) l.AddTail(v);
}

// True when f throws CInvalidArgException and false when it returns normally. An exception of
// another type passes through and fails the calling test.
template <class F>
bool ThrowsInvalidArg(F&& f) {
    try {
        f();
    } catch (CInvalidArgException* e) {
        // Framework exceptions are thrown by pointer and release themselves through Delete, so
        // plain delete must not be used on e.
        e->Delete();
        return true;
    }
    return false;
}

}  // namespace

TEST(WIDTH_SUITE(CList), BuildsAndWalksBothWays) {
    // Each op gets a list holding 1, 2, 3 and a second one holding 7, 8, and expected is the whole
    // first list afterwards, head to tail. Operations that ignore the second list leave that
    // parameter unnamed.
    struct Case {
        const char* name;
        std::function<void(IntList&, IntList&)> op;
        std::vector<int> expected;
    } cases[] = {
        {"AddTail", [](auto& l, auto&) { l.AddTail(9); }, {1, 2, 3, 9}},
        {"AddHead", [](auto& l, auto&) { l.AddHead(9); }, {9, 1, 2, 3}},
        {"InsertBefore the head",
         [](auto& l, auto&) { l.InsertBefore(l.GetHeadPosition(), 9); },
         {9, 1, 2, 3}},
        {"InsertBefore the tail",
         [](auto& l, auto&) { l.InsertBefore(l.GetTailPosition(), 9); },
         {1, 2, 9, 3}},
        {"InsertBefore null is AddHead",
         [](auto& l, auto&) { l.InsertBefore(nullptr, 9); },
         {9, 1, 2, 3}},
        {"InsertAfter the head",
         [](auto& l, auto&) { l.InsertAfter(l.GetHeadPosition(), 9); },
         {1, 9, 2, 3}},
        {"InsertAfter the tail",
         [](auto& l, auto&) { l.InsertAfter(l.GetTailPosition(), 9); },
         {1, 2, 3, 9}},
        {"InsertAfter null is AddTail",
         [](auto& l, auto&) { l.InsertAfter(nullptr, 9); },
         {1, 2, 3, 9}},
        {"AddTail a list", [](auto& l, auto& o) { l.AddTail(&o); }, {1, 2, 3, 7, 8}},
        {"AddHead a list", [](auto& l, auto& o) { l.AddHead(&o); }, {7, 8, 1, 2, 3}},
        {"AddTail itself", [](auto& l, auto&) { l.AddTail(&l); }, {1, 2, 3, 1, 2, 3}},
        {"AddHead itself", [](auto& l, auto&) { l.AddHead(&l); }, {1, 2, 3, 1, 2, 3}},
        {"RemoveAt the middle", [](auto& l, auto&) { l.RemoveAt(l.FindIndex(1)); }, {1, 3}},
        {"RemoveHead", [](auto& l, auto&) { EXPECT_EQ(l.RemoveHead(), 1); }, {2, 3}},
        {"RemoveTail", [](auto& l, auto&) { EXPECT_EQ(l.RemoveTail(), 3); }, {1, 2}},
        {"RemoveAll", [](auto& l, auto&) { l.RemoveAll(); }, {}},
        {"SetAt", [](auto& l, auto&) { l.SetAt(l.GetTailPosition(), 9); }, {1, 2, 9}},
        {"GetHead and GetTail by reference",
         [](auto& l, auto&) {
             // Both calls return references into the list, so writing through them changes the
             // elements: 1 becomes 7, and 3 becomes 3 + 10 = 13.
             l.GetHead() = 7;
             l.GetTail() += 10;
         },
         {7, 2, 13}},
    };
    // Both lists are built anew for each case, so no case depends on what an earlier one left
    // behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntList l, other;
        Fill(l, {1, 2, 3});
        Fill(other, {7, 8});
        c.op(l, other);
        EXPECT_EQ(Forward(l), c.expected);
        // Edits at the ends or in the middle must repair the links in both directions. The forward
        // walk alone would miss a stale backward link.
        EXPECT_EQ(Backward(l), c.expected);
        EXPECT_EQ(l.GetCount(), static_cast<INT_PTR>(c.expected.size()));
        EXPECT_EQ(l.IsEmpty() != FALSE, c.expected.empty());
        EXPECT_EQ(l.GetHeadPosition() == nullptr, c.expected.empty());
        // GetHead and GetTail throw on an empty list, so the RemoveAll case must skip them.
        if (!c.expected.empty()) {
            EXPECT_EQ(l.GetHead(), c.expected.front());
            EXPECT_EQ(l.GetTail(), c.expected.back());
        }
        // Adding a list copies its elements: the source keeps 7, 8 and shares nothing with the
        // list that received them.
        EXPECT_EQ(Forward(other), (std::vector<int>{7, 8}));
    }
}

TEST(WIDTH_SUITE(CList), EditsWhileWalking) {
    // Removing the element just passed, forwards.
    IntList l;
    Fill(l, {1, 2, 3, 4, 5, 6});
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        // Keeps the position of the element about to be read, because GetNext overwrites pos.
        POSITION here = pos;
        // GetNext has already moved pos to the following element when RemoveAt runs, so the walk
        // does not stand on the removed one. With 1 to 6 this takes out 2, 4 and 6, and pos is
        // already null when 6 goes.
        if (l.GetNext(pos) % 2 == 0) l.RemoveAt(here);
    }
    EXPECT_EQ(Forward(l), (std::vector<int>{1, 3, 5}));

    // Removing while walking backwards, the head and tail included.
    for (POSITION pos = l.GetTailPosition(); pos;) {
        POSITION here = pos;
        // The same rule backwards: pos leaves the element before it is removed. From 1, 3, 5 the
        // tail 5 goes first, 3 stays, then the head 1 goes, which leaves a single element that is
        // both head and tail.
        if (l.GetPrev(pos) != 3) l.RemoveAt(here);
    }
    EXPECT_EQ(Forward(l), (std::vector<int>{3}));
    EXPECT_EQ(Backward(l), (std::vector<int>{3}));

    // Inserting after each element, and changing elements through GetNext.
    IntList m;
    Fill(m, {1, 2, 3});
    for (POSITION pos = m.GetHeadPosition(); pos;) {
        POSITION here = pos;
        // The reference stays bound to the element in the list while pos already points past it.
        // New elements placed after here are therefore not visited. If pos moved on after the
        // insertion, the walk would meet 10, insert 100, and never end.
        int& value = m.GetNext(pos);
        m.InsertAfter(here, value * 10);
        // The sign changes after the insertion, so the new element is made from the old value: 1
        // gives 10 and then becomes -1. The reference must survive InsertAfter for this to work.
        value = -value;
    }
    EXPECT_EQ(Forward(m), (std::vector<int>{-1, 10, -2, 20, -3, 30}));
    EXPECT_EQ(Backward(m), (std::vector<int>{-1, 10, -2, 20, -3, 30}));
}

// The value 4 sits at indexes 0 and 2, so the test can tell a search from the head from one that
// continues after a given position.
TEST(WIDTH_SUITE(CList), FindsByValueAndIndex) {
    IntList l;
    Fill(l, {4, 5, 4, 6});
    POSITION first = l.Find(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, l.GetHeadPosition());
    // The search starts after the given position, not at it; otherwise it would return first
    // again. Passing each result back in visits the matches in turn until Find gives null.
    POSITION second = l.Find(4, first);
    EXPECT_EQ(second, l.FindIndex(2));
    EXPECT_EQ(l.Find(4, second), nullptr);
    EXPECT_EQ(l.Find(7), nullptr);
    EXPECT_EQ(l.Find(6), l.GetTailPosition());

    // With four elements the valid indexes are 0 to 3. Index 4, one past the end, and -1 both give
    // a null position instead of throwing; value is not read for those rows.
    struct {
        INT_PTR index;
        bool found;
        int value;
    } indexes[] = {{0, true, 4}, {1, true, 5}, {3, true, 6}, {4, false, 0}, {-1, false, 0}};
    for (const auto& c : indexes) {
        SCOPED_TRACE(c.index);
        POSITION pos = l.FindIndex(c.index);
        EXPECT_EQ(pos != nullptr, c.found);
        if (pos) {
            EXPECT_EQ(l.GetAt(pos), c.value);
        }
    }

    // The two names differ in the case of one letter, so each search must pick its own element and
    // an all-capitals spelling must find neither. One is added from a literal and one from a
    // CString.
    CStringList names;
    names.AddTail(_T("Printer"));
    names.AddTail(CString(_T("printer")));
    EXPECT_EQ(names.Find(_T("printer")), names.GetTailPosition());
    EXPECT_EQ(names.Find(_T("Printer")), names.GetHeadPosition());
    EXPECT_EQ(names.Find(_T("PRINTER")), nullptr);
}

// Each operation runs on an empty list or with a null argument, and must throw
// CInvalidArgException instead of reading through a null pointer.
TEST(WIDTH_SUITE(CList), RefusesCallsThatNeedAnElement) {
    struct Case {
        const char* name;
        std::function<void(IntList&)> op;
    } cases[] = {
        {"GetHead", [](auto& l) { (void)l.GetHead(); }},
        {"GetTail", [](auto& l) { (void)l.GetTail(); }},
        {"RemoveHead", [](auto& l) { l.RemoveHead(); }},
        {"RemoveTail", [](auto& l) { l.RemoveTail(); }},
        {"GetNext(null)",
         [](auto& l) {
             // GetNext takes the position by reference because it moves it on, so a null has to be
             // held in a variable; the same goes for GetPrev.
             POSITION pos = nullptr;
             l.GetNext(pos);
         }},
        {"GetPrev(null)",
         [](auto& l) {
             POSITION pos = nullptr;
             l.GetPrev(pos);
         }},
        {"GetAt(null)", [](auto& l) { (void)l.GetAt(nullptr); }},
        {"SetAt(null)", [](auto& l) { l.SetAt(nullptr, 1); }},
        {"RemoveAt(null)", [](auto& l) { l.RemoveAt(nullptr); }},
        {"AddTail(null list)", [](auto& l) { l.AddTail(static_cast<IntList*>(nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntList l;
        EXPECT_TRUE(ThrowsInvalidArg([&] { c.op(l); }));
        // The refused call must also leave the list as it was. AddTail with a null list, for
        // example, may not add anything before it throws.
        EXPECT_TRUE(l.IsEmpty());
    }
}

TEST(WIDTH_SUITE(CList), TypedListsHoldTheirElements) {
    CPtrList pointers;
    // The list stores the addresses, so the values of a and b do not matter. AddHead puts &b in
    // front and leaves &a as the tail.
    int a = 0, b = 0;
    pointers.AddTail(&a);
    pointers.AddHead(&b);
    EXPECT_EQ(pointers.GetHead(), &b);
    EXPECT_EQ(pointers.Find(&a), pointers.GetTailPosition());
    EXPECT_STREQ(pointers.GetRuntimeClass()->m_lpszClassName, "CPtrList");
    // Bare pointers mean nothing once written to a file, so this class does not offer
    // serialization, while the lists of objects and strings below do.
    EXPECT_FALSE(pointers.IsSerializable());

    CObList objects;
    CStringList strings;
    // The object list keeps a pointer and does not own it, so an object on the stack can be added
    // and is not deleted by the list.
    objects.AddTail(&strings);
    EXPECT_EQ(objects.GetHead(), &strings);
    EXPECT_STREQ(objects.GetRuntimeClass()->m_lpszClassName, "CObList");
    EXPECT_TRUE(objects.IsSerializable());

    strings.AddTail(_T("b"));
    strings.AddHead(_T("a"));
    // RemoveHead returns the string itself, so the text is still valid after its element has gone.
    EXPECT_EQ(strings.RemoveHead(), _T("a"));
    EXPECT_EQ(strings.GetTail(), _T("b"));
    EXPECT_STREQ(strings.GetRuntimeClass()->m_lpszClassName, "CStringList");
    EXPECT_TRUE(strings.IsSerializable());
}
