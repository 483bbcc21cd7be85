#include "platform/interrupt.h"

#include <cstring>

#include "platform/dos/runtime.h"
#include "platform/int21-dos.h"
#include "platform/interrupt-dos.h"
#include "text/messages.h"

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
void dos_install_critical_error();

// No room for an allocation: said in one line, then the incomplete file
// goes as after Ctrl-C.
[[noreturn]] void dos_out_of_memory() {
  const char* text = dos::country() == 81 ? text::kNoMemoryJapanese : text::kNoMemoryEnglish;
  // Its "\n" goes out as CR LF, as every line of the console does.
  dos::write(1, text, static_cast<uint16_t>(std::strlen(text) - 1));
  dos::write(1, "\r\n", 2);
  end_run();
}

// A break during the run's last call (the last text) ends it with 255 all
// the same, as one at any other call from the first output file on.
int dos_final_status(int status) { return g_pending ? 255 : status; }

// Called from int 23h (Ctrl-C or Ctrl-Break seen by DOS), which is hooked
// from the first output file on. The interrupted DOS call goes on, and the
// break ends the run with 255 right after it (at the next block, or once a
// hold ends), also between two files, where DOS would end it with a status
// of its own. The run never ends inside int 23h: DOSBox-X loses the status
// of a program that ends there.
void dos_on_break() { g_pending = true; }
}

// The handler keeps every register for the call it resumes.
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
  popw %es
  popw %ds
  popal
  iretw

dos_install_break:
  pushw %ds
  pushw %cs
  popw %ds
  movw $dos_break_entry, %dx
  movw $0x2523, %ax
  int $0x21
  popw %ds
  retl

# A drive not ready, a write-protected disk: the call fails (Fail, 3) and
# the tool reports the failure as its own, instead of DOS asking Abort,
# Retry, Fail.
dos_critical_error_entry:
  movb $3, %al
  iretw

dos_install_critical_error:
  pushw %ds
  pushw %cs
  popw %ds
  movw $dos_critical_error_entry, %dx
  movw $0x2524, %ax
  int $0x21
  popw %ds
  retl
)");

void install_critical_error_handler() {
  // DOS puts its own handler back when the program ends.
  dos_install_critical_error();
}

void take_waiting_break() {
  if (g_pending && g_holds == 0) end_run();
}

void check_break(bool ask_dos) {
  // DOS itself looks for Ctrl-C only during character I/O, which the copy
  // does none of: 0Bh makes it look (and raise int 23h); a DOS that only
  // hands the key on gets it read here. Other keys typed meanwhile go.
  take_waiting_break();
  if (!ask_dos || !g_watching || !dos::key_waiting()) return;
  const uint8_t key = dos::read_key();
  // A key without a character (0) brings its scan code next, and Ctrl-2's,
  // 03h, is no Ctrl-C.
  if (key == 0) dos::read_key();
  if (key == dos::kCtrlC && g_holds == 0) end_run();
}

Hold::Hold() {
  // A break that came during the last call takes effect before the next
  // file is created, closed or removed.
  take_waiting_break();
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
