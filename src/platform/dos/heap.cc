// operator new and delete over the heap between the BSS and the stack, in
// the data segment: first fit, with free neighbours joined as the search
// passes them. The run allocates little and frees in order, so the list
// stays short.
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/dos/runtime.h"

extern "C" char __heap_start[];
extern "C" char __heap_end[];

// A program that has nothing to clean up ends with 255; the tool says so
// and removes its incomplete file first (interrupt-dos.cc).
extern "C" [[gnu::weak, noreturn]] void dos_out_of_memory() { dos_exit(255); }

namespace {

struct Block {
  uint32_t size;  // bytes, this header included
  uint32_t used;
};

constexpr uint32_t kAlign = 8;
char* g_end = nullptr;  // the heap's end, in whole blocks

Block* first() { return reinterpret_cast<Block*>(__heap_start); }
Block* next(Block* b) {
  return reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + b->size);
}
bool at_end(Block* b) { return reinterpret_cast<char*>(b) >= g_end; }

void* allocate(size_t n) {
  if (g_end == nullptr) {
    first()->size = static_cast<uint32_t>(__heap_end - __heap_start) & ~(kAlign - 1);
    first()->used = 0;
    g_end = __heap_start + first()->size;
  }
  const uint32_t heap_bytes = static_cast<uint32_t>(g_end - __heap_start);
  // Beyond the heap's size, the rounding below would wrap.
  const uint32_t want = n < heap_bytes
                            ? (static_cast<uint32_t>(n) + sizeof(Block) + kAlign - 1) & ~(kAlign - 1)
                            : heap_bytes + 1;
  for (Block* b = first(); !at_end(b); b = next(b)) {
    if (b->used != 0) continue;
    while (!at_end(next(b)) && next(b)->used == 0) b->size += next(b)->size;
    if (b->size < want) continue;
    if (b->size - want >= 2 * sizeof(Block)) {
      Block* rest = reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + want);
      rest->size = b->size - want;
      rest->used = 0;
      b->size = want;
    }
    b->used = 1;
    return b + 1;
  }
  // The data segment is sized for the run's tables and buffers; a request
  // beyond it can only be a fault.
  dos_out_of_memory();
}

void release(void* p) {
  if (p != nullptr) (static_cast<Block*>(p) - 1)->used = 0;
}

}  // namespace

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
