#pragma once

#include "platform/platform.h"

namespace wmd {

// Standard output through stdio: unbuffered on a terminal, so that every
// text (the progress counter above all) shows the moment it is written;
// fully buffered into pipes and files.
class PosixConsole : public Console {
 public:
  PosixConsole();
  void clear_screen() override;
  void write(std::string_view text) override;
  int read_byte() override;
  void unread_byte(int byte) override;
  void flush() override;

 private:
  bool terminal_;
};

}  // namespace wmd
