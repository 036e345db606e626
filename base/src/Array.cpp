#include "Ardavel/Array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

_Array::~_Array() = default;

_MutableArray::_MutableArray(DWORD capacity, DWORD delta) : delta(delta) {
    list = _allocate(capacity, nullptr, 0);
    if (list) size = capacity;
}

_MutableArray::~_MutableArray() {
    if (list) std::memset(list, 0, size_t(size) * sizeof(void*));
    freeExtra();
}

void** _MutableArray::_allocate(DWORD newSize, void** oldBlock, DWORD oldSize) {
    void** block = nullptr;
    if (newSize) {
        block = static_cast<void**>(std::calloc(newSize, sizeof(void*)));
        // Without a new block the old one stays; the caller sees null and keeps its size.
        if (!block) return nullptr;
        if (oldBlock)
            std::memcpy(block, oldBlock, size_t(std::min(newSize, oldSize)) * sizeof(void*));
    }
    std::free(oldBlock);
    return block;
}

void* _MutableArray::getItem(DWORD index) const { return index < size ? list[index] : nullptr; }

void _MutableArray::deleteAll() {
    deleteAt(0, count);
    removeAll();
    count = 0;
}

void _MutableArray::deleteAt(DWORD, DWORD) {}

DWORD _MutableArray::add(void* item) {
    // count may stand above size after freeExtra; growing from count keeps the slot in range.
    if (count >= size) {
        DWORD base = std::max(count, size);
        if (delta == 0 || base > 0xFFFFFFFEu - delta) return noIndex;
        DWORD newSize = base + delta;
        void** block = static_cast<void**>(std::calloc(newSize, sizeof(void*)));
        if (!block) return noIndex;
        if (list) std::memcpy(block, list, size_t(size) * sizeof(void*));
        std::free(list);
        list = block;
        size = newSize;
    }
    list[count] = item;
    return count++;
}

bool _MutableArray::setItem(DWORD index, void* item) {
    if (index >= size) return false;
    list[index] = item;
    return true;
}

void _MutableArray::append(const _Array& other) {
    // Read the count first: appending an array to itself adds its items once.
    DWORD n = other.get_count();
    for (DWORD i = 0; i < n; ++i) add(other.getItem(i));
}

void _MutableArray::copy(const _Array& other) {
    if (&other == this) return;
    deleteAll();
    append(other);
}

void _MutableArray::removeAt(DWORD index, DWORD n) {
    if (index >= size) return;
    n = std::min(n, size - index);
    std::memset(list + index, 0, size_t(n) * sizeof(void*));
}

void _MutableArray::removeAll() { removeAt(0, count); }

void _MutableArray::insertAt(DWORD, void*) {}

void _MutableArray::insertAt(DWORD index, const _Array& other) {
    for (DWORD i = 0; i < other.get_count(); ++i) insertAt(index + i, other.getItem(i));
}

void _MutableArray::insertBefore(void*, void*) {}

void _MutableArray::pack() {}

void _MutableArray::freeExtra() {
    if (size == 0) return;
    std::free(list);
    list = nullptr;
    size = 0;
}

_Container::_Container() : _MutableArray(0, 4) {}

_Container::~_Container() {
    if (deleteAllFlag) deleteAll();
}

void _Container::deleteAll() { _MutableArray::deleteAll(); }

void _Container::deleteAt(DWORD index, DWORD n) {
    DWORD size = get_size();
    if (index >= size) return;
    n = std::min(n, size - index);
    void** slots = get_list();
    for (DWORD i = index; i < index + n; ++i) {
        // Unhook before destroying: a destructor that reaches back into the container
        // must not find the object it is part of.
        auto* object = static_cast<_Object*>(slots[i]);
        slots[i] = nullptr;
        delete object;
    }
}
