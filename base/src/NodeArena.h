// The memory of one parsed document: the text it was parsed from, in which its nodes read
// their names and values in place, and the nodes the parser made, cut one after another
// from a few large blocks instead of a heap block each. The arena goes as a whole when
// the parse is over and the last of its nodes is gone, wherever that node went (another
// document's tree, a caller's hands); a node given back before then only counts down.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Ardavel/WideString.h"

namespace ardavel {

class NodeArena {
public:
    // An arena over the text, which it takes; the parse holds it until `finish`.
    static NodeArena* create(_WideString&& text);
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    // The text's units, for the parse to write names and values in place: null for a text
    // without units or when no copy of a shared text could be had.
    WCHAR* units() { return writable; }
    // How many of them may be read: the text's length and its terminating zero.
    size_t readableUnits() const { return writable ? size_t(text.get_length()) + 1 : 0; }

    // Every node has a word in front of it naming the arena it came from, or null for a
    // node of the heap.
    static constexpr size_t ownerBytes = sizeof(NodeArena*);
    static NodeArena*& ownerOf(void* node) {
        return *reinterpret_cast<NodeArena**>(static_cast<char*>(node) - ownerBytes);
    }

    // A new node of this arena, its owner word written; throws std::bad_alloc as `new`
    // does. The parse's thread only, before `finish`.
    template <class Node>
    Node* make() {
        void* node = static_cast<char*>(allocate(ownerBytes + sizeof(Node))) + ownerBytes;
        ownerOf(node) = this;
        try {
            return ::new (node) Node;
        } catch (...) {
            release();
            throw;
        }
    }

    // `bytes` of memory for one node, aligned for it; throws std::bad_alloc as `new`
    // does. The parse's thread only, before `finish`.
    void* allocate(size_t bytes) {
        const size_t n = (bytes + alignment - 1) & ~(alignment - 1);
        if (size_t(limit - cursor) < n) grow(n);
        void* node = cursor;
        cursor += n;
        ++made;
        return node;
    }
    // The parse is over: from now on the arena lives as long as its nodes do.
    void finish();
    // One of its nodes is gone.
    void release();

private:
    explicit NodeArena(_WideString&& text);
    ~NodeArena();
    void grow(size_t atLeast);

    // The parse's own hold: far above any count of nodes, so that nodes given back during
    // the parse never bring the count to zero.
    static constexpr int64_t parseHold = int64_t(1) << 62;
    // Nodes hold pointers and 16-bit units.
    static constexpr size_t alignment = 8;

    struct Block {
        Block* next;
        size_t bytes;
    };

    _WideString text;
    WCHAR* writable = nullptr;
    // Counted without atomics while the parse makes nodes, handed over in `finish`.
    int64_t made = 0;
    std::atomic<int64_t> holds{parseHold};
    Block* blocks = nullptr;
    char* cursor = nullptr;
    char* limit = nullptr;
    size_t nextBlockBytes;
};

}  // namespace ardavel
