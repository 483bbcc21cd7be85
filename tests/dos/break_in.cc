// BREAKIN.COM N PROGRAM [ARGUMENT...]: runs PROGRAM and plays Ctrl-C into it
// as DOS would, which no one can type into a headless DOSBox. When PROGRAM
// makes its Nth write to a file (a handle above the five standard ones),
// int 23h is raised just before that write goes to DOS, as DOS raises it
// when it sees Ctrl-C during a call. Ends with PROGRAM's exit status.
#include <cstdint>
#include <cstring>

#include "platform/int21-dos.h"

extern "C" {
// Written through CS by the start-up code below; the hook reads it there.
void dos_hook_install(uint16_t countdown);
void dos_hook_remove();
}

// The hook on int 21h, and its countdown, in the code segment: it runs
// while the child's registers are loaded.
asm(R"(
  .text
  .globl dos_hook_install
  .globl dos_hook_remove
dos_hook21:
  cmpb $0x40, %ah
  jne 1f
  cmpw $5, %bx
  jb 1f
  decw %cs:4f
  jnz 1f
  int $0x23
1:
  ljmpw *%cs:3f

dos_hook_install:
  movl 4(%esp), %eax
  movw %ax, %cs:4f
  pushl %ebx
  pushw %es
  movw $0x3521, %ax
  int $0x21
  movw %bx, %cs:3f
  movw %es, %cs:3f+2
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
  movw %cs:3f+2, %ax
  movw %ax, %ds
  movw %cs:3f, %dx
  movw $0x2521, %ax
  int $0x21
  popw %ds
  retl
3: .word 0, 0
4: .word 0
)");

namespace {

unsigned parse_count(const char* s) {
  unsigned n = 0;
  for (; *s >= '0' && *s <= '9'; ++s) n = n * 10 + static_cast<unsigned>(*s - '0');
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 254;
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

  dos_hook_install(static_cast<uint16_t>(parse_count(argv[1])));
  const bool ran = wmd::dos::execute(argv[2], tail);
  dos_hook_remove();
  if (!ran) return 254;
  wmd::dos::Registers r;
  r.ax = 0x4D00;
  wmd::dos::int21(r);
  return r.ax & 0xFF;
}
