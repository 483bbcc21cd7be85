#include "platform/interrupt.h"

#include <cstring>

#include "platform/dos/runtime.h"
#include "platform/int21-dos.h"
#include "platform/interrupt-dos.h"

namespace wmd::interrupt {

namespace {

char g_name[128];
bool g_watching = false;
int g_handle = -1;
int g_holds = 0;
bool g_pending = false;
bool g_installed = false;

// The incomplete file goes, closed first (DOS must not write back the
// entry of a file it has deleted), then the run ends with 255.
[[noreturn]] void end_run() {
  if (g_handle >= 0) dos::close(g_handle);
  if (g_watching) dos::remove(g_name);
  dos_exit(255);
}

}  // namespace

extern "C" {
void dos_install_break();

// Called from int 23h (Ctrl-C or Ctrl-Break seen by DOS). Returns 1 to go on
// with the interrupted DOS call, 0 to leave the break to DOS; never returns
// while a file is being written.
int dos_on_break() {
  if (g_holds > 0) {
    g_pending = true;
    return 1;
  }
  if (!g_watching) return 0;
  end_run();
}
}

// The handler keeps every register for the call it resumes or hands on.
asm(R"(
  .text
  .globl dos_install_break
dos_break_entry:
  pushal
  pushw %ds
  pushw %es
  movw %cs:dos_data_segment_cs, %ax
  movw %ax, %ds
  movw %ax, %es
  cld
  calll dos_on_break
  testl %eax, %eax
  popw %es
  popw %ds
  popal
  jnz 1f
  ljmpw *%cs:3f
1:
  iretw

dos_install_break:
  pushl %ebx
  pushw %es
  movw $0x3523, %ax
  int $0x21
  movw %bx, %cs:3f
  movw %es, %cs:3f+2
  popw %es
  pushw %ds
  pushw %cs
  popw %ds
  movw $dos_break_entry, %dx
  movw $0x2523, %ax
  int $0x21
  popw %ds
  popl %ebx
  retl
3: .word 0, 0
)");

Hold::Hold() {
  // DOS puts its own handler back when the program ends.
  if (!g_installed) {
    dos_install_break();
    g_installed = true;
  }
  ++g_holds;
}

Hold::~Hold() {
  if (--g_holds == 0 && g_pending) end_run();
}

bool watch(const std::string& name) {
  if (name.size() >= sizeof g_name) return false;
  std::memcpy(g_name, name.c_str(), name.size() + 1);
  g_watching = true;
  return true;
}

void forget() { g_watching = false; }

void watch_handle(int handle) { g_handle = handle; }

}  // namespace wmd::interrupt
