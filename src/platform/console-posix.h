#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal_charset-posix.h"

namespace wmd {

// Standard output through stdio: unbuffered on a terminal, so that every
// text (the progress counter above all) shows the moment it is written;
// fully buffered into pipes and files. On a terminal whose locale is not
// Shift JIS the texts are converted to the locale's codeset; pipes and files
// get the Shift JIS bytes unchanged.
class PosixConsole : public Console {
 public:
  PosixConsole();
  void clear_screen() override;
  void write(std::string_view text) override;
  int read_byte() override;
  void unread_byte(int byte) override;
  void flush() override;
  void end_run() override;

 private:
  bool terminal_;
  char last_ = '\n';  // the last byte of the texts written so far
  // Null when the texts go out as they are.
  std::unique_ptr<CharsetConverter> charset_;
};

// Standard error (or output), one whole line a write: the texts in the locale's
// character set (wherever the line goes, as other tools do), names as the
// system spells them.
class PosixMessages {
 public:
  PosixMessages();
  void report(const std::vector<Platform::MessagePiece>& line, bool standard_output);

 private:
  std::unique_ptr<CharsetConverter> charset_;
};

}  // namespace wmd
