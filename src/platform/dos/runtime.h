// The few services of the DOS start-up code and runtime that the platform
// files use besides int 21h.
#pragma once

#include <cstdint>

extern "C" {
// The program's PSP (also its code segment) and its data segment, which DS,
// SS and ES hold throughout.
extern uint16_t dos_psp_segment;
extern uint16_t dos_data_segment;
// Ends the program with the low 8 bits of status (int 21h, 4Ch).
[[noreturn]] void dos_exit(int status);
// Called when operator new finds no room.
[[noreturn]] void dos_out_of_memory();
// The status main's is turned into as the program ends by itself.
int dos_final_status(int status);
}

namespace wmd::dos {

// One byte at seg:off, anywhere in the first megabyte.
inline uint8_t peek(uint16_t seg, uint16_t off) {
  uint8_t value;
  // FS is the compiler's to ignore: it never uses it in real-mode code.
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(seg), "b"(off)
               : "memory");
  return value;
}

// n bytes of value at seg:off; n bytes from the data segment to seg:off.
// ES is the data segment everywhere else, so it is put back at once.
inline void fill_far(uint16_t seg, uint16_t off, uint8_t value, uint16_t n) {
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosb\n\tpopw %%es"
               : "+D"(off), "+c"(n)
               : "a"(value), "r"(seg)
               : "memory");
}

inline void copy_to_far(uint16_t seg, uint16_t off, const void* from, uint16_t n) {
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
               : "+D"(off), "+c"(n), "+S"(from)
               : "r"(seg)
               : "memory");
}

}  // namespace wmd::dos
