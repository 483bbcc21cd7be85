#include "platform/console-posix.h"

#include <stdio.h>
#include <unistd.h>

namespace wmd {

PosixConsole::PosixConsole() : terminal_(isatty(STDOUT_FILENO) == 1) {
  if (terminal_) setvbuf(stdout, nullptr, _IONBF, 0);
}

void PosixConsole::clear_screen() {
  // There is no command interpreter to ask; a terminal understands the
  // escape sequence, and into a pipe or file nothing is written at all.
  if (terminal_) write("\x1b[H\x1b[2J");
}

void PosixConsole::write(std::string_view text) {
  fwrite(text.data(), 1, text.size(), stdout);
}

int PosixConsole::read_byte() {
  // A prompt still sitting in the buffer must be seen before we wait.
  fflush(stdout);
  int c = getchar();
  return c == EOF ? -1 : c;
}

void PosixConsole::unread_byte(int byte) {
  if (byte >= 0) ungetc(byte, stdin);
}

void PosixConsole::flush() { fflush(stdout); }

}  // namespace wmd
