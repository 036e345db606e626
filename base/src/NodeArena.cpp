#include "NodeArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "SharedText.h"

namespace ardavel {

namespace {

// Blocks double from a size near the text's, so that a small document costs little and a
// large one a few dozen blocks; the largest wastes at most its unused end.
constexpr size_t kFirstBlockMin = size_t(2) << 10;
constexpr size_t kFirstBlockMax = size_t(64) << 10;
constexpr size_t kBlockMax = size_t(4) << 20;
constexpr size_t RoundUp(size_t n) { return (n + 15) & ~size_t(15); }

}  // namespace

NodeArena::NodeArena(_WideString&& source)
    : text(std::move(source)),
      nextBlockBytes(std::clamp(size_t(text.get_length()) * 4, kFirstBlockMin, kFirstBlockMax)) {
    // A text shared with other strings (or borrowed) is copied before it is written.
    if (text.get_length() > 0) writable = SharedText::writable(text);
}

NodeArena::~NodeArena() {
    while (blocks) std::free(std::exchange(blocks, blocks->next));
}

NodeArena* NodeArena::create(_WideString&& text) { return new NodeArena(std::move(text)); }

void NodeArena::grow(size_t atLeast) {
    const size_t header = RoundUp(sizeof(Block));
    const size_t bytes = std::max(nextBlockBytes, header + atLeast);
    void* memory = std::malloc(bytes);
    if (!memory) throw std::bad_alloc();
    blocks = new (memory) Block{blocks, bytes};
    cursor = static_cast<char*>(memory) + header;
    limit = static_cast<char*>(memory) + bytes;
    nextBlockBytes = std::min(nextBlockBytes * 2, kBlockMax);
}

void NodeArena::finish() {
    const int64_t change = made - parseHold;
    if (holds.fetch_add(change, std::memory_order_acq_rel) + change == 0) delete this;
}

void NodeArena::release() {
    if (holds.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace ardavel
