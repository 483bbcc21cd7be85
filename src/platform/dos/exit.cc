#include "platform/dos/runtime.h"

extern "C" [[noreturn]] void dos_exit(int status) {
  asm volatile("movb $0x4c, %%ah\n\tint $0x21" : : "a"(static_cast<uint16_t>(status & 0xFF)));
  __builtin_unreachable();
}
