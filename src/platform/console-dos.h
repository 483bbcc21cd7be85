#pragma once

#include "platform/platform.h"

namespace wmd {

// Standard output through handle 1, every "\n" written as CR LF and nothing
// held back, so that the progress counter counts in place; standard input
// through handle 0 byte by byte, so that redirected input is read just as
// typed input is. The screen is cleared by "cls" in the command interpreter
// that COMSPEC names.
class DosConsole : public Console {
 public:
  void clear_screen() override;
  void write(std::string_view text) override;
  int read_byte() override;
  void unread_byte(int byte) override;
  void flush() override;

 private:
  int pushed_back_ = -2;  // -2: none; -1: the end of the input
  bool ended_ = false;
};

}  // namespace wmd
