// Growable arrays, owning containers and the fixed stack.
#include <gtest/gtest.h>

#include <vector>

#include "Ardavel/Ardavel.h"

namespace {

// Records its destruction, and can reach back into the container that owns it.
class Probe : public _Object {
public:
    // The log is held by reference and the owner as a bare pointer, so both must still be alive
    // when the probe is destroyed.
    Probe(std::vector<int>& log, int id, _Container* owner = nullptr)
        : log_(log), id_(id), owner_(owner) {}
    ~Probe() override {
        log_.push_back(id_);
        // A destructor that looks at its owner must not find itself there.
        if (owner_) {
            // This runs while the owner is in the middle of a delete, so the container has to null
            // a slot before it destroys what the slot held.
            for (DWORD i = 0; i < owner_->get_count(); ++i) {
                EXPECT_NE(owner_->getObject(i), this);
            }
        }
    }

private:
    std::vector<int>& log_;
    int id_;
    _Container* owner_;
};

// Just the addresses are used, as distinct pointers to store; the numbers are never read.
int items[16];

TEST(MutableArrayTest, GrowsByItsStepAndReturnsIndices) {
    struct Step {
        DWORD adds;
        DWORD size;
    };
    // From no slots and a step of 4, the size is the count rounded up to a multiple of 4: 5 adds
    // give 8 slots, 9 give 12. The adds are running totals, so the row for 5 adds one item to the
    // 4 already there.
    const Step steps[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}, {12, 12}, {13, 16}};
    _MutableArray array(0, 4);
    EXPECT_EQ(array.get_size(), 0u);
    DWORD added = 0;
    for (const Step& s : steps) {
        while (added < s.adds) {
            EXPECT_EQ(array.add(&items[added]), added);
            ++added;
        }
        EXPECT_EQ(array.get_size(), s.size) << s.adds;
        EXPECT_EQ(array.get_count(), s.adds);
    }
    for (DWORD i = 0; i < 13; ++i) EXPECT_EQ(array[i], &items[i]);
}

TEST(MutableArrayTest, IndicesOutsideTheSlotsAreRefusedOrAnswerNull) {
    _MutableArray array(0, 4);
    array.add(&items[0]);
    EXPECT_EQ(array.getItem(3), nullptr) << "inside the slots, beyond the count";
    EXPECT_EQ(array.getItem(4), nullptr);
    EXPECT_EQ(array.getItem(0xFFFFFFFF), nullptr);
    // The bound is the number of slots, not the count: with one item in four slots, index 3 is
    // accepted and index 4 is refused.
    EXPECT_TRUE(array.setItem(3, &items[3]));
    EXPECT_EQ(array.getItem(3), &items[3]);
    EXPECT_FALSE(array.setItem(4, &items[4]));
    // In 32 bits 2 + 0xFFFFFFFF wraps to 1, so a range end computed that way would clear nothing.
    // The length has to be cut to the slots that are left.
    array.removeAt(2, 0xFFFFFFFF);
    EXPECT_EQ(array.getItem(3), nullptr);
    array.removeAt(100, 1);
    array.deleteAt(0, 100);
    EXPECT_EQ(array.getItem(0), &items[0]) << "an untyped array owns nothing";
}

TEST(MutableArrayTest, RemoveNullsSlotsAndKeepsTheCount) {
    _MutableArray array;
    for (int i = 0; i < 5; ++i) array.add(&items[i]);
    // The second argument is a length, so slots 1 and 2 are nulled. Items 3 and 4 do not move,
    // which keeps indices handed out earlier valid.
    array.removeAt(1, 2);
    EXPECT_EQ(array.get_count(), 5u);
    const void* expected[] = {&items[0], nullptr, nullptr, &items[3], &items[4]};
    for (DWORD i = 0; i < 5; ++i) EXPECT_EQ(array[i], expected[i]);
    array.removeAll();
    EXPECT_EQ(array.get_count(), 5u);
    EXPECT_EQ(array[4], nullptr);
    array.deleteAll();
    EXPECT_EQ(array.get_count(), 0u);
}

TEST(MutableArrayTest, AppendCopyAndTheNoOps) {
    _MutableArray a, b;
    for (int i = 0; i < 3; ++i) a.add(&items[i]);
    b.add(&items[9]);
    b.append(a);
    EXPECT_EQ(b.get_count(), 4u);
    EXPECT_EQ(b[3], &items[2]);
    // The count has to be taken before the loop; otherwise the array would chase its own growing
    // end.
    b.append(b);
    EXPECT_EQ(b.get_count(), 8u) << "appending an array to itself adds its items once";
    b.copy(a);
    EXPECT_EQ(b.get_count(), 3u);
    EXPECT_EQ(b[0], &items[0]);
    // Copying onto itself must not clear the array first, or the source would be gone.
    a.copy(a);
    EXPECT_EQ(a.get_count(), 3u);
    EXPECT_EQ(a[2], &items[2]);
    // None of these four calls changes the array: one insertion would already raise the count
    // above 3.
    a.insertAt(0, &items[7]);
    a.insertAt(0, b);
    a.insertBefore(&items[7], &items[0]);
    a.pack();
    EXPECT_EQ(a.get_count(), 3u);
    EXPECT_EQ(a[0], &items[0]);
}

