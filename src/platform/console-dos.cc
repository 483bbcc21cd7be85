#include "platform/console-dos.h"

#include <cstdint>
#include <cstring>

#include "platform/dos/runtime.h"
#include "platform/int21-dos.h"
#include "platform/interrupt-dos.h"
#include "text/line_ends.h"

namespace wmd {

namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;

// The environment block's segment, at PSP:2Ch; 0 when there is none.
uint16_t environment_segment() {
  return static_cast<uint16_t>(dos::peek(dos_psp_segment, 0x2C) |
                               dos::peek(dos_psp_segment, 0x2D) << 8);
}

// The value of name in the environment block, copied into out; false when
// it is not there or does not fit.
bool environment_value(const char* name, char* out, size_t size) {
  const uint16_t env = environment_segment();
  if (env == 0) return false;
  const size_t name_length = std::strlen(name);
  uint16_t at = 0;
  // Strings "NAME=value", each ended by a NUL, the block by an empty one.
  while (dos::peek(env, at) != 0) {
    bool match = true;
    for (size_t i = 0; i < name_length && match; ++i)
      match = dos::peek(env, static_cast<uint16_t>(at + i)) == static_cast<uint8_t>(name[i]);
    if (match && dos::peek(env, static_cast<uint16_t>(at + name_length)) == '=') {
      uint16_t from = static_cast<uint16_t>(at + name_length + 1);
      size_t n = 0;
      for (; dos::peek(env, static_cast<uint16_t>(from + n)) != 0; ++n) {
        if (n + 1 >= size) return false;
        out[n] = static_cast<char>(dos::peek(env, static_cast<uint16_t>(from + n)));
      }
      out[n] = '\0';
      return true;
    }
    while (dos::peek(env, at) != 0) ++at;
    ++at;
  }
  return false;
}

void write_stdout(const char* bytes, size_t n) {
  if (n > 0) dos::write(kStdout, bytes, static_cast<uint16_t>(n));
}

void run_cls() {
  char interpreter[128];
  if (!environment_value("COMSPEC", interpreter, sizeof interpreter)) return;
  // The command tail: its length, the text, a carriage return.
  static const uint8_t kTail[] = {7, ' ', '/', 'C', ' ', 'c', 'l', 's', '\r'};
  if (!dos::execute(interpreter, kTail)) {
    // Where no interpreter runs, the screen simply stays as it is.
  }
}

// Nothing reads the environment after the screen is cleared: its block goes
// back to DOS, so that the run's memory in all is the same whatever the
// environment holds.
void release_environment() {
  const uint16_t env = environment_segment();
  if (env == 0 || !dos::release(env)) return;
  static const uint8_t kNone[2] = {0, 0};
  dos::copy_to_far(dos_psp_segment, 0x2C, kNone, sizeof kNone);
}

}  // namespace

void DosConsole::clear_screen() {
  // A redirected output keeps what a batch file wrote before the tool, and
  // gets none of the interpreter's bytes.
  if (dos::is_console_output(kStdout)) run_cls();
  release_environment();
}

void DosConsole::write(std::string_view text) {
  // A break that came during the last call ends the run before the next
  // text, also once the last file is complete.
  interrupt::take_waiting_break();
  // Gathered into one write where the text fits, so that a counter shows
  // whole.
  text::put_with_crlf<256>(text, write_stdout);
}

int DosConsole::read_byte() {
  if (pushed_back_ != -2) {
    int c = pushed_back_;
    pushed_back_ = -2;
    return c;
  }
  if (ended_) return -1;
  if (line_at_ == line_length_ && !fill_line()) {
    ended_ = true;
    return -1;
  }
  return static_cast<uint8_t>(line_[line_at_++]);
}

bool DosConsole::fill_line() {
  if (console_input_ < 0) console_input_ = dos::is_console_input(kStdin) ? 1 : 0;
  // The console gives a whole line, edited with DOS's own keys (Backspace,
  // F3 …) and ended by CR LF; redirected input is read byte by byte, so
  // that nothing after the tool's last word is taken from it.
  const uint16_t want = console_input_ == 1 ? sizeof line_ : 1;
  const int got = dos::read(kStdin, line_, want);
  if (got <= 0) return false;
  line_at_ = 0;
  line_length_ = static_cast<size_t>(got);
  return true;
}

void DosConsole::unread_byte(int byte) { pushed_back_ = byte; }

void DosConsole::flush() {}

}  // namespace wmd
