#include "platform/dos/runtime.h"

// The status of a run that ends by itself (interrupt-dos.cc makes it 255
// when a break came during the run's last call).
extern "C" [[gnu::weak]] int dos_final_status(int status) { return status; }

extern "C" [[noreturn]] void dos_exit(int status) {
  asm volatile("movb $0x4c, %%ah\n\tint $0x21" : : "a"(static_cast<uint16_t>(status & 0xFF)));
  __builtin_unreachable();
}
