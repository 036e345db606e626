// Ardavel's indexed collections: the abstract `_Array`, the growable array of
// untyped pointers `_MutableArray`, and `_Container`, which owns its `_Object`s.
//
// Every index and count from a caller is checked against the slot block: a read
// outside it gives null, a write or removal outside it changes nothing, and a range
// is cut to the slots that exist.
#pragma once

#include "Ardavel/Object.h"

class ARDAVEL_API _Array : public _Object {
public:
    _Array() = default;
    _Array(const _Array&) = default;
    _Array& operator=(const _Array&) = default;
    ~_Array() override;

    virtual void* getItem(DWORD index) const = 0;
    void* operator[](DWORD index) const { return getItem(index); }
    DWORD get_count() const { return count; }

protected:
    DWORD count = 0;
};

class ARDAVEL_API _MutableArray : public _Array {
public:
    // What `add` answers when the array cannot grow.
    static constexpr DWORD noIndex = 0xFFFFFFFF;

    _MutableArray() : _MutableArray(0, 4) {}
    _MutableArray(DWORD capacity, DWORD delta);
    ~_MutableArray() override;
    // Copying would share the slot block.
    _MutableArray(const _MutableArray&) = delete;
    _MutableArray& operator=(const _MutableArray&) = delete;

    // Null outside the slot block.
    void* getItem(DWORD index) const override;
    virtual void deleteAll();
    // Owns nothing, so destroys nothing.
    virtual void deleteAt(DWORD index, DWORD n);

    // The new item's index, or `noIndex` when the array cannot grow (a growth step
    // of 0, or no memory).
    DWORD add(void* item);
    // Writes a slot inside the slot block; false outside it.
    bool setItem(DWORD index, void* item);
    void append(const _Array& other);
    void copy(const _Array& other);
    // Nulls slots without moving later items or changing the count.
    void removeAt(DWORD index, DWORD n);
    void removeAll();
    // Kept as no-ops, as the callers of the library expect.
    void insertAt(DWORD index, void* item);
    void insertAt(DWORD index, const _Array& other);
    void insertBefore(void* item, void* before);
    void pack();
    // Releases the slot block; only the destructor needs it.
    void freeExtra();

    DWORD get_delta() const { return delta; }
    void set_delta(DWORD value) { delta = value; }
    DWORD get_size() const { return size; }
    void** get_list() const { return list; }

private:
    static void** _allocate(DWORD newSize, void** oldBlock, DWORD oldSize);

    DWORD delta;
    DWORD size = 0;
    void** list = nullptr;
};

class ARDAVEL_API _Container : public _MutableArray {
public:
    _Container();
    ~_Container() override;

    bool get_deleteAll() const { return deleteAllFlag; }
    void set_deleteAll(bool flag) { deleteAllFlag = flag; }

    DWORD addObject(_Object* object) { return add(object); }
    _Object* getObject(DWORD index) const { return static_cast<_Object*>(getItem(index)); }

    // Destroys every item and leaves the container empty.
    void deleteAll() override;
    // Destroys the objects in the range and nulls their slots, so nothing can reach
    // a destroyed object through the container afterwards.
    void deleteAt(DWORD index, DWORD n) override;

private:
    bool deleteAllFlag = true;
};
