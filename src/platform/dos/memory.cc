// The C library's memory and string functions that the compiler and the
// standard library headers call. The moves and fills are string
// instructions: in an emulator that runs a few thousand instructions a
// millisecond, a byte loop of five or six instructions a byte is a cost of
// every file (the WAVE header, the names, the buffers). DS and ES both hold
// the data segment, and the 32-bit forms (addr32) take whole pointers and
// counts.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* dest, const void* src, size_t n) {
  // Four bytes a step, then the rest: DOSBox counts each step of a
  // repeated instruction as one of its cycles.
  void* d = dest;
  size_t words = n / 4;
  size_t rest = n % 4;
  asm volatile("addr32 rep movsl\n\tmovl %3, %%ecx\n\taddr32 rep movsb"
               : "+D"(d), "+S"(src), "+c"(words)
               : "r"(rest)
               : "memory");
  return dest;
}

void* memmove(void* dest, const void* src, size_t n) {
  if (dest <= src || static_cast<const char*>(src) + n <= dest) return memcpy(dest, src, n);
  // Overlapping with the destination above: from the last byte down.
  void* d = static_cast<char*>(dest) + n - 1;
  const void* s = static_cast<const char*>(src) + n - 1;
  asm volatile("std\n\taddr32 rep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return dest;
}

void* memset(void* dest, int c, size_t n) {
  void* d = dest;
  size_t words = n / 4;
  size_t rest = n % 4;
  const uint32_t pattern = 0x01010101u * static_cast<uint8_t>(c);
  asm volatile("addr32 rep stosl\n\tmovl %3, %%ecx\n\taddr32 rep stosb"
               : "+D"(d), "+c"(words)
               : "a"(pattern), "r"(rest)
               : "memory");
  return dest;
}

int memcmp(const void* a, const void* b, size_t n) {
  auto* p = static_cast<const unsigned char*>(a);
  auto* q = static_cast<const unsigned char*>(b);
  for (; n > 0; --n, ++p, ++q) {
    if (*p != *q) return *p < *q ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* s, int c, size_t n) {
  auto* p = static_cast<const unsigned char*>(s);
  for (; n > 0; --n, ++p) {
    if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

int strcmp(const char* a, const char* b) {
  auto* p = reinterpret_cast<const unsigned char*>(a);
  auto* q = reinterpret_cast<const unsigned char*>(b);
  while (*p != '\0' && *p == *q) ++p, ++q;
  return *p == *q ? 0 : (*p < *q ? -1 : 1);
}

size_t strlen(const char* s) {
  // Not repne scasb: an emulator may charge a repeated instruction its
  // whole count before it stops at the NUL.
  size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

}  // extern "C"