TEST(MutableArrayTest, ArrayWithoutGrowthStepOrSlotsStaysInBounds) {
    // With a step of 0 the array cannot grow past its two slots, so the third add answers noIndex
    // and leaves the count at 2.
    _MutableArray fixed(2, 0);
    EXPECT_EQ(fixed.add(&items[0]), 0u);
    EXPECT_EQ(fixed.add(&items[1]), 1u);
    EXPECT_EQ(fixed.add(&items[2]), _MutableArray::noIndex);
    EXPECT_EQ(fixed.get_count(), 2u);

    _MutableArray freed(0, 4);
    for (int i = 0; i < 3; ++i) freed.add(&items[i]);
    // The slots go but the count of 3 stays, so the next add still takes index 3 and the array
    // must grow far enough to hold it.
    freed.freeExtra();
    EXPECT_EQ(freed.get_size(), 0u);
    EXPECT_EQ(freed.get_count(), 3u);
    EXPECT_EQ(freed[0], nullptr);
    EXPECT_EQ(freed.add(&items[5]), 3u);
    EXPECT_EQ(freed[3], &items[5]);
}

TEST(ContainerTest, DeleteAllDestroysEveryItemOnceAndEmpties) {
    std::vector<int> log;
    _Container container;
    EXPECT_TRUE(container.get_deleteAll());
    for (int i = 0; i < 4; ++i) container.addObject(new Probe(log, i, &container));
    // Fetched before its slot is nulled, because afterwards the container neither finds nor
    // destroys this object.
    _Object* detached = container.getObject(2);
    container.removeAt(2, 1);  // a null slot is skipped
    container.deleteAll();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(container.get_count(), 0u);
    // The probe's destructor still looks at the container and the log, so it has to go before
    // either leaves scope.
    delete detached;
}

TEST(ContainerTest, DeleteAtLeavesNoDestroyedObjectReachable) {
    std::vector<int> log;
    {
        _Container container;
        for (int i = 0; i < 5; ++i) container.addObject(new Probe(log, i, &container));
        container.deleteAt(1, 2);
        EXPECT_EQ(log, (std::vector<int>{1, 2}));
        EXPECT_EQ(container.get_count(), 5u);
        EXPECT_EQ(container.getObject(1), nullptr);
        EXPECT_EQ(container.getObject(2), nullptr);
        container.deleteAt(1, 2);  // again: nothing left there to destroy
        container.deleteAt(3, 0xFFFFFFFF);
        EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
        // 0xFFFFFFF0 + 0x20 wraps to 0x10, which would pass for a valid end; the start alone must
        // rule the call out. Probe 0 is then left for the container's destructor.
        container.deleteAt(0xFFFFFFF0, 0x20);
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 0}));
}

TEST(ContainerTest, OwnershipFollowsTheFlag) {
    std::vector<int> log;
    Probe* survivor = new Probe(log, 7);
    {
        _Container container;
        // With the flag off the first container leaves the probe alive. The second keeps the
        // default and destroys it, so the test has no delete of its own.
        container.set_deleteAll(false);
        container.addObject(survivor);
    }
    EXPECT_TRUE(log.empty());
    {
        _Container container;
        container.addObject(survivor);
    }
    EXPECT_EQ(log, (std::vector<int>{7}));
}

TEST(StackTest, PushesUntilFullAndPopsInReverse) {
    // Three entries of four bytes, the size of a DWORD. Both state queries speak of the free room
    // rather than of the stored entries.
    _Stack stack(3, 4);
    EXPECT_TRUE(stack.isFull()) << "nothing stored";
    EXPECT_FALSE(stack.isEmpty());
    const DWORD values[] = {11, 22, 33, 44};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(stack.push(&values[i]));
    EXPECT_TRUE(stack.isEmpty()) << "no room left";
    EXPECT_FALSE(stack.push(&values[3]));
    EXPECT_FALSE(stack.push(nullptr));
    DWORD out = 0;
    // A refused pop must not use up an entry: the loop below still gets all three values back.
    EXPECT_FALSE(stack.pop(nullptr));
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(stack.pop(&out));
        EXPECT_EQ(out, values[i]);
    }
    EXPECT_FALSE(stack.pop(&out));
}

TEST(StackTest, StackWithoutStorageRefusesEverything) {
    for (auto [length, part] : {std::pair<DWORD, DWORD>{0, 4}, {3, 0}}) {
        _Stack stack(length, part);
        DWORD value = 1;
        EXPECT_FALSE(stack.push(&value));
        EXPECT_FALSE(stack.pop(&value));
    }
}

}  // namespace
