// INJECT.COM EVENTS PROGRAM [ARGUMENT...]: runs PROGRAM under a hook on
// int 21h that plays into it what no headless DOSBox can: Ctrl-C, a
// critical error, a Japanese DOS, little memory. EVENTS is a list of
// letters, each but J with a count, separated by commas:
//   W<n>  int 23h just before PROGRAM's nth write to a file (a handle above
//         the five standard ones), as DOS raises it when it sees Ctrl-C
//         during a call; C<n> the same at the nth create, L<n> at the nth
//         close of a file, O<n> at the nth write to standard output;
//   E<n>  a critical error (a write-protected disk) at the nth write to a
//         file: int 24h is raised as DOS raises it, and an answer of Fail
//         fails the write. A program that left int 24h to DOS is ended
//         there, as a user at DOS's Abort, Retry, Fail would end it;
//   J     3800h answers country 81, Japan;
//   M<n>  PROGRAM starts with about n KiB of free memory.
// Ends with PROGRAM's exit status, 254 when it cannot run it.
#include <cstdint>
#include <cstring>

#include "platform/int21-dos.h"

extern "C" {
void dos_hook_install();
void dos_hook_remove();
// The hook's settings, in the code segment, where the hook reads them.
void dos_hook_set(unsigned which, uint16_t value);
}

// The hook on int 21h and its counters, in the code segment: it runs while
// the child's registers are loaded.
asm(R"(
  .text
  .globl dos_hook_install
  .globl dos_hook_remove
  .globl dos_hook_set
dos_hook21:
  cmpw $0x3800, %ax
  jne 1f
  cmpw $0, %cs:japan
  je 1f
  movw $81, %bx
  sti
  clc
  lretw $2
1:
  cmpb $0x3c, %ah
  jne 2f
  cmpw $0, %cs:creates
  je 9f
  decw %cs:creates
  jnz 9f
  int $0x23
  jmp 9f
2:
  cmpw $1, %bx
  jne 6f
  cmpb $0x40, %ah
  jne 9f
  cmpw $0, %cs:outputs
  je 9f
  decw %cs:outputs
  jnz 9f
  int $0x23
  jmp 9f
6:
  cmpw $5, %bx
  jb 9f
  cmpb $0x3e, %ah
  jne 3f
  cmpw $0, %cs:closes
  je 9f
  decw %cs:closes
  jnz 9f
  int $0x23
  jmp 9f
3:
  cmpb $0x40, %ah
  jne 9f
  cmpw $0, %cs:writes
  je 4f
  decw %cs:writes
  jnz 4f
  int $0x23
4:
  cmpw $0, %cs:errors
  je 9f
  decw %cs:errors
  jnz 9f
  pushw %ds
  pushw %ax
  xorw %ax, %ax
  movw %ax, %ds
  movw 0x90, %ax
  cmpw %ax, %cs:dos24
  jne 5f
  movw 0x92, %ax
  cmpw %ax, %cs:dos24+2
  jne 5f
  movw $0x4c00, %ax
  int $0x21
5:
  popw %ax
  popw %ds
  pushw %bp
  pushw %si
  pushw %di
  pushw %ax
  movw $0x3f02, %ax
  xorw %di, %di
  movw %cs, %bp
  xorw %si, %si
  int $0x24
  movb %al, %cs:answer
  popw %ax
  popw %di
  popw %si
  popw %bp
  cmpb $3, %cs:answer
  jne 9f
  movw $0x53, %ax
  sti
  stc
  lretw $2
9:
  ljmpw *%cs:dos21

dos_hook_install:
  pushl %ebx
  pushw %es
  movw $0x3524, %ax
  int $0x21
  movw %bx, %cs:dos24
  movw %es, %cs:dos24+2
  movw $0x3521, %ax
  int $0x21
  movw %bx, %cs:dos21
  movw %es, %cs:dos21+2
  popw %es
  pushw %ds
  pushw %cs
  popw %ds
  movw $dos_hook21, %dx
  movw $0x2521, %ax
  int $0x21
  popw %ds
  popl %ebx
  retl

dos_hook_remove:
  pushw %ds
  movw %cs:dos21+2, %ax
  movw %ax, %ds
  movw %cs:dos21, %dx
  movw $0x2521, %ax
  int $0x21
  popw %ds
  retl

dos_hook_set:
  movl 4(%esp), %eax
  movl 8(%esp), %edx
  movw %dx, %cs:writes(,%eax,2)
  retl

dos21: .word 0, 0
dos24: .word 0, 0
answer: .byte 0
  .balign 2
writes: .word 0
creates: .word 0
closes: .word 0
errors: .word 0
japan: .word 0
outputs: .word 0
)");

namespace {

// In the order of the counters above.
enum Setting : unsigned { kWrites, kCreates, kCloses, kErrors, kJapan, kOutputs };

unsigned parse_count(const char*& s) {
  unsigned n = 0;
  for (; *s >= '0' && *s <= '9'; ++s) n = n * 10 + static_cast<unsigned>(*s - '0');
  return n;
}

// Leaves about kib KiB for the child: the rest of the free memory is taken
// (DOS gives it back when this program ends).
void leave_free(unsigned kib) {
  const uint16_t largest = wmd::dos::largest_block();
  // The child's copy of the environment comes out of the free memory too.
  const uint32_t keep = uint32_t{kib} * 64 + 32;
  if (largest > keep) wmd::dos::allocate(static_cast<uint16_t>(largest - keep));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 254;
  unsigned free_kib = 0;
  for (const char* s = argv[1]; *s != '\0';) {
    const char letter = *s++;
    const unsigned n = parse_count(s);
    switch (letter) {
      case 'W': dos_hook_set(kWrites, static_cast<uint16_t>(n)); break;
      case 'C': dos_hook_set(kCreates, static_cast<uint16_t>(n)); break;
      case 'L': dos_hook_set(kCloses, static_cast<uint16_t>(n)); break;
      case 'E': dos_hook_set(kErrors, static_cast<uint16_t>(n)); break;
      case 'J': dos_hook_set(kJapan, 1); break;
      case 'O': dos_hook_set(kOutputs, static_cast<uint16_t>(n)); break;
      case 'M': free_kib = n; break;
      case ',': break;
      default: return 254;
    }
  }
  // The child's command tail: its length, the words after a blank each, CR.
  static uint8_t tail[128];
  size_t n = 0;
  for (int i = 3; i < argc; ++i) {
    const size_t len = std::strlen(argv[i]);
    if (n + 1 + len > 125) return 254;
    tail[1 + n++] = ' ';
    std::memcpy(tail + 1 + n, argv[i], len);
    n += len;
  }
  tail[0] = static_cast<uint8_t>(n);
  tail[1 + n] = '\r';

  if (free_kib > 0) leave_free(free_kib);
  dos_hook_install();
  const bool ran = wmd::dos::execute(argv[2], tail);
  dos_hook_remove();
  if (!ran) return 254;
  wmd::dos::Registers r;
  r.ax = 0x4D00;
  wmd::dos::int21(r);
  return r.ax & 0xFF;
}
