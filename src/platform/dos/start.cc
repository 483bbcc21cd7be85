// Start-up of WMDSPLIT.COM. DOS enters at offset 100h with every segment
// register on the program's PSP and all free memory given to it. The block
// is shrunk to the program's own size, so that the command interpreter can
// run (the screen is cleared through it), then DS, SS and ES move to the
// data segment behind the code, the BSS is cleared, the static constructors
// run, and main gets the command tail split as C runtimes split it.
#include <cstdint>

#include "platform/dos/command_tail.h"
#include "platform/dos/runtime.h"
#include "text/messages.h"

extern "C" {
// Set by the entry code below, in the data segment.
uint16_t dos_psp_segment;
uint16_t dos_data_segment;
}

// The texts the entry code prints before anything else can run: English,
// then Japanese (for country 81), each as its offset in the data segment
// (pointers are 32 bits wide, their high half 0) and its length. The file
// holds the data's bytes, so they are there even when the data segment
// could not be had.
struct EarlyText {
  const char* english;
  uint32_t english_length;
  const char* japanese;
  uint32_t japanese_length;
};

// The lengths leave out the closing "\n", which goes out as CR LF.
#define EARLY_TEXT(name)                                                                   \
  {wmd::text::name##English, sizeof wmd::text::name##English - 2, wmd::text::name##Japanese, \
   sizeof wmd::text::name##Japanese - 2}
extern "C" const EarlyText dos_text_no_memory = EARLY_TEXT(kNoMemory);
extern "C" const EarlyText dos_text_needs_386 = EARLY_TEXT(kNeeds386);
extern "C" const EarlyText dos_text_needs_dos33 = EARLY_TEXT(kNeedsDos33);
extern "C" const char dos_text_line_end[2] = {'\r', '\n'};
#undef EARLY_TEXT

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

// The entry. A 386 (the code is 32-bit operations behind size prefixes),
// DOS 3.3 (for int 21h 60h and the country) and enough memory for the code
// and a whole data segment, or the program says which is missing and ends
// at once with 255. Up to the memory check only 8086 instructions run.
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
  pushfw
  popw %cx
  movw %cx, %ax
  andw $0x0fff, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  andw $0xf000, %ax
  cmpw $0xf000, %ax
  je 5f
  movw %cx, %ax
  orw $0x7000, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  pushw %cx
  popfw
  testw $0x7000, %ax
  jz 5f
  movw $0x3000, %ax
  int $0x21
  xchgb %al, %ah
  cmpw $0x031e, %ax
  jb 6f
  jmp 9f
# Within a short jump of the checks: a conditional jump any further is a
# 386 instruction.
5:
  movw $dos_text_needs_386, %si
  jmp 7f
6:
  movw $dos_text_needs_dos33, %si
  jmp 7f
9:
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
  calll dos_final_status
  pushl %eax
  calll dos_exit
2:
  movw $dos_text_no_memory, %si
7:
  movw %cs, %ax
  movw %ax, %ds
  movw $0x5c, %dx
  movw $0x3800, %ax
  int $0x21
  jc 8f
  cmpw $81, %bx
  jne 8f
  addw $8, %si
8:
  movw %cs, %ax
  addw $__data_paragraph, %ax
  movw %ax, %ds
  movw 4(%si), %cx
  movw (%si), %dx
  movw $1, %bx
  movb $0x40, %ah
  int $0x21
  movw $2, %cx
  movw $dos_text_line_end, %dx
  movb $0x40, %ah
  int $0x21
  movw $0x4cff, %ax
  int $0x21
  .previous
)");
