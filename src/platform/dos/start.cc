// Start-up of WMDSPLIT.COM. DOS enters at offset 100h with every segment
// register on the program's PSP and all free memory given to it. The block
// is shrunk to the program's own size, so that the command interpreter can
// run (the screen is cleared through it), then DS, SS and ES move to the
// data segment behind the code, the BSS is cleared, the static constructors
// run, and main gets the command tail split as C runtimes split it.
#include <cstdint>

#include "platform/dos/command_tail.h"
#include "platform/dos/runtime.h"

extern "C" {
// Set by the entry code below, in the data segment.
uint16_t dos_psp_segment;
uint16_t dos_data_segment;
}

namespace {

using InitFunction = void (*)();
extern "C" InitFunction __init_array_start[];
extern "C" InitFunction __init_array_end[];

constexpr int kMaxArguments = 64;
char g_tail[128];
char* g_argv[kMaxArguments + 1];

// The command tail: its length at PSP:80h, its bytes from 81h on, ended by
// a carriage return.
void copy_command_tail() {
  unsigned length = wmd::dos::peek(dos_psp_segment, 0x80);
  if (length > 126) length = 126;
  unsigned i = 0;
  for (; i < length; ++i) {
    char c = static_cast<char>(wmd::dos::peek(dos_psp_segment, static_cast<uint16_t>(0x81 + i)));
    if (c == '\r') break;
    g_tail[i] = c;
  }
  g_tail[i] = '\0';
}

}  // namespace

// Runs the constructors and returns argc; argv is in dos_argv.
extern "C" int dos_prepare() {
  for (InitFunction* f = __init_array_start; f != __init_array_end; ++f) (*f)();
  copy_command_tail();
  // DOS gives no program name in the tail; argv[0] stays empty.
  static char program[] = "";
  g_argv[0] = program;
  int argc = 1 + wmd::dos::split_command_tail(g_tail, g_argv + 1, kMaxArguments - 1);
  g_argv[argc] = nullptr;
  return argc;
}

extern "C" char** dos_argv() { return g_argv; }

// The entry. Enough memory for the code and a whole data segment, or the
// program ends at once with 255.
asm(R"(
  .section .text.dos_entry,"ax",@progbits
  .globl _start
  .globl dos_data_segment_cs
_start:
  jmp 1f
dos_data_segment_cs:
  .word 0
1:
  cld
  movw %cs:2, %bx
  movw %cs, %ax
  subw %ax, %bx
  cmpw $__program_paragraphs, %bx
  jb 2f
  movw $__program_paragraphs, %bx
  movb $0x4a, %ah
  int $0x21
  jc 2f
  movw %cs, %dx
  movw %dx, %ax
  addw $__data_paragraph, %ax
  movw %ax, %cs:dos_data_segment_cs
  cli
  movw %ax, %ss
  movl $__stack_top, %esp
  sti
  movw %ax, %ds
  movw %ax, %es
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  movw %dx, dos_psp_segment
  movw %ds, dos_data_segment
  xorl %ebp, %ebp
  calll dos_prepare
  movl %eax, %esi
  calll dos_argv
  pushl %eax
  pushl %esi
  calll main
  pushl %eax
  calll dos_exit
2:
  movw $0x4cff, %ax
  int $0x21
  .previous
)");
