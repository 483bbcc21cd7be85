#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace wmd {

// Standard output through handle 1, every "\n" written as CR LF and nothing
// held back, so that the progress counter counts in place; standard input
// through handle 0, a line at a time from the console (with DOS's line
// editing) and byte by byte when redirected. The screen is cleared by "cls"
// in the command interpreter that COMSPEC names, only when standard output
// is the console.
class DosConsole : public Console {
 public:
  void clear_screen() override;
  void write(std::string_view text) override;
  int read_byte() override;
  void unread_byte(int byte) override;
  void flush() override;

 private:
  // The next line from standard input; false at its end.
  bool fill_line();

  int pushed_back_ = -2;  // -2: none; -1: the end of the input
  bool ended_ = false;
  int console_input_ = -1;  // -1: not yet asked
  char line_[128];          // as much as DOS's console line holds
  size_t line_length_ = 0;
  size_t line_at_ = 0;
};

}  // namespace wmd
